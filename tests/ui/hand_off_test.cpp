// Sending files from one list of the window to another section or to the trash, the
// selection of the Search and Storage lists, and the one context menu of every file list.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/desktop_open.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/row_selection.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/file_row.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/operation_preview.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::choose;
using test::open_menu;

namespace fs = std::filesystem;

/// The texts of a menu's actions (separators left out), in order, and whether each is
/// enabled.
QStringList action_texts(const QMenu* menu, bool enabled_only = false)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && (!enabled_only || action->isEnabled()))
            texts << action->text();
    }
    return texts;
}

/// Asks for a context menu on `widget` with the mouse, as a right click does.
void right_click(QWidget* widget)
{
    // sendEvent handles the event before it returns, so a menu that opens without blocking can be
    // looked up straight after this call.
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

/// Sends a context-menu request to row `row` of a table, as a right click on it would.
void right_click_row(QTableView* table, int row)
{
    // visualRect is in viewport coordinates, hence the viewport both for the global position and
    // as the receiver. Unlike click_row this does not scroll, so the row must already be in view.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &event);
}

/// Clicks row `row` of a table with `modifiers`, on its name.
void click_row(QTableView* table, std::size_t row, Qt::KeyboardModifiers modifiers = {})
{
    // Scrolling comes first: the rectangle of a row out of view lies outside the viewport, and the
    // click would miss it.
    table->scrollTo(table->model()->index(static_cast<int>(row), 0));
    const QPoint at = table->visualRect(table->model()->index(static_cast<int>(row), 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, at);
}

/// Clicks row `index` of a list of row widgets with `modifiers`.
void click_row(RowSelection* selection, std::size_t index, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* row = selection->row(index);
    // A failed ASSERT leaves this helper alone; the calling test goes on without the click.
    ASSERT_NE(row, nullptr);
    // On the name, as a user would; the click reaches the row.
    QWidget* name = row->findChild<QLabel*>();
    QTest::mouseClick(name, Qt::LeftButton, modifiers, name->rect().center());
}

bool row_selected(QTableView* table, std::size_t row)
{
    // The empty index is the root, the parent of the rows in a flat table.
    return table->selectionModel()->isRowSelected(static_cast<int>(row), {});
}

/// Answers the next modal message box with `button`, recording its text.
void answer_next_box(QMessageBox::StandardButton button, QString* text = nullptr)
{
    // Call this before the step that opens the box. The timer fires when events are next
    // processed, which is inside the box's own modal loop, and the click then ends that loop.
    // `text` must stay valid until then. If no message box is modal at that moment, nothing is
    // answered and `text` keeps its value.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (text != nullptr)
            *text = box->text();
        box->button(button)->click();
    });
}

