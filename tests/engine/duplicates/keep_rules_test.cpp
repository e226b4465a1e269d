/*
 * Tests which copy of each duplicate group is kept, which are selected and which are reported as
 * vanished. The table cases hand select_copies invented groups and facts, so their paths need not
 * exist. The tree tests scan real files, read the facts from disk afterwards and, where reference
 * folders matter, call resolve_request and drop_reference_groups before select_copies. A file that
 * is in a group but has no entry in the facts counts as vanished, which is why the facts must be
 * read after the scan.
 */
#include "engine/duplicates/keep_rules.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/deep_tree.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using Paths = std::vector<fs::path>;

// Works as a marker because the table's real times are all 1 or more.
constexpr int GONE = -1; // a copy that vanished before the selection

struct Copy
{
    const char* path;
    int minutes; // modification time, minutes after an arbitrary moment; GONE when vanished
};

// One row of the table. The members with defaults come last, so a row stops at the last one it
// needs; a row that sets unmatched must therefore spell out the references and vanished lists
// before it, even when empty.
struct RuleCase
{
    // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    KeepRule rule;
    std::vector<Copy> copies; // one group, in the group's order
    // Expected in the group's order, not sorted: copies b, c, a with a kept give b, c.
    Paths selected;
    const char* kept; // "" when the group keeps nothing chosen by the rule
    const char* keep_folder = "";
    Paths references = {};
    Paths vanished = {};
    // True when the folder rule finds no surviving copy inside its folder. A group whose copies
    // have all vanished under OLDEST keeps nothing either, yet is not unmatched.
    bool unmatched = false;
};

