/*
 * Drives a main window through renaming, organizing, scanning, deleting, cancelling, closing and
 * undoing on real files, and compares the panel texts, the page lists, the folder tree and
 * history.json. An operation starts from a page's button or from the page's request signal, which
 * skips the button and its enabled state. Its ending arrives through the event loop, so checks of
 * the running state come before wait_until_idle() and checks of the outcome after it. Modal
 * questions block the call that raises them, so their answers are arranged beforehand. Expected
 * texts are Spanish, except where a test switches the language.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "engine/platform/recycle_bin.h"
#include "tests/support/private_trash.h"
#include "tests/support/second_volume.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/drop_events.h"
#include "tests/ui/support/message_boxes.h"
#include "tests/ui/support/section_printer.h"
#include "tests/ui/support/ui_test_env.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/desktop_open.h"
#include "ui/dialogs/outcome_details.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/home_view.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::DEADLINE_MS;
using test::history_file;

/// The entries of history.json, newest first ({} when there is no file).
QJsonArray history_entries()
{
    // Reads the file afresh on each call, so a test sees what is on disk at that moment and not
    // what the window holds in memory.
    QFile file(history_file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each step of the chain yields an empty value when the one before it fails, so malformed JSON
    // or a missing key also ends as an empty array. The elements are operations, and each has an
    // "entries" array of its own with one record per file.
    return QJsonDocument::fromJson(file.readAll()).object().value("entries").toArray();
}

/// Catches what the window hands to the desktop to open, for its lifetime.
class UrlCatcher
{
public:
    // Keeps the current opener first, then puts in one that only records the address, so that no
    // test launches a real application.
    UrlCatcher() : _saved(desktop_opener())
    {
        desktop_opener() = [this](const QUrl& url) { opened << url; };
    }
    // The installed lambda holds a pointer to this object, so the saved opener must be back before
    // the object goes away.
    ~UrlCatcher() { desktop_opener() = _saved; }
    QList<QUrl> opened;

private:
    std::function<void(const QUrl&)> _saved;
};

/// Answers the next modal message box with `button` (or closes it when absent); keeps
/// its text, and which of its standard buttons is the default, where asked to.
void answer_next_message_box(QMessageBox::StandardButton button, QString* text = nullptr,
                             QMessageBox::StandardButton* default_button = nullptr)
{
    // Must be called before the action that opens the box. The zero timer fires once events are
    // processed again, which happens inside the box's own modal loop, while the caller is still
    // blocked. The pointers are written at that moment, so what they point to must still be alive.
    // If no message box is active by then, nothing is answered and nothing is stored.
    QTimer::singleShot(0, [button, text, default_button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (text != nullptr)
            *text = box->text();
        if (default_button != nullptr)
            *default_button = box->standardButton(box->defaultButton());
        // NoButton stands for closing the box without a choice. Any other value must be a button
        // that the box really offers, because the pointer returned by button() is used unchecked.
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

// Adds file makers, panel readers and an undo helper to the window-and-folder fixture, and clears
// the history before each test so that counts of entries start from zero.
class MainWindowOperationsTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        QFile::remove(history_file());
        WindowOnTree::SetUp();
    }

    // Each file holds its own index as text, so f1.txt contains "1" and can still be recognised by
    // content after a rename. The paths come back in index order, which the list checks rely on.
    PathList make_files(const std::string& folder, int count, const std::string& extension = ".txt")
    {
        PathList files;
        for (int index = 0; index < count; ++index)
            files.push_back(write_file(folder + "/f" + std::to_string(index) + extension, std::to_string(index)));
        return files;
    }

    /// How many names in the tree's folder `rel` start with `prefix`.
    std::size_t names_starting(const std::string& rel, const std::string& prefix) const
    {
        const std::vector<std::string> names = names_in(rel);
        // rfind with position 0 can match at the start of the name only, so with "c_" the name
        // "c_f1.txt" counts and "abc_.txt" does not.
        return static_cast<std::size_t>(std::count_if(
            names.begin(), names.end(), [&prefix](const std::string& name) { return name.rfind(prefix, 0) == 0; }));
    }

    QString panel_operation() const { return window->progress->operation_label->text(); }

    /// Clicks Undo, answers its confirmation with `answer` and waits for the undo to end.
    /// Returns the question the confirmation asked.
    QString undo_with(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // Set up before the click, as the confirmation is asked during it.
        test::ModalAnswers answers(answer);
        window->undo_button->click();
        EXPECT_TRUE(wait_until_idle());
        // Comparing the whole list proves that exactly one question was asked, and that it was the
        // undo confirmation.
        EXPECT_EQ(answers.titles, QStringList{"Deshacer"});
        return answers.texts.value(0);
    }
    bool nav_enabled() const
    {
        // One disabled section button is enough for false, so a true result means that every
        // section can be reached.
        for (const auto& [key, button] : window->nav)
            if (!button->isEnabled())
                return false;
        return true;
    }
};

TEST_F(MainWindowOperationsTest, RenameFromThePreviewToUndo)
{
    const PathList files = make_files("in", 3);
    RenameView* view = window->rename_view;
    window->navigate(Section::RENAME);
    view->add_files(files);
    QTest::keyClicks(view->prefix_input, "new_");
    ASSERT_EQ(view->preview->row_count(), 3U);
    EXPECT_EQ(view->preview->count_label->text(), "3 archivos");

    view->apply_btn->click();
    // No event has been processed since the click, so these checks see the running state even if
    // the worker has already renamed all three files.
    EXPECT_TRUE(window->operation_active());
    EXPECT_FALSE(nav_enabled()) << "section buttons are off while the batch runs";
    EXPECT_FALSE(view->editor_page->isEnabled());
    EXPECT_TRUE(window->progress->isVisibleTo(window.get()));
    EXPECT_EQ(panel_operation(), "Renombrar");

    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/new_f0.txt", "in/new_f1.txt", "in/new_f2.txt"}));
    EXPECT_EQ(read_all("in/new_f1.txt"), "1");
    EXPECT_EQ(status(), "Completado · 3 renombrados");
    EXPECT_EQ(window->progress->progress_bar->value(), 100);
    EXPECT_TRUE(window->progress->details_btn->isHidden()) << "no failure to list";
    EXPECT_TRUE(nav_enabled());
    EXPECT_TRUE(view->editor_page->isEnabled());
    // The page swaps the old paths for the new ones in the same order, so a second rename could
    // start from the list as it stands.
    EXPECT_EQ(view->files(), (PathList{path("in/new_f0.txt"), path("in/new_f1.txt"), path("in/new_f2.txt")}))
        << "the list follows the renamed files";
    EXPECT_EQ(view->preview->count_label->text(), "3 archivos");
    EXPECT_TRUE(window->undo_button->isEnabled());

    const QJsonArray entries = history_entries();
    // The batch is a single history entry holding three file records, which is why one undo
    // reverts all of it.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("operation_type").toString(), "rename");
    EXPECT_EQ(entries[0].toObject().value("entries").toArray().size(), 3);

    const QString question = undo_with(QMessageBox::Yes);
    EXPECT_TRUE(question.startsWith("¿Deshacer el renombrado de 3 archivos?\nRealizado el ")) << question.toStdString();
    // The question lists the files last to first: the record made for f2 comes before those for f1
    // and f0.
    EXPECT_TRUE(question.endsWith("\n\nnew_f2.txt → f2.txt\nnew_f1.txt → f1.txt\nnew_f0.txt → f0.txt"))
        << question.toStdString();
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/f0.txt", "in/f1.txt", "in/f2.txt"}));
    EXPECT_EQ(panel_operation(), "Deshacer");
    EXPECT_EQ(status(), "Completado · 3 restaurados");
    EXPECT_EQ(view->files(), files) << "the list follows the files back";
    EXPECT_FALSE(window->undo_button->isEnabled());
    // A finished undo takes its entry out of the file as well, so the same batch cannot be undone
    // twice.
    EXPECT_TRUE(history_entries().isEmpty());
    EXPECT_TRUE(window->progress->open_btn->isHidden()) << "an undo leaves nothing to open";
}

TEST_F(MainWindowOperationsTest, OrganizeIntoCategoryFoldersThenOpenAndUndo)
{
    // Three extensions from three categories, so that each file has to land in a different folder:
    // .jpg in images, .pdf in documents, .mp3 in audio.
    PathList files{write_file("in/a.jpg", "a"), write_file("in/b.pdf", "b"), write_file("in/c.mp3", "c")};
    make_tree({"out"});
    OrganizeView* view = window->organize_view;
    view->add_files(files);
    view->cat_radio->click();
    view->set_target_dir(path("out"));
    ASSERT_EQ(view->preview->row_count(), 3U);
    view->apply_btn->click();
    EXPECT_EQ(panel_operation(), "Organizar");
    ASSERT_TRUE(wait_until_idle());

    // The emptied source folder in/ stays; organizing moves the files and leaves their old folder
    // alone.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "out/", "out/audio/", "out/audio/c.mp3", "out/documents/",
                                                     "out/documents/b.pdf", "out/images/", "out/images/a.jpg"}));
    EXPECT_EQ(status(), "Completado · 3 movidos");
    EXPECT_EQ(history_entries().at(0).toObject().value("operation_type").toString(), "move");
    // The list keeps the order in which the files were added, which differs from the sorted order
    // of the tree above.
    EXPECT_EQ(view->files(),
              (PathList{path("out/images/a.jpg"), path("out/documents/b.pdf"), path("out/audio/c.mp3")}));
    EXPECT_FALSE(view->apply_btn->isEnabled()) << "the files are where the settings put them";

    UrlCatcher catcher;
    ASSERT_FALSE(window->progress->open_btn->isHidden());
    window->progress->open_btn->click();
    window->progress->open_folder_btn->click();
    ASSERT_EQ(catcher.opened.size(), 2);
    // The files ended up in three subfolders, and the address opened is the chosen target above
    // them. Both buttons lead to the same place.
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(path("out").string())));
    EXPECT_EQ(catcher.opened[1], catcher.opened[0]);

    // The confirmation names the operation in its own words, and for a move it shows the folder
    // that each file returns to.
    const QString question = undo_with(QMessageBox::Yes);
    EXPECT_TRUE(question.startsWith("¿Deshacer la organización de 3 archivos?\n")) << question.toStdString();
    EXPECT_TRUE(question.contains("c.mp3 → " + QString::fromStdString(path("in").string()))) << question.toStdString();
    EXPECT_EQ(status(), "Completado · 3 restaurados");
    // The original paths are checked one by one, since the status alone would only show a count.
    for (const auto& file : files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(view->files(), files) << "after the undo the list offers the moves again";
    EXPECT_EQ(view->preview->row_count(), 3U);
    EXPECT_TRUE(view->apply_btn->isEnabled());
}

TEST_F(MainWindowOperationsTest, RenameResultOpensTheFolderOfTheRenamedFiles)
{
    const PathList files = make_files("docs", 2);
    // Sets mode along with the suffix, whereas the tests that use a prefix leave mode at its
    // default.
    RenameOperation operation;
    operation.suffix = "_v2";
    operation.mode = "suffix";
    // The signal carries the files and the settings itself, so the page's list and inputs stay
    // untouched.
    Q_EMIT window->rename_view->renameRequested(files, operation);
    ASSERT_TRUE(wait_until_idle());
    UrlCatcher catcher;
    window->progress->open_btn->click();
    ASSERT_EQ(catcher.opened.size(), 1);
    // A rename has no target folder, so the folder that holds the renamed files is opened instead.
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(path("docs").string())));
}

TEST_F(MainWindowOperationsTest, FilesDroppedOnHomeOpenRename)
{
    const PathList files = make_files("in", 2);
    make_tree({"in/sub"});
    // The drop mixes two files, in reverse order, with an empty folder. The folder adds nothing
    // and the files keep the order of the drop: f1, then f0.
    ASSERT_TRUE(test::drop_urls(window->home_view->drop_zone,
                                {url_from_path(files[1]), url_from_path(path("in/sub")), url_from_path(files[0])}));
    EXPECT_EQ(window->current_section(), Section::RENAME);
    EXPECT_EQ(window->rename_view->files(), (PathList{files[1], files[0]}));
    EXPECT_EQ(window->rename_view->stack->currentWidget(), window->rename_view->editor_page);

    window->navigate(Section::HOME);
    ASSERT_TRUE(test::drop_urls(window->home_view->drop_zone, {url_from_path(path("in/sub"))}));
    EXPECT_EQ(window->current_section(), Section::HOME) << "an empty folder gives nothing to rename";
    ASSERT_TRUE(test::drop_urls(window->home_view->drop_zone, {url_from_path(path("in"))}));
    EXPECT_EQ(window->current_section(), Section::RENAME);
    // The folder drop replaces the earlier list. Had it been added to that list, f1 would still
    // come first; here the order is f0, f1.
    EXPECT_EQ(window->rename_view->files(), (PathList{files[0], files[1]}));
}

TEST_F(MainWindowOperationsTest, ARequestWhileBusyIsRefusedWithANotice)
{
    // Long enough to outlast the confirmation box of the delete request, whose modal loop
    // lets the worker run on; the first box the test shows can take longer to put up than
    // renaming 2,000 files takes.
    const PathList files = make_files("in", 20000);
    // One empty folder serves both refused requests: it is the place to scan and the target to
    // organize into, so anything that appears in it would give the organizing away.
    make_tree({"scan"});
    RenameOperation operation;
    operation.prefix = "p_";
    Q_EMIT window->rename_view->renameRequested(files, operation);
    ASSERT_TRUE(window->operation_active());
    // The final report cannot arrive before the event loop runs again, so these land
    // while the rename is active, however fast it is.
    Q_EMIT window->storage_view->scanRequested(path("scan"));
    // Uses the same files as the running rename. If it were let through, the two operations would
    // work on the same paths.
    Q_EMIT window->organize_view->organizeRequested(
        files, MoveOperation{"extension", path("scan"), true, false, false, nullptr});
    // The deletion asks its question first and meets the running operation only after the Yes, so
    // a box has to be answered although the request is then refused.
    answer_next_message_box(QMessageBox::Yes);
    Q_EMIT window->duplicates_view->deleteRequested({files[0]});
    // The panel still names the rename: a refused request must not take over the display of the
    // one that runs.
    EXPECT_EQ(panel_operation(), "Renombrar");
    // The confirmed deletion is not dropped in silence.
    ASSERT_NE(window->busy_notice(), nullptr);
    EXPECT_TRUE(window->busy_notice()->isVisible());
    EXPECT_EQ(window->busy_notice()->text(), "Otra operación está en curso: espera a que termine o cancélala.");

    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 20000 renombrados");
    EXPECT_FALSE(window->storage_view->result().has_value()) << "the storage scan never ran";
    EXPECT_TRUE(std::filesystem::exists(path("in/p_f0.txt"))) << "the deletion never ran";
    EXPECT_EQ(list_tree().size(), 20002U) << "scan/, in/ and the renamed files, nothing organized";
}

TEST_F(MainWindowOperationsTest, CancelStopsTheBatchAndUndoRestoresWhatWasDone)
{
    const PathList files = make_files("in", 3000);
    RenameOperation operation;
    operation.prefix = "c_";
    Q_EMIT window->rename_view->renameRequested(files, operation);
    // Waits until the worker's progress has reached the panel, so that the cancel falls inside the
    // batch. The second condition ends the wait at once if the batch is over, where the text alone
    // would run into the deadline.
    ASSERT_TRUE(QTest::qWaitFor([this] { return status().contains("Renombrando") || !window->operation_active(); },
                                DEADLINE_MS));
    window->progress->cancel->click();
    // Cancelling is a request and the operation stays active until the worker reports back. The
    // block is conditional because that report may already have been handled.
    if (window->operation_active()) {
        EXPECT_EQ(status(), "Cancelando de forma segura…");
        EXPECT_FALSE(window->progress->cancel->isEnabled());
    }
    ASSERT_TRUE(wait_until_idle());
    const std::size_t renamed = names_starting("in", "c_");
    ASSERT_LT(renamed, files.size()) << "3000 files cannot all be done before the cancel";
    // Builds the expected text from what is found on disk, as the point of the cancel differs from
    // run to run. With 1200 of 3000 renamed the status must read "Cancelado · 1200 renombrados ·
    // 1800 pendientes"; a count of one takes the singular form.
    const QString done = renamed == 1 ? QString("1 renombrado") : QString("%1 renombrados").arg(renamed);
    const QString left =
        files.size() - renamed == 1 ? QString("1 pendiente") : QString("%1 pendientes").arg(files.size() - renamed);
    EXPECT_EQ(status(), "Cancelado · " + done + " · " + left) << "what was done before the cancel";
    EXPECT_TRUE(nav_enabled());
    EXPECT_FALSE(window->progress->new_btn->isHidden());

    const QJsonArray entries = history_entries();
    // A cancel that comes before the first rename leaves no history entry, so there is nothing to
    // undo in that case.
    if (renamed == 0)
        EXPECT_TRUE(entries.isEmpty());
    else {
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].toObject().value("entries").toArray().size(), static_cast<qsizetype>(renamed))
            << "exactly the files renamed before the cancel are recorded";
        EXPECT_TRUE(window->undo_button->isEnabled());
        undo_with(QMessageBox::Yes);
        // Replacing the stem keeps the number and the plural ending: "1200 renombrados" becomes
        // "1200 restaurados". The work is done on a copy because done is const.
        EXPECT_EQ(status(), "Completado · " + QString(done).replace("renombrado", "restaurado"));
    }
    // Holds on both paths, with or without an undo: after a cancel every file is back under its
    // first name.
    for (const auto& file : files)
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
}

TEST_F(MainWindowOperationsTest, FilesThatVanishedBeforeApplyEndInTheErrorState)
{
    const PathList files = make_files("in", 4);
    RenameView* view = window->rename_view;
    view->add_files(files);
    QTest::keyClicks(view->prefix_input, "v_");
    ASSERT_TRUE(view->apply_btn->isEnabled());
    // The files are removed only after the preview has accepted them, so the failure has to be
    // found while the batch runs.
    for (const auto& file : files)
        std::filesystem::remove(file);
    view->apply_btn->click();
    ASSERT_TRUE(wait_until_idle());
    // The "Error:" in front belongs to a run in which nothing succeeded; a run with some successes
    // starts with their count instead.
    EXPECT_EQ(status(), "Error: 4 con error · f0.txt: Archivo no encontrado; f1.txt: Archivo no encontrado; "
                        "f2.txt: Archivo no encontrado")
        << "the first three failures, by name, the reason in the window's language";
    EXPECT_TRUE(window->progress->open_btn->isHidden());
    ASSERT_TRUE(window->progress->details_btn->isVisibleTo(window.get()));
    window->progress->details_btn->click();
    ASSERT_NE(window->details_dialog(), nullptr);
    // Rebuilds the dialog's text as one line per failure, with the full path, a tab and the
    // reason.
    QString every_failure;
    for (const auto& file : files)
        every_failure += QString::fromStdString(file.string()) + "\tArchivo no encontrado\n";
    // Drops the newline after the last line, as the dialog's text has newlines between the lines
    // only.
    every_failure.chop(1);
    EXPECT_EQ(window->details_dialog()->list->toPlainText(), every_failure) << "all four, path and reason";
    EXPECT_FALSE(window->progress->new_btn->isHidden());
    EXPECT_TRUE(history_entries().isEmpty());
    EXPECT_TRUE(view->editor_page->isEnabled());
}

TEST_F(MainWindowOperationsTest, NothingToChangeIsACompleteRunWithAFullBar)
{
    const PathList files = make_files("in", 2);
    // A default operation has neither prefix nor suffix, so each new name equals the old one and
    // no file needs touching.
    Q_EMIT window->rename_view->renameRequested(files, RenameOperation{});
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · Sin cambios necesarios");
    // With no file to rename the bar still has to end full, or the run would look unfinished.
    EXPECT_EQ(window->progress->progress_bar->value(), 100);
    EXPECT_TRUE(window->progress->open_btn->isHidden()) << "nothing was renamed: nothing to open";
    EXPECT_FALSE(window->undo_button->isEnabled());
}

TEST_F(MainWindowOperationsTest, UndoAndCancelWithNothingToDo)
{
    // Clicks the cancel button although the panel is hidden, because the handler itself must cope
    // with having nothing to cancel.
    window->progress->cancel->click();
    EXPECT_TRUE(window->progress->isHidden()) << "cancel while idle does nothing";
    EXPECT_FALSE(window->undo_button->isEnabled());
    // The Undo shortcut stays active even when the button is off.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Reaches the undo by the keyboard, past the disabled button. No answer is arranged, because
    // with an empty history the error is shown without a question.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(window->progress->isVisible());
    EXPECT_EQ(panel_operation(), "Deshacer");
    EXPECT_EQ(status(), "Error: No hay operaciones para deshacer");
    window->progress->new_btn->click();
    EXPECT_TRUE(window->progress->isHidden());
    EXPECT_EQ(window->current_section(), Section::HOME);
}

TEST_F(MainWindowOperationsTest, ScansShowTheirResultsInTheirViews)
{
    // Two equal files and one different one give exactly one duplicate group, and the same two are
    // the .bin files that the search has to find.
    write_file("tree/a.bin", "same content");
    write_file("tree/b.bin", "same content");
    write_file("tree/c.txt", "other");

    window->duplicates_view->recursive_check->setChecked(true);
    Q_EMIT window->duplicates_view->scanRequested(path("tree"));
    EXPECT_EQ(panel_operation(), "Duplicados");
    ASSERT_TRUE(wait_until_idle());
    ASSERT_TRUE(window->duplicates_view->result().has_value());
    EXPECT_EQ(window->duplicates_view->result()->groups.size(), 1U);
    // A finished scan hides the panel and leaves its result on the page, while a file operation
    // leaves its summary on the panel.
    EXPECT_TRUE(window->progress->isHidden());

    Q_EMIT window->storage_view->scanRequested(path("tree"));
    EXPECT_EQ(panel_operation(), "Almacenamiento");
    ASSERT_TRUE(wait_until_idle());
    ASSERT_TRUE(window->storage_view->result().has_value());
    EXPECT_TRUE(window->progress->isHidden());

    // The extension is given without its dot.
    SearchCriteria criteria;
    criteria.directory = path("tree");
    criteria.extension = "bin";
    Q_EMIT window->search_view->searchRequested(criteria);
    EXPECT_EQ(panel_operation(), "Buscar");
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(window->search_view->results().size(), 2U);
    EXPECT_TRUE(window->progress->isHidden());

    // Reuses the criteria with an extension that no file has. The two earlier results have to be
    // replaced by none, not left standing.
    criteria.extension = "nothing";
    Q_EMIT window->search_view->searchRequested(criteria);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_TRUE(window->search_view->results().empty()) << "an empty result is still shown";
    EXPECT_TRUE(nav_enabled());
}

TEST_F(MainWindowOperationsTest, DeleteAsksFirstAndReportsWhatWentToTheTrash)
{
    // The four files differ in content and no scan has run: the request acts on the paths it is
    // given, whatever the page shows.
    const PathList files = make_files("dup", 4, ".bin");
    QString question;
    answer_next_message_box(QMessageBox::No, &question);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    EXPECT_EQ(question, "¿Eliminar 4 archivos seleccionados?\n\nEsta acción no se puede deshacer.");
    // Can be checked straight after the signal, since the question was asked and answered while
    // the signal was being delivered.
    EXPECT_FALSE(window->operation_active());
    // Closing the box has to count as a No, so this repeats the request without choosing a button.
    answer_next_message_box(QMessageBox::NoButton);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    EXPECT_FALSE(window->operation_active()) << "closing the box starts nothing";
    for (const auto& file : files)
        EXPECT_TRUE(std::filesystem::exists(file));

    // The same request a third time, now confirmed. It also shows that the two refusals left
    // nothing behind that would block it.
    answer_next_message_box(QMessageBox::Yes);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    EXPECT_EQ(panel_operation(), "Eliminar");
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 4 enviados a la papelera");
    for (const auto& file : files)
        EXPECT_FALSE(std::filesystem::exists(file));
    // The files are gone from their folder, so there is no result to open.
    EXPECT_TRUE(window->progress->open_btn->isHidden());
}

TEST_F(MainWindowOperationsTest, WithoutATrashDeletesPermanentlyOnlyAfterYes)
{
    // A named object and not a temporary, so it lasts until the end of the test and covers both
    // requests.
    const test::BlockedTrash blocked(test::ui_test_home().toStdString() + "/data");
    const PathList files = make_files("dup", 3, ".bin");
    QString question;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    answer_next_message_box(QMessageBox::No, &question, &default_button);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    // The wording differs from the usual question, because here a Yes removes the files for good.
    EXPECT_EQ(question, "La papelera no está disponible aquí. ¿Eliminar estos 3 archivos de forma permanente?");
    // With No as the default, pressing Enter without reading deletes nothing.
    EXPECT_EQ(default_button, QMessageBox::No);
    EXPECT_FALSE(window->operation_active());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"dup/", "dup/f0.bin", "dup/f1.bin", "dup/f2.bin"}));

    answer_next_message_box(QMessageBox::Yes);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), "Completado · 3 eliminados de forma permanente");
    // The folder stays behind: only the files that were asked for are removed.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"dup/"}));
}

TEST_F(MainWindowOperationsTest, DeletionFailureNamesEachFileTheTrashRefused)
{
    // Pairs a file that exists with a path that was never created, so that one deletion succeeds
    // and one fails in the same run.
    const fs::path trashed = write_file("dup/sent.bin", "1");
    const fs::path gone = path("dup/<b>gone.bin"); // shown as it is, never as markup
    PathList files{trashed, gone};
    // A tmpfs has no trash: the desktop refuses files there.
    const test::SecondVolumeFolder tmpfs;
    // Stays empty where no second volume is available. The run then has two files and one failure;
    // with the third file it has two failures, which is why the expected count is the number of
    // files less one.
    fs::path refused;
    if (tmpfs.available()) {
        refused = tmpfs.root() / "kept.bin";
        std::ofstream(refused) << "kept";
        files.push_back(refused);
    }
    answer_next_message_box(QMessageBox::Yes);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    ASSERT_TRUE(wait_until_idle());

    // The reasons are the desktop's own texts for these files, asked for again.
    QString expected = QStringLiteral("1 enviado a la papelera · %1 con error · <b>gone.bin: %2")
                           .arg(files.size() - 1)
                           .arg(QString::fromStdString(RecycleBin::send(gone).value_or("sent")));
    // The existence check has to come before the reason is asked for, because asking calls send()
    // again, and that would move the file if it were accepted. An empty result from send() means
    // success; it would turn into "sent" here and make the comparison fail.
    if (!refused.empty()) {
        EXPECT_TRUE(fs::exists(refused)) << "a refused file is never deleted permanently";
        expected += QStringLiteral("; kept.bin: ") + QString::fromStdString(RecycleBin::send(refused).value_or("sent"));
    }
    EXPECT_EQ(status(), expected);
    // A failure on the other files does not keep the good one from reaching the trash.
    EXPECT_FALSE(fs::exists(trashed));
}

TEST_F(MainWindowOperationsTest, ClosingWhileABatchRunsWaitsForTheWorker)
{
    const PathList files = make_files("in", 3000);
    RenameOperation operation;
    operation.prefix = "z_";
    Q_EMIT window->rename_view->renameRequested(files, operation);
    // Lets the batch get under way first, so that the close meets a worker in the middle of its
    // files.
    ASSERT_TRUE(QTest::qWaitFor([this] { return status().contains("Renombrando") || !window->operation_active(); },
                                DEADLINE_MS));
    window->show();
    // Nothing waits after this call: close() itself must not return before the worker has stopped,
    // or the counts below would be taken while files still change.
    window->close();

    // The worker has ended: whatever it renamed is on disk and recorded, and nothing moves
    // any more.
    const std::size_t renamed = names_starting("in", "z_");
    // Fewer than all of them: closing cuts the batch short and does not run it to its end.
    EXPECT_LT(renamed, files.size());
    const QJsonArray entries = history_entries();
    // No history at all counts as zero, which is right when the batch was stopped before its first
    // file. Otherwise the newest entry, at index 0, is this batch.
    const qsizetype recorded = entries.isEmpty() ? 0 : entries[0].toObject().value("entries").toArray().size();
    EXPECT_EQ(recorded, static_cast<qsizetype>(renamed));
    // A worker still alive would rename more files during this pause and change the second count.
    QTest::qWait(50);
    EXPECT_EQ(names_starting("in", "z_"), renamed);
}

TEST_F(MainWindowOperationsTest, PartialFailureSaysWhatWasDoneAndListsEveryFailure)
{
    // A name that the engine refuses to give, and that must never be shown as rich text.
    const PathList files{write_file("in/a.txt", "a"), write_file("in/<b>x.txt", "b"), write_file("in/c.txt", "c")};
    // The request goes out by signal, but the page's list is filled as well, because a later check
    // looks at how that list follows a mixed outcome.
    window->rename_view->add_files(files);
    RenameOperation operation;
    operation.prefix = "n_";
    Q_EMIT window->rename_view->renameRequested(files, operation);
    ASSERT_TRUE(wait_until_idle());

    // Compared as std::string so that a mismatch prints readable text. With two successes the
    // counts come first and there is no "Error:" in front.
    EXPECT_EQ(status().toStdString(), "2 renombrados · 1 con error · "
                                      "<b>x.txt: El nombre generado contiene caracteres no válidos");
    // Plain text keeps the "<b>" of the file name visible; under automatic detection it could be
    // taken for formatting.
    EXPECT_EQ(window->progress->status_label->textFormat(), Qt::PlainText);
    // The bar counts a failed file as dealt with, so it still ends full.
    EXPECT_EQ(window->progress->progress_bar->value(), 100);
    EXPECT_EQ(window->rename_view->files(), (PathList{path("in/n_a.txt"), files[1], path("in/n_c.txt")}))
        << "renamed files under their new names, the failed one under its old name";

    ASSERT_TRUE(window->progress->details_btn->isVisibleTo(window.get()));
    window->progress->details_btn->click();
    OutcomeDetailsDialog* details = window->details_dialog();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->list->toPlainText().toStdString(),
              files[1].string() + "\tEl nombre generado contiene caracteres no válidos");
    EXPECT_EQ(details->heading->text(), "Archivos con error: 1 (ruta y motivo)");
    details->close_btn->click();
    // The pointer is cleared through the event loop after the close, so the test waits for it and
    // does not check at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->details_dialog() == nullptr; }, DEADLINE_MS));

    // The same ending in English, counts and words from the tables, the failure as it is.
    window->language->setCurrentIndex(window->language->findData("en"));
    // The names grow with each run: n_a.txt becomes m_n_a.txt. The failed file is still "<b>x.txt"
    // and is refused again for the same characters.
    operation.prefix = "m_";
    Q_EMIT window->rename_view->renameRequested({path("in/n_c.txt"), files[1], path("in/n_a.txt")}, operation);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(panel_operation(), "Rename");
    EXPECT_EQ(status().toStdString(), "2 renamed · 1 failed · <b>x.txt: Generated name contains invalid characters");
    EXPECT_EQ(window->progress->details_btn->text(), "Show details");
    // Puts Spanish back, which the texts expected by the other tests depend on.
    window->language->setCurrentIndex(window->language->findData("es"));
}

TEST_F(MainWindowOperationsTest, DeletionWithAVanishedFileCountsTheFilesTrashed)
{
    const PathList files = make_files("dup", 7, ".bin");
    // Takes away the fourth of seven files, so the run has to carry on past a failure in the
    // middle: 7 - 1 = 6 files reach the trash.
    std::filesystem::remove(files[3]);
    test::ModalAnswers answers(QMessageBox::Yes);
    Q_EMIT window->duplicates_view->deleteRequested(files);
    ASSERT_TRUE(wait_until_idle());
    // Only the start is compared, as the reason after the name is the desktop's own text and may
    // vary.
    EXPECT_TRUE(status().startsWith("6 enviados a la papelera · 1 con error · f3.bin: ")) << status().toStdString();
    for (const auto& file : files)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    ASSERT_TRUE(window->progress->details_btn->isVisibleTo(window.get()));
    window->progress->details_btn->click();
    ASSERT_NE(window->details_dialog(), nullptr);
    // The dialog gives the full path, where the status gives only the name; the reason after the
    // tab is again left open.
    EXPECT_TRUE(
        window->details_dialog()->list->toPlainText().startsWith(QString::fromStdString(files[3].string()) + "\t"));
}

TEST_F(MainWindowOperationsTest, EveryStartingActionIsOffWhileAnOperationRunsAndOnAfter)
{
    // Two equal files, so that the scan further down finds a copy to delete and the delete button
    // has a reason to be on.
    write_file("dups/a.bin", "same");
    write_file("dups/b.bin", "same");
    const PathList files = make_files("in", 2000);
    // From here each page gets what its starting buttons need: files and a prefix, files and a
    // target, or a folder. Without that, a button could be off for lack of input and the checks
    // would prove nothing about the running operation.
    window->rename_view->add_files({files[0]});
    QTest::keyClicks(window->rename_view->prefix_input, "p_");
    window->organize_view->add_files({files[1]});
    window->organize_view->set_target_dir(path("dups"));
    for (ScanPage* page : {window->scan_page(Section::DUPLICATES), window->scan_page(Section::STORAGE),
                           window->scan_page(Section::SEARCH)})
        page->set_folder(path("dups"));
    // Has to finish before the rename starts, because a scan requested during it would be refused.
    Q_EMIT window->duplicates_view->scanRequested(path("dups"));
    ASSERT_TRUE(wait_until_idle());
    RenameOperation operation;
    operation.prefix = "q_";
    Q_EMIT window->rename_view->renameRequested(files, operation);
    ASSERT_TRUE(window->operation_active());
    Q_EMIT window->rename_view->renameRequested(files, operation); // a second one is refused
    ASSERT_NE(window->busy_notice(), nullptr);

    // Each widget is paired with a label, so that a failed check says which control was wrong. One
    // list serves both loops, so what must be off during the run is exactly what must be on after
    // it.
    const std::vector<std::pair<const char*, QWidget*>> starters{
        {"rename apply", window->rename_view->apply_btn},
        {"rename choose files", window->rename_view->add_btn},
        {"organize apply", window->organize_view->apply_btn},
        {"organize choose files", window->organize_view->add_btn},
        {"duplicates scan", window->duplicates_view->scan_btn},
        {"duplicates delete", window->duplicates_view->delete_btn},
        {"storage scan", window->storage_view->scan_btn},
        {"search start", window->search_view->scan_btn},
        {"undo", window->undo_button},
        {"home files", window->home_view->drop_zone},
    };
    for (const auto& [name, widget] : starters)
        EXPECT_FALSE(widget->isEnabled()) << name << " while the rename runs";
    ASSERT_TRUE(wait_until_idle());
    // Uses the name that f5.txt has after the batch, so the page is given a file that exists.
    window->rename_view->add_files({path("in/q_f5.txt")});
    for (const auto& [name, widget] : starters)
        EXPECT_TRUE(widget->isEnabled()) << name << " after it";
}

TEST_F(MainWindowOperationsTest, ConfirmedDeleteThatArrivesDuringAScanIsRefusedAloud)
{
    // Even indexes are filled with 'a' and odd ones with 'b', which makes two groups of 1500 equal
    // files. All have the same size, so size alone cannot separate them and the contents have to
    // be compared.
    for (int i = 0; i < 3000; ++i)
        write_file("big/f" + std::to_string(i) + ".bin", std::string(4096, static_cast<char>('a' + i % 2)));
    DuplicatesView* view = window->duplicates_view;
    view->set_folder(path("big"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    // This first scan has to leave copies checked; otherwise the button would be off during the
    // second scan for another reason.
    ASSERT_TRUE(view->delete_btn->isEnabled());

    // Starts a second scan of the same folder and does not wait for it, so the deletion below
    // arrives while it runs.
    view->scan_btn->click();
    ASSERT_TRUE(window->operation_active());
    EXPECT_FALSE(view->delete_btn->isEnabled()) << "no deletion can be asked for during the scan";
    // A request that still gets through is confirmed, then refused with a word, not dropped.
    test::ModalAnswers answers(QMessageBox::Yes);
    // Sent as a signal because the disabled button would ignore a click. It names f1.bin, a real
    // copy, so an accepted request would visibly remove it.
    Q_EMIT view->deleteRequested({path("big/f1.bin")});
    EXPECT_EQ(answers.texts.size(), 1);
    ASSERT_NE(window->busy_notice(), nullptr);
    EXPECT_TRUE(window->busy_notice()->isVisible());
    ASSERT_TRUE(wait_until_idle());
    // Checked after the scan has ended, so a deletion that was merely put off until then would be
    // noticed too.
    EXPECT_TRUE(std::filesystem::exists(path("big/f1.bin")));
}

} // namespace
} // namespace brisolt
