/*
 * Checks how recorded batches of renames and moves are undone, using real files in a temporary
 * tree. A typical test writes files, moves them on disk, hands the (original, new) pairs to
 * record_rename or record_move, and then calls undo or undo_last. Recording moves nothing itself,
 * so the files must already sit under their new names when a batch is recorded. The checks then
 * compare the returned UndoResult, the tree and the remaining entries. Tests that build
 * HistoryManager with a path also check what reached app/history.json, the state that several
 * managers share through a lock file.
 */
#include "engine/history/history.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/history/history_json.h"
#include "tests/support/move_hook.h"
#include "tests/support/second_volume.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// The history file lives inside the tree under app/, so a test that saves it also finds app/, the
// JSON file and its lock file in list_tree. Managers built without a path leave no such files,
// which keeps the expected lists of those tests short.
class HistoryUndoTest : public test::TempTree
{
protected:
    fs::path history_file() const { return path("app/history.json"); }

    /// Renames each (from, to) of the tree on disk and returns the pairs as absolute paths.
    PathPairs rename_all(const std::vector<std::pair<std::string, std::string>>& moves)
    {
        // The moves run in the order given, so a pair may take a name that an earlier pair has
        // just freed. The returned list keeps that order, and undo depends on it because it walks
        // the pairs backwards.
        PathPairs done;
        for (const auto& [from, to] : moves) {
            // A rename does not create missing folders, so targets such as "sub/b.txt" need their
            // parent first.
            fs::create_directories(path(to).parent_path());
            fs::rename(path(from), path(to));
            done.emplace_back(path(from), path(to));
        }
        return done;
    }
};

TEST_F(HistoryUndoTest, UndoesAChainLastPairFirst)
{
    write_file("1.txt", "one");
    write_file("2.txt", "two");
    HistoryManager history(history_file());
    const auto entry = history.record_rename(rename_all({{"1.txt", "0.txt"}, {"2.txt", "1.txt"}}));
    const UndoResult result = history.undo(entry.id);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Operation undone successfully");
    // The expected lists are sorted, with folders marked by a trailing slash. The lock file stays
    // on disk after the save, so it belongs in the list.
    EXPECT_EQ(list_tree(),
              (std::vector<std::string>{"1.txt", "2.txt", "app/", "app/.history.json.lock", "app/history.json"}));
    EXPECT_EQ(read_all("1.txt"), "one");
    EXPECT_EQ(read_all("2.txt"), "two");
    EXPECT_FALSE(history.can_undo());
    EXPECT_TRUE(parse_history(read_all("app/history.json"))->entries.empty()) << "saved after the undo";
}

TEST_F(HistoryUndoTest, UnknownIdAndEmptyHistory)
{
    HistoryManager history;
    // Undoing with nothing recorded is an ordinary failed result, and repeating the call gives the
    // same answer.
    EXPECT_EQ(history.undo_last().message, "No operations to undo");
    EXPECT_FALSE(history.undo_last().success);
    // A batch without pairs still becomes an entry, so the lookup of the unknown id below runs
    // against a history that is not empty.
    history.record_rename({});
    const UndoResult unknown = history.undo("no-such-id");
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.message, "History entry not found");
    // With no pairs there is nothing that can fail, so the entry counts as undone and leaves the
    // history.
    EXPECT_TRUE(history.undo_last().success) << "an empty batch undoes at once";
    EXPECT_FALSE(history.can_undo());
}

TEST_F(HistoryUndoTest, UndoLastTakesOnlyTheNewest)
{
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    HistoryManager history;
    const auto older = history.record_rename(rename_all({{"a.txt", "a2.txt"}}));
    history.record_rename(rename_all({{"b.txt", "b2.txt"}}));
    EXPECT_TRUE(history.undo_last().success);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"a2.txt", "b.txt"}));
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{older});
}

