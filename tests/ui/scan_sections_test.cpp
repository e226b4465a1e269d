// The Duplicates, Storage and Search sections driven through the real window on real
// temporary trees: buttons clicked, workers run, results, trash and cancel observed.
#include <fstream>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/ui/isolated_home.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

namespace fs = std::filesystem;
using test::DEADLINE_MS;

/// Counts every modal box that appears while it lives, answering each with Yes.
class ModalWatcher
{
public:
    // Polls with a timer because a click that opens a modal box does not return until the box is
    // closed. The box runs an event loop of its own, in which the timer still fires and can answer
    // it.
    ModalWatcher()
    {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            // A modal widget of another kind gives null here and is neither recorded nor closed.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                // A box without a Yes button is rejected, so an unexpected message cannot hang the
                // test; its text has been recorded by then.
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->reject();
            }
        });
        _timer.start();
    }
    QStringList texts;

private:
    QTimer _timer;
};

// The trash follows the freedesktop.org layout: the files lie under files and their records under
// info, named after the file with .trashinfo added.
fs::path trash_folder()
{
    return fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Trash";
}

class ScanSectionsTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        // Must come first: the base provides the window used below.
        WindowOnTree::SetUp();
        window->resize(1200, 860);
        window->show();
    }

    /// `count` files of `bytes` bytes each under `folder`, all different.
    void make_many(const std::string& folder, int count, std::size_t bytes = 16)
    {
        for (int i = 0; i < count; ++i) {
            std::string content = std::to_string(i);
            // Pads the number with dots or cuts it to the size: with 4 bytes, file 12 holds
            // "12..". The size must leave room for all digits of the largest number, or cut
            // contents could turn out equal.
            content.resize(bytes, '.');
            write_file(folder + "/f" + std::to_string(i) + ".txt", content);
        }
    }
};

TEST_F(ScanSectionsTest, DuplicateScanShowsTheGroupsWithDefaultChecksThenTrashesTheCopies)
{
    const std::string same(3000, 'x');
    write_file("pics/a1.jpg", same);
    write_file("pics/sub/a2.jpg", same);
    write_file("pics/a3.jpg", same);
    write_file("pics/b1.txt", "twin");
    write_file("pics/b2.txt", "twin");
    // Four bytes long like "twin", so only its content keeps it out of that group.
    write_file("pics/lone.txt", "lone");
    write_file("pics/c1.bin", std::string(3000, 'y')); // same size as the a's, other content
    DuplicatesView* view = window->duplicates_view;
    window->navigate(Section::DUPLICATES);
    view->set_folder(path("pics"));
    view->scan_btn->click();
    // Checked before the event loop runs again: the click itself has to show the panel.
    EXPECT_FALSE(view->live_panel->isHidden());
    ASSERT_TRUE(wait_until_idle());

    EXPECT_TRUE(view->live_panel->isHidden());
    // Copies beyond the first count as duplicates: 2 of the a's and 1 of the b's make 3. They free
    // 2 × 3000 + 4 = 6004 bytes, which is 5.86 KB at 1024 bytes each and shows as 5.9.
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("2 grupos · 3 duplicados · 5.9 KB recuperables"));
    ASSERT_EQ(view->group_widgets().size(), 2);
    std::vector<std::set<fs::path>> groups;
    std::vector<QList<bool>> checks;
    for (const DuplicateGroupWidget* group : view->group_widgets()) {
        // Sets, because the order of the files inside a group is not fixed either.
        groups.emplace_back(group->files().begin(), group->files().end());
        QList<bool> states;
        for (const QCheckBox* box : group->boxes())
            states << box->isChecked();
        checks.push_back(states);
    }
    // Groups come in the order of the scan, which follows the directory listing.
    const int a = groups[0].size() == 3 ? 0 : 1;
    EXPECT_EQ(groups[a], (std::set<fs::path>{path("pics/a1.jpg"), path("pics/sub/a2.jpg"), path("pics/a3.jpg")}));
    EXPECT_EQ(groups[1 - a], (std::set<fs::path>{path("pics/b1.txt"), path("pics/b2.txt")}));
    // The ticks go by position: whichever file comes first in its group stays unticked and is the
    // copy that is kept.
    EXPECT_EQ(checks[a], (QList<bool>{false, true, true}));
    EXPECT_EQ(checks[1 - a], (QList<bool>{false, true}));

    // Copies of the lists, since the group widgets are gone once the deletion has ended.
    const PathList first_group = view->group_widgets().at(0)->files();
    const PathList second_group = view->group_widgets().at(1)->files();
    ModalWatcher watcher;
    view->delete_btn->click();
    // The click returns only after the box was answered, so the count can be read at once. One box
    // covers both groups.
    ASSERT_EQ(watcher.texts.size(), 1);
    EXPECT_TRUE(watcher.texts.front().startsWith(QStringLiteral("¿Eliminar 3 archivos seleccionados?")));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(status(), QStringLiteral("Completado · 3 enviados a la papelera"));

    for (const PathList* group : {&first_group, &second_group}) {
        EXPECT_TRUE(fs::exists(group->front())) << "the first copy stays";
        for (std::size_t i = 1; i < group->size(); ++i) {
            const fs::path& gone = (*group)[i];
            EXPECT_FALSE(fs::exists(gone)) << gone;
            const std::string name = gone.filename().string();
            // Looking the file up by its plain name works because all the names in this tree are
            // different.
            EXPECT_TRUE(fs::exists(trash_folder() / "files" / name)) << name;
            EXPECT_TRUE(fs::exists(trash_folder() / "info" / (name + ".trashinfo"))) << name;
        }
    }
    // One copy of each is left, so neither group still holds duplicates and there is nothing to
    // delete.
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("No se encontraron duplicados"));
    EXPECT_TRUE(view->group_widgets().isEmpty());
    EXPECT_FALSE(view->delete_btn->isEnabled());
}

