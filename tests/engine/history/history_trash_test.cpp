// Deletion runs journaled as "trash" entries, and their undo, against a private desktop trash.
#include "engine/history/history.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/history/history_json.h"
#include "engine/workers/scan_workers.h"
#include "tests/support/child_process.h"
#include "tests/support/private_trash.h"
#include "tests/support/temp_tree.h"
#include "tests/support/worker_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace brisolt {
namespace {

using test::command_output;

using test::PrivateTrash;

// Registered while globals are initialized, thus before the tests run. GoogleTest takes ownership
// of the environment and deletes it, so nothing here does; the pointer exists only to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const PRIVATE_TRASH =
    ::testing::AddGlobalTestEnvironment(new PrivateTrash("history-trash"));

// Most tests delete through a worker that journals into `history`, then undo and look at the
// files. The history file lies in the test's own tree, but the trash is shared by all tests of the
// program, which is why SetUp empties it.
class HistoryTrashTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        // The base goes first, so that the tree is ready when path() is used below.
        TempTree::SetUp();
        // Every test starts with an empty trash.
        std::error_code ignored;
        fs::remove_all(trash(), ignored);
        history = std::make_shared<HistoryManager>(path("app/history.json"));
    }

    // The trash keeps two folders in step: files/a.txt holds the content, and info/a.txt.trashinfo
    // records where it came from. Tests that remove or plant a file by hand have to think of both.
    static fs::path trash() { return PrivateTrash::home() / "Trash"; }
    static fs::path in_trash(const std::string& name) { return trash() / "files" / name; }
    static fs::path record_of(const std::string& name) { return trash() / "info" / (name + ".trashinfo"); }

    /// Deletes `files` through a DeleteWorker that records in `history`.
    DeleteResult delete_through_worker(const std::vector<fs::path>& files,
                                       WhenNoTrash when_no_trash = WhenNoTrash::FAIL)
    {
        const test::WorkerOutcome outcome = test::run_worker(DeleteWorker::create(files, when_no_trash, history));
        EXPECT_THAT(outcome.finals, ElementsAre("completed"));
        // If the run ended with other data, an empty result is returned and the caller's checks
        // fail, instead of a null pointer being read.
        const auto* result = std::get_if<DeleteResult>(&outcome.data);
        return result ? *result : DeleteResult{};
    }

    /// The history as the file on disk holds it.
    HistoryRecord saved() const { return parse_history(read_all("app/history.json")).value_or(HistoryRecord{}); }

    // Shared, because the worker is given the same manager and records into it while the test
    // keeps using it.
    std::shared_ptr<HistoryManager> history;
};

TEST_F(HistoryTrashTest, ADeletionRunIsOneTrashEntryThatUndoTakesBack)
{
    const fs::path a = write_file("docs/a.txt", "first");
    const fs::path spaced = write_file("docs/sub/with space.md", "second");
    // Never created, so the run has to pass over it: three files are asked for, but two are
    // deleted and recorded, and the run still completes.
    const fs::path gone = path("docs/never-there.txt");

    const DeleteResult result = delete_through_worker({a, gone, spaced});
    ASSERT_THAT(result.deleted, ElementsAre(a, spaced));
    // Trashed files lie side by side under their bare names, so the one from docs/sub loses its
    // folder here. The undo depends on the entry for the way back.
    const PathPairs expected{{a, in_trash("a.txt")}, {spaced, in_trash("with space.md")}};
    EXPECT_EQ(result.trashed, expected);
    const std::vector<HistoryEntry> entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation_type, "trash");
    // The result carries the id of its entry, which ties this run to the entry that undo(id) would
    // take.
    EXPECT_EQ(result.history_id, entries[0].id);
    EXPECT_THAT(entries[0].entries, ElementsAre(HistoryPair{a.string(), in_trash("a.txt").string()},
                                                HistoryPair{spaced.string(), in_trash("with space.md").string()}));
    EXPECT_EQ(saved().entries, entries) << "recorded and saved";

    const UndoResult undone = history->undo_last();
    EXPECT_TRUE(undone.success) << undone.message;
    EXPECT_EQ(undone.operation_type, "trash");
    EXPECT_EQ(read_all("docs/a.txt"), "first");
    EXPECT_EQ(read_all("docs/sub/with space.md"), "second");
    EXPECT_THAT(names_in(trash() / "files"), IsEmpty());
    EXPECT_THAT(names_in(trash() / "info"), IsEmpty()) << "the records leave with the files";
    EXPECT_FALSE(history->can_undo());
    EXPECT_THAT(saved().entries, IsEmpty());
}

