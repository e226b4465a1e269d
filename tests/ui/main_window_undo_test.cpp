// Undo through the real window: asked first, run as an operation of its own off the GUI
// thread, never started by input that arrives while another operation runs, and followed
// by the lists.
#include "ui/main_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "engine/history/history.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/message_boxes.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/dialogs/outcome_details.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/widgets/file_row.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::DEADLINE_MS;
using test::ModalAnswers;

// The window fixture with helpers for undo tests. Operations finish on a worker, so a test
// triggers one, calls wait_until_idle(), and only then looks at the disk, the status or the lists.
class MainWindowUndoTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        // Goes before the base set-up, so that nothing recorded by an earlier test is there to be
        // undone when the window comes up.
        QFile::remove(test::history_file());
        WindowOnTree::SetUp();
    }

    // make_files(3) writes in/f0.txt to in/f2.txt, each holding its own number. The returned paths
    // are the original names, so after an undo a test can ask whether they exist again.
    PathList make_files(int count)
    {
        PathList files;
        for (int index = 0; index < count; ++index)
            files.push_back(write_file("in/f" + std::to_string(index) + ".txt", std::to_string(index)));
        return files;
    }

    /// Renames `files` with `prefix` through the window and waits for the end.
    void rename_all(const PathList& files, const std::string& prefix)
    {
        // Emits the view's signal instead of filling its list and clicking, so the files never
        // enter that list. With the prefix "u_", f0.txt becomes u_f0.txt.
        RenameOperation operation;
        operation.prefix = prefix;
        Q_EMIT window->rename_view->renameRequested(files, operation);
        ASSERT_TRUE(wait_until_idle());
    }

    /// Shows the window and gives it the keyboard, for shortcuts.
    void activate()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The target decides the meaning: sent to the window the keys are its undo shortcut, sent to a
    // text field they are that field's own undo.
    void press_ctrl_z(QWidget* target) { QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier); }
};

TEST_F(MainWindowUndoTest, ListFollowsARenameAndItsUndo)
{
    const PathList files{write_file("in/a.txt", "a")};
    RenameView* view = window->rename_view;
    // Unlike rename_all(), this goes through the view's own list, which is what has to follow the
    // files to their new names and back.
    view->add_files(files);
    QTest::keyClicks(view->prefix_input, "new_");
    view->apply_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/new_a.txt"}));
    EXPECT_EQ(view->files(), PathList{path("in/new_a.txt")});
    ASSERT_EQ(view->preview->row_count(), 1U);
    EXPECT_EQ(view->preview->row(0)->file_path(), path("in/new_a.txt"));
    // The prefix is still typed in, so it is applied again to the name the file has now: "new_"
    // and "new_a.txt" give "new_new_a.txt".
    EXPECT_EQ(view->preview->row(0)->new_path(), path("in/new_new_a.txt")) << "the preview is for the new name";

    // Has to exist before the click, because the question is asked, and must be answered, while
    // the click is being handled.
    ModalAnswers answers(QMessageBox::Yes);
    window->undo_button->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/a.txt"}));
    EXPECT_EQ(view->files(), files);
    ASSERT_EQ(view->preview->row_count(), 1U);
    EXPECT_EQ(view->preview->row(0)->new_path(), path("in/new_a.txt"));
    EXPECT_TRUE(view->apply_btn->isEnabled());
}

