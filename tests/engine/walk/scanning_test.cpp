/*
 * Builds real trees on disk and checks which entries the walk hands out, in what order, with which
 * file flag, and what it counts as unreadable. The walk is driven in two ways: iter_entries, which
 * the consumer pulls from, and for_each_entry, which calls a visitor and can also measure files or
 * ask a gate. Results are turned into relative paths and compared with literal lists, with a
 * second walk, or as sets where the listing order is left to the file system. Tests about
 * permissions run the walk in an unprivileged helper and bring the result back as text, which is
 * then compared outside.
 */
#include "engine/walk/scanning.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/directory_listing.h"
#include "engine/platform/entry_size.h"
#include "tests/support/deep_tree.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

class ScanningTest : public test::TempTree
{
protected:
    /// The whole sequence, paths relative to the tree root ("a/b"), in the order handed out.
    Entries walk(const fs::path& rel, bool recursive, CancelFlagPtr flag = nullptr) const
    {
        // lexically_relative works on the text alone and resolves no links, so an entry reached
        // through "link" still reads "link/sub" and not "real/sub".
        Entries entries;
        for (const auto& [entry_path, is_file] : iter_entries(path(rel), recursive, flag))
            entries.emplace_back(entry_path.lexically_relative(root()).string(), is_file);
        return entries;
    }

    // Drops the order, which the file system decides within a block. It also merges duplicates, so
    // a test that must notice an entry handed out twice compares the size of the Entries as well.
    static std::set<std::pair<std::string, bool>> as_set(const Entries& entries)
    {
        return {entries.begin(), entries.end()};
    }
};

/// Checks the shape of a recursive walk: each folder's direct entries form one block,
/// subfolders before files, and the blocks follow a depth-first pre-order in which the
/// subfolders of a block are visited in the order the block handed them out.
void expect_preorder(const Entries& entries, const std::string& start)
{
    // Both indexes are inclusive. The entries a/b, a/x.txt, a/b/y.txt give a -> [0, 1] and a/b ->
    // [2, 2].
    std::map<std::string, std::pair<std::size_t, std::size_t>> blocks; // parent -> [first, last]
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string parent = fs::path(entries[i].first).parent_path().string();
        // try_emplace leaves a block that is already there untouched, so its last index still
        // names the previous entry of that parent and can be tested before it is moved on to i.
        auto [it, inserted] = blocks.try_emplace(parent, i, i);
        // A failing ASSERT returns from this helper only; the test that called it goes on with its
        // own checks.
        ASSERT_TRUE(inserted || it->second.second == i - 1) << "entries of " << parent << " are not contiguous";
        it->second.second = i;
        if (!inserted) {
            // An entry that did not open a block has its predecessor in the same block, because
            // contiguity was just checked, so i - 1 exists and belongs to the same parent.
            ASSERT_FALSE(entries[i - 1].second && !entries[i].second) << "a folder after a file in " << parent;
        }
    }
    // Replay the pre-order over the blocks and compare with where each block really starts.
    std::size_t expected_start = 0;
    // Used as a stack: the folder pushed last is visited next, which puts the whole subtree of one
    // subfolder before its next sibling.
    std::vector<std::string> pending{start};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        const auto found = blocks.find(folder);
        // A link to a folder also ends here: it is handed out as a folder, but no entry has it as
        // parent.
        if (found == blocks.end())
            continue; // empty or not entered
        EXPECT_EQ(found->second.first, expected_start) << "block of " << folder;
        expected_start = found->second.second + 1;
        // Pushes in reverse so that the first subfolder of the block is popped first. For the
        // block [0, 1], i starts at 2 and the body sees 1, then 0; the next test, 0 > 0, ends the
        // loop. Comparing before the decrement is what makes a block starting at index 0 work with
        // an unsigned counter.
        for (std::size_t i = found->second.second + 1; i-- > found->second.first;) {
            if (!entries[i].second)
                pending.push_back(entries[i].first);
        }
    }
    // Catches entries at the end that the replay did not reach, such as a block whose parent was
    // not handed out as a folder.
    EXPECT_EQ(expected_start, entries.size());
}

