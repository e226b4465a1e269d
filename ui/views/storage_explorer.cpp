/*
 * Keeps a folder tree, a map and a row of breadcrumbs on the same folder. show_tree() wraps a scan
 * in one ShownTree that the tree's model and the map share, then goes to the root. Moves from the
 * map, the crumbs and the up button run through go_to(), while a row chosen in the tree runs
 * through _tree_row_chosen(), which leaves the tree's selection alone. Both record the folder in
 * _folder and hold _moving while they work, so that signals set off by the views they move do not
 * start another move.
 */
#include "ui/views/storage_explorer.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/core/file_categories.h"
#include "engine/core/text_format.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/storage_tree_model.h"
#include "ui/widgets/share_bar_delegate.h"
#include "ui/widgets/treemap_widget.h"

namespace brisolt {
namespace {

constexpr int LEGEND_COLUMNS = 6;

/// A small square of `color` for the legend.
QLabel* swatch(const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(10, 10);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    return label;
}

} // namespace

StorageExplorer::StorageExplorer(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* heading_row = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Dónde está el espacio"), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading_row->addWidget(heading);
    heading_row->addStretch();
    up_btn = new QPushButton(QStringLiteral("Subir"), this);
    show_source_description(up_btn, QStringLiteral("Muestra la carpeta que contiene la que está a la vista"));
    connect(up_btn, &QPushButton::clicked, this, [this] {
        // The button can exist before a tree does, and the root has no parent to go to, so both
        // are ruled out first.
        if (_shown && _folder != FolderTree::ROOT)
            go_to(_shown->tree().parent(_folder));
    });
    heading_row->addWidget(up_btn);
    layout->addLayout(heading_row);

    _crumb_area = new QScrollArea(this);
    _crumb_area->setFrameShape(QFrame::NoFrame);
    _crumb_area->setWidgetResizable(true);
    _crumb_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _crumb_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    breadcrumbs = new QWidget(_crumb_area);
    _crumb_layout = new QHBoxLayout(breadcrumbs);
    _crumb_layout->setContentsMargins(0, 0, 0, 0);
    _crumb_layout->setSpacing(2);
    _crumb_area->setWidget(breadcrumbs);
    // The folder on show is the last crumb: keep it in sight.
    QScrollBar* bar = _crumb_area->horizontalScrollBar();
    // The range changes only once the layout has sized the new crumbs, so scrolling directly after
    // rebuilding them would still use the old maximum.
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    _crumb_area->setFixedHeight(46);
    layout->addWidget(_crumb_area);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(_build_tree());
    splitter->addWidget(_build_map_side());
    // The map asks for little room, so the tree keeps its names at the smallest window; the
    // room beyond that is shared.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setMinimumHeight(340);
    layout->addWidget(splitter, 1);
    // The legend runs under both, where it has the card's whole width.
    auto* legend = new QWidget(this);
    _legend = new QGridLayout(legend);
    _legend->setContentsMargins(0, 0, 0, 0);
    _legend->setHorizontalSpacing(6);
    _legend->setVerticalSpacing(2);
    // Must come after the grid is installed on its widget, because _fill_legend() takes the owner
    // of its labels from the layout's parent.
    _fill_legend();
    layout->addWidget(legend);
    // The card stays hidden until show_tree() receives a tree with something in it.
    hide();
}

QWidget* StorageExplorer::_build_tree()
{
    model = new StorageTreeModel(this);
    tree_view = new QTreeView(this);
    // Has to precede the connection to selectionModel() below: setModel() gives the view a new
    // selection model, and a connection to the earlier one would hear nothing.
    tree_view->setModel(model);
    // Lets the view take one row's height for all instead of measuring each, which matters with
    // folders of many entries.
    tree_view->setUniformRowHeights(true);
    tree_view->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_view->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_view->setItemDelegateForColumn(StorageTreeModel::SHARE,
                                        new ShareBarDelegate(StorageTreeModel::SHARE_ROLE, tree_view));
    QHeaderView* header = tree_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(StorageTreeModel::NAME, QHeaderView::Stretch);
    header->setSectionResizeMode(StorageTreeModel::SIZE, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(StorageTreeModel::FILES, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(StorageTreeModel::SHARE, QHeaderView::Fixed);
    header->resizeSection(StorageTreeModel::SHARE, 100);
    header->setMinimumSectionSize(40);
    tree_view->setMinimumWidth(320);
    show_source_name(tree_view, QStringLiteral("Árbol de carpetas"));
    show_source_description(tree_view, QStringLiteral("Carpetas y archivos por tamaño; elegir una carpeta la muestra "
                                                      "en el mapa"));
    connect(tree_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { _tree_row_chosen(current); });
    connect(tree_view, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Below the last row indexAt() gives an invalid index; where the model has no entry for an
        // index, no menu opens.
        if (const std::optional<TreeEntry> entry = model->entry(tree_view->indexAt(pos)))
            show_entry_menu(*entry, tree_view->viewport()->mapToGlobal(pos));
    });
    add_menu_keys(tree_view, [this] {
        const QModelIndex current = tree_view->currentIndex();
        // A menu asked for by key has no mouse position, so it opens at the middle of the current
        // row, converted from viewport to screen coordinates.
        if (const std::optional<TreeEntry> entry = model->entry(current))
            show_entry_menu(*entry, tree_view->viewport()->mapToGlobal(tree_view->visualRect(current).center()));
    });
    return tree_view;
}

QWidget* StorageExplorer::_build_map_side()
{
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    map = new TreemapWidget(side);
    column->addWidget(map, 1);
    connect(map, &TreemapWidget::folderActivated, this, &StorageExplorer::go_to);
    connect(map, &TreemapWidget::entryMenuRequested, this, &StorageExplorer::show_entry_menu);
    return side;
}

void StorageExplorer::_fill_legend()
{
    QWidget* owner = _legend->parentWidget();
    int at = 0;
    const auto add = [&](const QColor& color, QLabel* label) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        item->addWidget(swatch(color, owner));
        label->setStyleSheet(QStringLiteral("font-size: 11px;"));
        item->addWidget(label);
        item->addStretch();
        // Fills the grid row by row: items 0 to 5 take the first row, and item 6 starts the second
        // at column 0.
        _legend->addLayout(item, at / LEGEND_COLUMNS, at % LEGEND_COLUMNS);
        ++at;
    };
    // Category names as the engine gives them, the same in every language (as in the
    // category table).
    for (std::size_t i = 0; i <= FILE_CATEGORIES.size(); ++i) {
        const auto category = static_cast<std::uint8_t>(i);
        add(TreemapWidget::category_color(category),
            plain_label(QString::fromUtf8(FolderTree::category_name(category).data(),
                                          static_cast<qsizetype>(FolderTree::category_name(category).size())),
                        owner));
    }
    auto* folders = new QLabel(owner);
    show_source_text(folders, QStringLiteral("Carpetas"));
    add(TreemapWidget::folder_color(), folders);
    auto* small = new QLabel(owner);
    show_source_text(small, QStringLiteral("Elementos pequeños"));
    add(TreemapWidget::rest_color(), small);
}

void StorageExplorer::show_tree(std::shared_ptr<const FolderTree> tree)
{
    // Without a tree both views are given null as well, so neither goes on holding the previous
    // ShownTree. With _shown empty, go_to() and show_entry_menu() return at once.
    if (!tree || tree->empty()) {
        _shown.reset();
        model->set_tree(nullptr);
        map->set_tree(nullptr);
        hide();
        return;
    }
    // One object serves both views, so a removal made through the model also changes the sizes the
    // map reads.
    _shown = std::make_shared<ShownTree>(std::move(tree));
    model->set_tree(_shown);
    map->set_tree(_shown);
    // go_to() ignores the folder already on show, and _folder may still be the root from its
    // initial value or an earlier scan. Clearing it makes the call below do its work.
    _folder = NO_FOLDER;
    show();
    go_to(FolderTree::ROOT);
}

void StorageExplorer::remove_paths(const PathList& removed)
{
    // The model does the removal, and a count of 0 means that none of the paths was shown, so
    // nothing needs redrawing.
    if (!_shown || model->remove_paths(removed) == 0)
        return;
    map->refresh();
    FolderIndex still = _folder;
    // Climbs to the nearest folder still there: with /a/b/c on show and /a/b taken out, c and b
    // are passed and a is shown. The root ends the climb in any case.
    while (still != FolderTree::ROOT && _shown->removed(still))
        still = _shown->tree().parent(still);
    // Cleared so that go_to() also runs when the folder on show did not leave; the tree's current
    // row and the breadcrumbs are then set again after the change.
    _folder = NO_FOLDER;
    go_to(still);
}

FolderIndex StorageExplorer::folder() const
{
    return _folder;
}

void StorageExplorer::go_to(FolderIndex folder)
{
    // The order of the tests matters: removed() uses the folder as an index, so the bound is
    // checked before it. _moving turns away calls that arrive from a view while a move is under
    // way.
    if (!_shown || _moving || folder == _folder || folder >= _shown->tree().folder_count() || _shown->removed(folder))
        return;
    // Set before the views are touched, because setCurrentIndex() below emits currentChanged,
    // which leads to _tree_row_chosen(); that returns while this is set. There is no return
    // between here and the reset at the end, which must stay so or the views would stop answering.
    _moving = true;
    _folder = folder;
    map->set_folder(folder);
    const QModelIndex index = model->index_of(folder);
    // Every folder above must be open for the row to be visible, so the parents are expanded
    // before the row is made current and scrolled to.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree_view->expand(up);
    tree_view->expand(index);
    tree_view->setCurrentIndex(index);
    tree_view->scrollTo(index);
    up_btn->setEnabled(folder != FolderTree::ROOT);
    _show_breadcrumbs();
    _moving = false;
}

// Follows a choice the user made in the tree. It does not hand over to go_to(), which would make
// the folder's row current and so take the selection off a chosen file.
void StorageExplorer::_tree_row_chosen(const QModelIndex& index)
{
    if (_moving)
        return;
    const std::optional<TreeEntry> entry = model->entry(index);
    if (!entry)
        return;
    // A file shows the folder that holds it; the tree keeps the file's row chosen.
    const FolderIndex folder = entry->folder;
    // Stepping from one file to another in the same folder ends here, so the map and the crumbs
    // are not rebuilt.
    if (folder == _folder)
        return;
    _moving = true;
    _folder = folder;
    map->set_folder(folder);
    up_btn->setEnabled(folder != FolderTree::ROOT);
    _show_breadcrumbs();
    _moving = false;
}

void StorageExplorer::_show_breadcrumbs()
{
    // takeAt() passes the layout item to the caller, who must delete it; the widget inside is
    // separate. The stretch added at the end has no widget, hence the null test.
    while (QLayoutItem* item = _crumb_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // The click being handled may come from one of these very buttons, so they are
            // destroyed later, from the event loop. Hiding them keeps them from showing until
            // then.
            widget->deleteLater();
        }
        delete item;
    }
    std::vector<FolderIndex> chain;
    // Parents are only reachable upwards, so the chain is gathered from the folder on show to the
    // root and then read backwards: c, b, root becomes root › b › c.
    for (FolderIndex at = _folder; at != NO_FOLDER; at = _shown->tree().parent(at))
        chain.push_back(at);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const FolderIndex folder = *at;
        if (at != chain.rbegin()) {
            auto* mark = new QLabel(QStringLiteral("›"), breadcrumbs);
            mark->setObjectName(QStringLiteral("muted"));
            _crumb_layout->addWidget(mark);
        }
        auto* crumb = new QPushButton(
            plain_button_text(QString::fromStdString(display_text(_shown->tree().name(folder)))), breadcrumbs);
        crumb->setProperty("ghost", true);
        crumb->setEnabled(folder != _folder);
        show_source_description(crumb, QStringLiteral("Muestra esta carpeta en el árbol y en el mapa"));
        // The folder's index is captured by value, since the loop variable is gone by the time the
        // button is clicked.
        connect(crumb, &QPushButton::clicked, this, [this, folder] { go_to(folder); });
        _crumb_layout->addWidget(crumb);
    }
    _crumb_layout->addStretch();
}

