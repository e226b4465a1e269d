/*
 * Follows the duplicates page's scan options from its input fields to the result of a real scan.
 * Further folders and exclusions are typed or chosen as a user would, checked in the options the
 * page builds, and then checked again by which files end up in groups. A second scan covers a
 * chosen folder that has vanished.
 */
#include <filesystem>
#include <set>

#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/duplicates_view.h"
#include "ui/widgets/folder_list_row.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class DuplicatesScanOptionsTest : public test::WindowOnTree
{
protected:
    // Empties the inputs before the base TearDown, while the window is still needed for it.
    void TearDown() override
    {
        // Remembered for the next page otherwise.
        window->duplicates_view->more_folders_row->set_folders({});
        window->duplicates_view->exclude_input->clear();
        test::WindowOnTree::TearDown();
    }

    /// Every file of every group on show.
    std::set<fs::path> grouped()
    {
        // group_widgets lists only the groups built so far, so the rest must be built before
        // reading them.
        window->duplicates_view->show_all_groups();
        std::set<fs::path> files;
        for (const DuplicateGroupWidget* group : window->duplicates_view->group_widgets())
            files.insert(group->files().begin(), group->files().end());
        return files;
    }
};

TEST_F(DuplicatesScanOptionsTest, FurtherFoldersAndExclusionsShapeTheScan)
{
    const fs::path one = write_file("a/one.txt", "x");
    const fs::path two = write_file("b/two.txt", "x");
    // This file and four.tmp hold the same "x" as one.txt and two.txt, so they would show up in
    // that group if an exclusion failed.
    write_file("a/skip/three.txt", "x");
    write_file("a/four.tmp", "x");
    const fs::path five = write_file("a/five.txt", "yy");
    const fs::path six = write_file("b/deeper/six.txt", "yy");
    DuplicatesView* view = window->duplicates_view;
    window->navigate(Section::DUPLICATES);
    {
        test::DialogAnswers dialogs;
        dialogs.folder = QString::fromStdString(path("b").string());
        view->more_folders_row->add_btn->click();
    }
    ASSERT_EQ(view->more_folders_row->folders(), PathList{path("b")});
    // Untidy on purpose: spaces are trimmed, and the empty entries between and after the
    // semicolons are dropped. The closing slash makes `skip/` a folder, while `*.tmp` is matched
    // against names.
    view->exclude_input->setText(QStringLiteral(" skip/ ;*.tmp;; "));
    view->set_folder(path("a"));

    const DuplicateScanOptions options = view->scan_options();
    // The page's own folder comes first, then the further ones.
    EXPECT_EQ(options.roots, (PathList{path("a"), path("b")}));
    EXPECT_EQ(options.excluded_folders, std::vector<std::string>{"skip/"});
    EXPECT_EQ(options.excluded_names, std::vector<std::string>{"*.tmp"});
    EXPECT_FALSE(options.cache_file.empty()) << "the window keeps digests between scans";

    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    // Each pair has one file under `a` and one under `b`, so it is found only if both folders are
    // compared with each other.
    EXPECT_EQ(grouped(), (std::set<fs::path>{one, two, five, six}))
        << "both folders are one scan; the excluded folder and name take no part";
    EXPECT_TRUE(view->notice_label->isHidden());

    // Without `b`, one.txt and five.txt have no copies left. The scan still ends normally and
    // names the folder it could not find.
    fs::remove_all(path("b"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("No se encontraron duplicados"));
    EXPECT_FALSE(view->notice_label->isHidden());
    EXPECT_EQ(view->notice_label->text(),
              QStringLiteral("No se encontraron estas carpetas: ") + QString::fromStdString(path("b").string()));
}

} // namespace
} // namespace brisolt
