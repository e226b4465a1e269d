/*
 * Drives the page that sorts files into a destination folder, using real files in a temporary
 * tree. A selection moves the page from its drop area to the editor; destination, mode and
 * subfolder choice then decide the new path of each file. Each of those changes has to show at
 * once in the preview rows, the validation text and the apply button, which is enabled only when
 * there is something to move. Choices are also kept in the settings, from which a newly built view
 * restores them.
 */
#include "ui/views/organize_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/drop_events.h"
#include "tests/ui/support/shown_text.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/file_row.h"
#include "ui/widgets/operation_preview.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// GoogleTest builds a new fixture for each test, so no view is shared between them. The members,
// including the view, are constructed before SetUp runs and therefore before the files below are
// written.
class OrganizeViewTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        // The base comes first because the files and folders below are created inside the tree it
        // sets up.
        TempTree::SetUp();
        files = {write_file("in/photo.jpg", "j"), write_file("in/notes.pdf", "p")};
        make_tree({"out"});
    }

    /// The new paths shown by the preview rows, relative to the tree.
    std::vector<std::string> shown_targets()
    {
        std::vector<std::string> targets;
        // Each row must have a new path, as the optional is dereferenced unchecked. Relative to
        // the root, a target reads like "out/jpg/photo.jpg", whatever the temporary folder is
        // called.
        for (std::size_t index = 0; index < view.preview->row_count(); ++index)
            targets.push_back(view.preview->row(index)->new_path()->lexically_relative(root()).string());
        return targets;
    }

    QString validation_text() const
    {
        // The view is never shown, so isVisible() would be false for all its labels. isHidden()
        // tells whether the label itself was hidden, and a hidden one counts as no message.
        return view.validation_label->isHidden() ? QString() : view.validation_label->text();
    }

    // The photo comes first and the notes second; tests that index rows or compare selections rely
    // on this order.
    PathList files;
    OrganizeView view;
    test::DialogAnswers dialogs;
};

TEST_F(OrganizeViewTest, AsksForADestinationFirst)
{
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_TRUE(view.ext_radio->isChecked());
    EXPECT_TRUE(view.subfolder_check->isChecked());
    EXPECT_FALSE(view.target_input->isReadOnly()) << "the destination takes a typed path too";
    EXPECT_EQ(view.mode_group->id(view.cat_radio), 1);

    // Files alone are enough to open the editor, but without a destination there are no rows and
    // nothing to apply.
    view.add_files(files);
    EXPECT_EQ(view.stack->currentWidget(), view.editor_page);
    EXPECT_TRUE(view.preview->row_count() == 0);
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_EQ(validation_text().toStdString(), OrganizeView::NO_TARGET_TEXT);
}

TEST_F(OrganizeViewTest, PreviewFollowsModeAndSubfolderChoice)
{
    view.add_files(files);
    // The answer has to be in place before the click, since the folder dialog is opened and
    // answered within it.
    dialogs.folder = QString::fromStdString(path("out").string());
    view.browse_btn->click();
    EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("Elegir carpeta de destino")});
    EXPECT_EQ(view.target_input->text().toStdString(), path("out").string());
    EXPECT_EQ(shown_targets(), (std::vector<std::string>{"out/jpg/photo.jpg", "out/pdf/notes.pdf"}));
    EXPECT_TRUE(view.apply_btn->isEnabled());
    EXPECT_TRUE(validation_text().isEmpty());

    // Only the subfolder name changes: photo.jpg goes from "jpg" to "images" and notes.pdf from
    // "pdf" to "documents".
    view.cat_radio->click();
    EXPECT_EQ(shown_targets(), (std::vector<std::string>{"out/images/photo.jpg", "out/documents/notes.pdf"}));
    view.subfolder_check->click();
    EXPECT_EQ(shown_targets(), (std::vector<std::string>{"out/photo.jpg", "out/notes.pdf"}));

    QSignalSpy requested(&view, &OrganizeView::organizeRequested);
    view.apply_btn->click();
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the files in the order they were selected, together with the operation.
    EXPECT_EQ(requested.at(0).at(0).value<PathList>(), files);
    const auto operation = requested.at(0).at(1).value<MoveOperation>();
    // The chosen mode is still passed on when subfolders are off, although it no longer affects
    // the targets.
    EXPECT_EQ(operation.mode, "category");
    EXPECT_EQ(operation.target_dir, path("out"));
    EXPECT_FALSE(operation.create_subfolders);
}