// Some rows turn on a detail. In the row on character counts, /t/abc has 6 characters in 6 bytes
// while the other path has 5 characters in 7 bytes, so counting bytes would keep the wrong copy.
// In reference_copy_never_checked, /t/x/f is newest at minute 3 and is kept, /t/y/f is selected,
// and /t/ref/f appears in neither list. The rows with /a/bc and /a/b fail if folders are matched
// as plain text prefixes.
const RuleCase RULE_CASES[] = {
    {"newest", KeepRule::NEWEST, {{"/t/a", 1}, {"/t/b", 3}, {"/t/c", 2}}, {"/t/a", "/t/c"}, "/t/b"},
    {"oldest", KeepRule::OLDEST, {{"/t/a", 2}, {"/t/b", 3}, {"/t/c", 1}}, {"/t/a", "/t/b"}, "/t/c"},
    {"newest_tie_goes_to_first_path_text",
     KeepRule::NEWEST,
     {{"/t/b", 5}, {"/t/c", 1}, {"/t/a", 5}},
     {"/t/b", "/t/c"},
     "/t/a"},
    {"oldest_tie_goes_to_first_path_text", KeepRule::OLDEST, {{"/t/z", 1}, {"/t/y", 1}}, {"/t/z"}, "/t/y"},
    {"shortest_path",
     KeepRule::SHORTEST_PATH,
     {{"/t/xx/f", 1}, {"/t/f", 1}, {"/t/yyy/f", 1}},
     {"/t/xx/f", "/t/yyy/f"},
     "/t/f"},
    {"longest_path",
     KeepRule::LONGEST_PATH,
     {{"/t/xx/f", 1}, {"/t/f", 1}, {"/t/yyy/f", 1}},
     {"/t/xx/f", "/t/f"},
     "/t/yyy/f"},
    {"shortest_tie_goes_to_first_path_text",
     KeepRule::SHORTEST_PATH,
     {{"/t/b", 1}, {"/t/a", 9}, {"/t/cc", 1}},
     {"/t/b", "/t/cc"},
     "/t/a"},
    {"lengths_count_characters_not_bytes",
     KeepRule::SHORTEST_PATH,
     {{"/t/abc", 1}, {"/t/\xc3\xa9\xc3\xa9", 1}},
     {"/t/abc"},
     "/t/\xc3\xa9\xc3\xa9"},
    {"in_folder", KeepRule::IN_FOLDER, {{"/t/other/f", 1}, {"/t/keep/f", 1}}, {"/t/other/f"}, "/t/keep/f", "/t/keep"},
    {"in_folder_deeper_copy_counts",
     KeepRule::IN_FOLDER,
     {{"/t/o/f", 1}, {"/t/keep/sub/f", 1}},
     {"/t/o/f"},
     "/t/keep/sub/f",
     "/t/keep"},
    {"in_folder_several_inside_keeps_first_path_text",
     KeepRule::IN_FOLDER,
     {{"/t/keep/z", 1}, {"/t/o", 1}, {"/t/keep/a", 1}},
     {"/t/keep/z", "/t/o"},
     "/t/keep/a",
     "/t/keep"},
    {"in_folder_matching_nothing_checks_nothing",
     KeepRule::IN_FOLDER,
     {{"/t/x/f", 1}, {"/t/y/f", 1}},
     {},
     "",
     "/t/keep",
     {},
     {},
     true},
    {"in_folder_sibling_with_longer_name_is_not_inside",
     KeepRule::IN_FOLDER,
     {{"/a/bc/f", 1}, {"/a/x/f", 1}},
     {},
     "",
     "/a/b",
     {},
     {},
     true},
    {"vanished_newest_is_not_kept",
     KeepRule::NEWEST,
     {{"/t/a", 1}, {"/t/b", GONE}, {"/t/c", 2}},
     {"/t/a"},
     "/t/c",
     "",
     {},
     {"/t/b"}},
    {"vanished_copy_in_folder_does_not_match",
     KeepRule::IN_FOLDER,
     {{"/t/keep/f", GONE}, {"/t/o/f", 1}},
     {},
     "",
     "/t/keep",
     {},
     {"/t/keep/f"},
     true},
    {"all_vanished_keeps_nothing",
     KeepRule::OLDEST,
     {{"/t/a", GONE}, {"/t/b", GONE}},
     {},
     "",
     "",
     {},
     {"/t/a", "/t/b"}},
    {"reference_copy_kept_by_rule",
     KeepRule::NEWEST,
     {{"/t/x/f", 1}, {"/t/ref/f", 3}, {"/t/y/f", 2}},
     {"/t/x/f", "/t/y/f"},
     "/t/ref/f",
     "",
     {"/t/ref"}},
    {"reference_copy_never_checked",
     KeepRule::NEWEST,
     {{"/t/x/f", 3}, {"/t/ref/f", 1}, {"/t/y/f", 2}},
     {"/t/y/f"},
     "/t/x/f",
     "",
     {"/t/ref"}},
    {"reference_sibling_with_longer_name_is_checked",
     KeepRule::NEWEST,
     {{"/a/bc/f", 1}, {"/a/x/f", 2}},
     {"/a/bc/f"},
     "/a/x/f",
     "",
     {"/a/b"}},
    {"reference_in_folder_rule",
     KeepRule::IN_FOLDER,
     {{"/t/ref/f", 1}, {"/t/keep/f", 1}, {"/t/o/f", 1}},
     {"/t/o/f"},
     "/t/keep/f",
     "/t/keep",
     {"/t/ref"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const RuleCase& row, std::ostream* out)
{
    *out << row.name;
}

// The conversion from minutes to nanoseconds is implicit because it goes to a finer unit and loses
// nothing.
std::chrono::nanoseconds at_minute(int minutes)
{
    return std::chrono::minutes(minutes);
}

class KeepRuleCaseTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(KeepRuleCaseTest, KeepsOneCopyAndChecksTheOthers)
{
    const RuleCase& row = GetParam();
    DuplicateScanResult result;
    // There is a single group, so 0 is the only index that unmatched_groups may hold.
    result.groups.push_back({std::string(64, 'a'), {}, 1});
    CopyFactsMap facts;
    for (const auto& copy : row.copies) {
        result.groups[0].files.emplace_back(copy.path);
        // A vanished copy stays in the group but gets no facts; that gap is all select_copies has
        // to go by.
        if (copy.minutes != GONE)
            facts.emplace(copy.path, CopyFacts{at_minute(copy.minutes), copy.path});
    }
    const KeepSelection selection = select_copies(result, {row.rule, row.keep_folder, row.references}, facts);

    EXPECT_EQ(selection.selected, row.selected);
    EXPECT_EQ(selection.kept, std::string(row.kept).empty() ? Paths{} : Paths{row.kept});
    EXPECT_EQ(selection.vanished, row.vanished);
    EXPECT_EQ(selection.unmatched_groups, row.unmatched ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});

    // The choice does not depend on the order of the group's files.
    std::reverse(result.groups[0].files.begin(), result.groups[0].files.end());
    // Only kept is compared, since selected follows the group's order and may come out reversed.
    // In the newest tie, the order a, c, b must still keep /t/a.
    EXPECT_EQ(select_copies(result, {row.rule, row.keep_folder, row.references}, facts).kept, selection.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepRuleCaseTest, ::testing::ValuesIn(RULE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// The first argument is the path, the second the folder. A folder counts as inside itself, a
// trailing slash on it changes nothing, and the root holds every absolute path.
TEST(PathInsideTest, WholeComponentsOnly)
{
    EXPECT_TRUE(path_inside("/a/b/c", "/a/b"));
    EXPECT_TRUE(path_inside("/a/b", "/a/b"));
    EXPECT_TRUE(path_inside("/a/b/c", "/a/b/"));
    EXPECT_TRUE(path_inside("/a/b/c", "/"));
    EXPECT_FALSE(path_inside("/a/bc/d", "/a/b"));
    EXPECT_FALSE(path_inside("/a/bc", "/a/b"));
    EXPECT_FALSE(path_inside("/a", "/a/b"));
    EXPECT_FALSE(path_inside("/x/b/c", "/a/b"));
}

/// Three copies of one content and a pair of another under data/, scanned for real.
class KeepRulesTreeTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        // The base class has to set up its tree before any file is written into it.
        TempTree::SetUp();
        const auto now = fs::file_time_type::clock::now();
        write_file("data/old.txt", "same");
        write_file("data/ref/mid.txt", "same");
        write_file("data/new.txt", "same");
        // The times are set by hand, an hour apart, because files written in quick succession may
        // share a time stamp and leave the choice to the tie rule. The copy in ref gets the middle
        // age, so neither time rule picks it while all three exist.
        fs::last_write_time(path("data/old.txt"), now - std::chrono::hours(3));
        fs::last_write_time(path("data/ref/mid.txt"), now - std::chrono::hours(2));
        fs::last_write_time(path("data/new.txt"), now - std::chrono::hours(1));
        write_file("data/ref/pair1.bin", "pair");
        write_file("data/ref/deep/pair2.bin", "pair");
        // Lies beside data, so links made here are not met when data is scanned.
        make_tree({"links"});
    }

    DuplicateScanResult scan(const fs::path& folder) { return DuplicateDetector().scan_directory(folder); }

    /// Group of `result` holding a file named `name`, or null.
    static const DuplicateGroup* group_with(const DuplicateScanResult& result, const std::string& name)
    {
        // Compares the last path component only and returns the first match. The pointer leads
        // into result.groups, so it must not be used after that vector changes.
        for (const auto& group : result.groups)
            for (const auto& file : group.files)
                if (file.filename() == name)
                    return &group;
        return nullptr;
    }
};

TEST_F(KeepRulesTreeTest, TimesAreReadFromTheDisk)
{
    const DuplicateScanResult result = scan(path("data"));
    ASSERT_EQ(result.groups.size(), 2u);
    const CopyFactsMap facts = read_copy_facts(result);
    EXPECT_EQ(facts.size(), 5u);

    KeepSelection newest = select_copies(result, {KeepRule::NEWEST, {}, {}}, facts);
    // Searched for instead of compared as a whole, because kept also holds one file of the pair,
    // and the times of those two are not set.
    EXPECT_NE(std::find(newest.kept.begin(), newest.kept.end(), path("data/new.txt")), newest.kept.end());
    KeepSelection oldest = select_copies(result, {KeepRule::OLDEST, {}, {}}, facts);
    EXPECT_NE(std::find(oldest.kept.begin(), oldest.kept.end(), path("data/old.txt")), oldest.kept.end());
    // Two of the three copies plus one of the pair.
    EXPECT_EQ(newest.selected.size(), 3u);
    EXPECT_EQ(oldest.selected.size(), 3u);
}

TEST_F(KeepRulesTreeTest, FileRemovedAfterTheScanIsReportedAndNeverKept)
{
    const DuplicateScanResult result = scan(path("data"));
    // Removed between the scan and the reading of the facts, so the group still lists the file
    // while the facts lack it.
    fs::remove(path("data/new.txt"));
    const KeepSelection selection = select_copies(result, {KeepRule::NEWEST, {}, {}}, read_copy_facts(result));
    EXPECT_EQ(selection.vanished, Paths{path("data/new.txt")});
    const DuplicateGroup* group = group_with(result, "old.txt");
    ASSERT_NE(group, nullptr);
    // With new.txt gone, mid.txt at two hours old is the newest left, and old.txt at three hours
    // is selected.
    EXPECT_NE(std::find(selection.kept.begin(), selection.kept.end(), path("data/ref/mid.txt")), selection.kept.end());
    EXPECT_NE(std::find(selection.selected.begin(), selection.selected.end(), path("data/old.txt")),
              selection.selected.end());
    EXPECT_EQ(std::count(selection.selected.begin(), selection.selected.end(), path("data/new.txt")), 0);
}

TEST_F(KeepRulesTreeTest, ReferenceFolderThroughALink)
{
    make_symlink("links/ref", path("data/ref"));
    const KeepRequest request = resolve_request({KeepRule::OLDEST, {}, {path("links/ref")}});
    EXPECT_EQ(request.reference_folders, Paths{fs::canonical(path("data/ref"))});

    DuplicateScanResult result = scan(path("data"));
    const CopyFactsMap facts = read_copy_facts(result);
    // Must run before the selection. The group of three survives because old.txt and new.txt lie
    // outside data/ref, so the lists below describe that group alone.
    drop_reference_groups(result, request, facts);
    ASSERT_EQ(result.groups.size(), 1u) << "the pair lies wholly inside the reference folder";
    EXPECT_EQ(group_with(result, "pair1.bin"), nullptr);

    // The oldest copy stays; the reference copy is never checked, though it is not the oldest.
    const KeepSelection selection = select_copies(result, request, facts);
    EXPECT_EQ(selection.kept, Paths{path("data/old.txt")});
    EXPECT_EQ(selection.selected, Paths{path("data/new.txt")});
}

TEST_F(KeepRulesTreeTest, ScanThroughALinkMatchesTheResolvedFolders)
{
    make_symlink("links/data", path("data"));
    // The request names the folders by their real location while the scan below goes in through a
    // link, so the scanned paths never begin with the text of these folders.
    const KeepRequest request = resolve_request({KeepRule::IN_FOLDER, path("data/ref"), {path("data/ref/deep")}});
    DuplicateScanResult result = scan(path("links/data"));
    const CopyFactsMap facts = read_copy_facts(result);
    drop_reference_groups(result, request, facts);
    ASSERT_EQ(result.groups.size(), 2u) << "pair1.bin lies outside the reference folder";

    const KeepSelection selection = select_copies(result, request, facts);
    EXPECT_TRUE(selection.unmatched_groups.empty());
    Paths kept = selection.kept;
    std::sort(kept.begin(), kept.end());
    // Results keep the spelling of the scan. Both files of the pair lie inside data/ref, so the
    // tie goes to the first path text: deep/pair2.bin sorts before pair1.bin. Both lists are
    // sorted first so that the test does not depend on the order of the groups.
    EXPECT_EQ(kept, (Paths{path("links/data/ref/deep/pair2.bin"), path("links/data/ref/mid.txt")}));
    Paths selected = selection.selected;
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected,
              (Paths{path("links/data/new.txt"), path("links/data/old.txt"), path("links/data/ref/pair1.bin")}));
}

TEST_F(KeepRulesTreeTest, FolderThatCannotBeResolvedStaysAsWritten)
{
    // Nothing called missing exists, so there is no link to resolve, yet the text is still tidied:
    // the trailing slash goes here, and the "." and "x/.." parts go in the next check.
    EXPECT_EQ(resolve_folder(path("missing/sub/")), path("missing/sub"));
    EXPECT_EQ(resolve_folder(path("missing/./x/../sub")), path("missing/sub"));
}

class DeepKeepRulesTest : public test::DeepTreeTest
{
};

TEST_F(DeepKeepRulesTest, FilesPastThePathLengthLimitAreNotTakenForVanished)
{
    const DuplicateScanResult result = DuplicateDetector().scan_directory(top());
    ASSERT_EQ(result.groups.size(), 1u);
    const CopyFactsMap facts = read_copy_facts(result);
    // Both files must have facts. If a path that is too long made the read fail, they would look
    // just like deleted files.
    EXPECT_EQ(facts.size(), 2u);
    // The reference folder holds neither copy, so it must not protect either: one is kept and the
    // other selected.
    const KeepSelection selection = select_copies(result, {KeepRule::OLDEST, {}, {path("elsewhere")}}, facts);
    EXPECT_TRUE(selection.vanished.empty());
    ASSERT_EQ(selection.kept.size(), 1u);
    ASSERT_EQ(selection.selected.size(), 1u);
    EXPECT_NE(selection.kept[0], selection.selected[0]);
}

} // namespace
} // namespace brisolt