TEST_F(HistoryTrashTest, TheDesktopNoLongerListsWhatUndoTookBack)
{
    if (!command_output("command -v gio >/dev/null && command -v dbus-run-session >/dev/null"))
        GTEST_SKIP() << "gio or dbus-run-session is not installed (packages libglib2.0-bin, dbus-bin)";
    // The trash listing is served by gvfs on a session bus; both inherit XDG_DATA_HOME.
    const std::string list = "dbus-run-session -- gio trash --list 2>/dev/null";
    // A trial listing before anything is deleted: without it, a machine that cannot list its trash
    // would look like a failed undo.
    if (!command_output(list))
        GTEST_SKIP() << "the trash cannot be listed here (package gvfs missing?)";

    const fs::path kept = write_file("desk/kept in trash.txt", "1");
    const fs::path back = write_file("desk/comes back.txt", "2");
    // Two runs make two entries, so undo_last takes back the second file only.
    delete_through_worker({kept});
    delete_through_worker({back});
    EXPECT_THAT(command_output(list).value_or(""), HasSubstr(back.string()));

    ASSERT_TRUE(history->undo_last().success);
    const std::string after = command_output(list).value_or("");
    EXPECT_THAT(after, Not(HasSubstr(back.string())));
    EXPECT_THAT(after, HasSubstr(kept.string())) << "the older run stays in the trash";
    EXPECT_EQ(read_all("desk/comes back.txt"), "2");
}

TEST_F(HistoryTrashTest, ANamesakeAlreadyInTheTrashIsNotTakenForTheFile)
{
    // The trash holds an older "a.txt" from the same folder; the run's own record is the newer one.
    const fs::path a = write_file("same/a.txt", "old");
    delete_through_worker({a});
    write_file("same/a.txt", "new");
    const DeleteResult second = delete_through_worker({a});
    ASSERT_EQ(second.trashed.size(), 1u);
    // The name "a.txt" is taken in the trash, so the second file gets another. Which one is not
    // checked, only that the entry names the place where the new content really lies.
    EXPECT_NE(second.trashed[0].second, in_trash("a.txt"));
    EXPECT_EQ(read_all(second.trashed[0].second), "new");

    // Both files in the trash came from the same path, so looking by original path alone could
    // bring back the old one; the path stored in the entry tells them apart.
    ASSERT_TRUE(history->undo_last().success);
    EXPECT_EQ(read_all("same/a.txt"), "new");
    EXPECT_EQ(read_all(in_trash("a.txt")), "old") << "the older run's file stays in the trash";
}

TEST_F(HistoryTrashTest, ATakenOriginalNameGivesWayToRestored)
{
    const fs::path report = write_file("r/report.txt", "trashed");
    delete_through_worker({report});
    write_file("r/report.txt", "made since");
    // With _restored_1 taken as well, the count has to move on to _restored_2, and neither
    // existing file may be overwritten.
    write_file("r/report_restored_1.txt", "also there");

    const UndoResult undone = history->undo_last();
    EXPECT_TRUE(undone.success) << undone.message;
    EXPECT_EQ(read_all("r/report.txt"), "made since");
    EXPECT_EQ(read_all("r/report_restored_2.txt"), "trashed");
    ASSERT_EQ(undone.restored.size(), 1u);
    // The result reports where the file actually ended up, not the original path from the entry.
    EXPECT_EQ(undone.restored[0].second, path("r/report_restored_2.txt"));
}