// The first batch covers four paths: a.txt, a2.txt, c.txt and c2.txt. A later entry blocks it as
// soon as it shares one of them, whether as original or as new name.
TEST_F(HistoryUndoTest, OlderEntryIsUndoneOnlyWhenNoLaterEntryTouchedItsFiles)
{
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    write_file("c.txt", "c");
    HistoryManager history;
    const auto first = history.record_rename(rename_all({{"a.txt", "a2.txt"}, {"c.txt", "c2.txt"}}));
    const auto untouched = history.record_move(rename_all({{"b.txt", "sub/b.txt"}}));
    EXPECT_EQ(history.later_entry_touching(first.id), std::nullopt);
    // A later entry whose original is the first entry's new name: the first cannot be undone.
    const auto later = history.record_move(rename_all({{"c2.txt", "trash/c2.txt"}}));
    EXPECT_EQ(history.later_entry_touching(first.id), later);
    EXPECT_EQ(history.later_entry_touching(later.id), std::nullopt);
    // An unknown id gives the same empty answer as an entry that nothing blocks, so a caller
    // cannot use this call to learn whether an id exists.
    EXPECT_EQ(history.later_entry_touching("no-such-id"), std::nullopt);

    // The refusal covers the whole batch. Only c2.txt was moved again, yet a2.txt stays where it
    // is too, so a blocked entry is not half undone.
    const UndoResult refused = history.undo(first.id);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.blocked_by, later);
    EXPECT_TRUE(refused.restored.empty());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"a2.txt", "sub/", "sub/b.txt", "trash/", "trash/c2.txt"}));
    EXPECT_EQ(history.get_history().size(), 3U);

    // An entry in between that touched none of its files does not stand in the way.
    EXPECT_TRUE(history.undo(later.id).success);
    const UndoResult undone = history.undo(first.id);
    EXPECT_TRUE(undone.success) << undone.message;
    EXPECT_EQ(undone.blocked_by, std::nullopt);
    // The folder trash/ is left behind empty: undo moves the files back but does not remove
    // folders that the batch had filled.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"a.txt", "c.txt", "sub/", "sub/b.txt", "trash/"}));
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{untouched});
}

struct RestoreCase
{
    // Becomes the last part of the test name in googletest, so it must be unique among the rows
    // and hold only letters, digits or underscores.
    const char* name;
    std::string original;             ///< the name the file had before the batch
    // A leading '@' asks for a symbolic link to a missing target, under the name that follows the
    // sign.
    std::vector<std::string> present; ///< entries that took names in the folder since
    std::string restored;             ///< where undo puts the file back
};

// When the original name is taken, "_restored_N" goes before the last extension, with the lowest
// free N counting from 1. With report.txt and report_restored_2.txt present, N is 1, because the
// gap is used. The split follows the rules of std::filesystem: archive.tar.gz has the extension
// ".gz", .bashrc has none, and "notes." has the extension ".", which gives "notes_restored_1.".
const RestoreCase RESTORE_CASES[] = {
    {"FreeName", "report.txt", {}, "report.txt"},
    {"TakenOnce", "report.txt", {"report.txt"}, "report_restored_1.txt"},
    {"TakenTwice", "report.txt", {"report.txt", "report_restored_1.txt"}, "report_restored_2.txt"},
    {"GapIsUsed", "report.txt", {"report.txt", "report_restored_2.txt"}, "report_restored_1.txt"},
    {"DoubleExtension", "archive.tar.gz", {"archive.tar.gz"}, "archive.tar_restored_1.gz"},
    {"DotFile", ".bashrc", {".bashrc"}, ".bashrc_restored_1"},
    {"NoExtension", "README", {"README", "README_restored_1"}, "README_restored_2"},
    {"TrailingPeriod", "notes.", {"notes."}, "notes_restored_1."},
    {"BrokenLinkCounts", "photo.jpg", {"@photo.jpg"}, "photo_restored_1.jpg"},
};

class HistoryRestoreNames : public HistoryUndoTest, public ::testing::WithParamInterface<RestoreCase>
{
};