// Drives the real window the way a user would: the scan helpers go to a page, set its folder,
// click its button and return once the window is idle, so a test can read the results on the next
// line.
class HandOffTest : public test::WindowOnTree
{
protected:
    void show_active()
    {
        // Key presses need this: QApplication::focusWidget() is null while no window of the
        // program is active.
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    /// Runs a search of everything under `folder` on the Search page.
    void search(const fs::path& folder)
    {
        window->navigate(Section::SEARCH);
        window->search_view->set_folder(folder);
        window->search_view->scan_btn->click();
        // The results arrive through the event loop, so shown_paths() is not ready before this
        // wait ends.
        ASSERT_TRUE(wait_until_idle());
    }

    /// Runs a storage analysis of `folder`.
    void analyse(const fs::path& folder)
    {
        window->navigate(Section::STORAGE);
        window->storage_view->set_folder(folder);
        window->storage_view->scan_btn->click();
        ASSERT_TRUE(wait_until_idle());
    }

    /// The index of `file` among the search rows.
    std::size_t search_row(const fs::path& file) const
    {
        const PathList& shown = window->search_view->shown_paths();
        // A file that is not shown gives the size of the list, one past the last valid row.
        return static_cast<std::size_t>(std::find(shown.begin(), shown.end(), file) - shown.begin());
    }
};

TEST_F(HandOffTest, SelectedSearchResultsSentToRenameBecomeItsList)
{
    const fs::path a = write_file("docs/a.txt", "a");
    const fs::path b = write_file("docs/b.txt", "bb");
    const fs::path c = write_file("docs/c.txt", "ccc");
    write_file("docs/d.txt", "dddd");
    search(path("docs"));
    SearchView* view = window->search_view;
    ASSERT_EQ(view->shown_paths().size(), 4U);
    EXPECT_FALSE(view->send_btn->isEnabled()) << "nothing selected yet";

    // A click selects one row, Ctrl+click adds one, Shift+click selects a range.
    click_row(view->results_table, search_row(a));
    click_row(view->results_table, search_row(c), Qt::ControlModifier);
    EXPECT_EQ(view->selected_paths().size(), 2U);
    EXPECT_TRUE(row_selected(view->results_table, search_row(c))) << "drawn as selected";
    EXPECT_FALSE(row_selected(view->results_table, search_row(b)));
    click_row(view->results_table, search_row(a), Qt::ControlModifier);
    EXPECT_EQ(view->selected_paths(), PathList{c}) << "Ctrl+click takes a selected row out";
    // A plain click drops the earlier selection and sets the start of the range; Shift+click on
    // row 2 then selects rows 0, 1 and 2.
    click_row(view->results_table, 0);
    click_row(view->results_table, 2, Qt::ShiftModifier);
    EXPECT_EQ(view->selected_paths(),
              (PathList{view->shown_paths()[0], view->shown_paths()[1], view->shown_paths()[2]}));

    // Leaves b and c selected and a outside, which both the context menu and the send button below
    // rely on.
    click_row(view->results_table, search_row(b));
    click_row(view->results_table, search_row(c), Qt::ControlModifier);
    ASSERT_TRUE(view->send_btn->isEnabled());
    // The menu of a row outside the selection acts on that row alone.
    right_click_row(view->results_table, static_cast<int>(search_row(a)));
    ASSERT_TRUE(choose(QStringLiteral("Copiar ruta")));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
              QByteArray::fromStdString(a.string()));
    EXPECT_EQ(view->selected_paths().size(), 2U) << "the selection stays";
    // "Enviar a…" opens its menu; choosing "Renombrar" sends the two selected files.
    QStringList offered;
    // Queued before the click, because the button's menu keeps control until it closes and code
    // placed after click() would come too late.
    QTimer::singleShot(0, [&offered] {
        if (QMenu* menu = open_menu())
            offered = action_texts(menu);
        choose(QStringLiteral("Renombrar"));
    });
    view->send_btn->click();
    EXPECT_EQ(offered, (QStringList{"Renombrar", "Organizar", "Papelera"}));
    EXPECT_EQ(window->current_section(), Section::RENAME);
    // The test does not fix the order of the search results, so the files are compared as a set.
    // The size check then rules out a file listed twice, which a set would hide.
    const PathList sent = window->rename_view->files();
    EXPECT_EQ(PathSet(sent.begin(), sent.end()), (PathSet{b, c}));
    EXPECT_EQ(sent.size(), 2U);
}

TEST_F(HandOffTest, KeysOnTheResultsSelectEveryRowOrMoveTheSelection)
{
    for (int i = 0; i < 3; ++i)
        write_file("docs/f" + std::to_string(i) + ".txt", "x");
    search(path("docs"));
    show_active();
    SearchView* view = window->search_view;
    const PathList shown = view->shown_paths();
    ASSERT_EQ(shown.size(), 3U);
    click_row(view->results_table, 1);
    // The click on the row gave the table the focus, so the key reaches it as it would from a
    // keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selected_paths(), shown);

    // Up and Down choose one row, from the row clicked last, and stop at either end.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // Selecting all rows did not move the starting point, row 1: Down gives row 2, and a second
    // Down stays there. Three presses of Up then give rows 1, 0 and 0 again.
    press(Qt::Key_Down);
    EXPECT_EQ(view->selected_paths(), PathList{shown[2]});
    press(Qt::Key_Down);
    EXPECT_EQ(view->selected_paths(), PathList{shown[2]});
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(view->selected_paths(), PathList{shown[0]});
}