TEST_F(HistoryTrashTest, MissingParentFoldersAreMadeAgain)
{
    const fs::path deep = write_file("gone/deeper/file.bin", "x");
    delete_through_worker({deep});
    // Removes two levels of folders, so the undo has to create both before it can put the file
    // back.
    fs::remove_all(path("gone"));

    EXPECT_TRUE(history->undo_last().success);
    EXPECT_EQ(read_all("gone/deeper/file.bin"), "x");
}

TEST_F(HistoryTrashTest, AFileEmptiedFromTheTrashIsReportedAndTheOthersComeBack)
{
    const fs::path a = write_file("e/a.txt", "a");
    const fs::path b = write_file("e/b.txt", "b");
    const fs::path c = write_file("e/c.txt", "c");
    delete_through_worker({a, b, c});
    // b leaves the trash for good; c is restored by hand and its name reused by another file.
    fs::remove(in_trash("b.txt"));
    fs::remove(record_of("b.txt"));
    fs::rename(in_trash("c.txt"), c);
    fs::remove(record_of("c.txt"));
    // The stranger takes the name c.txt in the trash but gets no record in the info folder, so the
    // name alone must not be enough for the undo. write_file works with paths relative to the
    // tree, hence the conversion.
    write_file(fs::relative(in_trash("c.txt"), root()), "a stranger");

    const UndoResult undone = history->undo_last();
    EXPECT_FALSE(undone.success);
    // The undo works from the last pair to the first, so c is reported before b. The entry that
    // remains keeps the original order, b before c, without a, which did come back. One failed
    // file is enough to make success false.
    EXPECT_EQ(undone.message,
              "Not in the trash any more: " + c.string() + "; Not in the trash any more: " + b.string());
    EXPECT_THAT(undone.errors, ElementsAre(ErrorPair{c.string(), "Not in the trash any more"},
                                           ErrorPair{b.string(), "Not in the trash any more"}));
    EXPECT_EQ(read_all("e/a.txt"), "a");
    EXPECT_EQ(read_all(in_trash("c.txt")), "a stranger") << "a file that is not ours stays in the trash";
    EXPECT_EQ(read_all("e/c.txt"), "c");
    const std::vector<HistoryEntry> entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries[0].entries, ElementsAre(HistoryPair{b.string(), in_trash("b.txt").string()},
                                                HistoryPair{c.string(), in_trash("c.txt").string()}))
        << "the entry keeps the files not restored";
    EXPECT_EQ(saved().entries, entries);
}

TEST_F(HistoryTrashTest, AnUnreachableTrashIsThatFilesError)
{
    const fs::path a = write_file("u/a.txt", "a");
    delete_through_worker({a});
    const fs::path aside = PrivateTrash::home() / "Trash.unmounted";
    fs::rename(trash(), aside); // as a volume that is not mounted
    const UndoResult undone = history->undo_last();
    // Put back before any check, so that a failing check cannot leave the trash moved away, and so
    // that the second undo finds the file.
    fs::rename(aside, trash());
    EXPECT_FALSE(undone.success);
    EXPECT_EQ(undone.message, "Trash not reachable for " + a.string() + ": " + (trash() / "files").string());
    EXPECT_EQ(history->get_history().size(), 1u);
    EXPECT_TRUE(history->undo_last().success) << "once the trash is back";
    EXPECT_EQ(read_all("u/a.txt"), "a");
}

TEST_F(HistoryTrashTest, ACancelledRunRecordsTheFilesAlreadyInTheTrash)
{
    const fs::path a = write_file("c/a.txt", "a");
    const fs::path b = write_file("c/b.txt", "b");
    const fs::path c = write_file("c/c.txt", "c");
    const auto worker = DeleteWorker::create({a, b, c}, WhenNoTrash::FAIL, history);
    // The report for the third file comes after its flag test: cancel on the second's.
    const test::WorkerOutcome outcome = test::run_worker(worker, [&worker](const test::Report& report) {
        if (report.current == 1 && report.total == 3)
            worker->cancel();
    });
    ASSERT_THAT(outcome.finals, ElementsAre("cancelled"));
    // A cancelled run delivers its result as partial data. The third file was not reached, yet the
    // two already trashed must be in the history, or they could not be undone.
    const auto* partial = std::get_if<DeleteResult>(&outcome.partial);
    ASSERT_NE(partial, nullptr);
    EXPECT_THAT(partial->deleted, ElementsAre(a, b));
    const std::vector<HistoryEntry> entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(partial->history_id, entries[0].id);
    EXPECT_EQ(entries[0].entries.size(), 2u);
    EXPECT_TRUE(history->undo_last().success);
    EXPECT_EQ(read_all("c/a.txt"), "a");
    EXPECT_EQ(read_all("c/b.txt"), "b");
}

