// Duplicates replaced by links from the Duplicates page: confirmation, outcome, undo.
#include "ui/main_window.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "tests/ui/support/app_state.h"
#include "tests/ui/support/message_boxes.h"
#include "tests/ui/support/ui_test_env.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/dialogs/history_panel.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/duplicates_view.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Starts each test without a recorded history, so the undo button and the History panel show what
// that test's own run recorded and nothing else.
class MainWindowLinksTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        // Goes ahead of the base set-up, so that nothing created there can pick up entries left by
        // an earlier test.
        QFile::remove(test::history_file());
        WindowOnTree::SetUp();
    }

    DuplicatesView& view() const { return *window->duplicates_view; }

    /// Scans the tree's folder `rel` on the Duplicates page and waits for the groups.
    void scan(const std::string& rel)
    {
        // Emitting the page's own signal starts the scan without going through its folder field or
        // button. A fatal assertion in this helper returns from the helper alone, so the tests
        // check the number of groups again before they index into them.
        Q_EMIT view().scanRequested(path(rel));
        ASSERT_TRUE(wait_until_idle());
        ASSERT_TRUE(view().result().has_value());
        view().show_all_groups();
    }

    /// Clicks "Reemplazar por enlaces", answers its question with `answer` and waits for the
    /// run; the question asked.
    QString link_with(QMessageBox::StandardButton answer)
    {
        // Has to exist before the click: the question is modal, so it is asked and answered while
        // click() is still running.
        test::ModalAnswers answers(answer);
        view().link_btn->click();
        EXPECT_TRUE(wait_until_idle());
        EXPECT_EQ(answers.titles, QStringList{"Reemplazar por enlaces"});
        // value(0) gives an empty string when no box appeared, so the caller fails on the text and
        // not on an index out of range.
        return answers.texts.value(0);
    }

    // True for hard links only: lstat does not follow a symbolic link, so a symlink to the
    // original counts as a different file. It is also false when either path cannot be read, so a
    // false result does not by itself prove that both files exist.
    static bool same_inode(const fs::path& a, const fs::path& b)
    {
        struct stat x
        {
        }, y{};
        // An inode number is unique only within its device, so both numbers have to match.
        return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
               x.st_ino == y.st_ino;
    }
};

TEST_F(MainWindowLinksTest, ConfirmedLinksFreeTheSpaceAndUndoSeparatesThemAgain)
{
    const std::string photo(3000, 'p');
    write_file("tree/a.jpg", photo);
    write_file("tree/b.jpg", photo);
    write_file("tree/sub/c.jpg", photo);
    scan("tree");
    ASSERT_EQ(view().result()->groups.size(), 1U);
    // Taken as a copy, because the groups held by the view change once copies are replaced, and
    // the paths are needed until the end of the test. files[0] is the one kept.
    const PathList files = view().result()->groups[0].files;
    ASSERT_TRUE(view().link_btn->isEnabled()) << "every copy but the first starts checked";

    const QString declined = link_with(QMessageBox::Cancel);
    // Two copies of 3000 bytes give 6000 bytes, and 6000 / 1024 = 5.86, shown as 5.9 KB. The kept
    // file is not counted.
    EXPECT_EQ(declined, "¿Reemplazar 2 copias por enlaces al archivo que se conserva?\n\nSe liberarán 5.9 KB. "
                        "Cada copia y su original pasarán a ser el mismo archivo: un cambio en uno cambia todos.");
    EXPECT_FALSE(same_inode(files[1], files[0])) << "Cancel changes nothing";
    EXPECT_FALSE(window->undo_button->isEnabled());

    link_with(QMessageBox::Yes);
    EXPECT_EQ(status(), "Completado · 2 reemplazados por enlaces");
    EXPECT_TRUE(same_inode(files[1], files[0]));
    EXPECT_TRUE(same_inode(files[2], files[0]));
    EXPECT_EQ(read_all("tree/sub/c.jpg"), photo);
    EXPECT_TRUE(view().result()->groups.empty()) << "the replaced copies leave the groups";

    // A keyboard shortcut only fires in the active window, so the window is shown and activated
    // before the key is sent.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    test::ModalAnswers answers(QMessageBox::Yes);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("¿Volver a separar 2 copias de sus originales?\n"))
        << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(QString::fromStdString(files[2].filename().string()) +
                                          " → copia independiente de " +
                                          QString::fromStdString(files[0].filename().string())))
        << answers.texts[0].toStdString();
    EXPECT_EQ(status(), "Completado · 2 restaurados");
    // Undo gives each copy an inode of its own again; the content read below shows that the data
    // came back with it.
    EXPECT_FALSE(same_inode(files[1], files[0]));
    EXPECT_FALSE(same_inode(files[2], files[0]));
    EXPECT_EQ(read_all("tree/b.jpg"), photo);
    EXPECT_FALSE(window->undo_button->isEnabled()) << "the entry is gone";
}

TEST_F(MainWindowLinksTest, ACopyChangedSinceTheScanIsNamedAndStaysInItsGroup)
{
    write_file("tree/keep.txt", "twelve bytes");
    write_file("tree/copy1.txt", "twelve bytes");
    write_file("tree/copy2.txt", "twelve bytes");
    scan("tree");
    ASSERT_EQ(view().result()->groups.size(), 1U);
    // The order comes from the scan, so the test asks the result which file is kept and does not
    // assume it from the names.
    const PathList files = view().result()->groups[0].files;
    // The file checked last in the group is edited after the scan, to the same size.
    std::ofstream(files[2], std::ios::binary | std::ios::trunc) << "twelve BYTES";
    // The group checked whole keeps its first file all the same.
    view().group_widgets().at(0)->boxes().at(0)->setChecked(true);

    link_with(QMessageBox::Yes);

    const QString changed = QString::fromStdString(files[2].filename().string());
    EXPECT_EQ(status(), "1 reemplazado por enlace · 1 con error · " + changed +
                            ": Ya no tiene el mismo contenido que el archivo conservado");
    // One copy failing does not hold back the other: files[1] is linked, while files[2] keeps its
    // edited content.
    EXPECT_TRUE(same_inode(files[1], files[0]));
    EXPECT_FALSE(same_inode(files[2], files[0]));
    EXPECT_EQ(view().result()->groups.size(), 1U);
    // Of the three files only the linked copy leaves. The kept file stays first and the refused
    // one follows, so the group still has two members.
    EXPECT_EQ(view().result()->groups[0].files, (PathList{files[0], files[2]}));

    // The History panel lists the run, and undoes it.
    window->show_history();
    HistoryPanel* panel = window->history_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->entries_table->rowCount(), 1);
    EXPECT_EQ(panel->entries_table->item(0, 0)->text(), "Enlaces");
    // Just files[1] is named, since the refused copy was never replaced and there is nothing to
    // undo for it.
    EXPECT_EQ(panel->entries_table->item(0, 3)->text(), QString::fromStdString(files[1].filename().string()));
    EXPECT_EQ(panel->details_table->horizontalHeaderItem(0)->text(), "Copia");
    EXPECT_EQ(panel->details_table->horizontalHeaderItem(1)->text(), "Enlace de");
    test::ModalAnswers answers(QMessageBox::Yes);
    panel->undo_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(answers.titles, QStringList{"Deshacer"});
    EXPECT_EQ(status(), "Completado · 1 restaurado");
    EXPECT_FALSE(same_inode(files[1], files[0]));
    EXPECT_EQ(read_all(files[1]), "twelve bytes");
}

} // namespace
} // namespace brisolt