TEST_F(HandOffTest, LargestFilesOfStorageSentToOrganize)
{
    // 4000, 2000 and 1 bytes put the rows in a known order, so the clicks below can use indexes 0
    // and 1.
    const fs::path big = write_file("disk/big.bin", std::string(4000, 'b'));
    const fs::path mid = write_file("disk/sub/mid.bin", std::string(2000, 'm'));
    write_file("disk/small.bin", "s");
    analyse(path("disk"));
    StorageView* view = window->storage_view;
    ASSERT_GE(view->result()->info.largest_files.size(), 3U);
    ASSERT_EQ(view->result()->info.largest_files[0].first, big);
    ASSERT_EQ(view->result()->info.largest_files[1].first, mid);
    EXPECT_FALSE(view->send_btn->isEnabled());

    click_row(view->selection(), 0);
    click_row(view->selection(), 1, Qt::ControlModifier);
    ASSERT_TRUE(view->send_btn->isEnabled());
    // The context menu of a selected row acts on the whole selection.
    right_click(view->selection()->row(1));
    ASSERT_NE(open_menu(), nullptr);
    ASSERT_TRUE(choose(QStringLiteral("Enviar a Organizar")));
    EXPECT_EQ(window->current_section(), Section::ORGANIZE);
    // Compared as a list: the files arrive largest first, as Storage showed them.
    EXPECT_EQ(window->organize_view->files(), (PathList{big, mid}));
}