// The order of the steps matters: the file has to leave its name before the entries in present can
// take it. Different contents, "mine" and "theirs", then show both where the restored file went
// and that no other file was overwritten.
TEST_P(HistoryRestoreNames, NeverReplacesWhatTookTheName)
{
    const RestoreCase& c = GetParam();
    write_file("dir/" + c.original, "mine");
    HistoryManager history;
    history.record_rename(rename_all({{"dir/" + c.original, "dir/renamed.bin"}}));
    for (const auto& name : c.present) {
        // A plain existence check follows links and reports a broken one as absent. Undo has to
        // count such a link as a taken name, or the rename would replace it.
        if (name[0] == '@')
            make_symlink("dir/" + name.substr(1), "nowhere");
        else
            write_file("dir/" + name, "theirs");
    }
    EXPECT_TRUE(history.undo_last().success);
    EXPECT_EQ(read_all("dir/" + c.restored), "mine");
    EXPECT_FALSE(fs::exists(path("dir/renamed.bin")));
    for (const auto& name : c.present) {
        // The broken link has no content to compare, so this loop covers just the regular files.
        if (name[0] != '@') {
            EXPECT_EQ(read_all("dir/" + name), "theirs");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryRestoreNames, ::testing::ValuesIn(RESTORE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// Undo starts with the last pair, so y.txt goes back to b.txt before the missing x.txt is reached.
// A pair that fails does not stop the others.
TEST_F(HistoryUndoTest, MissingFileFailsThatPairOnly)
{
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    HistoryManager history(history_file());
    const auto entry = history.record_rename(rename_all({{"a.txt", "x.txt"}, {"b.txt", "y.txt"}}));
    const std::string saved = read_all("app/history.json");
    fs::remove(path("x.txt"));

    const UndoResult first = history.undo_last();
    EXPECT_FALSE(first.success);
    EXPECT_EQ(first.message, "File not found: " + path("x.txt").string());
    EXPECT_EQ(read_all("b.txt"), "b") << "the other pair is restored";
    // After a failure the entry keeps all its pairs, even the one already restored. This differs
    // from a cancelled undo, which takes the restored pairs out.
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{entry});
    EXPECT_EQ(read_all("app/history.json"), saved) << "nothing saved after a failed undo";

    // A second try now misses both files: y.txt because the first try moved it back, x.txt because
    // it was deleted. The errors are joined with "; " in undo order, hence y.txt before x.txt.
    const UndoResult second = history.undo_last();
    EXPECT_FALSE(second.success);
    EXPECT_EQ(second.message,
              "File not found: " + path("y.txt").string() + "; File not found: " + path("x.txt").string());
    EXPECT_TRUE(history.can_undo());
}

// One batch produces all three outcomes: out/c.txt finds its old name taken, out/b.txt is gone,
// and out/a.txt returns normally. The numbers have to add up: 2 restored, 1 error and 0 not
// attempted make the total of 3.
TEST_F(HistoryUndoTest, ReportsEachPairWhereItWentOrWhyNot)
{
    write_file("a.txt", "a");
    write_file("b.txt", "b");
    write_file("c.txt", "c");
    HistoryManager history;
    history.record_move(rename_all({{"a.txt", "out/a.txt"}, {"b.txt", "out/b.txt"}, {"c.txt", "out/c.txt"}}));
    fs::remove(path("out/b.txt"));
    write_file("c.txt", "taken since");

    const UndoResult result = history.undo_last();
    EXPECT_EQ(result.message, "File not found: " + path("out/b.txt").string()) << "the message stays as it was";
    EXPECT_EQ(result.operation_type, "move");
    EXPECT_EQ(result.total, 3);
    // These pairs run opposite to the recorded ones: first the place the file was taken from, then
    // the place it reached. The second path can differ from the recorded original, as
    // c_restored_1.txt shows.
    EXPECT_EQ(result.restored,
              (PathPairs{{path("out/c.txt"), path("c_restored_1.txt")}, {path("out/a.txt"), path("a.txt")}}))
        << "last pair first, each where it really went";
    // Here the path and the reason are separate fields, while message joins them into a single
    // text.
    EXPECT_EQ(result.errors, (std::vector<ErrorPair>{{path("out/b.txt").string(), "File not found"}}));
    EXPECT_EQ(result.not_attempted, 0);
    EXPECT_FALSE(result.cancelled);
}

// Four pairs are undone from the end, and the flag is set while the second one is being announced.
// That pair, r3.txt, is still restored; undo stops before the next, leaving 2 restored and 2 not
// attempted.
TEST_F(HistoryUndoTest, CancelLeavesTheUnrestoredPairsForALaterUndo)
{
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"})
        write_file(name, name);
    HistoryManager history(history_file());
    const auto entry = history.record_rename(
        rename_all({{"1.txt", "r1.txt"}, {"2.txt", "r2.txt"}, {"3.txt", "r3.txt"}, {"4.txt", "r4.txt"}}));
    auto cancel = std::make_shared<CancelFlag>();
    std::vector<std::string> reports;
    // The callback runs before a pair is moved, and current counts the pairs already finished:
    // "0/4" announces the first pair and "1/4" the second. The flag is looked at before the next
    // announcement, so no "2/4" report follows.
    const UndoControl control{cancel, [&](std::int64_t current, std::int64_t total, const std::string& message) {
                                  reports.push_back(std::to_string(current) + "/" + std::to_string(total) + " " +
                                                    message);
                                  if (current == 1)
                                      cancel->set(); // the second pair is under way: it is still restored
                              }};

    const UndoResult cancelled = history.undo(entry.id, control);
    EXPECT_FALSE(cancelled.success);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.message, HistoryManager::UNDO_CANCELLED);
    EXPECT_EQ(cancelled.restored, (PathPairs{{path("r4.txt"), path("4.txt")}, {path("r3.txt"), path("3.txt")}}));
    EXPECT_EQ(cancelled.not_attempted, 2);
    // The closing report gives the full total with an empty message even though the run was
    // cancelled, so progress of 4/4 does not mean that four files were restored.
    EXPECT_EQ(reports,
              (std::vector<std::string>{"0/4 Restaurando 1 de 4 · r4.txt", "1/4 Restaurando 2 de 4 · r3.txt", "4/4 "}));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"3.txt", "4.txt", "app/", "app/.history.json.lock",
                                                     "app/history.json", "r1.txt", "r2.txt"}));
    // What remains are the first two recorded pairs, still in their recorded order, so a later
    // undo can again go from last to first.
    const std::vector<HistoryPair> left{{path("1.txt").string(), path("r1.txt").string()},
                                        {path("2.txt").string(), path("r2.txt").string()}};
    ASSERT_EQ(history.get_history().size(), 1U);
    EXPECT_EQ(history.get_history()[0].entries, left) << "the restored pairs left the entry";
    EXPECT_EQ(parse_history(read_all("app/history.json"))->entries.at(0).entries, left) << "and it was saved";

    // The shortened entry works like any other: its two pairs are undone and it then leaves the
    // history. Had the restored pairs stayed in it, this call would fail on the missing r3.txt and
    // r4.txt.
    const UndoResult rest = history.undo_last();
    EXPECT_TRUE(rest.success) << rest.message;
    EXPECT_EQ(rest.restored.size(), 2U);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"1.txt", "2.txt", "3.txt", "4.txt", "app/",
                                                     "app/.history.json.lock", "app/history.json"}));
    EXPECT_FALSE(history.can_undo());
}