TEST_F(ScanningTest, SmallTreeInBothModes)
{
    make_tree({"a/b"}, {"a/x.txt", "a/b/y.txt"});
    // An exact order can be expected here because each block holds at most one folder and one
    // file, and folders come first. The walk of a single folder is compared as a set instead, with
    // the size checked separately.
    EXPECT_EQ(walk("a", true), (Entries{{"a/b", false}, {"a/x.txt", true}, {"a/b/y.txt", true}}));
    const Entries single = walk("a", false);
    EXPECT_EQ(single.size(), 2u);
    EXPECT_EQ(as_set(single), (std::set<std::pair<std::string, bool>>{{"a/b", false}, {"a/x.txt", true}}));
}

TEST_F(ScanningTest, PathsKeepTheFolderAsGiven)
{
    make_tree({"a"}, {"a/x.txt"});
    // The relative start "a" resolves against the working directory, so the process has to stand
    // in the tree root while the walk runs.
    fs::current_path(root());
    std::vector<fs::path> paths;
    for (const auto& entry : iter_entries("a", true))
        paths.push_back(entry.path);
    // The working directory belongs to the whole process, so it is moved out of the temporary tree
    // before the test ends.
    fs::current_path(fs::temp_directory_path());
    // The start folder is put in front of the name just as it was passed: the result is a/x.txt,
    // with no root added.
    EXPECT_EQ(paths, std::vector<fs::path>{fs::path("a") / "x.txt"});
}

TEST_F(ScanningTest, DeepTreeIsWalkedDepthFirstPreOrder)
{
    make_tree({"t/a/a1/a11", "t/a/a2", "t/b/b1", "t/c", "t/d/d1/d11/d111"},
              {"t/f1", "t/f2", "t/a/fa", "t/a/a1/fa1", "t/a/a1/a11/fa11", "t/a/a2/fa2", "t/b/fb", "t/b/b1/fb1",
               "t/d/d1/d11/d111/deep", "t/c/fc1", "t/c/fc2"});
    const Entries entries = walk("t", true);
    expect_preorder(entries, "t");
    std::set<std::pair<std::string, bool>> expected;
    for (const auto& rel : list_tree()) {
        // rfind with position 0 is a prefix test. list_tree marks folders with a trailing slash,
        // so "t/a/" becomes {"t/a", false} and "t/f1" becomes {"t/f1", true}. The start folder
        // "t/" is left out because the walk does not hand out the folder it was given.
        if (rel.rfind("t/", 0) == 0 && rel != "t/")
            expected.emplace(rel.back() == '/' ? rel.substr(0, rel.size() - 1) : rel, rel.back() != '/');
    }
    EXPECT_EQ(as_set(entries), expected);
    EXPECT_EQ(entries.size(), expected.size()) << "an entry was handed out twice";
}

TEST_F(ScanningTest, TreeDeeperThanTheFoldersKeptOpenIsWalkedWhole)
{
    // A folder stays open while subfolders of it are left to visit, to open them through
    // it; past a bounded number, deeper folders are opened by their full paths. Every
    // level holds the way down and, made after it, a side folder; both are named after
    // the level, so listings that keep the order of creation visit every side folder
    // last, and those in hash order about every other one.
    constexpr int DEPTH = 200;
    // levels[0] is "t", levels[1] is "t/d1", and so on down to levels[199], which ends in "/d199".
    std::vector<std::string> levels{"t"};
    for (int level = 1; level < DEPTH; ++level)
        levels.push_back(levels.back() + "/d" + std::to_string(level));
    // Writing the deepest file first creates the whole chain of parents, so on each level the way
    // down exists before the side folder made by the loop below.
    write_file(levels.back() + "/f");
    for (std::size_t level = 0; level < levels.size(); ++level)
        write_file(levels[level] + "/side" + std::to_string(level) + "/f");
    // Counts the entries of /proc/self/fd, one per open descriptor. The listing itself holds a
    // descriptor while it counts; that adds the same to each result and cancels out when two
    // counts are compared.
    const auto count_open = [] {
        const fs::directory_iterator listing("/proc/self/fd");
        return static_cast<std::size_t>(std::distance(fs::begin(listing), fs::end(listing)));
    };
    const std::size_t before = count_open();
    std::size_t most_open = 0;
    std::size_t files = 0;
    for (const ScanEntry& entry : iter_entries(path("t"), true)) {
        files += entry.is_file ? 1 : 0;
        most_open = std::max(most_open, count_open());
    }
    // One file in each of the 200 side folders and one at the bottom: 201.
    EXPECT_EQ(files, static_cast<std::size_t>(DEPTH + 1));
    // Keeping one folder open per level would need about 200 descriptors, so this bound fails if
    // the number grows with the depth.
    EXPECT_LE(most_open, before + 66) << "a bounded number of folders is kept open";
    // The sequence was a temporary of the loop and is gone by now, so the count has to be back
    // where it started.
    EXPECT_EQ(count_open(), before);
}