TEST_F(HandOffTest, CheckedDuplicatesGoToTheTrashAfterTheConfirmation)
{
    // Equal contents make one group of three, in which a.bin is the copy that stays unchecked.
    const fs::path first = write_file("dup/a.bin", "same");
    const fs::path second = write_file("dup/b.bin", "same");
    const fs::path third = write_file("dup/c.bin", "same");
    window->navigate(Section::DUPLICATES);
    DuplicatesView* view = window->duplicates_view;
    view->set_folder(path("dup"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(view->result()->groups.size(), 1U);
    const PathList checked = view->checked_paths();
    ASSERT_EQ(checked.size(), 2U) << "every copy but the first starts checked";
    ASSERT_TRUE(view->send_btn->isEnabled());

    // A No leaves every file where it is.
    QTimer::singleShot(0, [] { choose(QStringLiteral("Papelera")); });
    // Both answers are queued before the click in the order they are needed: the menu entry above,
    // then the No for the confirmation which that entry brings up.
    answer_next_box(QMessageBox::No);
    view->send_btn->click();
    EXPECT_FALSE(window->operation_active());
    EXPECT_TRUE(fs::exists(first) && fs::exists(second) && fs::exists(third));

    // From the context menu of a checked copy: the checked copies, after Yes.
    QString question;
    // Box 1 belongs to a checked copy, so the menu acts on both checked copies and the question
    // counts 2. The menu is already open when right_click returns, so choose() is called directly
    // and not from a timer.
    right_click(view->group_widgets().front()->boxes()[1]);
    answer_next_box(QMessageBox::Yes, &question);
    ASSERT_TRUE(choose(QStringLiteral("Enviar a la papelera")));
    EXPECT_EQ(question, "¿Eliminar 2 archivos seleccionados?\n\nEsta acción no se puede deshacer.");
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 2 enviados a la papelera");
    EXPECT_TRUE(fs::exists(first));
    for (const fs::path& file : checked)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(view->result()->groups.empty()) << "a group of one file leaves the list";
}

TEST_F(HandOffTest, SearchResultsSentToTheTrashShowTheRunOnSearchAndLeaveTheResults)
{
    const fs::path a = write_file("docs/a.txt", "a");
    const fs::path b = write_file("docs/b.txt", "bb");
    search(path("docs"));
    SearchView* view = window->search_view;
    click_row(view->results_table, search_row(a));

    // Choosing the menu entry brings up the confirmation, so its answer has to be waiting
    // beforehand.
    answer_next_box(QMessageBox::Yes);
    right_click_row(view->results_table, static_cast<int>(search_row(a)));
    ASSERT_TRUE(choose(QStringLiteral("Enviar a la papelera")));
    // Started, not yet reported: the run shows on the page the file was chosen on.
    ASSERT_TRUE(window->operation_active());
    // No events are processed between the check above and these, so the end of the run cannot be
    // reported in between, however short the run is.
    EXPECT_FALSE(view->live_panel->isHidden());
    EXPECT_TRUE(window->duplicates_view->live_panel->isHidden()) << "not on a page the user did not use";
    EXPECT_EQ(window->duplicates_view->scan_btn->text(), "Iniciar análisis") << "Duplicates is not busy";
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 1 enviado a la papelera");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(view->shown_paths(), PathList{b}) << "the file left the results";
    EXPECT_TRUE(view->live_panel->isHidden());
    EXPECT_TRUE(view->scan_btn->isEnabled());
}

TEST_F(HandOffTest, AVanishedFileIsNamedAndTheOthersGoOn)
{
    const fs::path kept = write_file("docs/kept.txt", "k");
    // The name looks like markup, so a notice drawn as rich text would swallow part of it.
    const fs::path gone = write_file("docs/<b>gone.txt", "g");
    const fs::path also = write_file("docs/also.txt", "a");
    search(path("docs"));
    SearchView* view = window->search_view;
    view->results_table->selectAll();
    // Removed after the search, so the results and the selection still name it.
    fs::remove(gone);

    // To Rename: the list takes the files that are still there, the notice names the other.
    Q_EMIT view->handOffRequested(view->selected_paths(), HandOff::RENAME);
    // Compared as sets, since the order of the list follows the search.
    const PathList listed = window->rename_view->files();
    EXPECT_EQ(PathSet(listed.begin(), listed.end()), (PathSet{kept, also}));
    ASSERT_NE(window->missing_notice(), nullptr);
    EXPECT_TRUE(window->missing_notice()->isVisible());
    EXPECT_EQ(window->missing_notice()->text(), "Estos archivos ya no existen y no se enviaron:\n<b>gone.txt");
    EXPECT_EQ(window->missing_notice()->textFormat(), Qt::PlainText) << "a name is never markup";
    window->missing_notice()->close();

    // To the trash: the deletion goes on with the others and names the missing one.
    answer_next_box(QMessageBox::Yes);
    // The selection still holds all three paths, as sending them to Rename took nothing out of the
    // results; the missing file is therefore part of this request too.
    Q_EMIT view->handOffRequested(view->selected_paths(), HandOff::TRASH);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(also));
    // The reason that follows the colon can vary with the system, so only the start is compared.
    EXPECT_TRUE(status().startsWith("2 enviados a la papelera · 1 con error · <b>gone.txt: "))
        << status().toStdString();
    // The files that went to the trash leave the lists that showed them.
    EXPECT_EQ(view->results(), PathList{gone});
    // Rename had received kept and also, and both are now in the trash. The missing file was never
    // in its list, while the search results keep it because it was not moved.
    EXPECT_TRUE(window->rename_view->files().empty());
}

TEST_F(HandOffTest, AFolderHandedOnGivesTheFilesDirectlyInside)
{
    const fs::path inner = write_file("tree/x.txt", "x");
    // Lies one level further down and must stay out: a folder is opened out one level, not
    // recursively.
    write_file("tree/deeper/y.txt", "y");
    window->hand_off({path("tree")}, HandOff::ORGANIZE);
    EXPECT_EQ(window->current_section(), Section::ORGANIZE);
    EXPECT_EQ(window->organize_view->files(), PathList{inner});
    EXPECT_EQ(window->missing_notice(), nullptr);
}

TEST_F(HandOffTest, EachListOffersItsOwnTargets)
{
    // The contents are equal so that the duplicates scan further down finds a group.
    const fs::path a = write_file("docs/a.txt", "same");
    const fs::path b = write_file("docs/b.txt", "same");
    // These entries start no operation, so they are also the ones that stay enabled during a run.
    const QStringList common{"Abrir", "Abrir carpeta", "Copiar ruta"};

    window->open_files({a, b});
    // The prefix gives the preview changes to list, and the first of its rows is clicked next.
    window->rename_view->prefix_input->setText(QStringLiteral("x_"));
    OperationPreview* rename_preview = window->rename_view->preview;
    ASSERT_GT(rename_preview->row_count(), 0U);
    right_click(rename_preview->row(0)->name_label);
    ASSERT_NE(open_menu(), nullptr);
    // A section leaves itself out of the targets: Rename offers Organizar and Organize offers
    // Renombrar, while Search and Duplicates offer both.
    EXPECT_EQ(action_texts(open_menu()), (common + QStringList{"Enviar a Organizar", "Enviar a la papelera"}));
    ASSERT_TRUE(choose(QStringLiteral("Enviar a Organizar")));
    EXPECT_EQ(window->current_section(), Section::ORGANIZE);
    EXPECT_EQ(window->organize_view->files().size(), 1U) << "the clicked row alone";
    // Organize needs a destination before its preview has rows to click; the folder is created
    // first and then given as the answer to the dialog behind browse_btn.
    make_tree({"out"});
    test::DialogAnswers dialogs;
    dialogs.folder = QString::fromStdString(path("out").string());
    window->organize_view->browse_btn->click();
    ASSERT_GT(window->organize_view->preview->row_count(), 0U);

    right_click(window->organize_view->preview->row(0));
    ASSERT_NE(open_menu(), nullptr);
    EXPECT_EQ(action_texts(open_menu()), (common + QStringList{"Enviar a Renombrar", "Enviar a la papelera"}));
    // Where no entry is chosen the menu is closed by hand, so that the next open_menu() meets the
    // new menu and not this one.
    open_menu()->close();

    search(path("docs"));
    right_click_row(window->search_view->results_table, 0);
    ASSERT_NE(open_menu(), nullptr);
    const QStringList everywhere =
        common + QStringList{"Enviar a Renombrar", "Enviar a Organizar", "Enviar a la papelera"};
    EXPECT_EQ(action_texts(open_menu()), everywhere);
    open_menu()->close();

    window->navigate(Section::DUPLICATES);
    window->duplicates_view->set_folder(path("docs"));
    window->duplicates_view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    ASSERT_FALSE(window->duplicates_view->group_widgets().isEmpty());
    right_click(window->duplicates_view->group_widgets().front()->boxes()[0]);
    ASSERT_NE(open_menu(), nullptr);
    EXPECT_EQ(action_texts(open_menu()), everywhere);
    open_menu()->close();

    // While an operation runs, only what starts nothing stays enabled.
    const PathList many = [this] {
        PathList files;
        // So many files keep the rename busy while the menu and the refusal below are checked.
        for (int i = 0; i < 3000; ++i)
            files.push_back(write_file("many/f" + std::to_string(i) + ".txt"));
        return files;
    }();
    RenameOperation operation;
    operation.prefix = "z_";
    // Sent as a signal with its own list, so the run does not depend on the files the Rename page
    // shows.
    Q_EMIT window->rename_view->renameRequested(many, operation);
    ASSERT_TRUE(window->operation_active());
    right_click_row(window->search_view->results_table, 0);
    ASSERT_NE(open_menu(), nullptr);
    // With `true` the disabled entries are left out, so the entries that send files may still be
    // in the menu, greyed out.
    EXPECT_EQ(action_texts(open_menu(), true), common);
    open_menu()->close();
    EXPECT_FALSE(window->search_view->send_btn->isEnabled());
    // A request that still arrives is refused with a word, and no list is replaced.
    const PathList before = window->rename_view->files();
    // The send button is disabled by now, so the signal stands for a request that was already on
    // its way. `before` shows that Rename's list was left alone.
    Q_EMIT window->search_view->handOffRequested({a}, HandOff::RENAME);
    ASSERT_NE(window->busy_notice(), nullptr);
    EXPECT_TRUE(window->busy_notice()->isVisible());
    EXPECT_EQ(window->rename_view->files(), before);
    // Lets the renames end before the fixture takes down the window and the files they work on.
    ASSERT_TRUE(wait_until_idle());
}

TEST_F(HandOffTest, MenuKeysOpenTheMenuOfTheSelection)
{
    write_file("docs/a.txt", "a");
    write_file("docs/b.txt", "b");
    search(path("docs"));
    show_active();
    click_row(window->search_view->results_table, 1);
    // The two usual keys for a context menu. Each goes to the widget with the focus, which is why
    // the window is activated and a row clicked first.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QMenu* menu = open_menu();
        ASSERT_NE(menu, nullptr) << key;
        // An open popup takes the keyboard, so without this the second key would not reach the
        // table.
        menu->close();
    }
}