TEST_F(OrganizeViewTest, PreviewRowsShowNamesThatLookLikeMarkupAsTheyAre)
{
    PathList marked;
    // Real files are needed because add_files keeps only regular files that exist.
    for (const char* name : test::MARKUP_NAMES)
        marked.push_back(write_file(std::string("in/") + name, "x"));
    view.add_files(marked);
    dialogs.folder = QString::fromStdString(path("out").string());
    view.browse_btn->click();
    ASSERT_EQ(view.preview->row_count(), marked.size());
    for (std::size_t index = 0; index < marked.size(); ++index) {
        const FileRow* row = view.preview->row(index);
        const QString name = QString::fromStdString(marked[index].filename().string());
        ASSERT_NE(row->new_name_label, nullptr);
        // Old and new name are checked separately: they are two labels, and each needs the plain
        // text format of its own.
        for (const QLabel* label : {row->name_label, row->new_name_label}) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(test::label_as_shown(label), name);
        }
        EXPECT_EQ(test::label_as_shown(row->new_path_label),
                  QString::fromStdString(row->new_path()->parent_path().string()));
    }
}

// With subfolders off and "in" as destination, in/photo.jpg would move onto itself. Such files get
// no row and are not counted, so the page reports that nothing changes.
TEST_F(OrganizeViewTest, TheFilesOwnFolderWithoutSubfoldersMovesNothing)
{
    view.add_files(files);
    view.subfolder_check->setChecked(false);
    view.set_target_dir(path("in"));
    EXPECT_EQ(view.preview->count_label->text(), QStringLiteral("0 archivos"));
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_EQ(validation_text().toStdString(), OrganizeView::NO_CHANGE_TEXT);
}

TEST_F(OrganizeViewTest, ANewSelectionKeepsTheSettingsAndClearForgetsTheDestination)
{
    view.add_files(files);
    view.set_target_dir(path("out"));
    view.cat_radio->click();
    // A second selection replaces the first, so just the song is left in the preview, still sorted
    // by category into "out".
    const PathList other{write_file("in/song.mp3")};
    view.add_files(other);
    EXPECT_EQ(shown_targets(), std::vector<std::string>{"out/audio/song.mp3"});

    view.clear_btn->click();
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_TRUE(view.target_input->text().isEmpty());
    // Clearing must empty both the field and the stored folder, while the mode survives. The next
    // selection then starts by asking for a destination again.
    EXPECT_TRUE(view.target_dir().empty());
    EXPECT_TRUE(view.cat_radio->isChecked());
    view.add_files(files);
    EXPECT_EQ(validation_text().toStdString(), OrganizeView::NO_TARGET_TEXT);
    EXPECT_FALSE(view.apply_btn->isEnabled());
}

TEST_F(OrganizeViewTest, LeavingBusyAfterEveryFileMovedShowsNoChange)
{
    view.add_files(files);
    view.set_target_dir(path("out"));
    view.set_busy(true);
    EXPECT_FALSE(view.editor_page->isEnabled());
    // Moves the files on disk without telling the view, as a finished operation would. Its
    // selection still names the old paths, so leaving the busy state has to compute the preview
    // afresh.
    for (const auto& file : files)
        std::filesystem::rename(file, path("out") / file.filename());
    view.set_busy(false);
    EXPECT_TRUE(view.editor_page->isEnabled());
    EXPECT_EQ(view.preview->count_label->text(), QStringLiteral("0 archivos"));
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_EQ(validation_text().toStdString(), OrganizeView::NO_CHANGE_TEXT);
}

TEST_F(OrganizeViewTest, ASelectionWithoutRegularFilesKeepsTheEarlierOnes)
{
    view.add_files(files);
    view.set_target_dir(path("out"));
    // One path is a folder and the other does not exist, so no regular file remains and the
    // earlier selection stays.
    view.add_files({path("out"), path("missing")});
    EXPECT_EQ(view.files(), files);
    EXPECT_TRUE(view.apply_btn->isEnabled());
}