// The flag is already set when undo starts, so it must be checked before the first pair too. The
// empty second member also shows that undo works without a progress callback.
TEST_F(HistoryUndoTest, CancelBeforeTheFirstPairChangesNothing)
{
    write_file("a.txt", "a");
    HistoryManager history;
    const auto entry = history.record_rename(rename_all({{"a.txt", "b.txt"}}));
    auto cancel = std::make_shared<CancelFlag>();
    cancel->set();
    const UndoResult result = history.undo(entry.id, UndoControl{cancel, {}});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.not_attempted, 1);
    EXPECT_TRUE(result.restored.empty());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{entry});
}

TEST_F(HistoryUndoTest, RecreatesTheSourceFolderOfAnOrganizeRun)
{
    write_file("inbox/a.pdf", "a");
    write_file("inbox/b.mp3", "b");
    HistoryManager history;
    history.record_move(rename_all({{"inbox/a.pdf", "sorted/documents/a.pdf"}, {"inbox/b.mp3", "sorted/audio/b.mp3"}}));
    // fs::remove deletes a folder only when it is empty, so this call also confirms that the batch
    // took everything out of inbox. Undo has to create the folder again before it can move the
    // files in.
    fs::remove(path("inbox"));
    EXPECT_TRUE(history.undo_last().success);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"inbox/", "inbox/a.pdf", "inbox/b.mp3", "sorted/", "sorted/audio/",
                                                     "sorted/documents/"}));
}

