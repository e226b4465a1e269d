/*
 * Runs one directory scan per table row and checks which files are grouped, counted and reported
 * missing when roots overlap, repeat, are links or do not exist, and when folders or names are
 * excluded. The fixture builds the same small tree each time and makes the temporary folder the
 * working directory, so that roots and results can be written as relative paths. Rows depend on
 * the exact sizes written there: a new fixture file changes the counts of each row whose roots
 * reach it.
 */
#include "engine/duplicates/duplicates.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// One scan of the fixture tree: roots relative to the temporary folder, exclusions, and
/// what the result must hold (group files as relative paths, sorted).
struct RootsCase
{
    const char* name;
    std::vector<std::string> roots;
    std::vector<std::string> excluded_folders;
    std::vector<std::string> excluded_names;
    // Compared with a sorted list, so entries must stand in byte order: tree/a/sub/y.txt comes
    // before tree/a/x.txt.
    std::vector<std::string> grouped;
    std::int64_t files_scanned;
    std::int64_t size_scanned;
    std::vector<std::string> missing;
};

const std::string SAME = "same bytes";
const char* const A_X = "tree/a/x.txt";
const char* const A_Y = "tree/a/sub/y.txt";
const char* const B_O = "tree/b/.git/objects/o.txt";
const char* const B_W = "tree/b/build/w.tmp";
const char* const B_Z = "tree/b/z.txt";

// Totals add up by folder: a holds 2 files and 20 bytes, b holds 4 and 47, c holds 1 and 11.
// Scanning tree without b/build/w.tmp thus gives 7 - 1 = 6 files and 78 - 10 = 68 bytes.
const RootsCase ROOTS_CASES[] = {
    // The tree: same bytes (10) in a/x.txt, a/sub/y.txt, b/z.txt, b/.git/objects/o.txt and
    // b/build/w.tmp; b/unique.txt (17) and c/only.txt (11) of sizes of their own.
    {"one_root", {"tree/a"}, {}, {}, {A_Y, A_X}, 2, 20, {}},
    {"two_roots", {"tree/a", "tree/b"}, {}, {}, {A_Y, A_X, B_O, B_W, B_Z}, 6, 67, {}},
    {"root_inside_root", {"tree", "tree/a"}, {}, {}, {A_Y, A_X, B_O, B_W, B_Z}, 7, 78, {}},
    {"same_root_twice", {"tree/a", "tree/a"}, {}, {}, {A_Y, A_X}, 2, 20, {}},
    {"link_to_root_met_first", {"link_to_a", "tree/a"}, {}, {}, {"link_to_a/sub/y.txt", "link_to_a/x.txt"}, 2, 20, {}},
    {"missing_root_skipped",
     {"nowhere", "tree/a", "tree/a/x.txt"},
     {},
     {},
     {A_Y, A_X},
     2,
     20,
     {"nowhere", "tree/a/x.txt"}},
    {"every_root_missing", {"nowhere"}, {}, {}, {}, 0, 0, {"nowhere"}},
    {"folder_by_name", {"tree/b"}, {".git"}, {}, {B_W, B_Z}, 3, 37, {}},
    {"folder_by_name_with_slash", {"tree/b"}, {"build/"}, {}, {B_O, B_Z}, 3, 37, {}},
    {"folder_deep_below", {"tree/b"}, {"obj*"}, {}, {B_W, B_Z}, 3, 37, {}},
    {"folder_by_path", {"tree"}, {"*/b/build"}, {}, {A_Y, A_X, B_O, B_Z}, 6, 68, {}},
    {"path_pattern_needs_whole_path", {"tree"}, {"b/build"}, {}, {A_Y, A_X, B_O, B_W, B_Z}, 7, 78, {}},
    {"names", {"tree"}, {}, {"*.tmp", "[xy].txt"}, {B_O, B_Z}, 4, 48, {}},
    {"never_a_root_itself", {"tree/b"}, {"b"}, {}, {B_O, B_W, B_Z}, 4, 47, {}},
    {"excluded_below_one_root_reached_from_another",
     {"tree", "tree/a"},
     {"a"},
     {},
     {A_Y, A_X, B_O, B_W, B_Z},
     7,
     78,
     {}},
    {"link_to_folder_not_entered", {"tree/c"}, {}, {}, {}, 1, 11, {}},
};

class DuplicatesRootsTest : public test::TempTree, public ::testing::WithParamInterface<RootsCase>
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        write_file("tree/a/x.txt", SAME);
        write_file("tree/a/sub/y.txt", SAME);
        write_file("tree/b/z.txt", SAME);
        write_file("tree/b/.git/objects/o.txt", SAME);
        write_file("tree/b/build/w.tmp", SAME);
        write_file("tree/b/unique.txt", "a size of its own");
        write_file("tree/c/only.txt", "other bytes");
        // The target is relative to the link's own folder, so this one leads to tree/a. Were it
        // entered, the row that scans tree/c would count three files instead of one.
        make_symlink("tree/c/to_a", "../a");
        make_symlink("link_to_a", "tree/a");
        fs::current_path(root());
    }

    void TearDown() override
    {
        // Leaves the temporary folder before the base class tears it down, and gives later tests
        // the working directory they started with.
        fs::current_path(_start);
        TempTree::TearDown();
    }

private:
    // Initialised when the fixture is constructed, which is before SetUp changes the working
    // directory.
    fs::path _start = fs::current_path();
};

TEST_P(DuplicatesRootsTest, EachFileOnce)
{
    const RootsCase& c = GetParam();
    DuplicateScanOptions options;
    options.roots.assign(c.roots.begin(), c.roots.end());
    options.excluded_folders = c.excluded_folders;
    options.excluded_names = c.excluded_names;
    DuplicateDetector detector;
    const DuplicateScanResult result = detector.scan(options);

    std::vector<std::string> grouped;
    for (const auto& group : result.groups) {
        for (const auto& file : group.files)
            grouped.push_back(file.lexically_normal().string());
    }
    std::sort(grouped.begin(), grouped.end());
    EXPECT_EQ(grouped, c.grouped);
    // The list above is flattened and would look the same if the copies were split over several
    // groups; this rules that out.
    EXPECT_LE(result.groups.size(), 1u);
    EXPECT_EQ(result.total_files_scanned, c.files_scanned);
    EXPECT_EQ(result.total_size_scanned, c.size_scanned);
    std::vector<std::string> missing;
    for (const auto& root : result.missing_roots)
        missing.push_back(root.string());
    // Not sorted: missing roots are expected in the order in which the roots were given.
    EXPECT_EQ(missing, c.missing);
    EXPECT_FALSE(result.cancelled);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicatesRootsTest, ::testing::ValuesIn(ROOTS_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
