// Copies replaced by hard links, journaled as "hardlink" entries, and their undo.
#include "engine/history/history.h"

#include <string>
#include <vector>

#include "engine/duplicates/hard_links.h"
#include "engine/history/history_json.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class HistoryHardLinkTest : public test::TempTree
{
protected:
    fs::path history_file() const { return path("app/history.json"); }

    /// Replaces each copy of `pairs` by a link of its kept file and records the run.
    HistoryEntry link_and_record(HistoryManager& history, const PathPairs& pairs)
    {
        CancelFlag cancel;
        // The journal gets the pairs the replacement reports as done, not the ones asked for. The
        // check on them is non-fatal, so after a partial failure the entry still describes what is
        // on disk.
        const HardLinkResult result = replace_with_hard_links(pairs, cancel, {});
        EXPECT_EQ(result.replaced, pairs);
        return history.record_hardlinks(result.replaced);
    }

    static bool same_inode(const fs::path& a, const fs::path& b)
    {
        struct stat x
        {
        }, y{};
        // lstat looks at the name itself, so a symbolic link to the other file does not count as
        // the same inode. Inode numbers are unique only within one device, hence the device check.
        // The answer is also false when either path is missing.
        return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
               x.st_ino == y.st_ino;
    }
};

TEST_F(HistoryHardLinkTest, UndoGivesEachCopyBytesOfItsOwnAgain)
{
    const std::string bytes(70000, 'z');
    const fs::path kept = write_file("kept.bin", bytes);
    // Set before linking, because hard links share one inode and so one mode: both copies then
    // show 0640, and the undo has to carry it over to the new files.
    fs::permissions(kept, fs::perms(0640));
    const fs::path copy1 = write_file("one/copy.bin", bytes);
    const fs::path copy2 = write_file("two/copy.bin", bytes);
    HistoryManager history(history_file());
    const HistoryEntry entry = link_and_record(history, {{copy1, kept}, {copy2, kept}});
    EXPECT_EQ(entry.operation_type, "hardlink");
    EXPECT_EQ(entry.entries,
              (std::vector<HistoryPair>{{copy1.string(), kept.string()}, {copy2.string(), kept.string()}}));
    // One inode with three names: the kept file and its two copies. The undo has to bring this
    // down to 1.
    ASSERT_EQ(fs::hard_link_count(kept), 3u);

    const UndoResult result = history.undo(entry.id);

    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.operation_type, "hardlink");
    // Both halves of a restored pair are the copy's own path, since its content comes back under
    // the name it already has.
    EXPECT_EQ(result.restored, (PathPairs{{copy2, copy2}, {copy1, copy1}})) << "last pair first";
    EXPECT_EQ(fs::hard_link_count(kept), 1u);
    EXPECT_FALSE(same_inode(copy1, kept));
    // The copies must be separate from each other too, not just from the kept file; one new inode
    // shared by both would pass the check above.
    EXPECT_FALSE(same_inode(copy2, copy1));
    EXPECT_EQ(read_all("one/copy.bin"), bytes);
    EXPECT_EQ(read_all("two/copy.bin"), bytes);
    EXPECT_EQ(fs::status(copy1).permissions(), fs::perms(0640)) << "the file's permission bits";
    EXPECT_EQ(names_in("one"), (std::vector<std::string>{"copy.bin"})) << "no temporary left";

    // Independent now: writing one leaves the others alone.
    write_file("one/copy.bin", "edited");
    EXPECT_EQ(read_all("kept.bin"), bytes);
    EXPECT_EQ(read_all("two/copy.bin"), bytes);
    // With every pair restored, the entry is gone from the journal.
    EXPECT_FALSE(history.can_undo());
}

