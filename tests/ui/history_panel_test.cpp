// The History panel on the real window: what it lists after real operations, the pairs
// of one entry, undo of an older entry and its refusal when a later entry touched the
// files, names as they are, and the language.
#include "ui/dialogs/history_panel.h"

#include <fstream>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "tests/ui/support/app_state.h"
#include "tests/ui/support/message_boxes.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/path_list.h"
#include "ui/plain_text.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"

#include <gtest/gtest.h>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace brisolt {
namespace {

using test::DEADLINE_MS;
using test::ModalAnswers;

// The values follow the column order of the entries table, checked against its headers in the
// first test, so moving a column there means moving it here. A plain enum, since the values are
// passed as int to cell() and QTableWidget::item().
enum Column
{
    KIND,
    TIME,
    COUNT,
    NAMES,
};

// Gives a test a window on a scratch tree with an empty history. A test fills the history by
// running real operations through the window, opens the panel, and reads its tables back as text.
class HistoryPanelTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        // The tests expect exact row counts, so entries left on disk by an earlier test would
        // shift them. The file has to go before the base set-up, so that the window starts without
        // it.
        QFile::remove(test::history_file());
        test::forget_language();
        WindowOnTree::SetUp();
    }

    void TearDown() override
    {
        // A test may choose a language through the window. The choice is forgotten again here, or
        // the Spanish texts expected elsewhere would fail after FollowsTheLanguage.
        WindowOnTree::TearDown();
        test::forget_language();
    }

    // Emits the view's own signal instead of filling in its form, then waits for the run to end,
    // so the history holds the new entry on return. With prefix "r_", in/a.txt becomes in/r_a.txt.
    // ASSERT_TRUE leaves only this helper: after a timeout the calling test goes on, with the
    // failure recorded.
    void rename_all(const PathList& files, const std::string& prefix)
    {
        RenameOperation operation;
        operation.prefix = prefix;
        Q_EMIT window->rename_view->renameRequested(files, operation);
        ASSERT_TRUE(wait_until_idle());
    }

    // The click is handled before click() returns, so the panel can be read at once.
    HistoryPanel* open_panel()
    {
        window->history_button->click();
        return window->history_panel();
    }

    // A missing cell gives a text no test expects, so a wrong row or column shows up as a readable
    // mismatch instead of a null dereference.
    static QString cell(const QTableWidget* table, int row, int column)
    {
        const QTableWidgetItem* item = table->item(row, column);
        return item != nullptr ? item->text() : QStringLiteral("<no cell>");
    }

    // Needs a header item in each column: Qt returns null for a header that was never set, and
    // this does not check for it.
    static QStringList headers(const QTableWidget* table)
    {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->horizontalHeaderItem(column)->text();
        return texts;
    }

    /// Every row of the details table as "original|now".
    static QStringList detail_rows(const HistoryPanel* panel)
    {
        QStringList rows;
        // The first column holds the path before the operation and the second the path after it,
        // the same order as the pairs in HistoryEntry::entries.
        for (int row = 0; row < panel->details_table->rowCount(); ++row)
            rows << cell(panel->details_table, row, 0) + "|" + cell(panel->details_table, row, 1);
        return rows;
    }

    // Expected paths go through the same display conversion as other shown paths, so the tests do
    // not depend on where the scratch tree lies.
    QString shown(const std::string& rel) const { return path_display(path(rel)); }

    // Looks the language up by the code stored as item data, not by its visible name. The signal
    // runs only when the index really changes, and its slots finish before this returns.
    void choose_language(const char* code)
    {
        window->language->setCurrentIndex(window->language->findData(QString::fromLatin1(code)));
    }
};