void StorageExplorer::show_entry_menu(const TreeEntry& entry, const QPoint& global_pos)
{
    if (!_shown)
        return;
    // The path is worked out before the menu opens, and the handler below keeps its own copy, so
    // it does not depend on `entry`, which is only a reference.
    const PathList files{_shown->path(entry)};
    // Folders go to the trash whole; only files go on to Rename and Organize. The folder
    // scanned stays where it is.
    HandOffTargets targets;
    if (!entry.is_folder())
        targets = {HandOff::RENAME, HandOff::ORGANIZE, HandOff::TRASH};
    else if (entry.folder != FolderTree::ROOT)
        targets = {HandOff::TRASH};
    // For the scanned folder `targets` is still empty here, so the menu is opened with no section
    // to send it to. A chosen target leaves as a signal; nothing is moved or deleted in this
    // class, and remove_paths() is what later updates the view.
    popup_file_menu(
        files, targets, _blocked, [this, files](HandOff target) { Q_EMIT handOffRequested(files, target); }, this,
        global_pos);
}

void StorageExplorer::changeEvent(QEvent* event)
{
    // The model is told to renew its texts, and the event still goes on to QFrame so that the base
    // class handles this and every other change.
    if (event->type() == QEvent::LanguageChange)
        model->retranslate();
    QFrame::changeEvent(event);
}

} // namespace brisolt