/// A folder on another volume than the test tree, or empty when there is none.
fs::path other_volume_folder(const fs::path& tree)
{
    // Both structures start zeroed and are filled by stat below. The caller owns the returned
    // folder and has to delete it, since it lies outside the test tree.
    struct stat a
    {
    }, b{};
    const fs::path shm = "/dev/shm";
    // Equal st_dev values mean the same file system, where a plain rename would succeed and the
    // copying path would not be tested. A failing stat also ends in the empty path.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(tree.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        return {};
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const fs::path folder = shm / ("brisolt-undo-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// A rename cannot cross file systems, so undo has to copy the file back and then delete the
// source. The test checks the result of both halves: content and mode arrive, and no second copy
// stays behind.
TEST_F(HistoryUndoTest, RestoresAcrossVolumes)
{
    const fs::path away = other_volume_folder(root());
    if (away.empty())
        GTEST_SKIP() << "/dev/shm is missing or on the same volume as " << root() << ": no second volume to test";
    write_file("docs/a.txt", std::string(100000, 'a'));
    // An unusual mode makes it visible whether the permissions travel with the content;
    // fs::copy_file takes them along on the way out.
    fs::permissions(path("docs/a.txt"), fs::perms(0640));
    // The organize run copied the file over and removed the source.
    fs::copy_file(path("docs/a.txt"), away / "a.txt");
    fs::remove(path("docs/a.txt"));
    HistoryManager history;
    history.record_move({{path("docs/a.txt"), away / "a.txt"}});

    const UndoResult result = history.undo_last();
    // Noted before the cleanup, because after remove_all the file would be gone in any case and
    // the check would prove nothing.
    const bool left_behind = fs::exists(away / "a.txt");
    fs::remove_all(away);
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(read_all("docs/a.txt"), std::string(100000, 'a'));
    EXPECT_EQ(fs::status(path("docs/a.txt")).permissions(), fs::perms(0640));
    EXPECT_FALSE(left_behind) << "exactly one copy is left";
    EXPECT_FALSE(history.can_undo());
}

// The hook saves new content over the file while undo is moving it between volumes. Deleting the
// source after the copy would then lose that newer content, so undo has to give up the move: the
// newer version stays in place, docs/ holds no partial copy and the entry can be tried again.
TEST_F(HistoryUndoTest, FileSavedOverWhileMovingBackStaysWhereItIs)
{
    const test::SecondVolumeFolder away;
    if (!away.available())
        GTEST_SKIP() << away.reason();
    // An organize run moved docs/a.txt to the other volume.
    fs::create_directory(path("docs"));
    const fs::path moved = away.path("a.txt");
    // The temporary stream is closed at the end of this statement, so the whole content is on disk
    // before undo reads it.
    std::ofstream(moved) << std::string(100000, 'a');
    HistoryManager history;
    history.record_move({{path("docs/a.txt"), moved}});
    const test::MoveHookScope hook(test::save_newer_version);

    const UndoResult result = history.undo_last();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Failed to restore " + moved.string() + ": changed while being moved");
    std::ifstream saved(moved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), test::NEWER_VERSION);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"docs/"}));
    EXPECT_TRUE(history.can_undo()) << "the entry stays";
}