TEST_F(ScanningTest, LinksAndSpecialFilesByMode)
{
    make_tree({"a/b"}, {"a/file", "a/b/inside"});
    make_symlink("a/to_dir", "b");
    // This link points back to a. A walk that entered links to folders would go round through
    // a/b/to_parent/b and so on.
    make_symlink("a/b/to_parent", "..");
    make_symlink("a/to_file", "file");
    make_symlink("a/broken", "nowhere");
    ASSERT_EQ(::mkfifo(path("a/pipe").c_str(), 0600), 0);

    const Entries recursive = walk("a", true);
    expect_preorder(recursive, "a");
    // In a recursive walk the flag separates folders from everything else: the pipe, the broken
    // link and the link to a file all count as files, and a link to a folder counts as a folder
    // although it is not entered.
    EXPECT_EQ(as_set(recursive), (std::set<std::pair<std::string, bool>>{{"a/b", false},
                                                                         {"a/to_dir", false},
                                                                         {"a/file", true},
                                                                         {"a/to_file", true},
                                                                         {"a/broken", true},
                                                                         {"a/pipe", true},
                                                                         {"a/b/inside", true},
                                                                         {"a/b/to_parent", false}}));
    EXPECT_EQ(recursive.size(), 8u) << "a link to a folder was entered";

    // With a single folder the flag is stricter: only the regular file itself is a file, and each
    // link and the pipe come out as false.
    EXPECT_EQ(as_set(walk("a", false)), (std::set<std::pair<std::string, bool>>{{"a/b", false},
                                                                                {"a/to_dir", false},
                                                                                {"a/file", true},
                                                                                {"a/to_file", false},
                                                                                {"a/broken", false},
                                                                                {"a/pipe", false}}));
}

TEST_F(ScanningTest, VisitorSeesTheSameEntriesInTheSameOrder)
{
    make_tree({"a/b/c", "a/d"}, {"a/file", "a/b/inside", "a/b/c/deep", "a/d/x", "a/d/y"});
    make_symlink("a/to_dir", "b");
    make_symlink("a/broken", "nowhere");
    for (const bool recursive : {true, false}) {
        Entries visited;
        std::vector<fs::path> folders{path("a")}; // by number: the folder given, then each handed out
        for_each_entry(path("a"), recursive, nullptr, [&](const NamedEntry& entry) {
            const fs::path full = entry.path();
            visited.emplace_back(full.lexically_relative(root()).string(), entry.is_file);
            EXPECT_LT(entry.folder_number, folders.size());
            // EXPECT_LT reports but does not stop, so the index is tested again before it is used.
            // ASSERT_LT is no choice here because it returns void, while the visitor has to return
            // a bool.
            if (entry.folder_number < folders.size()) {
                EXPECT_EQ(full.parent_path(), folders[entry.folder_number]) << full;
            }
            // Folders are numbered in the order they are handed out, links included. The start is
            // 0; b, d and to_dir take 1 to 3 in listing order, so a/b/c becomes 4. Leaving the
            // link out would shift the later numbers.
            if (!entry.is_file)
                folders.push_back(full);
            return true;
        });
        EXPECT_EQ(visited, walk("a", recursive)) << (recursive ? "recursive" : "one folder");
    }
    std::size_t calls = 0;
    // The first two calls return true and the third returns false, so a fourth call would show up
    // in the count.
    for_each_entry(path("a"), true, nullptr, [&](const NamedEntry&) { return ++calls < 3; });
    EXPECT_EQ(calls, 3u) << "a visitor that returns false stops the walk";
}

/// What the system tells of `path` with one size query, as a comparable text.
std::string stat_text(const std::optional<EntryStat>& stat)
{
    if (!stat)
        return "refused";
    // The inode and the modification time are part of the text so that results swapped between two
    // files of equal size still differ.
    return std::to_string(stat->size) + (stat->is_regular ? " regular" : " other") +
           (stat->through_link ? " link " : " direct ") + std::to_string(stat->identity.inode) + " " +
           std::to_string(stat->modified_ns);
}