TEST_F(MainWindowUndoTest, ConfirmationNamesWhatWillBeUndoneAndCancelChangesNothing)
{
    // Names that must stay as they are in the question, never read as markup.
    PathList files;
    for (int index = 0; index < 7; ++index)
        files.push_back(write_file("in/<i>f" + std::to_string(index) + ".txt", "x"));
    make_tree({"out"});
    Q_EMIT window->organize_view->organizeRequested(
        files, MoveOperation{"extension", path("out"), false, false, false, nullptr});
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(status(), "Completado · 7 movidos");
    activate();
    {
        // Lives in a block of its own so that it is gone before the second question, which the
        // timer below inspects and answers itself.
        ModalAnswers answers(QMessageBox::Cancel);
        press_ctrl_z(window.get());
        // The question may come up after the key press has returned, so its text is waited for
        // before it is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts.isEmpty(); }, DEADLINE_MS));
        ASSERT_EQ(answers.titles, QStringList{"Deshacer"});
        const QStringList lines = answers.texts.front().split('\n');
        // Nine lines: the question, the date, a blank line, five pairs and the remainder. With
        // seven files the pairs run from f6 down to f2, and 7 - 5 leaves "y 2 más".
        ASSERT_EQ(lines.size(), 9) << answers.texts.front().toStdString();
        EXPECT_EQ(lines[0], "¿Deshacer la organización de 7 archivos?");
        // Only the start of the year is compared, as the rest depends on when the test runs.
        EXPECT_TRUE(lines[1].startsWith("Realizado el 20")) << lines[1].toStdString();
        EXPECT_EQ(lines[2], "");
        const QString back = QString::fromStdString(path("in").string());
        EXPECT_EQ(lines[3], "<i>f6.txt → " + back) << "the last pair first, names as they are";
        EXPECT_EQ(lines[7], "<i>f2.txt → " + back);
        EXPECT_EQ(lines[8], "y 2 más");
    }
    EXPECT_FALSE(window->operation_active());
    EXPECT_TRUE(std::filesystem::exists(path("out/<i>f0.txt"))) << "cancel undoes nothing";
    // The panel still shows the operation that finished before the question, so a cancelled undo
    // does not start a display of its own.
    EXPECT_EQ(window->progress->operation_label->text(), "Organizar");

    // The box shows plain text and undoes by default (Enter).
    bool checked = false;
    // Runs inside the message box's event loop, which blocks the click below. If no box is found
    // `checked` stays false and the test stops at the assertion after the click.
    QTimer::singleShot(0, [&checked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        EXPECT_EQ(box->defaultButton()->text(), "Deshacer");
        checked = true;
        // Enter, and not a click on the button, so that the undo itself proves which button is the
        // default.
        QTest::keyClick(box, Qt::Key_Return);
    });
    window->undo_button->click();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 7 restaurados");
    for (const auto& file : files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST_F(MainWindowUndoTest, UndoRunsAsAnOperationWithProgressAndCancel)
{
    // Enough files for the cancel to arrive while the undo is still under way.
    const PathList files = make_files(3000);
    rename_all(files, "u_");
    // Stays alive to the end of the test, because the second undo asks again.
    ModalAnswers answers(QMessageBox::Yes);
    window->undo_button->click();
    ASSERT_TRUE(window->operation_active()) << "the undo runs on a worker; the window stays responsive";
    EXPECT_EQ(window->progress->operation_label->text(), "Deshacer");
    EXPECT_FALSE(window->undo_button->isEnabled());
    EXPECT_FALSE(window->rename_view->apply_btn->isEnabled());
    // isVisible() needs the whole window to be on screen, which this test does not ask for;
    // isVisibleTo() tells whether the button would show if the window did.
    EXPECT_TRUE(window->progress->cancel->isVisible() || window->progress->cancel->isVisibleTo(window.get()));
    // Also stops waiting when the operation ends, so an undo that finishes early fails at the
    // count below and not after the full deadline.
    ASSERT_TRUE(QTest::qWaitFor([this] { return status().contains("Restaurando") || !window->operation_active(); },
                                DEADLINE_MS));
    window->progress->cancel->click();
    ASSERT_TRUE(wait_until_idle());

    // How far the undo gets depends on timing, so the number is counted on disk: an original name
    // exists only if its file was restored. The expected status is then built from that count.
    std::size_t restored = 0;
    for (const auto& file : files)
        restored += std::filesystem::exists(file) ? 1 : 0;
    ASSERT_LT(restored, files.size()) << "3000 files cannot all be restored before the cancel";
    // Picks the singular for exactly one: 1 gives "1 restaurado", while 0 and 2 take the plural
    // with the number filled in.
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return n == 1 ? QString(one) : QString(many).arg(n);
    };
    // The two numbers must add up to all the files: 1200 restored leaves 1800 pending.
    EXPECT_EQ(status(), "Cancelado · " + count(restored, "1 restaurado", "%1 restaurados") + " · " +
                            count(files.size() - restored, "1 pendiente", "%1 pendientes"));
    // The rest can still be undone: the entry kept the pairs left.
    ASSERT_TRUE(window->undo_button->isEnabled());
    window->undo_button->click();
    ASSERT_TRUE(wait_until_idle());
    // Only the files left over are counted this time, so after 1200 restored the second undo
    // reports 1800 and not 3000.
    EXPECT_EQ(status(), "Completado · " + count(files.size() - restored, "1 restaurado", "%1 restaurados"));
    for (const auto& file : files)
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // The entry is used up once its last pair is restored, and there was no other operation to
    // undo.
    EXPECT_FALSE(window->undo_button->isEnabled());
}

TEST_F(MainWindowUndoTest, CtrlZDuringAnOperationUndoesNothing)
{
    // Gives the history something to undo. Without it Ctrl+Z would do nothing in any case, and the
    // test would prove nothing.
    rename_all(make_files(1), "r_");
    PathList files;
    for (int index = 0; index < 3000; ++index)
        files.push_back(write_file("many/m" + std::to_string(index) + ".dat", "x"));
    make_tree({"out"});
    activate();
    // Would accept the question if it came, so an undo that slipped through would leave traces in
    // the titles and on disk.
    ModalAnswers answers(QMessageBox::Yes);
    Q_EMIT window->organize_view->organizeRequested(
        files, MoveOperation{"extension", path("out"), true, false, false, nullptr});
    // The keys and the click below count only if the operation is still running when they arrive.
    ASSERT_TRUE(window->operation_active());
    press_ctrl_z(window.get());
    window->undo_button->click();
    ASSERT_TRUE(wait_until_idle());
    QTest::qWait(50); // anything queued by the key presses has run now

    EXPECT_TRUE(answers.titles.isEmpty()) << "no undo was asked for";
    EXPECT_EQ(window->progress->operation_label->text(), "Organizar");
    EXPECT_EQ(status(), "Completado · 3000 movidos");
    EXPECT_TRUE(std::filesystem::exists(path("in/r_f0.txt"))) << "the earlier rename was not undone";
    // The files are grouped by extension, so each .dat file ends up in out/dat.
    EXPECT_EQ(names_in("out/dat").size(), 3000U);
}

TEST_F(MainWindowUndoTest, CtrlZInATextFieldIsTheFieldsOwnUndo)
{
    const PathList files = make_files(1);
    rename_all(files, "r_");
    RenameView* view = window->rename_view;
    // rename_all() leaves the view's list empty, so the file is added under its present name.
    view->add_files({path("in/r_f0.txt")});
    window->navigate(Section::RENAME);
    activate();
    view->prefix_input->setFocus();
    QTest::keyClicks(view->prefix_input, "abc");
    ASSERT_EQ(view->prefix_input->text(), "abc");
    ModalAnswers answers(QMessageBox::Yes);
    press_ctrl_z(view->prefix_input);
    QTest::qWait(50);
    // Only a difference is expected, as how much typing one undo takes back is up to the field.
    EXPECT_NE(view->prefix_input->text(), "abc") << "the field undid its typing";
    EXPECT_TRUE(answers.titles.isEmpty());
    EXPECT_FALSE(window->operation_active());
    EXPECT_TRUE(std::filesystem::exists(path("in/r_f0.txt"))) << "the history was not touched";
}

TEST_F(MainWindowUndoTest, UndoThatFailsForAFileNamesIt)
{
    const PathList files = make_files(3);
    rename_all(files, "g_");
    // Removes one file under its new name, so its pair can no longer be restored while the other
    // two can.
    std::filesystem::remove(path("in/g_f1.txt"));
    ModalAnswers answers(QMessageBox::Yes);
    window->undo_button->click();
    ASSERT_TRUE(wait_until_idle());
    // The file is named as it was when the undo looked for it, and one failure does not stop the
    // rest: two restored and one failed make three.
    EXPECT_EQ(status(), "2 restaurados · 1 con error · g_f1.txt: Archivo no encontrado");
    EXPECT_EQ(window->rename_view->files(), PathList{}) << "the list was not in use";
    window->progress->details_btn->click();
    ASSERT_NE(window->details_dialog(), nullptr);
    // The details give the full path, a tab and the reason, where the status has room for the name
    // only.
    EXPECT_EQ(window->details_dialog()->list->toPlainText(),
              QString::fromStdString(path("in/g_f1.txt").string()) + "\tArchivo no encontrado");
    // f1.txt is absent under both names: the failed restore leaves no empty file in its place.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/f0.txt", "in/f2.txt"}));
}

} // namespace
} // namespace brisolt