TEST_F(HistoryUndoTest, RefusedRenameIsReportedAndTheEntryStays)
{
    write_file("locked/report.txt", "r");
    write_file("free/a.txt", "a");
    // This manager lives for one statement. The entry reaches the manager inside the lambda
    // through the saved file, so loading is part of the test.
    HistoryManager(history_file())
        .record_rename(rename_all({{"free/a.txt", "free/b.txt"}, {"locked/report.txt", "locked/informe.txt"}}));
    open_to_everyone();
    // Set after open_to_everyone, so that this folder ends up with the narrower mode: others may
    // read and enter it, but not create or rename anything in it.
    fs::permissions(path("locked"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        // If the folder can be written after all, the rename would succeed. Returning a distinct
        // text makes the comparison below show that cause directly.
        if (::access(path("locked").c_str(), W_OK) == 0)
            return "folder writable";
        HistoryManager history(history_file());
        const UndoResult result = history.undo_last();
        return (result.success ? "success|" : "failure|") + result.message + "|" +
               std::to_string(history.get_history().size());
    });
    ASSERT_TRUE(report.has_value());
    // The trailing 1 is the number of entries left. The locked pair is the last one recorded and
    // so is tried first; its failure does not keep free/b.txt from going back.
    EXPECT_EQ(*report, "failure|Failed to restore " + path("locked/informe.txt").string() + ": Permission denied|1");
    EXPECT_EQ(read_all("locked/informe.txt"), "r");
    EXPECT_EQ(read_all("free/a.txt"), "a") << "the pair that could be restored is";
    EXPECT_EQ(parse_history(read_all("app/history.json"))->entries.size(), 1u);
}

TEST_F(HistoryUndoTest, FolderThatCannotBeCreatedIsReported)
{
    // The .keep file is there to make the folder locked exist. Its subfolder gone does not, so
    // undo must create it first and is refused at that step, before the file is touched.
    write_file("locked/.keep");
    write_file("out/a.txt", "a");
    HistoryManager history;
    history.record_move({{path("locked/gone/a.txt"), path("out/a.txt")}});
    open_to_everyone();
    fs::permissions(path("locked"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        if (::access(path("locked").c_str(), W_OK) == 0)
            return "folder writable";
        return history.undo_last().message;
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "Failed to restore " + path("out/a.txt").string() + ": Permission denied");
    EXPECT_EQ(read_all("out/a.txt"), "a");
}

TEST_F(HistoryUndoTest, PathHoldingANulIsNeverActedOn)
{
    // The system would take the new path only up to the NUL, which names another file.
    write_file("kept.txt", "kept");
    write_file("app/history.json", R"({"entries": [{"id": "i", "operation_type": "rename", "timestamp": "t",
        "entries": [[")" + path("original.txt").string() +
                                       R"(", ")" + path("kept.txt").string() + R"(\u0000.part"]]}]})");
    HistoryManager history(history_file());
    EXPECT_FALSE(history.can_undo());
    const UndoResult result = history.undo_last();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "No operations to undo");
    // No lock file appears here: neither loading the history nor an undo that finds no entries
    // leaves one.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"app/", "app/history.json", "kept.txt"}));
    EXPECT_EQ(read_all("kept.txt"), "kept");
}

// The manager named here still holds the entry in memory after the other one has undone it. It has
// to consult the saved history before moving anything; otherwise it would carry off the new
// informe.txt, which merely reuses the old name.
TEST_F(HistoryUndoTest, EntryUndoneByAnotherRunningCopyIsNotUndoneTwice)
{
    write_file("report.txt", "first");
    HistoryManager here(history_file());
    const auto entry = here.record_rename(rename_all({{"report.txt", "informe.txt"}}));
    // Built after the batch was recorded, so it finds the entry in the file when it loads.
    HistoryManager there(history_file()); // a second copy of the program, started later
    ASSERT_TRUE(there.undo_last().success);
    write_file("informe.txt", "a new file under the name the batch had given");

    const UndoResult again = here.undo_last();
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.message, HistoryManager::ALREADY_UNDONE_ELSEWHERE);
    EXPECT_FALSE(here.can_undo()) << "the entry is gone here too";
    EXPECT_EQ(read_all("report.txt"), "first");
    EXPECT_EQ(read_all("informe.txt"), "a new file under the name the batch had given");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"app/", "app/.history.json.lock", "app/history.json",
                                                     "informe.txt", "report.txt"}));
    EXPECT_TRUE(parse_history(read_all("app/history.json"))->entries.empty());
}