TEST_F(ScanningTest, AMeasuredWalkHandsOutWhatMeasuringEachFileTells)
{
    // Enough files in one folder that the crew shares them, of sizes that tell them apart,
    // and entries that cannot be measured or are not wanted.
    make_tree({"a/sub/deeper", "a/empty"});
    // The sizes run from 0 to 149 bytes, so a result attached to the wrong file of this folder
    // shows in its size.
    for (int i = 0; i < 150; ++i)
        write_file("a/many" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'x'));
    write_file("a/sub/one", "12345");
    write_file("a/sub/deeper/skip.tmp", "zz");
    make_symlink("a/to_file", "sub/one");
    make_symlink("a/broken", "nowhere");
    // Takes the last four characters, or the whole name if it is shorter. Without the min, a name
    // of three characters would wrap the unsigned subtraction and substr would throw.
    const auto wanted = [](std::string_view name) {
        return name.substr(name.size() - std::min<std::size_t>(4, name.size())) != ".tmp";
    };
    for (const bool recursive : {true, false}) {
        Entries visited;
        std::size_t measured_files = 0;
        WalkOptions options;
        options.recursive = recursive;
        options.measure_files = true;
        options.measure_only = wanted;
        for_each_entry(path("a"), options, nullptr, [&](const NamedEntry& entry) {
            const fs::path full = entry.path();
            visited.emplace_back(full.lexically_relative(root()).string(), entry.is_file);
            // A null pointer means the entry was not asked about: it is a folder, or the filter
            // turned its name down.
            if (!entry.is_file || !wanted(entry.name)) {
                EXPECT_EQ(entry.measured, nullptr) << full;
                return true;
            }
            EXPECT_NE(entry.measured, nullptr) << full;
            if (entry.measured != nullptr) {
                ++measured_files;
                // A non-null pointer may still hold an empty optional, for a file that was asked
                // about but could not be measured. The broken link is such a file in the recursive
                // walk, and both sides then have to read "refused".
                EXPECT_EQ(stat_text(*entry.measured), stat_text(EntrySizer::measure_path(full))) << full;
            }
            return true;
        });
        const Entries expected = walk("a", recursive);
        EXPECT_EQ(visited, expected) << "the same entries in the same order";
        // The filter looks at the last four characters only, so it gives the same answer for a
        // relative path as for a bare name. The recursive walk gives 153: 150 many files, sub/one,
        // to_file and broken. The single folder gives 150, since links are not files there.
        const auto files = static_cast<std::size_t>(std::count_if(
            expected.begin(), expected.end(), [&](const auto& e) { return e.second && wanted(e.first); }));
        EXPECT_EQ(measured_files, files) << (recursive ? "recursive" : "one folder");
    }
}

TEST_F(ScanningTest, TheCrewMeasuresAlikeWithAnyNumberOfHelpers)
{
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Sizes repeat every 50 files, so f14 and f64 are both 14 bytes long; the inode in
        // stat_text keeps such files apart.
        write_file("d/" + name, std::string(static_cast<std::size_t>(i % 50), 'y'));
        names.push_back(name);
    }
    // Looks at the character code of the last digit. '0' is 48, so odd digits have odd codes: f1
    // is measured and f14 is not.
    const MeasureFilter odd_ones = [](std::string_view name) { return name.back() % 2 == 1; };
    std::map<std::string, std::string> first;
    for (const std::size_t helpers : {0u, 1u, 3u}) {
        for (int round = 0; round < 3; ++round) { // the helpers take part in folder after folder
            // The middle round passes an empty filter, which means that each file is measured.
            WalkCrew crew(helpers, true, round == 1 ? MeasureFilter{} : odd_ones);
            ListedFolder folder;
            ASSERT_TRUE(crew.read(std::make_shared<DirectoryListing>(path("d"), false), folder));
            // files and measured run in parallel, with measured[i] belonging to files[i], so both
            // have to cover the whole folder before they are indexed together below.
            ASSERT_EQ(folder.files.size(), names.size());
            ASSERT_EQ(folder.measured.size(), names.size());
            // Keyed by name, so the comparison does not depend on the order in which the folder
            // was listed.
            std::map<std::string, std::string> texts;
            for (std::size_t i = 0; i < folder.files.size(); ++i)
                texts[std::string(folder.files[i])] =
                    folder.measured[i].asked ? stat_text(folder.measured[i].stat) : "not asked";
            // The first round without helpers is the reference for the later filtered rounds. The
            // unfiltered round is left out of that comparison because it also measures the even
            // names.
            if (helpers == 0 && round == 0)
                first = texts;
            if (round != 1) {
                EXPECT_EQ(texts, first) << helpers << " helpers";
            }
            EXPECT_EQ(texts["f14"], round == 1 ? stat_text(EntrySizer::measure_path(path("d/f14"))) : "not asked");
            EXPECT_EQ(texts["f1"], stat_text(EntrySizer::measure_path(path("d/f1"))));
        }
    }
}