TEST_F(HistoryPanelTest, ListsEntriesNewestFirstWithTheirPairsAndFollowsTheHistory)
{
    // Two operations of different kinds: a rename of two files, then an organize run of one. The
    // second is newer and must therefore be row 0.
    const PathList renamed{write_file("in/a.txt", "a"), write_file("in/b.txt", "b")};
    rename_all(renamed, "r_");
    make_tree({"out"});
    Q_EMIT window->organize_view->organizeRequested(
        {write_file("in/c.png", "c")}, MoveOperation{"extension", path("out"), false, false, false, nullptr});
    ASSERT_TRUE(wait_until_idle());

    // Ctrl+H opens it, and the button's tool tip names the key.
    EXPECT_EQ(window->history_button->toolTip(), "Historial (Ctrl+H)");
    // A window shortcut is matched against the active window, so the key press would be lost if it
    // were sent before activation.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    HistoryPanel* panel = window->history_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // It must not be modal, because the main window is used further down while the panel stays
    // open.
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(panel->windowTitle(), "Historial");

    QTableWidget* table = panel->entries_table;
    EXPECT_EQ(headers(table), (QStringList{"Tipo", "Fecha", "Archivos", "Nombres"}));
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, KIND), "Organización");
    EXPECT_EQ(cell(table, 0, COUNT), "1");
    EXPECT_EQ(cell(table, 0, NAMES), "c.png");
    EXPECT_EQ(cell(table, 1, KIND), "Renombrado");
    EXPECT_EQ(cell(table, 1, COUNT), "2");
    EXPECT_EQ(cell(table, 1, NAMES), "r_a.txt, r_b.txt");
    const QRegularExpression time_shape("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(time_shape.match(cell(table, 0, TIME)).hasMatch()) << cell(table, 0, TIME).toStdString();
    // The shape checked above is of fixed width and runs from year to second, so comparing as text
    // is comparing in time. Equal is allowed: both runs can fall within the same second.
    EXPECT_LE(cell(table, 1, TIME), cell(table, 0, TIME));

    // The newest is chosen; its pairs are listed whole.
    EXPECT_EQ(headers(panel->details_table), (QStringList{"Ruta original", "Ruta nueva"}));
    EXPECT_EQ(detail_rows(panel), QStringList{shown("in/c.png") + "|" + shown("out/c.png")});
    // The selection signal is delivered directly, so the details are already refilled on the next
    // line.
    table->selectRow(1);
    EXPECT_EQ(detail_rows(panel), (QStringList{shown("in/a.txt") + "|" + shown("in/r_a.txt"),
                                               shown("in/b.txt") + "|" + shown("in/r_b.txt")}));

    // The confirmation states the time as the panel does.
    {
        // Must exist before the click: the box opens and is answered inside click(), and its text
        // is kept in answers.texts.
        ModalAnswers answers(QMessageBox::Cancel);
        panel->undo_btn->click();
        ASSERT_EQ(answers.texts.size(), 1);
        const QStringList lines = answers.texts.front().split('\n');
        EXPECT_EQ(lines[0], "¿Deshacer el renombrado de 2 archivos?");
        EXPECT_EQ(lines[1], "Realizado el " + cell(table, 1, TIME));
    }
    EXPECT_TRUE(std::filesystem::exists(path("in/r_a.txt"))) << "cancel undoes nothing";

    // Kept up to date while open: a new operation, then the Undo button.
    rename_all({path("in/r_a.txt")}, "s_");
    // The two-file rename was chosen at row 1. The new entry goes in at the top and pushes it to
    // row 2, so the selection has to follow the entry and not the row number.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(table, 0, NAMES), "s_r_a.txt");
    EXPECT_EQ(cell(table, 2, NAMES), "r_a.txt, r_b.txt");
    EXPECT_EQ(table->selectedItems().front()->row(), 2) << "the chosen entry stays chosen";
    EXPECT_EQ(panel->selected_entry()->entries.size(), 2U);
    {
        ModalAnswers answers(QMessageBox::Yes);
        // The window's button undoes the newest entry, here the "s_" rename, whatever is chosen in
        // the panel. That gives r_a.txt its name back and leaves two entries.
        window->undo_button->click();
        ASSERT_TRUE(wait_until_idle());
    }
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, KIND), "Organización");
    {
        // One answerer serves both undos. The organize run goes first, then the "r_" rename, which
        // leaves the history empty.
        ModalAnswers answers(QMessageBox::Yes);
        window->undo_button->click();
        ASSERT_TRUE(wait_until_idle());
        window->undo_button->click();
        ASSERT_TRUE(wait_until_idle());
    }
    // isVisible() also depends on the parents, so the label check below holds only because the
    // panel is still open.
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(panel->empty_label->isVisible());
    EXPECT_EQ(panel->empty_label->text(), "No hay operaciones para deshacer");
    EXPECT_FALSE(panel->undo_btn->isEnabled());
    EXPECT_EQ(panel->details_table->rowCount(), 0);
}

