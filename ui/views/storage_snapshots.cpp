/*
 * Writes the storage scan on show to a snapshot file and compares it with one kept before.
 * set_scan and set_store change the tree or the folder and then rebuild the list, where the
 * entries of the box stand at the same positions as the summaries in _kept. compare relies on
 * that: the index chosen in the box picks the summary whose file is read and set against the tree.
 * Differences go to the summary and the table, errors to the message line. Without a tree the card
 * is hidden, and keep and compare return at once.
 */
#include "ui/views/storage_snapshots.h"

#include <cstdlib>
#include <ctime>

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/core/text_format.h"
#include "ui/i18n.h"
#include "ui/path_list.h"
#include "ui/plain_text.h"
#include "ui/views/page_parts.h"

namespace brisolt {
namespace {

// Indexed by the numeric value of a difference's change, so the order here must match that enum; a
// value added there needs a text here, or _show_comparison would read past the end.
const char* const CHANGE_TEXTS[] = {"Creció", "Encogió", "Apareció", "Desapareció"};
const char* const FAILURE_STYLE = "color: #b5364a;";

/// When a scan was kept, in the local time, "YYYY-MM-DD HH:MM".
QString time_text(std::int64_t taken)
{
    // The time in ISO form is HH:mm:ss, so its first five characters drop the seconds: 09:05:42
    // becomes 09:05.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(taken);
    return when.date().toString(Qt::ISODate) + QLatin1Char(' ') + when.time().toString(Qt::ISODate).left(5);
}

/// "+1.5 KB" or "−1.5 KB".
QString difference_text(std::int64_t difference)
{
    // The sign is written by hand and size_text gets the magnitude: −1536 is passed on as 1536
    // with the minus put in front. Zero gets the plus.
    const QString sign = difference < 0 ? QStringLiteral("−") : QStringLiteral("+");
    return sign + size_text(difference < 0 ? -difference : difference);
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

StorageSnapshots::StorageSnapshots(QWidget* parent) : QFrame(parent), _store(default_snapshot_folder())
{
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Análisis guardados"), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);

    auto* row = new QHBoxLayout;
    keep_btn = new QPushButton(QStringLiteral("Guardar este análisis"), this);
    show_source_description(keep_btn, QStringLiteral("Guarda el análisis a la vista para compararlo más adelante"));
    row->addWidget(keep_btn);
    kept_combo = new QComboBox(this);
    kept_combo->setMinimumContentsLength(16);
    // The width follows the 16 characters set above and not the longest entry, so a long entry
    // cannot widen the card.
    kept_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    show_source_name(kept_combo, QStringLiteral("Análisis guardados de esta carpeta"));
    show_source_description(kept_combo, QStringLiteral("Análisis guardados de esta carpeta"));
    row->addWidget(kept_combo, 1);
    compare_btn = new QPushButton(QStringLiteral("Comparar con…"), this);
    show_source_description(
        compare_btn, QStringLiteral("Muestra qué creció, encogió, apareció o desapareció desde el análisis elegido"));
    row->addWidget(compare_btn);
    layout->addLayout(row);

    message_label = show_plain(new QLabel(this));
    message_label->setWordWrap(true);
    message_label->hide();
    layout->addWidget(message_label);
    summary_label = show_plain(new QLabel(this));
    summary_label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    summary_label->setWordWrap(true);
    summary_label->hide();
    layout->addWidget(summary_label);

    changes_table = new QTableWidget(0, 5, this);
    changes_table->setHorizontalHeaderLabels({QStringLiteral("Cambio"), QStringLiteral("Ruta"), QStringLiteral("Antes"),
                                              QStringLiteral("Ahora"), QStringLiteral("Diferencia")});
    QHeaderView* header = changes_table->horizontalHeader();
    // This call sets the mode of all sections, so the stretch for the path column has to come
    // after it or it would be overwritten.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    changes_table->verticalHeader()->hide();
    changes_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    changes_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changes_table->setMinimumHeight(160);
    changes_table->setMaximumHeight(300);
    show_source_name(changes_table, QStringLiteral("Cambios desde el análisis guardado"));
    show_source_description(
        changes_table, QStringLiteral("Muestra qué creció, encogió, apareció o desapareció desde el análisis elegido"));
    changes_table->hide();
    layout->addWidget(changes_table);

    connect(keep_btn, &QPushButton::clicked, this, &StorageSnapshots::keep);
    connect(compare_btn, &QPushButton::clicked, this, &StorageSnapshots::compare);
    hide();
}

void StorageSnapshots::set_store(const std::filesystem::path& folder)
{
    _store = folder;
    _refresh_list();
}

void StorageSnapshots::set_scan(std::shared_ptr<const FolderTree> tree)
{
    // An empty tree is stored as null, so the other methods need only test the pointer before they
    // ask for the name of the root.
    _tree = tree && !tree->empty() ? std::move(tree) : nullptr;
    message_label->hide();
    summary_label->hide();
    changes_table->hide();
    changes_table->setRowCount(0);
    setVisible(_tree != nullptr);
    _refresh_list();
}

// Fills _kept and the box together and in the same order, so an index in one is valid in the
// other. A refresh puts the choice back on the first entry; an empty list leaves no choice and
// switches the box and the compare button off.
void StorageSnapshots::_refresh_list()
{
    _kept.clear();
    kept_combo->clear();
    if (_tree) {
        const std::filesystem::path root = snapshot_root(std::string(_tree->name(FolderTree::ROOT)));
        for (SnapshotSummary& summary : list_snapshots(_store)) {
            if (summary.root == root)
                _kept.push_back(std::move(summary));
        }
    }
    for (const SnapshotSummary& summary : _kept) {
        // Times and totals only: no text to translate, the same in every language.
        kept_combo->addItem(time_text(summary.taken) + QStringLiteral(" · ") + size_text(summary.total_size) +
                            QStringLiteral(" · ") + QString::fromStdString(format_count(summary.total_files)));
    }
    // With a placeholder the box would start with no choice: the newest is chosen.
    kept_combo->setPlaceholderText(brisolt::tr(QStringLiteral("Ningún análisis guardado de esta carpeta")));
    kept_combo->setCurrentIndex(_kept.empty() ? -1 : 0);
    kept_combo->setEnabled(!_kept.empty());
    compare_btn->setEnabled(!_kept.empty());
    keep_btn->setEnabled(_tree != nullptr);
}

void StorageSnapshots::_say(const QString& source, const QStringList& args, bool failure)
{
    show_source_text(message_label, source, args);
    // An empty style sheet takes the failure colour off again, since the same label carries both
    // kinds of message.
    message_label->setStyleSheet(failure ? QString::fromLatin1(FAILURE_STYLE) : QString());
    message_label->show();
}

// write_snapshot answers with an error text that is empty on success. On failure the list is left
// alone; on success it is read again from the store, which also resets the choice.
void StorageSnapshots::keep()
{
    if (!_tree)
        return;
    // Read once, so the file name and the snapshot are given the same time.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::filesystem::path root = snapshot_root(std::string(_tree->name(FolderTree::ROOT)));
    const std::filesystem::path file = snapshot_file_name(_store, root, now);
    const std::string error = write_snapshot(file, *_tree, now);
    if (!error.empty()) {
        _say(QStringLiteral("No se pudo guardar el análisis: %1"), {tr_message(QString::fromStdString(error))}, true);
        return;
    }
    _say(QStringLiteral("Análisis guardado: %1"), {path_text(file)}, false);
    _refresh_list();
}

void StorageSnapshots::compare()
{
    // With nothing chosen the index is −1, which is ruled out before the cast to an unsigned type
    // would turn it into a huge number.
    const int chosen = kept_combo->currentIndex();
    if (!_tree || chosen < 0 || static_cast<std::size_t>(chosen) >= _kept.size())
        return;
    // A reference into _kept, so _refresh_list must not run before its last use below.
    const SnapshotSummary& kept = _kept[static_cast<std::size_t>(chosen)];
    const SnapshotRead read = read_snapshot(kept.file);
    if (!read.snapshot) {
        _say(QStringLiteral("No se puede usar %1: %2"),
             {file_name_display(kept.file), tr_message(QString::fromStdString(read.error))}, true);
        return;
    }
    const SnapshotComparison comparison = compare_with_snapshot(*read.snapshot, *_tree);
    // A file that could be read can still be refused here. Both refusals return before the summary
    // and the table are touched, so an earlier comparison stays on show.
    if (!comparison.error.empty()) {
        _say(QStringLiteral("No se puede usar %1: %2"),
             {file_name_display(kept.file), tr_message(QString::fromStdString(comparison.error))}, true);
        return;
    }
    message_label->hide();
    _show_comparison(kept, comparison);
}

void StorageSnapshots::_show_comparison(const SnapshotSummary& kept, const SnapshotComparison& comparison)
{
    const QString when = time_text(kept.taken);
    if (comparison.differences.empty())
        show_source_text(summary_label, QStringLiteral("Sin cambios desde %1"), {when});
    else
        show_source_text(summary_label, QStringLiteral("Desde %1: antes %2, ahora %3 (%4)"),
                         {when, size_text(comparison.before_total), size_text(comparison.after_total),
                          difference_text(comparison.after_total - comparison.before_total)});
    summary_label->show();
    const auto& differences = comparison.differences;
    // With 620 differences, shown is 500 and more is true, so the table gets 501 rows: changes in
    // rows 0 to 499 and, in row 500, the count of the remaining 120. With 500 or fewer there is no
    // extra row.
    const int shown = static_cast<int>(std::min<std::size_t>(differences.size(), SHOWN_CHANGES));
    const bool more = differences.size() > static_cast<std::size_t>(shown);
    changes_table->setRowCount(shown + (more ? 1 : 0));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < shown; ++row) {
        const SnapshotDifference& change = differences[static_cast<std::size_t>(row)];
        QString where = path_text(change.path);
        if (change.is_folder)
            where += QLatin1Char('/');
        changes_table->setItem(row, 0,
                               cell(brisolt::tr(QString::fromUtf8(CHANGE_TEXTS[static_cast<int>(change.change)]))));
        QTableWidgetItem* path_item = cell(where);
        path_item->setToolTip(plain_tool_tip(where));
        changes_table->setItem(row, 1, path_item);
        changes_table->setItem(row, 2, cell(size_text(change.before), right));
        changes_table->setItem(row, 3, cell(size_text(change.after), right));
        changes_table->setItem(row, 4, cell(difference_text(change.difference()), right));
    }
    if (more) {
        const QString rest =
            QString::fromStdString(format_count(static_cast<std::int64_t>(differences.size()) - shown));
        // Only the path column is filled here. more implies that shown equals SHOWN_CHANGES, so
        // this row has the same number each time and never held a change whose cells could remain.
        changes_table->setItem(shown, 1, cell(fill_args(brisolt::tr(QStringLiteral("y %1 cambios más")), {rest})));
    }
    changes_table->setVisible(!differences.empty());
}

} // namespace brisolt
