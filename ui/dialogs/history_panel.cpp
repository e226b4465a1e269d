/*
 * Shows recorded operations in one table and the file pairs of the selected one in a second table.
 * Row k of the upper table stands for _entries[k], and selected_entry, the details, the undo
 * button and the file menu all rest on that match. set_entries replaces the vector and the rows
 * together, then selects a row, whose signal refreshes everything below. Undoing is left to
 * whoever listens to undoRequested, which answers through show_blocked, show_gone or a new
 * set_entries. The notice is kept as a state, not as text, so that a language change can word it
 * again.
 */
#include "ui/dialogs/history_panel.h"

#include <algorithm>
#include <filesystem>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/history_text.h"
#include "ui/i18n.h"
#include "ui/path_list.h"
#include "ui/plain_text.h"
#include "ui/widgets/file_context_menu.h"

namespace brisolt {
namespace {

// Columns of the upper table. ENTRY_COLUMNS comes last and so gives their number, 4; the header
// list in _show_texts must follow the same order.
enum EntryColumn
{
    KIND,
    TIME,
    COUNT,
    NAMES,
    ENTRY_COLUMNS,
};

// Common look of both tables: whole rows are selected, nothing is edited, and long paths are cut
// in the middle so that the start and the file name stay visible. It starts without rows.
QTableWidget* make_table(int columns, QWidget* parent)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

/// A read-only cell; its tool tip shows the whole text when the column cuts it.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(plain_tool_tip(text));
    return item;
}

// Headers are set already translated, so this has to run again for each change of language or of
// operation kind.
void set_headers(QTableWidget* table, const QStringList& sources)
{
    QStringList texts;
    for (const QString& source : sources)
        texts << brisolt::tr(source);
    table->setHorizontalHeaderLabels(texts);
}

} // namespace

HistoryPanel::HistoryPanel(QWidget* parent) : QDialog(parent)
{
    resize(860, 560);
    auto* layout = new QVBoxLayout(this);

    heading = plain_label(QString(), this);
    heading->setObjectName(QStringLiteral("muted"));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    entries_table = make_table(ENTRY_COLUMNS, this);
    // These three take just the width they need; the stretched last section leaves the rest to
    // NAMES.
    entries_table->horizontalHeader()->setSectionResizeMode(KIND, QHeaderView::ResizeToContents);
    entries_table->horizontalHeader()->setSectionResizeMode(TIME, QHeaderView::ResizeToContents);
    entries_table->horizontalHeader()->setSectionResizeMode(COUNT, QHeaderView::ResizeToContents);
    layout->addWidget(entries_table, 3);
    empty_label = plain_label(QString(), this);
    empty_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_label, 3);

    details_heading = plain_label(QString(), this);
    details_heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(details_heading);
    details_table = make_table(2, this);
    // Overrides the single selection of make_table, so that the file menu can act on several files
    // at once.
    details_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    details_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(details_table, 2);
    // The files where they are now (the second column), as every file list offers them.
    details_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(details_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position comes in viewport coordinates, which is what indexAt expects and why the
        // viewport does the mapping to the screen. A click below the last row gives an invalid
        // index and opens no menu.
        if (const QModelIndex index = details_table->indexAt(at); index.isValid())
            _show_file_menu(index.row(), details_table->viewport()->mapToGlobal(at));
    });
    add_menu_keys(details_table, [this] {
        const int row = details_table->currentRow();
        if (row >= 0)
            _show_file_menu(
                row, details_table->mapToGlobal(details_table->visualItemRect(details_table->item(row, 1)).center()));
    });

    notice = plain_label(QString(), this);
    notice->setWordWrap(true);
    notice->setObjectName(QStringLiteral("fieldError"));
    layout->addWidget(notice);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    undo_btn = new QPushButton(this);
    close_btn = new QPushButton(this);
    buttons->addWidget(undo_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);

    // A notice speaks of the entry that was selected when it appeared, so choosing another one
    // removes it.
    connect(entries_table, &QTableWidget::itemSelectionChanged, this, [this] {
        _notice = Notice::NONE;
        _show_notice();
        _show_details();
        _update_undo_button();
    });
    // The signal carries no entry: the receiver asks selected_entry(), which is why nothing is
    // emitted without a selection.
    connect(undo_btn, &QPushButton::clicked, this, [this] {
        if (selected_entry())
            Q_EMIT undoRequested();
    });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::close);

    // The table has no rows yet, so this sets only the fixed texts; _fill_entries then settles
    // whether the table or the empty label is visible.
    _show_texts();
    _fill_entries();
}