TEST_F(HistoryTrashTest, AVolumesOwnTrashRecordsPathsBelowItsTop)
{
    // A trash of the shape kept at the top of another volume: its records name the original
    // path relative to that top.
    const std::string trash_name = ".Trash-" + std::to_string(::getuid());
    // Built by hand, with "vol" as the top of the volume: the record's relative path joined to it
    // gives vol/pictures/2026/photo.jpg, which must match the original path in the entry.
    const fs::path kept = write_file("vol/" + trash_name + "/files/photo.jpg", "jpeg");
    write_file("vol/" + trash_name + "/info/photo.jpg.trashinfo",
               "[Trash Info]\nPath=pictures/2026/photo.jpg\nDeletionDate=2026-03-14T09:26:53\n");
    const fs::path original = path("vol/pictures/2026/photo.jpg");
    // Recorded directly, without a worker, since the file already lies in this trash. The pictures
    // folder does not exist yet, so the undo has to make it too.
    history->record_trash({{original, kept}});

    const UndoResult undone = history->undo_last();
    EXPECT_TRUE(undone.success) << undone.message;
    EXPECT_EQ(read_all("vol/pictures/2026/photo.jpg"), "jpeg");
    EXPECT_THAT(names_in("vol/" + trash_name + "/info"), IsEmpty());
}

TEST_F(HistoryTrashTest, FilesDeletedForGoodAreNotRecorded)
{
    // Blocks the trash until the end of the test, so the worker has to fall back on deleting for
    // good. Such a file has no place to come back from, so the run must leave no entry and no
    // history id.
    const test::BlockedTrash blocked(PrivateTrash::home());
    const fs::path a = write_file("p/a.txt", "a");
    const DeleteResult result = delete_through_worker({a}, WhenNoTrash::DELETE_PERMANENTLY);
    EXPECT_THAT(result.deleted, ElementsAre(a));
    EXPECT_THAT(result.trashed, IsEmpty());
    EXPECT_TRUE(result.history_id.empty());
    EXPECT_FALSE(history->can_undo());
}

TEST_F(HistoryTrashTest, ATrashedFileBlocksUndoingTheRenameThatNamedIt)
{
    const fs::path old_name = write_file("k/old.txt", "x");
    const fs::path new_name = path("k/new.txt");
    // The manager only journals, so the test performs the rename itself before recording it.
    fs::rename(old_name, new_name);
    const HistoryEntry rename = history->record_rename({{old_name, new_name}});
    delete_through_worker({new_name});
    const HistoryEntry trashed = history->get_history().front();

    // The two entries share new.txt: the rename made it and the deletion took it away. Undoing the
    // rename first would look for a file that now lies in the trash, so the refusal names the
    // later entry.
    ASSERT_EQ(history->later_entry_touching(rename.id), trashed);
    const UndoResult refused = history->undo(rename.id);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.blocked_by, trashed);
    EXPECT_THAT(refused.message, HasSubstr("Undo the later trash of "));
    EXPECT_THAT(refused.message, HasSubstr(" first: it changed new.txt"));

    // Newest first: this puts new.txt back, after which nothing later touches it and the rename
    // can be undone to old.txt.
    ASSERT_TRUE(history->undo(trashed.id).success);
    EXPECT_TRUE(history->undo(rename.id).success);
    EXPECT_EQ(read_all("k/old.txt"), "x");
}

} // namespace
} // namespace brisolt