TEST_F(ScanningTest, AWalkReadAheadHandsOutWhatThePlainWalkDoes)
{
    // Many folders of a few levels, so that helpers read ahead of the walk; a big folder,
    // whose files every thread measures; a link to a folder, an unreadable folder, a broken
    // link, and folders the gate refuses.
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            const std::string folder = "t/a" + std::to_string(a) + "/b" + std::to_string(b);
            folders.push_back(folder + "/c");
            for (int f = 0; f < 3; ++f)
                files.push_back(folder + "/f" + std::to_string(f));
            files.push_back(folder + "/c/deep");
        }
    }
    for (int f = 0; f < 200; ++f)
        files.push_back("t/big/x" + std::to_string(f));
    folders.push_back("t/closed/inner");
    make_tree(folders, files);
    make_symlink("t/a1/to_a2", "../a2");
    make_symlink("t/a3/broken", "nowhere");

    // One walk as text: every entry with its folder number and what was measured of it, then
    // the folders counted unreadable and those told of as not listed.
    const auto run = [&](bool read_ahead, std::size_t helpers, bool gated) {
        std::string text;
        // Turns folder numbers back into paths: index 0 is the start, and the visitor appends each
        // folder it is handed. The gate and the unlisted callback look numbers up with at(), which
        // throws if either is called for a folder that was not handed out yet.
        std::vector<std::string> numbered{"t"};
        WalkOptions options;
        options.measure_files = true;
        options.read_ahead = read_ahead;
        options.helpers = helpers;
        if (gated)
            options.enter = [&](std::size_t number) { return numbered.at(number).find("b3") == std::string::npos; };
        // Writes into the same text as the visitor, so a notice that arrives earlier or later
        // among the entries makes two runs differ, not just a missing one.
        options.on_unlisted = [&](std::size_t number, UnlistedReason) {
            text += "unlisted " + numbered.at(number) + "\n";
        };
        const std::size_t unreadable = for_each_entry(path("t"), options, nullptr, [&](const NamedEntry& entry) {
            const std::string rel = entry.path().lexically_relative(root()).string();
            text += rel + (entry.is_file ? " file " : " folder ") + std::to_string(entry.folder_number);
            if (entry.measured != nullptr)
                text += " " + stat_text(*entry.measured);
            text += "\n";
            if (!entry.is_file)
                numbered.push_back(rel);
            return true;
        });
        return text + "unreadable " + std::to_string(unreadable);
    };
    // The unprivileged run has to get through the rest of the tree, so that t/closed is the one
    // folder it fails to list.
    open_to_everyone();
    const auto outcome = test::run_with_unreadable_folder(path("t/closed"), [&] {
        for (const bool gated : {false, true}) {
            const std::string plain = run(false, 0, gated);
            const std::string counted = "\nunreadable 1";
            // Makes sure the reference itself is sound before anything is compared with it. The
            // first test also guarantees that the text is longer than the suffix, so the
            // subtraction does not wrap.
            if (plain.find("unlisted t/closed\n") == std::string::npos ||
                plain.compare(plain.size() - counted.size(), counted.size(), counted) != 0)
                return "the plain walk missed the unreadable folder:\n" + plain;
            // A refused folder such as t/a0/b3 is still handed out, but without a slash after its
            // name; "b3/" appears only if something below it was. Finding it with the gate on, or
            // missing it with the gate off, is the error.
            if (gated == (plain.find("b3/") == std::string::npos ? false : true))
                return "the gate was not followed:\n" + plain;
            for (const std::size_t helpers : {0u, 1u, 3u}) {
                // Helpers and walk are timed differently on each run, so every combination is
                // repeated to give a dependence on timing more chances to show.
                for (int round = 0; round < 3; ++round) {
                    const std::string ahead = run(true, helpers, gated);
                    // Returned as text instead of checked with EXPECT here, so the difference
                    // reaches the comparison after the run together with both walks.
                    if (ahead != plain)
                        return std::to_string(helpers) + " helpers:\n" + ahead + "\nplain:\n" + plain;
                }
            }
        }
        return std::string("alike");
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, "alike");
}