// The two renames share no file: one turns a.txt into r_a.txt, the other b.txt into s_b.txt. Row
// 1, the older, can therefore be undone on its own, leaving in/a.txt beside in/s_b.txt.
TEST_F(HistoryPanelTest, UndoesAnOlderEntryWhoseFilesNoLaterEntryTouched)
{
    rename_all({write_file("in/a.txt", "a")}, "r_");
    rename_all({write_file("in/b.txt", "b")}, "s_");
    HistoryPanel* panel = open_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->entries_table->rowCount(), 2);
    panel->entries_table->selectRow(1);
    ASSERT_EQ(cell(panel->entries_table, 1, NAMES), "r_a.txt");

    ModalAnswers answers(QMessageBox::Yes);
    panel->undo_btn->click();
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts.front().startsWith("¿Deshacer el renombrado de 1 archivo?\n"));
    EXPECT_TRUE(answers.texts.front().endsWith("\nr_a.txt → a.txt"));
    // The undo goes on after click() returns, so this and the disabled button have to be checked
    // before waiting for idle.
    ASSERT_TRUE(window->operation_active()) << "the same undo operation as the Undo button";
    EXPECT_FALSE(panel->undo_btn->isEnabled()) << "nothing else is undone meanwhile";
    ASSERT_TRUE(wait_until_idle());

    EXPECT_EQ(status(), "Completado · 1 restaurado");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/a.txt", "in/s_b.txt"}));
    ASSERT_EQ(panel->entries_table->rowCount(), 1);
    EXPECT_EQ(cell(panel->entries_table, 0, NAMES), "s_b.txt");
    EXPECT_TRUE(panel->undo_btn->isEnabled());
    EXPECT_TRUE(window->undo_button->isEnabled());
}

// The oldest entry made r_a.txt and the newest renamed that to s_r_a.txt, so the file the oldest
// would give back is no longer where it left it. Rows from the top are "s_", "o_" and "r_".
TEST_F(HistoryPanelTest, RefusesAnOlderEntryALaterEntryTouchedAndNamesIt)
{
    rename_all({write_file("in/a.txt", "a")}, "r_");
    rename_all({write_file("in/other.txt", "o")}, "o_");
    rename_all({path("in/r_a.txt")}, "s_");
    HistoryPanel* panel = open_panel();
    ASSERT_EQ(panel->entries_table->rowCount(), 3);
    panel->entries_table->selectRow(2);
    const QString later_time = cell(panel->entries_table, 0, TIME);

    // Yes is ready although no box is expected. If one did open, its title would be recorded and
    // the check below would fail instead of the test hanging.
    ModalAnswers answers(QMessageBox::Yes);
    panel->undo_btn->click();
    // Runs the event loop briefly, so that a box or an operation started late would show before
    // the checks that nothing happened.
    QTest::qWait(20);
    EXPECT_TRUE(answers.titles.isEmpty()) << "nothing is asked";
    EXPECT_FALSE(window->operation_active());
    EXPECT_TRUE(panel->notice->isVisible());
    EXPECT_EQ(panel->notice->text(), "No se puede deshacer: una operación posterior (Renombrado del " + later_time +
                                         ") cambió algunos de sus archivos. Deshaz esa primero.");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/o_other.txt", "in/s_r_a.txt"}));
    ASSERT_EQ(panel->entries_table->rowCount(), 3);

    // The entry in between touched nothing of the oldest: choosing another entry clears the
    // notice, and undoing the later one first unblocks the oldest.
    panel->entries_table->selectRow(0);
    EXPECT_FALSE(panel->notice->isVisible());
    panel->undo_btn->click();
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(panel->entries_table->rowCount(), 2);
    // With "s_" undone, r_a.txt exists again and the rows are "o_" and "r_", so the entry refused
    // before is now row 1.
    panel->entries_table->selectRow(1);
    panel->undo_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/a.txt", "in/o_other.txt"}));
    // One box for each of the two undos that ran, and none for the refused click.
    EXPECT_EQ(answers.titles.size(), 2);
}