// Both managers start before anything is saved, so neither knows the other's entry at first. The
// one named here picks it up when it saves its own batch, and the list puts the newest first.
TEST_F(HistoryUndoTest, EntryRecordedByAnotherRunningCopyCanBeUndoneHere)
{
    write_file("a.txt", "a");
    write_file("c.txt", "c");
    HistoryManager here(history_file());
    HistoryManager there(history_file());
    const auto theirs = there.record_rename(rename_all({{"a.txt", "b.txt"}}));
    const auto ours = here.record_rename(rename_all({{"c.txt", "d.txt"}}));
    EXPECT_EQ(here.get_history(), (std::vector<HistoryEntry>{ours, theirs})) << "merged at the save";
    EXPECT_TRUE(here.undo(theirs.id).success);
    EXPECT_EQ(read_all("a.txt"), "a");
    EXPECT_EQ(parse_history(read_all("app/history.json"))->entries, std::vector<HistoryEntry>{ours});
}

TEST_F(HistoryUndoTest, WhileAnotherCopyKeepsTheFileUndoGivesUpAndChangesNothing)
{
    write_file("a.txt", "a");
    HistoryManager history(history_file());
    history.record_rename(rename_all({{"a.txt", "b.txt"}}));
    const std::string saved = read_all("app/history.json");
    {
        // A waiting time of zero means the lock is either obtained at once or not at all. It is
        // held until the end of this block, which makes the undo inside run out of time.
        const FileLock other_copy(path("app/.history.json.lock"), std::chrono::milliseconds(0));
        ASSERT_TRUE(other_copy.held());
        const UndoResult busy = history.undo_last(); // after a few seconds
        EXPECT_FALSE(busy.success);
        EXPECT_EQ(busy.message, HistoryManager::HISTORY_BUSY);
        // File and history are both unchanged, so undo must obtain the lock before it moves the
        // first file, not just before it saves.
        EXPECT_EQ(read_all("b.txt"), "a");
        EXPECT_FALSE(fs::exists(path("a.txt")));
        EXPECT_EQ(read_all("app/history.json"), saved);
    }
    // The entry survived the failed attempt, and the same manager succeeds once the lock is
    // released.
    EXPECT_TRUE(history.undo_last().success);
    EXPECT_EQ(read_all("a.txt"), "a");
}

/// Older entries: undone only while no later entry touched one of their files.
TEST_F(HistoryUndoTest, AnOlderEntryIsUndoneWhenNoLaterOneTouchedItsFiles)
{
    write_file("a.txt", "a");
    write_file("c.txt", "c");
    HistoryManager history(history_file());
    const auto older = history.record_rename(rename_all({{"a.txt", "b.txt"}}));
    const auto newer = history.record_move(rename_all({{"c.txt", "sub/c.txt"}}));
    EXPECT_EQ(history.later_entry_touching(older.id), std::nullopt);
    // Entries need not be undone newest first. The two batches share no path, so the older one can
    // be taken from behind the newer one, which stays recorded.
    const UndoResult undone = history.undo(older.id);
    EXPECT_TRUE(undone.success) << undone.message;
    EXPECT_EQ(undone.blocked_by, std::nullopt);
    EXPECT_EQ(read_all("a.txt"), "a");
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{newer});
}

