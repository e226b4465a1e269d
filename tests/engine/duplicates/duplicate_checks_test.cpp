/*
 * Checks which copies in groups of duplicate files are checked and in what order groups are
 * listed. Marks are held per group and per copy, in the same shape as the groups, and a reference
 * is a copy that must stay. In the cases here default_checks and invert_checks both leave each
 * group at least one unchecked copy.
 */
#include "engine/duplicates/duplicate_checks.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Paths are /t/ plus tag plus index, so group_of(1, 2, "a") holds /t/a0 and /t/a1; later tests
// name copies by these paths.
DuplicateGroup group_of(std::int64_t size, std::size_t copies, const std::string& tag)
{
    DuplicateGroup group;
    group.size_bytes = size;
    for (std::size_t i = 0; i < copies; ++i)
        group.files.push_back("/t/" + tag + std::to_string(i));
    return group;
}

struct OrderCase
{
    const char* name;
    GroupOrder order;
    std::vector<std::size_t> expected;
};

// Group 0: 3 × 100 B (200 recoverable); 1: 2 × 1000 B (1000); 2: 5 × 10 B (40);
// 3: 2 × 1000 B (1000, ties with 1).
const OrderCase ORDER_CASES[] = {
    {"found", GroupOrder::FOUND, {0, 1, 2, 3}},
    {"recoverable_biggest_first_ties_keep_scan_order", GroupOrder::RECOVERABLE, {1, 3, 0, 2}},
    {"file_size", GroupOrder::FILE_SIZE, {1, 3, 0, 2}},
    {"copies", GroupOrder::COPIES, {2, 0, 1, 3}},
};

// GoogleTest finds this by argument-dependent lookup, so it must share OrderCase's namespace;
// failures then show the row's name instead of raw contents.
void PrintTo(const OrderCase& row, std::ostream* out)
{
    *out << row.name;
}

class GroupOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(GroupOrderTest, ListsGroupsInOrder)
{
    const std::vector<DuplicateGroup> groups = {group_of(100, 3, "a"), group_of(1000, 2, "b"), group_of(10, 5, "c"),
                                                group_of(1000, 2, "d")};
    // The result lists indexes into groups. Ties keep the scan order: with 3, 2, 5 and 2 copies,
    // COPIES gives 2, 0, 1, 3.
    EXPECT_EQ(group_order(groups, GetParam().order), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, GroupOrderTest, ::testing::ValuesIn(ORDER_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RecoverableOrderTest, ManyCopiesOfASmallFileCanOutweighABigPair)
{
    // 10 copies of 300 B free 2700 B; a pair of 2000 B frees 2000 B.
    const std::vector<DuplicateGroup> groups = {group_of(2000, 2, "big"), group_of(300, 10, "many")};
    EXPECT_EQ(group_order(groups, GroupOrder::RECOVERABLE), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(group_order(groups, GroupOrder::FILE_SIZE), (std::vector<std::size_t>{0, 1}));
}

TEST(DuplicateChecksTest, DefaultChecksSpareTheFirstCopyAndReferences)
{
    const std::vector<DuplicateGroup> groups = {group_of(1, 3, "a"), group_of(1, 2, "b")};
    const FileMarks references = {{false, true, false}, {false, false}};
    // In group a copy 0 is spared as the first and copy 1 as a reference, so only copy 2 is
    // checked.
    EXPECT_EQ(default_checks(groups, references), (FileMarks{{false, false, true}, {false, true}}));
}

TEST(DuplicateChecksTest, InvertNeverChecksAWholeGroupNorAReference)
{
    FileMarks checks = {{false, true, true}, {false, false, false}, {false, false}, {true, false}};
    const FileMarks references = {{false, false, false}, {false, false, false}, {false, true}, {false, false}};
    // Changes checks in place. A plain flip of group 1 would check all three copies, so one has to
    // be left out.
    invert_checks(checks, references);
    EXPECT_EQ(checks[0], (std::vector<bool>{true, false, false})) << "a plain flip";
    EXPECT_EQ(checks[1], (std::vector<bool>{false, true, true})) << "nothing was checked: the first copy stays";
    EXPECT_EQ(checks[2], (std::vector<bool>{true, false})) << "the reference copy stays, so the other may go";
    EXPECT_EQ(checks[3], (std::vector<bool>{false, true}));
}

TEST(DuplicateChecksTest, SelectionBecomesChecksAndTotalsCountThem)
{
    const std::vector<DuplicateGroup> groups = {group_of(100, 3, "a"), group_of(7, 2, "b")};
    KeepSelection selection;
    selection.selected = {"/t/a0", "/t/a2", "/t/b1"};
    const FileMarks checks = checks_from_selection(groups, selection);
    EXPECT_EQ(checks, (FileMarks{{true, false, true}, {false, true}}));
    const CheckedTotal total = checked_total(groups, checks);
    EXPECT_EQ(total.files, 3u);
    // Two files of 100 bytes and one of 7.
    EXPECT_EQ(total.bytes, 207);
}

TEST(DuplicateChecksTest, ReferenceMarksFollowResolvedLocations)
{
    const std::vector<DuplicateGroup> groups = {group_of(1, 2, "a")};
    CopyFactsMap facts;
    // Only a0 has a resolved location. a1 has no facts and is judged as /t/a1, which is outside
    // /real/keep, so it gets no mark.
    facts["/t/a0"] = CopyFacts{{}, "/real/keep/a0"}; // reached through a link to /real/keep
    EXPECT_EQ(reference_marks(groups, {"/real/keep"}, facts), (FileMarks{{true, false}}));
    EXPECT_EQ(reference_marks(groups, {"/t"}, {}), (FileMarks{{true, true}})) << "no facts: judged by the path";
    EXPECT_EQ(reference_marks(groups, {}, facts), (FileMarks{{false, false}}));
}

} // namespace
} // namespace brisolt