TEST_F(HistoryHardLinkTest, APathChangedSinceIsLeftAloneAndStaysInTheEntry)
{
    const fs::path kept = write_file("kept.txt", "same");
    const fs::path replaced = write_file("replaced.txt", "same");
    const fs::path still = write_file("still.txt", "same");
    HistoryManager history(history_file());
    const HistoryEntry entry = link_and_record(history, {{replaced, kept}, {still, kept}});
    // An editor saved a new file over the name: it is not a link of the kept file any more.
    fs::remove(replaced);
    // The name was removed first because writing through it could change kept.txt as well, both
    // names sharing an inode at that point.
    write_file("replaced.txt", "new text");

    const UndoResult result = history.undo(entry.id);

    // One failed pair makes the whole result a failure, even though the other pair is restored.
    // The message names the kept file and the path; the error list pairs the path with a general
    // reason.
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "No longer a link to " + kept.string() + ": " + replaced.string());
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], ErrorPair(replaced.string(), "No longer a link to the kept file"));
    EXPECT_EQ(result.restored, (PathPairs{{still, still}})) << "the other pair is restored";
    EXPECT_FALSE(same_inode(still, kept));
    EXPECT_EQ(read_all("replaced.txt"), "new text");
    EXPECT_EQ(read_all("kept.txt"), "same");

    // The entry keeps only the pair not restored, on disk too.
    const std::vector<HistoryEntry> left = HistoryManager(history_file()).get_history();
    // A second manager on the same path read this, so the shortened entry was written out by the
    // undo and not just held in memory.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].entries, (std::vector<HistoryPair>{{replaced.string(), kept.string()}}));

    // Once the kept file is gone, nothing can be a link of it.
    fs::remove(kept);
    // This retry has one pair left to try, as the first undo dropped the restored one. Its message
    // does not change when the kept file is missing.
    EXPECT_EQ(history.undo(entry.id).message, "No longer a link to " + kept.string() + ": " + replaced.string());
}

TEST_F(HistoryHardLinkTest, EntriesSurviveASaveAndLoad)
{
    const fs::path kept = write_file("ñandú/kept.txt", "x");
    const fs::path copy = write_file("ñandú/copy.txt", "x");
    HistoryEntry entry;
    {
        HistoryManager history(history_file());
        entry = link_and_record(history, {{copy, kept}});
    }
    // The manager that recorded the entry has been destroyed by now, so the text read here is what
    // it left on disk.
    const std::optional<HistoryRecord> on_disk = parse_history(read_all("app/history.json"));
    ASSERT_TRUE(on_disk.has_value());
    EXPECT_EQ(on_disk->entries, std::vector<HistoryEntry>{entry});
    EXPECT_NE(read_all("app/history.json").find("\"operation_type\": \"hardlink\""), std::string::npos);

    HistoryManager reloaded(history_file());
    EXPECT_EQ(reloaded.get_history(), std::vector<HistoryEntry>{entry});
    // The reloaded manager has nothing but the file to go on, so the saved pair must be enough to
    // find and split the link.
    EXPECT_TRUE(reloaded.undo_last().success);
    EXPECT_FALSE(same_inode(copy, kept));
}

TEST_F(HistoryHardLinkTest, ALaterEntryThatTouchedTheFilesBlocksTheUndo)
{
    const fs::path kept = write_file("kept.txt", "k");
    const fs::path copy = write_file("copy.txt", "k");
    HistoryManager history(history_file());
    const HistoryEntry links = link_and_record(history, {{copy, kept}});
    fs::rename(kept, path("renamed.txt"));
    const HistoryEntry rename = history.record_rename({{kept, path("renamed.txt")}});

    // The two entries meet in the path of kept.txt: it is the second half of the link pair and the
    // first half of the rename pair.
    ASSERT_EQ(history.later_entry_touching(links.id), rename);
    const UndoResult refused = history.undo(links.id);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.blocked_by, rename);
    // A rename keeps the inode, so the copy is still linked to the file under its new name as long
    // as the refused undo did nothing.
    EXPECT_TRUE(same_inode(copy, path("renamed.txt"))) << "nothing touched";

    // And the other way round: an older rename of the copy waits for the links' undo.
    const fs::path other_kept = write_file("b.txt", "b");
    write_file("a0.txt", "b");
    const HistoryEntry older = history.record_rename({{path("a0.txt"), path("a.txt")}});
    fs::rename(path("a0.txt"), path("a.txt"));
    const HistoryEntry later = link_and_record(history, {{path("a.txt"), other_kept}});
    // Here the shared path is a.txt, the new name in the older entry and the replaced copy in the
    // later one, so a match on either half of a pair blocks the undo.
    EXPECT_EQ(history.later_entry_touching(older.id), later);
}

} // namespace
} // namespace brisolt
