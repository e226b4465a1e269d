/*
 * Builds the Storage page: the setting for what to measure, then the results card with the
 * explorer and the snapshots below it. A scan's result comes in through show_results, which keeps
 * the statistics in _result and passes the folder tree on, shared, to the explorer and the
 * snapshots. The rows of the largest files are tied to _result by position, so _show_largest has
 * to run after a change to that list, as remove_files does when files go.
 */
#include "ui/views/storage_view.h"

#include <algorithm>
#include <vector>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/core/text_format.h"
#include "engine/platform/path_equality.h"
#include "ui/i18n.h"
#include "ui/views/page_parts.h"
#include "ui/views/row_selection.h"
#include "ui/views/storage_explorer.h"
#include "ui/views/storage_snapshots.h"

namespace brisolt {
namespace {

// Matched to the fields of ScanPageTexts by position, so the order matters.
constexpr ScanPageTexts TEXTS{"Analiza el uso de almacenamiento.",  "Directorio a analizar:",
                              "Selecciona un directorio",           "Elegir directorio",
                              "Iniciar análisis de almacenamiento", "Analizando…",
                              "Midiendo el almacenamiento",         "storage"};

const char* const STAT_VALUE_STYLE = "font-size: 22px; font-weight: 750; color: #172033;";
const char* const PERCENT_STYLE = "font-weight: 700; color: #0f766e;";

struct CategoryRow
{
    std::string name;
    std::int64_t bytes = 0;
};

/// The categories by bytes, largest first; equal byte counts keep the scan's order.
std::vector<CategoryRow> categories_by_size(const StorageInfo& info)
{
    std::vector<CategoryRow> rows;
    for (const auto& [name, bytes] : info.by_category)
        rows.push_back({name, bytes});
    // The comparison has to stay strict: with >= two equal rows would each come before the other,
    // which the sort does not allow.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CategoryRow& a, const CategoryRow& b) { return a.bytes > b.bytes; });
    return rows;
}

QTableWidgetItem* read_only_item(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The bar and the percentage have different bases: the bar is measured against the largest
// category, the label against the total. With 250 bytes, a largest of 500 and a total of 1000, the
// bar gets 250 of 500 and the percentage is 25. A total of 0 gives 0 percent instead of a division
// by zero.
QWidget* usage_cell(std::int64_t bytes, std::int64_t largest, std::int64_t total)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(8);
    layout->addWidget(make_size_bar(bytes, largest, cell), 1);
    const double percent = total > 0 ? static_cast<double>(bytes) / static_cast<double>(total) * 100.0 : 0.0;
    auto* label = new QLabel(QString::fromStdString(format_fixed(percent, 1)) + QStringLiteral("%"), cell);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(48);
    label->setStyleSheet(QString::fromLatin1(PERCENT_STYLE));
    layout->addWidget(label);
    return cell;
}

QString grouped(std::int64_t value)
{
    return QString::fromStdString(format_count(value));
}

} // namespace

StorageView::StorageView(QWidget* parent) : ScanPage(TEXTS, parent)
{
    _build_size_kind_row();
    // size_kind_combo is set by the call above, so the order of the two matters.
    finish_settings({{"size_kind", size_kind_combo}});
    // The results as specified, then where the space goes, below them.
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(_build_results(), 1);
    explorer = new StorageExplorer(column);
    connect(explorer, &StorageExplorer::handOffRequested, this, &ScanPage::handOffRequested);
    layout->addWidget(explorer);
    snapshots = new StorageSnapshots(column);
    layout->addWidget(snapshots);
    add_results(column);
}

void StorageView::_build_size_kind_row()
{
    QFrame* card = settings_card();
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Medir:"), card);
    row->addWidget(label);
    size_kind_combo = new QComboBox(card);
    // size_kind() reads the choice by position: this first entry stands for the apparent size and
    // the second for the allocated one, so a change of order has to be made there too.
    size_kind_combo->addItem(QStringLiteral("Tamaño de los archivos"));
    size_kind_combo->addItem(QStringLiteral("Espacio ocupado en disco"));
    label->setBuddy(size_kind_combo); // the field's name for screen readers
    show_source_description(
        size_kind_combo, QStringLiteral("Los bytes que guardan los archivos, o el espacio que el disco les reserva"));
    row->addWidget(size_kind_combo);
    row->addStretch();
    settings_rows()->addLayout(row);
    align_labels({folder_label(), label});
    // activated fires for a choice made by the user and not when code sets the index, so setting
    // the box from code starts no scan.
    connect(size_kind_combo, qOverload<int>(&QComboBox::activated), this, &StorageView::_size_kind_changed);
}

SizeKind StorageView::size_kind() const
{
    // Any index but 1 counts as apparent, −1 for no choice included.
    return size_kind_combo->currentIndex() == 1 ? SizeKind::allocated : SizeKind::apparent;
}

// The new scan is started by a click on the scan button, so it takes the same path as one the user
// starts by hand.
void StorageView::_size_kind_changed()
{
    // Results of the folder on show measured the other way: the user asked to see them
    // measured this way, so the folder is analysed again, when nothing else runs.
    if (_result && results_frame->isVisible() && scan_btn->isEnabled() && !folder().empty())
        scan_btn->click();
}

void StorageView::blocked_changed()
{
    explorer->set_blocked(blocked());
}

// Replaces the tree in both views and leaves the statistics on show as they are; show_results sets
// both.
void StorageView::show_tree(std::shared_ptr<const FolderTree> tree)
{
    explorer->show_tree(tree);
    snapshots->set_scan(std::move(tree));
}

QWidget* StorageView::_build_results()
{
    QVBoxLayout* layout = nullptr;
    // Assigned before the stat cards are made, because _create_stat_card uses results_frame as
    // their parent.
    results_frame = make_card(this, 12, &layout);
    // Hidden until show_results has figures for it; _size_kind_changed takes its visibility as the
    // sign that results are on show.
    results_frame->hide();

    auto* figures = new QHBoxLayout;
    files_card = _create_stat_card(QStringLiteral("Total de archivos"), QStringLiteral("—"));
    size_card = _create_stat_card(QStringLiteral("Espacio total"), QStringLiteral("—"));
    dirs_card = _create_stat_card(QStringLiteral("Directorios"), QStringLiteral("—"));
    for (QFrame* card : {files_card, size_card, dirs_card})
        figures->addWidget(card);
    layout->addLayout(figures);
    unreadable_label = make_unreadable_note(results_frame);
    layout->addWidget(unreadable_label);

    auto* category_heading = new QLabel(QStringLiteral("Por categoría"), results_frame);
    category_heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(category_heading);
    _build_category_table(results_frame);
    show_source_name(category_table, QStringLiteral("Por categoría"));
    show_source_description(category_table, QStringLiteral("Archivos y espacio de cada categoría"));
    layout->addWidget(category_table);

    auto* largest_heading = new QLabel(QStringLiteral("Archivos más grandes"), results_frame);
    largest_heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(largest_heading);
    _large_area = make_list_area(results_frame, 4, &large_container, &large_layout);
    _large_area->setMaximumHeight(200);
    layout->addWidget(_large_area);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    // The callback looks the index up in _result when it is called, not now, so by then there must
    // be a result and the rows must stand in the order of largest_files.
    send_btn = offer_files(
        _large_area, [this](std::size_t index) { return _result->info.largest_files[index].first; }, results_frame);
    actions->addWidget(send_btn);
    layout->addLayout(actions);
    return results_frame;
}

void StorageView::_build_category_table(QWidget* parent)
{
    category_table = new QTableWidget(0, 4, parent);
    category_table->setHorizontalHeaderLabels({QStringLiteral("Categoría"), QStringLiteral("Archivos"),
                                               QStringLiteral("Tamaño"), QStringLiteral("Uso relativo")});
    QHeaderView* header = category_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    category_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    category_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    category_table->setMaximumHeight(200);
}

QFrame* StorageView::_create_stat_card(const QString& title, const QString& value)
{
    auto* card = new QFrame(results_frame);
    card->setProperty("soft", true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* value_label = new QLabel(value, card);
    value_label->setObjectName(QStringLiteral("stat_value"));
    value_label->setStyleSheet(QString::fromLatin1(STAT_VALUE_STYLE));
    layout->addWidget(value_label);
    auto* title_label = new QLabel(title, card);
    title_label->setObjectName(QStringLiteral("muted"));
    title_label->setStyleSheet(QStringLiteral("font-size: 11px;"));
    layout->addWidget(title_label);
    return card;
}

// Finds the label by the object name _create_stat_card gives it, among direct children only, so
// the card must come from there, and the name or the nesting can change only in both places
// together.
QLabel* StorageView::stat_value(const QFrame* card)
{
    return card->findChild<QLabel*>(QStringLiteral("stat_value"), Qt::FindDirectChildrenOnly);
}

void StorageView::request_scan()
{
    Q_EMIT scanRequested(folder());
}

void StorageView::show_results(const StorageScanResult& result)
{
    // The argument is const, so the tree is moved out of this copy and the caller's result stays
    // whole.
    _result = result;
    // The tree goes to the views that show it; the page keeps the statistics only.
    auto tree = std::make_shared<const FolderTree>(std::move(_result->tree));
    // The contents of a moved-from tree are not to be relied on, so an empty one takes its place.
    _result->tree = FolderTree();
    results_frame->show();
    const StorageInfo& info = _result->info;
    stat_value(files_card)->setText(grouped(info.total_files));
    stat_value(size_card)->setText(size_text(info.total_size));
    stat_value(dirs_card)->setText(grouped(_result->directories_scanned));
    show_unreadable_folders(unreadable_label, _result->unreadable_folders);
    _show_categories(info);
    _show_largest(info);
    explorer->show_tree(tree);
    snapshots->set_scan(std::move(tree));
}

void StorageView::_show_categories(const StorageInfo& info)
{
    const std::vector<CategoryRow> rows = categories_by_size(info);
    std::int64_t largest = 0;
    for (const CategoryRow& row : rows)
        largest = std::max(largest, row.bytes);
    category_table->clearContents();
    category_table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const CategoryRow& row = rows[static_cast<std::size_t>(i)];
        const auto count = info.by_category_count.find(row.name);
        // A category without an entry in by_category_count is listed with 0 files.
        const std::int64_t files = count == info.by_category_count.end() ? 0 : count->second;
        category_table->setItem(i, 0, read_only_item(QString::fromStdString(row.name)));
        category_table->setItem(i, 1, read_only_item(QString::number(files)));
        category_table->setItem(i, 2, read_only_item(size_text(row.bytes)));
        category_table->setCellWidget(i, 3, usage_cell(row.bytes, largest, info.total_size));
    }
}

// Builds the rows anew on each call. The selection is reset to the new count before rows are
// attached, and each row is attached under its position in largest_files, the index by which the
// callback of send_btn finds the path. The sizes are set against the largest file still listed, so
// that reference can drop after a removal.
void StorageView::_show_largest(const StorageInfo& info)
{
    clear_list_layout(large_layout);
    std::int64_t largest = 0;
    for (const auto& [path, size] : info.largest_files)
        largest = std::max(largest, size);
    file_selection()->reset(info.largest_files.size());
    std::size_t index = 0;
    for (const auto& [path, size] : info.largest_files) {
        QFrame* row = make_size_row(path, size, largest, 260, 80, large_container);
        file_selection()->attach(row, index++);
        append_to_list(large_layout, row);
    }
}

void StorageView::remove_files(const PathList& removed)
{
    if (!_result || removed.empty())
        return;
    // Done before the largest files are checked, since a removed file need not be among them and
    // the explorer still has to let it go.
    explorer->remove_paths(removed);
    const PathSet gone(removed.begin(), removed.end());
    auto& largest = _result->info.largest_files;
    // A file leaves with itself or with a folder above it.
    const auto went = [&gone](std::filesystem::path at) {
        // For /a/b/c.txt the paths tried are /a/b/c.txt, /a/b, /a and /, so a removed /a/b takes
        // the file with it. The root is its own parent, and without the break the loop would not
        // end there; a relative path ends at the empty one.
        for (; !at.empty(); at = at.parent_path()) {
            if (gone.count(at) > 0)
                return true;
            if (at == at.parent_path())
                break;
        }
        return false;
    };
    // remove_if moves the files that stay to the front in their old order and returns the new end.
    // If that is the old end, nothing went, and the rows stay as they are along with their
    // selection.
    const auto end =
        std::remove_if(largest.begin(), largest.end(), [&went](const auto& entry) { return went(entry.first); });
    if (end == largest.end())
        return;
    largest.erase(end, largest.end());
    // Erasing shifts the positions of later files, so the rows are built again for their indexes
    // to match the list.
    _show_largest(_result->info);
}

} // namespace brisolt