// A later batch can get in the way from two sides: by moving the file on from y.txt, or by putting
// another file at x.txt, where the old one should return. Both have to be refused with the same
// kind of message.
TEST_F(HistoryUndoTest, AnOlderEntryWaitsForTheLaterOnesThatTouchedItsFiles)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> later; ///< what the later batch renamed
    };
    // The older batch renamed x.txt to y.txt; a later batch touches it through...
    const Case cases[] = {
        {"its new path", {{"y.txt", "z.txt"}}},
        {"its original path, taken again", {{"w.txt", "x.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows run in one test and share its tree. Clearing it also removes app/history.json,
        // so the second row does not load the entries of the first.
        fs::remove_all(root());
        fs::create_directories(root());
        write_file("x.txt", "x");
        write_file("w.txt", "w");
        write_file("other.txt", "o");
        HistoryManager history(history_file());
        const auto older = history.record_rename(rename_all({{"x.txt", "y.txt"}}));
        const auto touching = history.record_rename(rename_all(c.later));
        // This unrelated batch is the newest of the three. It shows that blocked_by names the
        // entry that shares a path, not simply the latest one.
        const auto newest = history.record_rename(rename_all({{"other.txt", "other2.txt"}}));
        const std::vector<std::string> tree = list_tree();
        const std::string saved = read_all("app/history.json");

        EXPECT_EQ(history.later_entry_touching(older.id), touching);
        EXPECT_EQ(history.later_entry_touching(newest.id), std::nullopt);
        const UndoResult refused = history.undo(older.id);
        EXPECT_FALSE(refused.success);
        EXPECT_EQ(refused.blocked_by, touching);
        // The message names the path that both batches share: y.txt in the first row and x.txt in
        // the second, as a bare file name without its folder.
        const std::string changed = fs::path(c.later[0].first == "y.txt" ? "y.txt" : "x.txt").string();
        // The timestamp is cut into date and time without the fraction:
        // "2026-03-14T09:26:53.500000" gives "2026-03-14" from position 0 and "09:26:53" from
        // position 11.
        EXPECT_EQ(refused.message, "Undo the later rename of " + touching.timestamp.substr(0, 10) + " " +
                                       touching.timestamp.substr(11, 8) + " first: it changed " + changed);
        EXPECT_TRUE(refused.restored.empty());
        EXPECT_EQ(list_tree(), tree) << "nothing moved";
        EXPECT_EQ(read_all("app/history.json"), saved) << "nothing saved";
        EXPECT_EQ(history.get_history().size(), 3u);

        // The later batch must go first to clear the shared path. The assertion stops the test
        // here, because the older undo could not succeed without it.
        ASSERT_TRUE(history.undo(touching.id).success) << "the later one first";
        EXPECT_TRUE(history.undo(older.id).success) << "then the older one";
        EXPECT_EQ(read_all("x.txt"), "x");
    }
}

/// An entry of a kind written by a newer version of the program.
TEST_F(HistoryUndoTest, AnUnknownKindIsKeptWrittenBackAndNeverUndone)
{
    write_file("archive-source.txt", "s");
    write_file("archive.txt", "s");
    // Written with the indentation and key order of the saved file, because the text is searched
    // for unchanged further down. The key "description" stands for data that this program does not
    // use but must not drop. The block ends without a comma or line break, so it matches wherever
    // the entry stands in the list.
    const std::string compress = "    {\n"
                                 "      \"id\": \"5b3f1c2e-8d4a-4f6b-9e21-0c7d8a9b1e3f\",\n"
                                 "      \"operation_type\": \"compress\",\n"
                                 "      \"timestamp\": \"2026-03-14T09:26:53.500000\",\n"
                                 "      \"entries\": [\n"
                                 "        [\n"
                                 "          \"" +
                                 path("archive-source.txt").string() +
                                 "\",\n"
                                 "          \"" +
                                 path("archive.txt").string() +
                                 "\"\n"
                                 "        ]\n"
                                 "      ],\n"
                                 "      \"description\": \"from a newer version\"\n"
                                 "    }";
    write_file("app/history.json", "{\n  \"entries\": [\n" + compress + "\n  ],\n  \"max_entries\": 100\n}");

    HistoryManager history(history_file());
    ASSERT_EQ(history.get_history().size(), 1u) << "loaded, not set aside";
    const HistoryEntry unknown = history.get_history().front();
    EXPECT_EQ(unknown.operation_type, "compress");
    // An entry of an unknown kind still counts here, so can_undo can be true although the
    // following undo is refused.
    EXPECT_TRUE(history.can_undo());

    const UndoResult refused = history.undo_last();
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "This kind of operation cannot be undone by this version: compress");
    EXPECT_EQ(read_all("archive.txt"), "s");
    EXPECT_EQ(read_all("archive-source.txt"), "s");
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{unknown});

    write_file("n.txt", "n");
    // Recording another batch rewrites the whole file, which is the moment when an unknown entry
    // could lose content.
    const auto rename = history.record_rename(rename_all({{"n.txt", "m.txt"}}));
    const std::string text = read_all("app/history.json");
    EXPECT_NE(text.find(compress), std::string::npos) << "written back byte for byte:\n" << text;
    EXPECT_EQ(parse_history(text)->entries, (std::vector<HistoryEntry>{rename, unknown}));
    EXPECT_TRUE(history.undo(rename.id).success) << "the known kinds around it still undo";
}

} // namespace
} // namespace brisolt
