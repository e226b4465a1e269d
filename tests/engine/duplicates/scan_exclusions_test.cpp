/*
 * Runs a table of cases through ScanExclusions, which is built from one list of folder patterns
 * and one list of name patterns. For each row the test asks both questions, so a row that expects
 * one answer to be true also checks that the other list has no say in it.
 */
#include "engine/duplicates/scan_exclusions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct ExclusionCase
{
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> names;
    const char* path; // a folder's whole path, or a file's name for the name cases
    const char* leaf; // the folder's name
    bool folder_excluded;
    bool name_excluded;
};

const ExclusionCase EXCLUSION_CASES[] = {
    {"no_patterns", {}, {}, "/x/build", "build", false, false},
    {"folder_name", {"build"}, {}, "/x/build", "build", true, false},
    {"folder_name_other", {"build"}, {}, "/x/builds", "builds", false, false},
    {"trailing_slash_is_a_name", {"build/"}, {}, "/x/build", "build", true, false},
    {"many_trailing_slashes", {"build//"}, {}, "/x/build", "build", true, false},
    {"path_with_star", {"*/src/gen"}, {}, "/home/u/src/gen", "gen", true, false},
    {"path_is_whole", {"src/gen"}, {}, "/home/u/src/gen", "gen", false, false},
    {"path_trailing_slash", {"/home/*/cache/"}, {}, "/home/u/cache", "cache", true, false},
    {"set_and_any_one", {"[.]?it"}, {}, "/r/.git", ".git", true, false},
    {"empty_pattern_ignored", {""}, {""}, "", "", false, false},
    {"name_pattern", {}, {"*.tmp"}, "a.tmp", "a.tmp", false, true},
    {"name_pattern_whole_name", {}, {"*.tmp"}, "a.tmp.txt", "a.tmp.txt", false, false},
    {"name_pattern_not_for_folders", {}, {"build"}, "/x/build", "build", false, true},
};

class ScanExclusionsTest : public ::testing::TestWithParam<ExclusionCase>
{
};

TEST_P(ScanExclusionsTest, Matches)
{
    const ExclusionCase& c = GetParam();
    const ScanExclusions exclusions(c.folders, c.names);
    EXPECT_EQ(exclusions.excludes_folder(c.path, c.leaf), c.folder_excluded);
    // The leaf doubles as a file name here, which is why the last row expects true although the
    // folder of that name is kept.
    EXPECT_EQ(exclusions.excludes_name(c.leaf), c.name_excluded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanExclusionsTest, ::testing::ValuesIn(EXCLUSION_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