// The names hold what a careless display would change: tags that Qt may render as rich text, an
// ampersand, and %1, which QString::arg() would replace.
TEST_F(HistoryPanelTest, ShowsNamesAsTheyAre)
{
    // Names a rename would refuse to make, but an organize run moves as they are.
    const PathList files{write_file("in/<b>bold.txt", "b"), write_file("in/a&b %1.txt", "c"),
                         write_file("in/<font color=#ffffff>x.txt", "d")};
    make_tree({"out"});
    Q_EMIT window->organize_view->organizeRequested(
        files, MoveOperation{"extension", path("out"), false, false, false, nullptr});
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(status(), "Completado · 3 movidos");
    HistoryPanel* panel = open_panel();
    ASSERT_EQ(panel->entries_table->rowCount(), 1);
    EXPECT_EQ(cell(panel->entries_table, 0, NAMES), "<b>bold.txt, a&b %1.txt, <font color=#ffffff>x.txt");
    // Qt shows a tool tip as rich text when it looks like markup, so the names must pass through
    // plain_tool_tip and not be set raw.
    EXPECT_EQ(panel->entries_table->item(0, NAMES)->toolTip(),
              plain_tool_tip("<b>bold.txt, a&b %1.txt, <font color=#ffffff>x.txt"));
    EXPECT_EQ(detail_rows(panel),
              (QStringList{shown("in/<b>bold.txt") + "|" + shown("out/<b>bold.txt"),
                           shown("in/a&b %1.txt") + "|" + shown("out/a&b %1.txt"),
                           shown("in/<font color=#ffffff>x.txt") + "|" + shown("out/<font color=#ffffff>x.txt")}));

    // A name that is not UTF-8 (held in memory only: the file could not keep it) keeps its
    // readable part, and the stray byte is marked.
    HistoryEntry odd;
    odd.id = "odd";
    odd.operation_type = "rename";
    odd.timestamp = "2026-03-14T09:26:53";
    // The byte E9 followed by a dot or a space is not valid UTF-8, so it is shown as U+FFFD. The
    // escape ends at that dot or space; a hex digit placed right after it would be read as part of
    // the escape.
    odd.entries = {{"/d/caf\xe9.txt", "/d/caf\xe9 <i>.txt"}};
    // Hands the entry straight to the panel, in place of those it listed, without going through
    // the history file.
    panel->set_entries({odd});
    EXPECT_EQ(cell(panel->entries_table, 0, NAMES), QString::fromUtf8("caf\uFFFD <i>.txt"));
    EXPECT_EQ(detail_rows(panel), QStringList{QString::fromUtf8("/d/caf\uFFFD.txt|/d/caf\uFFFD <i>.txt")});
}

