// The tree and the map of the Storage page after a real analysis: moving in step,
// breadcrumbs, the file menu and the road to the trash.
#include "ui/views/storage_explorer.h"

#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/views/storage_tree_model.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/treemap_widget.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::choose;
using test::open_menu;

namespace fs = std::filesystem;

/// The texts of the enabled actions of the menu on show, which it then closes.
QStringList enabled_actions()
{
    QStringList texts;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                texts << action->text();
        }
        menu->close();
    }
    return texts;
}

/// Answers the next modal message box with `button`.
void answer_next_box(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(button)->click();
    });
}

class StorageExplorerTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        WindowOnTree::SetUp();
        write_file("media/film.mkv", std::string(6000, 'f'));
        write_file("media/music/song.mp3", std::string(3000, 's'));
        write_file("docs/report.pdf", std::string(1500, 'r'));
        write_file("docs/<i>draft.txt", std::string(500, 'd'));
        window->resize(1440, 900);
        window->show();
        window->navigate(Section::STORAGE);
        view()->set_folder(root());
        view()->scan_btn->click();
        ASSERT_TRUE(wait_until_idle());
        ASSERT_TRUE(explorer()->isVisible());
    }

    StorageView* view() const { return window->storage_view; }
    StorageExplorer* explorer() const { return view()->explorer; }
    const FolderTree& tree() const { return explorer()->shown()->tree(); }
    FolderIndex folder(const char* rel) const { return explorer()->shown()->find(path(rel))->folder; }

    /// The breadcrumb buttons on show, from the top.
    QList<QPushButton*> crumb_buttons() const
    {
        QApplication::processEvents(); // new crumbs show once the event loop runs
        QList<QPushButton*> buttons;
        for (QPushButton* crumb : explorer()->breadcrumbs->findChildren<QPushButton*>()) {
            if (!crumb->isHidden())
                buttons << crumb;
        }
        return buttons;
    }
    QStringList crumbs() const
    {
        QStringList texts;
        for (const QPushButton* crumb : crumb_buttons())
            texts << crumb->text();
        return texts;
    }

    /// Right-clicks the tree row of `target`.
    void open_row_menu(const fs::path& target)
    {
        const std::optional<TreeEntry> entry = explorer()->shown()->find(target);
        ASSERT_TRUE(entry);
        QModelIndex index = explorer()->model->index_of(entry->folder);
        if (!entry->is_folder()) {
            const auto& rows = explorer()->shown()->entries(entry->folder);
            index = explorer()->model->index(
                static_cast<int>(std::find(rows.begin(), rows.end(), *entry) - rows.begin()), 0, index);
        }
        QTreeView* view = explorer()->tree_view;
        view->scrollTo(index);
        Q_EMIT view->customContextMenuRequested(view->visualRect(index).center());
    }
};

TEST_F(StorageExplorerTest, TheMapTheTreeAndTheBreadcrumbsMoveTogether)
{
    StorageExplorer* shown = explorer();
    EXPECT_EQ(shown->map->folder(), FolderTree::ROOT);
    EXPECT_EQ(crumbs(), QStringList{QString::fromStdString(root().string())});
    EXPECT_FALSE(shown->up_btn->isEnabled());

    // A click on a folder of the map: the tree follows and so do the breadcrumbs.
    QApplication::processEvents();
    const auto& cells = shown->map->cells();
    const auto media = std::find_if(cells.begin(), cells.end(), [&](const TreemapWidget::Cell& cell) {
        return !cell.rest && cell.entry.is_folder() && cell.entry.folder == folder("media");
    });
    ASSERT_NE(media, cells.end());
    QTest::mouseClick(shown->map, Qt::LeftButton, {}, media->rect.topLeft().toPoint() + QPoint(8, 5));
    EXPECT_EQ(shown->folder(), folder("media"));
    EXPECT_EQ(shown->model->entry(shown->tree_view->currentIndex())->folder, folder("media"));
    EXPECT_EQ(crumbs(), (QStringList{QString::fromStdString(root().string()), "media"}));

    // Choosing a folder row in the tree moves the map.
    shown->tree_view->setCurrentIndex(shown->model->index_of(folder("media/music")));
    EXPECT_EQ(shown->map->folder(), folder("media/music"));
    EXPECT_EQ(crumbs().size(), 3);

    // A breadcrumb goes back up; so does "Subir".
    crumb_buttons()[1]->click();
    EXPECT_EQ(shown->map->folder(), folder("media"));
    shown->up_btn->click();
    EXPECT_EQ(shown->map->folder(), FolderTree::ROOT);
    EXPECT_EQ(shown->model->entry(shown->tree_view->currentIndex())->folder, FolderTree::ROOT);
}