TEST_F(ScanningTest, AFolderTheGateRefusesIsNeitherEnteredNorCounted)
{
    make_tree({"a/skip/under", "a/keep/under"}, {"a/skip/x", "a/skip/under/y", "a/keep/z", "a/keep/under/w", "a/f"});
    std::vector<fs::path> folders{path("a")};
    std::vector<std::string> visited;
    std::vector<fs::path> asked;
    const std::size_t unreadable = for_each_entry(
        path("a"), true, nullptr,
        [&](const NamedEntry& entry) {
            const fs::path full = entry.path();
            visited.push_back(full.lexically_relative(root()).string());
            EXPECT_EQ(full.parent_path(), folders.at(entry.folder_number)) << full;
            if (!entry.is_file)
                folders.push_back(full);
            return true;
        },
        [&](std::size_t number) {
            // The gate gets a number, not a path. at() works only because the visitor has already
            // been handed the folder when the gate is asked about it.
            asked.push_back(folders.at(number));
            return folders.at(number).filename() != "skip";
        });
    std::sort(visited.begin(), visited.end());
    // Both sides are sorted vectors and not sets, so an entry handed out twice would fail as well.
    EXPECT_EQ(visited,
              (std::vector<std::string>{"a/f", "a/keep", "a/keep/under", "a/keep/under/w", "a/keep/z", "a/skip"}))
        << "the refused folder is handed out, nothing under it is";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), path("a/skip")), 1);
    // Being refused by the gate is a decision and not a failure, so it does not add to the
    // unreadable folders.
    EXPECT_EQ(unreadable, 0u);
}

TEST_F(ScanningTest, StartFolderGivenAsALinkIsWalked)
{
    make_tree({"real/sub"}, {"real/sub/f"});
    make_symlink("link", "real");
    // A link given as the start is followed, unlike one met during the walk, and the paths keep
    // the name of the link.
    EXPECT_EQ(walk("link", true), (Entries{{"link/sub", false}, {"link/sub/f", true}}));
    EXPECT_EQ(walk("link", false), (Entries{{"link/sub", false}}));
}

TEST_F(ScanningTest, MissingFolderOrRegularFileGivesNothing)
{
    write_file("plain.txt", "x");
    for (bool recursive : {true, false}) {
        // Neither start can be listed as a folder; the result is an empty sequence and not an
        // exception.
        EXPECT_TRUE(walk("missing", recursive).empty());
        EXPECT_TRUE(walk("plain.txt", recursive).empty());
    }
}

TEST_F(ScanningTest, UnreadableFolderIsHandedOutButNotEntered)
{
    make_tree({"a/locked", "a/open"}, {"a/locked/secret", "a/open/visible"});
    open_to_everyone();
    // Only the execute bits are left: the folder can be passed through, but its names cannot be
    // listed.
    fs::permissions(path("a/locked"), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // A privileged user is not held back by permission bits, so the listing has to be done by a
    // process without those rights.
    const auto text = test::run_unprivileged([&] {
        // Tries the folder directly first. If it can still be listed, the walk would prove
        // nothing, and the marker "readable" makes the test fail with a clear reason.
        DIR* probe = ::opendir(path("a/locked").c_str());
        if (probe != nullptr) {
            ::closedir(probe);
            return std::string("readable");
        }
        std::string listing;
        for (const auto& [entry_path, is_file] : iter_entries(path("a"), true))
            listing += entry_path.lexically_relative(root()).string() + (is_file ? " file\n" : " dir\n");
        return listing;
    });
    ASSERT_TRUE(text.has_value());
    ASSERT_NE(*text, "readable") << "the unprivileged child could still list the folder";
    std::vector<std::string> lines;
    // Each entry was written with a newline at its end, so cutting at newlines loses nothing. The
    // order of the two folders is up to the listing, hence the sort.
    for (std::size_t start = 0, end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text->substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"a/locked dir", "a/open dir", "a/open/visible file"}));
}