TEST_F(OrganizeViewTest, RemovingRowsRecomputesAndKeepsTheDestination)
{
    view.add_files(files);
    view.set_target_dir(path("out"));
    view.preview->row(0)->remove_btn->click();
    EXPECT_EQ(view.files(), PathList{files[1]});
    EXPECT_EQ(shown_targets(), std::vector<std::string>{"out/pdf/notes.pdf"});
    // Row 0 is now notes.pdf, because the first removal rebuilt the list. Removing the last file
    // returns to the drop page but, unlike the clear button, keeps the destination.
    view.preview->row(0)->remove_btn->click();
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_EQ(view.target_dir(), path("out"));
}

TEST_F(OrganizeViewTest, AFolderDroppedOnTheDropPageSelectsItsFiles)
{
    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("in"))}));
    // A dropped folder is expected to give its files with the notes before the photo, the reverse
    // of the order in the fixture's list.
    EXPECT_EQ(view.files(), (PathList{path("in/notes.pdf"), path("in/photo.jpg")}));
}

TEST_F(OrganizeViewTest, TheDestinationAndModeComeBackAfterARestartAndATypedOneIsChecked)
{
    test::app_settings().remove(QStringLiteral("organize"));
    // The guard removes the saved choices however the test ends, so they do not reach views built
    // by later tests.
    const auto forget = qScopeGuard([] { test::app_settings().remove(QStringLiteral("organize")); });
    make_tree({"destino"});
    const std::filesystem::path target = path("destino");
    view.add_files(files);
    view.target_input->setText(QString::fromStdString((root() / "falta").string()));
    // Return is what commits a typed path. A folder that does not exist shows the error and leaves
    // the operation without a destination.
    QTest::keyClick(view.target_input, Qt::Key_Return);
    EXPECT_FALSE(view.target_error->isHidden());
    EXPECT_EQ(view.target_error->text(), QStringLiteral("La carpeta no existe."));
    EXPECT_TRUE(view.build_operation().target_dir.empty());
    EXPECT_FALSE(view.apply_btn->isEnabled());

    view.target_input->setText(QString::fromStdString(target.string()));
    QTest::keyClick(view.target_input, Qt::Key_Return);
    EXPECT_TRUE(view.target_error->isHidden());
    EXPECT_EQ(view.build_operation().target_dir, target);
    // Neither this choice nor the next is saved explicitly; the new view below finds them because
    // the page stores changes as they are made.
    view.cat_radio->click();
    view.subfolder_check->setChecked(false);

    OrganizeView next; // the next start of the program
    EXPECT_EQ(next.build_operation().target_dir, target);
    EXPECT_EQ(next.target_input->text(), QString::fromStdString(target.string()));
    EXPECT_TRUE(next.cat_radio->isChecked());
    EXPECT_FALSE(next.subfolder_check->isChecked());
}

TEST_F(OrganizeViewTest, EditedCategoriesAndTheDateModeShowTheRuleOfEachFile)
{
    view.add_files(files);
    view.set_target_dir(path("out"));
    view.cat_radio->click();
    CategoryMap map = CategoryMap::defaults();
    ASSERT_TRUE(map.add_category("papers"));
    // By default .pdf belongs to "documents", as the earlier preview test shows. Giving it to
    // "papers" must move notes.pdf there as soon as the map is set, and the row's note names the
    // rule that matched.
    ASSERT_TRUE(map.add_extension("papers", ".pdf"));
    view.set_categories(map);
    EXPECT_EQ(shown_targets(), (std::vector<std::string>{"out/images/photo.jpg", "out/papers/notes.pdf"}));
    ASSERT_NE(view.preview->row(1)->note_label, nullptr);
    EXPECT_EQ(view.preview->row(1)->note_label->text(), QStringLiteral("Categoría papers (.pdf)"));

    // A new page reads the edited map back from the settings.
    OrganizeView again;
    EXPECT_EQ(again.categories(), map);

    EXPECT_FALSE(view.photo_date_check->isEnabled());
    view.date_radio->click();
    EXPECT_TRUE(view.photo_date_check->isEnabled());
    const auto operation = view.build_operation();
    EXPECT_EQ(operation.mode, "date");
    ASSERT_EQ(view.preview->row_count(), 2u);
    // The first parent_path() drops the file name and the next two drop one folder each, so date
    // mode must place the photo exactly two levels below "out".
    EXPECT_EQ(view.preview->row(0)->new_path()->parent_path().parent_path().parent_path(), path("out"));
}

} // namespace
} // namespace brisolt