TEST_F(StorageExplorerTest, AFolderGoesToTheTrashFromTheTreeAfterTheConfirmationAndLeavesTheTree)
{
    const std::int64_t before = explorer()->shown()->size(FolderTree::ROOT);

    // A folder offers the trash only; a file goes on to the other sections as well.
    open_row_menu(path("docs/<i>draft.txt"));
    EXPECT_EQ(enabled_actions(), (QStringList{"Abrir", "Abrir carpeta", "Copiar ruta", "Enviar a Renombrar",
                                              "Enviar a Organizar", "Enviar a la papelera"}));
    open_row_menu(path("media/music"));

    // No: nothing moves.
    answer_next_box(QMessageBox::No);
    ASSERT_TRUE(choose(QStringLiteral("Enviar a la papelera")));
    EXPECT_FALSE(window->operation_active());
    EXPECT_TRUE(fs::exists(path("media/music/song.mp3")));

    // Yes: the folder goes, the outcome says so, and the tree and the map lose it.
    explorer()->go_to(folder("media/music"));
    open_row_menu(path("media/music"));
    answer_next_box(QMessageBox::Yes);
    ASSERT_TRUE(choose(QStringLiteral("Enviar a la papelera")));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 1 enviado a la papelera");
    EXPECT_FALSE(fs::exists(path("media/music")));
    EXPECT_FALSE(explorer()->shown()->find(path("media/music")));
    EXPECT_EQ(explorer()->shown()->size(FolderTree::ROOT), before - 3000);
    EXPECT_EQ(explorer()->map->folder(), folder("media")) << "the map shows the nearest folder left";
    EXPECT_EQ(explorer()->folder(), folder("media"));
    for (const auto& [file, size] : view()->result()->info.largest_files)
        EXPECT_NE(file, path("media/music/song.mp3")) << "its files leave the largest files too";
}

TEST_F(StorageExplorerTest, TheFolderScannedOffersNoSendingAndSendingWaitsWhileAnOperationRuns)
{
    open_row_menu(root());
    EXPECT_EQ(enabled_actions(), (QStringList{"Abrir", "Abrir carpeta", "Copiar ruta"}));
    explorer()->set_blocked(true);
    open_row_menu(path("docs/report.pdf"));
    EXPECT_EQ(enabled_actions(), (QStringList{"Abrir", "Abrir carpeta", "Copiar ruta"}));
}

TEST_F(StorageExplorerTest, ChoosingDiskUsageAnalysesTheFolderAgainMeasuredSo)
{
    EXPECT_EQ(tree().size_kind(), SizeKind::apparent);
    QComboBox* measure = view()->size_kind_combo;
    measure->setCurrentIndex(1);
    Q_EMIT measure->activated(1);
    ASSERT_TRUE(window->operation_active()) << "the user asked for the other measure: the folder is analysed again";
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(tree().size_kind(), SizeKind::allocated);
    // Whole blocks: each small file takes at least as much room on disk as its bytes.
    EXPECT_GE(explorer()->shown()->size(FolderTree::ROOT), 11000);
}

} // namespace
} // namespace brisolt