TEST_F(ScanningTest, FoldersThatCannotBeReadAreCountedAndTheRestIsWalked)
{
    make_tree({"a/locked/inner", "a/open/locked_too", "a/open/sub"},
              {"a/locked/secret", "a/open/visible", "a/open/locked_too/hidden", "a/open/sub/seen"});
    make_symlink("a/link_to_open", "open");   // handed out, never entered: not unreadable
    make_symlink("a/broken_link", "nowhere"); // a file to the walk
    open_to_everyone();
    for (const char* locked : {"a/locked", "a/open/locked_too"})
        ASSERT_EQ(::chmod(path(locked).c_str(), 0), 0);
    const auto text = test::run_unprivileged([&] {
        if (DIR* probe = ::opendir(path("a/locked").c_str())) {
            ::closedir(probe);
            return std::string("readable");
        }
        std::string out;
        // Kept in a named variable because the count of unreadable folders is asked of the
        // sequence after the loop has used it up.
        auto sequence = iter_entries(path("a"), true);
        for (const ScanEntry& entry : sequence)
            out += entry.is_file ? entry.path.filename().string() + " " : "";
        out += "| recursive " + std::to_string(sequence.unreadable_folders());
        out += ", visitor " +
               std::to_string(for_each_entry(path("a"), true, nullptr, [](const NamedEntry&) { return true; }));
        // The four cases are a folder that refuses listing, one whose locked subfolder is not
        // opened in this mode, one that does not exist, and a link to a readable folder. Only the
        // first counts as unreadable.
        for (const char* folder : {"a/locked", "a/open", "missing", "a/link_to_open"}) {
            auto single = iter_entries(path(folder), false);
            for (const ScanEntry& entry : single)
                (void)entry;
            out += ", " + std::string(folder) + " " + std::to_string(single.unreadable_folders());
        }
        out += ", locked root " +
               std::to_string(for_each_entry(path("a/locked"), true, nullptr, [](const NamedEntry&) { return true; }));
        return out;
    });
    ASSERT_TRUE(text.has_value());
    ASSERT_NE(*text, "readable") << "the unprivileged child could still list the folder";
    // File names come in listing order, so they are searched for one by one; the counts after the
    // bar have a fixed order and are compared as a whole.
    const std::string files = text->substr(0, text->find('|'));
    EXPECT_EQ(files.find("secret"), std::string::npos) << *text;
    EXPECT_EQ(files.find("hidden"), std::string::npos) << *text;
    EXPECT_NE(files.find("visible"), std::string::npos) << *text;
    EXPECT_NE(files.find("seen"), std::string::npos) << *text;
    // The recursive count is 2 for a/locked and a/open/locked_too. a/locked/inner is not reached
    // and so is not counted, and a locked start folder counts as 1.
    EXPECT_EQ(text->substr(text->find('|')), "| recursive 2, visitor 2, a/locked 1, a/open 0, missing 0, "
                                             "a/link_to_open 0, locked root 1");
}

TEST_F(ScanningTest, FlagSetBeforeTheFirstRequestGivesNothing)
{
    make_tree({"a/b"}, {"a/x", "a/b/y"});
    auto flag = std::make_shared<CancelFlag>();
    flag->set();
    EXPECT_TRUE(walk("a", true, flag).empty());
    EXPECT_TRUE(walk("a", false, flag).empty());
}

TEST_F(ScanningTest, FlagSetWhileHandingOutEndsBeforeTheNextEntry)
{
    make_tree({"a/sub"}, {"a/1", "a/2", "a/3", "a/sub/4"});
    for (bool recursive : {true, false}) {
        auto flag = std::make_shared<CancelFlag>();
        int seen = 0;
        for (const auto& entry : iter_entries(path("a"), recursive, flag)) {
            (void)entry;
            // The flag is set while the second entry is in hand. Either mode has entries left,
            // four or five in all, so a third one would mean the flag was not looked at before
            // handing it out.
            if (++seen == 2)
                flag->set();
        }
        EXPECT_EQ(seen, 2) << (recursive ? "recursive" : "single folder");
        EXPECT_TRUE(flag->is_set()) << "the sequence must never clear the flag";
    }
}