TEST_F(HandOffTest, CopyPathPutsTheExactBytesOnTheClipboard)
{
    const fs::path plain = write_file("docs/informe final.txt", "a");
    // The byte E9 alone is not valid UTF-8; a path turned into a QString on its way to the
    // clipboard would come out with different bytes.
    const fs::path odd = write_file(fs::path("docs") / fs::path(std::string("caf\xe9.txt")), "b");
    search(path("docs"));
    SearchView* view = window->search_view;
    view->results_table->selectAll();
    right_click_row(view->results_table, 0);
    ASSERT_TRUE(choose(QStringLiteral("Copiar ruta")));

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const PathList shown = view->shown_paths();
    QByteArray expected;
    // isEmpty() holds for the first path alone, so newlines stand between the paths and none
    // follows the last.
    for (const fs::path& file : shown)
        expected += (expected.isEmpty() ? "" : "\n") + QByteArray::fromStdString(file.string());
    // The raw data is read, because text() would decode it and hide a changed byte.
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), expected);
    ASSERT_EQ(data->urls().size(), 2);
    PathList from_urls;
    // The clipboard carries the same files a second time as URLs, and decoding them must give back
    // the same paths in the same order.
    for (const QUrl& url : data->urls())
        from_urls.push_back(path_from_url(url));
    EXPECT_EQ(from_urls, shown);
    // Ties `shown` to the names written to disk; up to here the clipboard was compared with what
    // the view itself reported.
    EXPECT_EQ(PathSet(shown.begin(), shown.end()), (PathSet{plain, odd}));
}