TEST_F(HistoryPanelTest, TrashAndUnknownKindsAreListedAndATrashEntryIsRestored)
{
    // A history written by a version that knows more kinds, and a file sent to a trash.
    const std::filesystem::path trashed = write_file("trash/files/x.txt", "x");
    // The trash layout keeps a file under files and its record under info, with the same name plus
    // .trashinfo. Path in the record is where the file came from.
    write_file("trash/info/x.txt.trashinfo",
               "[Trash Info]\nPath=" + path("in/x.txt").string() + "\nDeletionDate=2026-03-14T09:26:53\n");
    make_tree({"in"});
    // The first window goes before the file is written, so that it cannot interfere with it, and
    // the window made below starts from this history.
    window.reset();
    {
        const std::filesystem::path file = test::history_file().toStdString();
        // An ofstream does not create missing folders.
        std::filesystem::create_directories(file.parent_path());
        // The stream lives in this block so that it is flushed and closed before the new window
        // reads the file.
        std::ofstream out(file, std::ios::binary);
        // Pairs are written as original, then current path. The paths go in unescaped, which works
        // while they hold no quote or backslash. One timestamp has a fraction and the other has
        // none; both must be shown to the second.
        out << R"({"entries": [)"
            << R"({"id": "6f1c0c52-5f0e-4c8e-9f43-0a1b2c3d4e5f", "operation_type": "trash",)"
            << R"( "timestamp": "2026-03-14T09:26:53.589793", "entries": [[")" << path("in/x.txt").string() << R"(", ")"
            << trashed.string() << R"("]]},)"
            << R"({"id": "0d7e4b1a-2c3d-4e5f-8a9b-1c2d3e4f5a6b", "operation_type": "<i>compress</i>",)"
            << R"( "timestamp": "2026-03-13T08:00:00", "entries": [["/nowhere/a", "/nowhere/b"]]}],)"
            << R"( "max_entries": 100})";
    }
    window = std::make_unique<MainWindow>();
    HistoryPanel* panel = open_panel();
    QTableWidget* table = panel->entries_table;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, KIND), "Papelera");
    EXPECT_EQ(cell(table, 0, TIME), "2026-03-14 09:26:53");
    EXPECT_EQ(cell(table, 0, NAMES), "x.txt") << "the name the file had, not its name in the trash";
    EXPECT_EQ(cell(table, 1, KIND), "<i>compress</i>") << "an unknown kind as it is written";
    EXPECT_EQ(cell(table, 1, TIME), "2026-03-13 08:00:00");
    // The second heading depends on the kind of the chosen entry. It changes back when the entry
    // that is not a trash one is chosen.
    EXPECT_EQ(headers(panel->details_table), (QStringList{"Ruta original", "En la papelera"}));
    EXPECT_EQ(detail_rows(panel), QStringList{shown("in/x.txt") + "|" + path_display(trashed)});
    table->selectRow(1);
    EXPECT_EQ(headers(panel->details_table), (QStringList{"Ruta original", "Ruta nueva"}));

    table->selectRow(0);
    ModalAnswers answers(QMessageBox::Yes);
    panel->undo_btn->click();
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(
        answers.texts.front().startsWith("¿Restaurar 1 archivo de la papelera?\nRealizado el 2026-03-14 09:26:53"))
        << answers.texts.front().toStdString();
    // A restore names the folder the file returns to, where undoing a rename names the file, as in
    // "r_a.txt → a.txt".
    EXPECT_TRUE(answers.texts.front().endsWith("\nx.txt → " + shown("in")));
    EXPECT_EQ(status(), "Completado · 1 restaurado");
    EXPECT_EQ(read_all("in/x.txt"), "x");
    EXPECT_FALSE(std::filesystem::exists(trashed));
}