TEST_F(ScanningTest, FoldersAreListedOnlyWhenTheConsumerGetsThere)
{
    make_tree({"a/b"}, {"a/x", "a/b/y"});
    auto sequence = iter_entries(path("a"), true);
    // Pulling by hand stops the walk between two entries. a/b has to come first because it is the
    // only subfolder of a and subfolders precede files.
    const ScanEntry* first = sequence.next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, path("a/b"));
    // b has not been listed yet, so a file made now still shows up; nothing made in a
    // (already listed) does.
    write_file("a/b/late", "");
    write_file("a/too_late", "");
    Entries rest;
    while (const ScanEntry* entry = sequence.next())
        rest.emplace_back(entry->path.lexically_relative(root()).string(), entry->is_file);
    EXPECT_EQ(as_set(rest),
              (std::set<std::pair<std::string, bool>>{{"a/x", true}, {"a/b/y", true}, {"a/b/late", true}}));
    // Asking again after the end keeps giving null.
    EXPECT_EQ(sequence.next(), nullptr);
}

TEST_F(ScanningTest, NamesThatAreNotUtf8ComeOutUnchanged)
{
    // The bytes ff and fe occur nowhere in valid UTF-8, so any conversion on the way would change
    // or reject the name. The comparison below uses native() to look at the raw bytes.
    const std::string name = "bad\xff\xfe-name.txt";
    write_file(fs::path("a") / "sub" / name, "x");
    for (bool recursive : {true, false}) {
        // The recursive walk starts one level higher, so it meets the name in a folder it entered
        // itself, while the other mode lists that folder directly.
        const fs::path folder = recursive ? path("a") : path("a/sub");
        std::vector<std::string> names;
        for (const auto& entry : iter_entries(folder, recursive)) {
            if (entry.is_file)
                names.push_back(entry.path.filename().native());
        }
        EXPECT_EQ(names, std::vector<std::string>{name});
    }
}

using DeepScanningTest = test::DeepTreeTest;

TEST_F(DeepScanningTest, EntriesPastThePathLengthLimitAreReachedAndMeasurable)
{
    // From level 70 on, whole paths are longer than the system takes in one call; deep
    // folders with side folders open their later subfolders through an open ancestor.
    const test::DeepTree::Totals totals = deep().totals();
    const std::size_t descriptors_before = test::open_descriptors();
    std::size_t most_open = 0;
    std::set<fs::path> files;
    std::size_t folders = 0;
    // Stays alive until the end of the test, so the last descriptor check also requires a sequence
    // that has run to its end to have released its folders.
    auto sequence = iter_entries(top(), true);
    for (const ScanEntry& entry : sequence) {
        if (entry.is_file)
            files.insert(entry.path);
        else
            ++folders;
        most_open = std::max(most_open, test::open_descriptors());
    }
    EXPECT_EQ(static_cast<std::int64_t>(files.size()), totals.files);
    EXPECT_EQ(folders, static_cast<std::size_t>(test::DeepTree::LEVELS + 3));
    EXPECT_EQ(files.count(deepest), 1u);
    EXPECT_EQ(files.count(deep().folder(150) / "side" / "h.txt"), 1u);
    EXPECT_EQ(sequence.unreadable_folders(), 0u);
    EXPECT_LE(most_open, descriptors_before + 66) << "a bounded number of folders is kept open";

    // Every file is measured through the folder the walk holds open, as storage does.
    std::int64_t bytes = 0;
    std::size_t measured = 0;
    const std::size_t unreadable = for_each_entry(top(), true, nullptr, [&](const NamedEntry& entry) {
        // A file without a listing is skipped and not measured by its path, so it leaves the count
        // below totals.files and fails the check after the walk.
        if (entry.is_file && entry.listing != nullptr) {
            // The short name is measured relative to its open folder, so the length of the whole
            // path does not matter. data() passes no length, so this relies on the name being
            // followed by a zero byte.
            if (const auto stat = entry.listing->measure(entry.name.data())) {
                bytes += stat->size;
                ++measured;
            }
        }
        return true;
    });
    EXPECT_EQ(static_cast<std::int64_t>(measured), totals.files);
    EXPECT_EQ(bytes, totals.bytes);
    EXPECT_EQ(unreadable, 0u);
    EXPECT_EQ(test::open_descriptors(), descriptors_before) << "every folder opened is closed again";
}

} // namespace
} // namespace brisolt