TEST_F(HandOffTest, OpenAndOpenFolderUseTheDesktop)
{
    const fs::path a = write_file("docs/a.txt", "a");
    const fs::path b = write_file("docs/b.txt", "b");
    QList<QUrl> opened;
    // desktop_opener() gives access to a function shared beyond this test. A recorder takes its
    // place so that no program starts, and the old function is put back at the end, since the
    // recorder refers to the local `opened`.
    const auto saved = desktop_opener();
    desktop_opener() = [&opened](const QUrl& url) { opened << url; };
    search(path("docs"));
    window->search_view->results_table->selectAll();
    // Row 0 is part of the selection, so the entry applies to both files and not to that row
    // alone.
    right_click_row(window->search_view->results_table, 0);
    ASSERT_TRUE(choose(QStringLiteral("Abrir")));
    EXPECT_EQ(opened.size(), 2);
    // Emptied so that the next comparison sees just what opening the folder adds. Both files lie
    // in docs, so two selected rows must give one URL.
    opened.clear();
    right_click_row(window->search_view->results_table, 0);
    ASSERT_TRUE(choose(QStringLiteral("Abrir carpeta")));
    EXPECT_EQ(opened, QList<QUrl>{url_from_path(path("docs"))}) << "each folder once";
    desktop_opener() = saved;
}

TEST_F(HandOffTest, OpeningMoreThanAFewFilesAsksFirst)
{
    // The <= writes OPEN_WITHOUT_ASKING + 1 files, the smallest number that has to bring up the
    // question.
    for (std::size_t k = 0; k <= OPEN_WITHOUT_ASKING; ++k)
        write_file("many/f" + std::to_string(k) + ".txt", "x");
    QList<QUrl> opened;
    const auto saved = desktop_opener();
    desktop_opener() = [&opened](const QUrl& url) { opened << url; };
    search(path("many"));
    window->search_view->results_table->selectAll();

    QString asked;
    answer_next_box(QMessageBox::No, &asked);
    right_click_row(window->search_view->results_table, 0);
    ASSERT_TRUE(choose(QStringLiteral("Abrir")));
    EXPECT_TRUE(asked.contains(QString::number(OPEN_WITHOUT_ASKING + 1))) << asked.toStdString();
    EXPECT_TRUE(opened.isEmpty()) << "No opens nothing";

    // The No left the selection as it was, so the same entry asks again, and the Yes then opens
    // the full OPEN_WITHOUT_ASKING + 1 files.
    answer_next_box(QMessageBox::Yes);
    right_click_row(window->search_view->results_table, 0);
    ASSERT_TRUE(choose(QStringLiteral("Abrir")));
    EXPECT_EQ(opened.size(), static_cast<qsizetype>(OPEN_WITHOUT_ASKING + 1));
    desktop_opener() = saved;
}

} // namespace
} // namespace brisolt