TEST_F(HistoryPanelTest, ItsFilesHaveTheContextMenuOfEveryFileList)
{
    rename_all({write_file("in/a.txt", "a"), write_file("in/b.txt", "b"), write_file("in/c.txt", "c")}, "r_");
    HistoryPanel* panel = open_panel();
    ASSERT_EQ(panel->details_table->rowCount(), 3);
    panel->details_table->selectRow(0);
    // A second selectRow() could replace the first selection, so row 2 is added through the
    // selection model. Rows widens the single index to its whole row, which leaves rows 0 and 2
    // selected and row 1 not.
    panel->details_table->selectionModel()->select(panel->details_table->model()->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A selected row: the selection, where the files are now; another row: that row alone.
    EXPECT_EQ(panel->current_paths(2), (PathList{path("in/r_a.txt"), path("in/r_c.txt")}));
    EXPECT_EQ(panel->current_paths(1), PathList{path("in/r_b.txt")});
    // A row past the end, here 7 of 3, gives an empty list.
    EXPECT_TRUE(panel->current_paths(7).empty());

    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // A scroll area gets its context menu events through the viewport, and visualItemRect() is in
    // viewport coordinates, so both the target and the point come from there.
    QWidget* viewport = panel->details_table->viewport();
    const QPoint at = panel->details_table->visualItemRect(panel->details_table->item(1, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    // Delivered directly, so the menu must be open on return. A menu run with exec() would block
    // here until closed.
    QApplication::sendEvent(viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QAction* copy = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (action->text() == "Copiar ruta")
            copy = action;
    }
    EXPECT_EQ(texts, (QStringList{"Abrir", "Abrir carpeta", "Copiar ruta"})) << "nothing to send from the history";
    ASSERT_NE(copy, nullptr);
    menu->close();
    // Triggered after the menu is closed, so the menu must not destroy its actions at once on
    // closing.
    copy->trigger();
    // The right click was on row 1, outside the selection, so only r_b.txt is copied. The
    // clipboard is compared as bytes with the real path, not with its display form.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
              QByteArray::fromStdString(path("in/r_b.txt").string()));
}

TEST_F(HistoryPanelTest, FollowsTheLanguage)
{
    rename_all({write_file("in/a.txt", "a")}, "r_");
    rename_all({path("in/r_a.txt")}, "s_");
    HistoryPanel* panel = open_panel();
    panel->entries_table->selectRow(1);
    // Refused because the later rename moved r_a.txt, so no box opens and no answerer is needed.
    // The notice it leaves must be translated while it is on show.
    panel->undo_btn->click();
    ASSERT_TRUE(panel->notice->isVisible());
    const QString later_time = cell(panel->entries_table, 0, TIME);

    choose_language("en");
    EXPECT_EQ(window->history_button->text(), "History");
    EXPECT_EQ(window->history_button->toolTip(), "History (Ctrl+H)");
    EXPECT_EQ(panel->windowTitle(), "History");
    EXPECT_EQ(headers(panel->entries_table), (QStringList{"Kind", "Date", "Files", "Names"}));
    EXPECT_EQ(headers(panel->details_table), (QStringList{"Original path", "New path"}));
    EXPECT_EQ(panel->details_table->accessibleName(), "Files of the selected operation");
    EXPECT_EQ(cell(panel->entries_table, 0, KIND), "Rename");
    EXPECT_EQ(cell(panel->entries_table, 1, NAMES), "r_a.txt") << "names are never translated";
    EXPECT_EQ(panel->undo_btn->text(), "Undo selected");
    EXPECT_EQ(panel->close_btn->text(), "Close");
    // The whole sentence is rebuilt, including the kind inside it: "Renombrado" becomes "Rename",
    // while the time stays the same.
    EXPECT_EQ(panel->notice->text(), "Cannot undo: a later operation (Rename from " + later_time +
                                         ") changed some of its files. Undo that one first.");
    EXPECT_EQ(panel->selected_entry()->entries.front().second, path("in/r_a.txt").string()) << "selection kept";

    choose_language("pt");
    EXPECT_EQ(cell(panel->entries_table, 0, KIND), "Renomeação");
    EXPECT_EQ(panel->heading->text(), "Operações registradas, da mais recente à mais antiga.");

    // Back to the starting language, to see that texts already translated twice return to Spanish.
    choose_language("es");
    EXPECT_EQ(panel->windowTitle(), "Historial");
    EXPECT_EQ(cell(panel->entries_table, 0, KIND), "Renombrado");
    EXPECT_EQ(window->history_button->text(), "Historial");
}

} // namespace
} // namespace brisolt