void HistoryPanel::set_entries(std::vector<HistoryEntry> entries)
{
    // Taken before _entries is replaced, because the selected row is an index into the old vector.
    const std::optional<HistoryEntry> chosen = selected_entry();
    _entries = std::move(entries);
    _notice = Notice::NONE;
    _fill_entries();
    // The entry is found again by id, since its row may have moved: with row 0 chosen and one
    // newer entry put on top, it is now row 1. If it is gone, the newest is chosen, and an empty
    // list leaves nothing selected.
    if (!chosen || !select_entry(chosen->id)) {
        if (!_entries.empty())
            entries_table->selectRow(0);
    }
    // Called here as well because an empty list selects no row, so the selection handler would not
    // clear the old notice.
    _show_notice();
}

void HistoryPanel::set_busy(bool busy)
{
    _busy = busy;
    _update_undo_button();
}

// Returns a copy, which stays valid after set_entries has replaced the vector.
std::optional<HistoryEntry> HistoryPanel::selected_entry() const
{
    const int row = _selected_row();
    if (row < 0)
        return std::nullopt;
    return _entries[static_cast<std::size_t>(row)];
}

bool HistoryPanel::select_entry(const std::string& entry_id)
{
    for (std::size_t row = 0; row < _entries.size(); ++row) {
        if (_entries[row].id == entry_id) {
            entries_table->selectRow(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

void HistoryPanel::show_blocked(const HistoryEntry& later)
{
    _notice = Notice::BLOCKED;
    // Must be set before _show_notice, which dereferences it for a BLOCKED notice. It is a copy,
    // so the text can be built again later even if the list has changed.
    _blocking = later;
    _show_notice();
}

// Call it after set_entries, not before: refreshing the list or changing the selection resets the
// notice.
void HistoryPanel::show_gone()
{
    _notice = Notice::GONE;
    _show_notice();
}

void HistoryPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _show_texts();
    QDialog::changeEvent(event);
}

int HistoryPanel::_selected_row() const
{
    const QList<QTableWidgetItem*> selected = entries_table->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = selected.front()->row();
    // The range check covers a table that still has its old rows while _entries is already
    // shorter; such a row counts as no selection.
    return row < static_cast<int>(_entries.size()) ? row : -1;
}

/// Every text of the panel in the saved language; the rows keep their selection.
void HistoryPanel::_show_texts()
{
    setWindowTitle(brisolt::tr(QStringLiteral("Historial")));
    heading->setText(brisolt::tr(QStringLiteral("Operaciones registradas, de la más reciente a la más antigua.")));
    empty_label->setText(brisolt::tr(QStringLiteral("No hay operaciones para deshacer")));
    details_heading->setText(brisolt::tr(QStringLiteral("Archivos de la operación seleccionada")));
    // The tables are named for screen readers as their headings name them on screen.
    entries_table->setAccessibleName(windowTitle());
    details_table->setAccessibleName(details_heading->text());
    set_headers(entries_table, {QStringLiteral("Tipo"), QStringLiteral("Fecha"), QStringLiteral("Archivos"),
                                QStringLiteral("Nombres")});
    undo_btn->setText(brisolt::tr(QStringLiteral("Deshacer seleccionada")));
    close_btn->setText(brisolt::tr(QStringLiteral("Cerrar")));
    // Cells are reworded in place rather than refilled, which keeps the selection. Time and count
    // do not depend on the language and are left alone.
    for (int row = 0; row < entries_table->rowCount(); ++row) {
        const HistoryEntry& entry = _entries[static_cast<std::size_t>(row)];
        entries_table->item(row, KIND)->setText(history_kind_text(entry.operation_type));
        entries_table->item(row, NAMES)->setText(history_names_text(entry));
    }
    _show_details();
    _show_notice();
}

void HistoryPanel::_fill_entries()
{
    // Silences the selection signal while rows and entries are changing, so the handler does not
    // run halfway. That is also why the details and the button are refreshed by hand at the end.
    const QSignalBlocker quiet(entries_table);
    entries_table->setRowCount(static_cast<int>(_entries.size()));
    for (std::size_t k = 0; k < _entries.size(); ++k) {
        const HistoryEntry& entry = _entries[k];
        const int row = static_cast<int>(k);
        entries_table->setItem(row, KIND, cell(history_kind_text(entry.operation_type)));
        entries_table->setItem(row, TIME, cell(history_time_text(entry.timestamp)));
        QTableWidgetItem* count = cell(QString::number(static_cast<qulonglong>(entry.entries.size())));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        entries_table->setItem(row, COUNT, count);
        entries_table->setItem(row, NAMES, cell(history_names_text(entry)));
    }
    // A selection left from the old rows would now point at a different entry.
    entries_table->clearSelection();
    entries_table->setVisible(!_entries.empty());
    empty_label->setVisible(_entries.empty());
    _show_details();
    _update_undo_button();
}

/// Every pair of the chosen entry, in the order the batch handled them.
void HistoryPanel::_show_details()
{
    const std::optional<HistoryEntry> entry = selected_entry();
    const bool trash = entry && entry->operation_type == TRASH_OPERATION;
    const bool links = entry && entry->operation_type == HARDLINK_OPERATION;
    // The titles follow the operation kind and are set before the early return, so an empty
    // details table has them too. Without an entry they are those of a rename or move.
    set_headers(details_table, {links ? QStringLiteral("Copia") : QStringLiteral("Ruta original"),
                                trash   ? QStringLiteral("En la papelera")
                                : links ? QStringLiteral("Enlace de")
                                        : QStringLiteral("Ruta nueva")});
    if (!entry) {
        details_table->setRowCount(0);
        return;
    }
    details_table->setRowCount(static_cast<int>(entry->entries.size()));
    for (std::size_t k = 0; k < entry->entries.size(); ++k) {
        const auto& [original, now] = entry->entries[k];
        details_table->setItem(static_cast<int>(k), 0, cell(path_display(std::filesystem::path(original))));
        details_table->setItem(static_cast<int>(k), 1, cell(path_display(std::filesystem::path(now))));
    }
}

// With rows 4 and 1 selected, a click on row 1 gives the files of rows 1 and 4, while a click on
// row 2 gives that file alone.
PathList HistoryPanel::current_paths(int clicked_row) const
{
    const std::optional<HistoryEntry> entry = selected_entry();
    if (!entry || clicked_row < 0 || clicked_row >= static_cast<int>(entry->entries.size()))
        return {};
    const auto now = [&entry](int row) {
        return std::filesystem::path(entry->entries[static_cast<std::size_t>(row)].second);
    };
    const QModelIndexList rows = details_table->selectionModel()->selectedRows();
    const bool in_selection = std::any_of(
        rows.begin(), rows.end(), [clicked_row](const QModelIndex& index) { return index.row() == clicked_row; });
    if (!in_selection)
        return {now(clicked_row)};
    std::vector<int> chosen;
    for (const QModelIndex& index : rows)
        chosen.push_back(index.row());
    // The selection model may list rows in the order they were picked; sorting restores the order
    // of the list.
    std::sort(chosen.begin(), chosen.end());
    PathList files;
    for (const int row : chosen)
        files.push_back(now(row));
    return files;
}

void HistoryPanel::_show_file_menu(int row, const QPoint& global_pos)
{
    popup_file_menu(current_paths(row), {}, false, nullptr, this, global_pos);
}

void HistoryPanel::_show_notice()
{
    switch (_notice) {
    case Notice::NONE:
        notice->clear();
        break;
    case Notice::BLOCKED:
        notice->setText(blocked_undo_text(*_blocking));
        break;
    case Notice::GONE:
        notice->setText(brisolt::tr(
            QStringLiteral("La operación elegida ya no está en el historial; la lista se ha actualizado.")));
        break;
    }
    notice->setVisible(_notice != Notice::NONE);
}

void HistoryPanel::_update_undo_button()
{
    // Both conditions are checked here, so a new selection during a running operation cannot
    // enable the button.
    undo_btn->setEnabled(!_busy && _selected_row() >= 0);
}

} // namespace brisolt