TEST_F(ScanSectionsTest, ANameThatIsNotUtf8IsTrashedAsItself)
{
    // The byte E9 followed by a hyphen is not valid UTF-8. Turning the name into a QString gives
    // U+FFFD in its place, and turning that back gives the bytes EF BF BD, which name another
    // file. The deletion must therefore work from the path, not from the text on show.
    const std::string odd = "caf\xe9-copy.bin";
    const std::string lookalike = "caf\xef\xbf\xbd-copy.bin"; // what the box shows, as a real name
    write_file("odd/original.bin", "payload");
    write_file("odd/" + odd, "payload");
    // Lies outside the scanned folder and has other content, so it can never belong to the group.
    write_file("elsewhere/" + lookalike, "other");
    DuplicatesView* view = window->duplicates_view;
    view->set_folder(path("odd"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    ASSERT_EQ(view->group_widgets().size(), 1);
    const DuplicateGroupWidget* group = view->group_widgets().front();
    // The first file of a group starts unticked. If the listing put the odd name first, the ticks
    // are swapped below so that it is still the one deleted.
    const int odd_index = group->files().front() == path("odd/" + odd) ? 0 : 1;
    if (odd_index == 0) { // keep the odd name checked whichever way round the group came
        group->boxes().at(0)->setChecked(true);
        group->boxes().at(1)->setChecked(false);
    }
    EXPECT_TRUE(group->boxes().at(odd_index)->text().contains(QChar(0xFFFD)));

    ModalWatcher watcher;
    view->delete_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_FALSE(fs::exists(path("odd/" + odd)));
    // The trash keeps the original bytes of the name too.
    EXPECT_TRUE(fs::exists(trash_folder() / "files" / odd));
    EXPECT_TRUE(fs::exists(path("elsewhere/" + lookalike))) << "the look-alike name is untouched";
    EXPECT_TRUE(fs::exists(path("odd/original.bin")));
}

TEST_F(ScanSectionsTest, StorageFiguresAndCategoryTableOfASmallTree)
{
    write_file("tree/docs/report.pdf", std::string(750, 'd'));
    write_file("tree/pics/photo.jpg", std::string(250, 'p'));
    // Empty and without an extension: it still counts as a file and gets a row under "other" with
    // 0 B.
    write_file("tree/Makefile", "");
    StorageView* view = window->storage_view;
    window->navigate(Section::STORAGE);
    view->set_folder(path("tree"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_TRUE(window->progress->isHidden());
    EXPECT_EQ(StorageView::stat_value(view->files_card)->text(), QStringLiteral("3"));
    // 750 + 250 + 0 = 1000 bytes, still below 1024 and so shown in bytes.
    EXPECT_EQ(StorageView::stat_value(view->size_card)->text(), QStringLiteral("1000 B"));
    // Only docs and pics count; the scanned folder itself does not.
    EXPECT_EQ(StorageView::stat_value(view->dirs_card)->text(), QStringLiteral("2"));
    ASSERT_EQ(view->category_table->rowCount(), 3);
    // Largest category first. The shares are of the total size: 750 of 1000 bytes is 75.0%.
    const QStringList expected[] = {
        {"documents", "1", "750 B", "75.0%"}, {"images", "1", "250 B", "25.0%"}, {"other", "1", "0 B", "0.0%"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(view->category_table->item(row, column)->text(), expected[row][column]);
        // The share column holds a widget rather than a table item, so its text is read from the
        // label inside.
        EXPECT_EQ(view->category_table->cellWidget(row, 3)->findChild<QLabel*>()->text(), expected[row][3]);
    }
}

TEST_F(ScanSectionsTest, SearchShowsEveryResultInTheTable)
{
    make_many("many", 750, 4);
    write_file("many/skip.dat", "x");
    SearchView* view = window->search_view;
    window->navigate(Section::SEARCH);
    view->set_folder(path("many"));
    // Blanks and capitals in the extension must not matter: this has to match the .txt files and
    // leave skip.dat out.
    view->ext_input->setText(QStringLiteral(" TXT "));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    // 750 files of 4 bytes make 3000 bytes, or 2.93 KB at 1024 bytes each.
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("750 archivos · 2.9 KB"));
    EXPECT_EQ(view->shown_paths().size(), 750u);
    // The model holds a row for each of the 750 results, with no cut-off or paging.
    EXPECT_EQ(view->results_table->model()->rowCount(), 750);
}

TEST_F(ScanSectionsTest, AVanishedFolderGivesEmptyResultsAndNoDialog)
{
    make_tree({"gone"});
    window->duplicates_view->set_folder(path("gone"));
    window->storage_view->set_folder(path("gone"));
    window->search_view->set_folder(path("gone"));
    // Removed only after the three pages took it, so each start button is still enabled and the
    // scan itself meets the missing folder.
    fs::remove(path("gone"));
    ModalWatcher watcher;

    window->duplicates_view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(window->duplicates_view->summary_label->text(), QStringLiteral("No se encontraron duplicados"));

    window->storage_view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(StorageView::stat_value(window->storage_view->files_card)->text(), QStringLiteral("0"));
    EXPECT_EQ(window->storage_view->category_table->rowCount(), 0);

    window->search_view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(window->search_view->summary_label->text(), QStringLiteral("No se encontraron archivos"));
    EXPECT_TRUE(watcher.texts.isEmpty());
    EXPECT_TRUE(window->progress->isHidden()) << "no error state either";
}

/// Starts a scan with `click`, cancels it at once from the progress panel and checks the
/// cancelled ending: panel state, live panel gone, view idle, earlier results untouched.
template <typename Check>
void cancel_right_after_start(ScanSectionsTest* test, MainWindow& window, QPushButton* start, LiveScanPanel* live,
                              Check results_untouched)
{
    // Nothing returns to the event loop between this click and the cancel, so whatever a worker
    // queues for this thread is handled after the cancel, however quickly it finishes.
    start->click();
    // A failed ASSERT leaves only this helper; the calling test goes on with its next section.
    ASSERT_TRUE(window.operation_active());
    window.progress->cancel->click();
    EXPECT_EQ(live->phase_label->text(), QStringLiteral("Cancelando de forma segura…"));
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.operation_active(); }, DEADLINE_MS));
    EXPECT_EQ(window.progress->status_label->text(), QStringLiteral("Cancelado"));
    EXPECT_TRUE(live->isHidden());
    EXPECT_TRUE(start->isEnabled());
    // Passed in by the caller because the sections keep their outcome differently: two have a
    // result(), while Search is judged by its results frame.
    results_untouched();
    (void)test;
}

TEST_F(ScanSectionsTest, CancelDuringEachKindOfScan)
{
    // 4000 files of 8192 bytes come to 32,768,000 bytes to read. The same tree serves all three
    // sections.
    make_many("big", 4000, 8192); // same size, other content: every file is hashed
    DuplicatesView* duplicates = window->duplicates_view;
    duplicates->set_folder(path("big"));
    cancel_right_after_start(this, *window, duplicates->scan_btn, duplicates->live_panel,
                             [&] { EXPECT_FALSE(duplicates->result().has_value()); });

    StorageView* storage = window->storage_view;
    storage->set_folder(path("big"));
    cancel_right_after_start(this, *window, storage->scan_btn, storage->live_panel,
                             [&] { EXPECT_FALSE(storage->result().has_value()); });

    SearchView* search = window->search_view;
    search->set_folder(path("big"));
    cancel_right_after_start(this, *window, search->scan_btn, search->live_panel,
                             [&] { EXPECT_TRUE(search->results_frame->isHidden()); });
}

TEST_F(ScanSectionsTest, CancelledDeletionTakesTheTrashedFilesOutOfTheGroups)
{
    for (int i = 0; i < 1000; ++i)
        write_file("dups/copy" + std::to_string(i) + ".bin", "identical");
    DuplicatesView* view = window->duplicates_view;
    view->set_folder(path("dups"));
    view->scan_btn->click();
    ASSERT_TRUE(wait_until_idle());
    // All 1000 files form one group with the first unticked, which leaves 999 to delete.
    ASSERT_EQ(view->group_widgets().size(), 1);

    ModalWatcher watcher;
    view->delete_btn->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->live_panel->counter_label->text().contains(" de 999 "); }, DEADLINE_MS));
    // Sent only once the counter has shown its total of 999, so the cancel meets a deletion that
    // is already running.
    window->progress->cancel->click();
    ASSERT_TRUE(wait_until_idle());
    // A deletion that had run to its end would report "Completado" instead, and the checks below
    // would mean nothing.
    ASSERT_TRUE(status().startsWith(QStringLiteral("Cancelado · "))) << "the deletion was stopped part-way";
    ASSERT_TRUE(view->result().has_value());
    std::size_t still_there = 0;
    for (int i = 0; i < 1000; ++i)
        still_there += fs::exists(path("dups/copy" + std::to_string(i) + ".bin")) ? 1 : 0;
    // Counted from the disk rather than from the view, so the view's figures are checked against
    // something independent.
    const std::size_t trashed = 1000 - still_there;
    // The pending count starts from 999 because the kept copy was never due for deletion: with 600
    // trashed, 399 are pending. The two-argument arg() fills both places in one pass, and a single
    // trashed file takes the singular wording.
    EXPECT_EQ(status(), QStringLiteral("Cancelado · %1 · %2")
                            .arg(trashed == 1 ? QStringLiteral("1 enviado a la papelera")
                                              : QStringLiteral("%1 enviados a la papelera").arg(trashed),
                                 QStringLiteral("%1 pendientes").arg(999 - trashed)))
        << "the files already in the trash are counted";
    // No group at all counts as zero listed files, which also avoids calling front() on an empty
    // list.
    const std::size_t listed = view->result()->groups.empty() ? 0 : view->result()->groups.front().files.size();
    // More than one left means that something besides the kept copy was spared; fewer than 1000
    // means that at least one file was trashed.
    EXPECT_GT(still_there, 1u);
    EXPECT_LT(still_there, 1000u);
    EXPECT_EQ(listed, still_there) << "listed files are exactly those left";
    // Equal counts alone would not notice a trashed file listed in place of one that is left.
    for (const auto& group : view->result()->groups)
        for (const auto& file : group.files)
            EXPECT_TRUE(fs::exists(file)) << file;
}

} // namespace
} // namespace brisolt
