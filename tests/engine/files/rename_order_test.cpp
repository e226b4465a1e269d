/*
 * Checks the natural comparison of names and the batch order built on it. Names are compared in
 * both directions from a table of cases. The order tests then sort four fixed paths by list
 * position, name, size or time and read the result as indices into the input list.
 */
#include "engine/files/rename_order.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct NaturalCase
{
    const char* name;
    const char* left;
    const char* right;
    int expected;
};

// Plain byte order would put "img10" before "img2". The long numbers are 20 and 21 digits, too big
// for 64 bits, so they cannot be compared by converting them to integers.
const NaturalCase NATURAL_CASES[] = {
    {"numbers_by_value", "img2.jpg", "img10.jpg", -1},
    {"leading_zeros_value", "a01", "a2", -1},
    {"zeros_tie_shorter_first", "a1", "a01", -1},
    {"letters_ignore_case", "Beta", "alpha", 1},
    {"case_tie_by_bytes", "A", "a", -1},
    {"prefix_first", "img", "img1", -1},
    {"digits_before_letters", "1a", "a1", -1},
    {"long_numbers", "x99999999999999999999", "x100000000000000000000", -1},
    {"equal", "same", "same", 0},
};

class NaturalOrderTest : public ::testing::TestWithParam<NaturalCase>
{
};

TEST_P(NaturalOrderTest, ComparesBothWays)
{
    const NaturalCase& c = GetParam();
    EXPECT_EQ(compare_natural(c.left, c.right), c.expected);
    EXPECT_EQ(compare_natural(c.right, c.left), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NaturalOrderTest, ::testing::ValuesIn(NATURAL_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

std::vector<std::size_t> order(const std::string& by, bool descending, const std::vector<FileFacts>& facts = {})
{
    RenameOperation operation;
    operation.order = by;
    operation.descending = descending;
    const std::vector<std::filesystem::path> files = {"/d/img10.jpg", "/e/img2.jpg", "/d/IMG1.jpg", "/d/img2.jpg"};
    return rename_order(files, operation, facts);
}

TEST(RenameOrderTest, OrdersByNameTimeOrSizeAndKeepsTiesInListOrder)
{
    EXPECT_EQ(order("listed", true), (std::vector<std::size_t>{0, 1, 2, 3}));
    // The folder does not count: /e/img2.jpg (1) and /d/img2.jpg (3) tie and stay in list order.
    // Descending gives 0, 1, 3, 2, so it is not simply the ascending result reversed.
    EXPECT_EQ(order("name", false), (std::vector<std::size_t>{2, 1, 3, 0}));
    EXPECT_EQ(order("name", true), (std::vector<std::size_t>{0, 1, 3, 2}));
    std::vector<FileFacts> facts(4);
    facts[0].size = 5;
    facts[1].size = 1;
    facts[2].size = 5;
    facts[3].size = 3;
    facts[0].modified_ns = -10; // before 1970
    facts[3].modified_ns = 4'102'444'800'000'000'000;
    EXPECT_EQ(order("size", false, facts), (std::vector<std::size_t>{1, 3, 0, 2}));
    EXPECT_EQ(order("size", true, facts), (std::vector<std::size_t>{0, 2, 3, 1}));
    EXPECT_EQ(order("modified", false, facts), (std::vector<std::size_t>{0, 1, 2, 3}));
    // Files 1 and 2 keep equal default times and therefore stay 1, 2 in both directions.
    EXPECT_EQ(order("modified", true, facts), (std::vector<std::size_t>{3, 1, 2, 0}));
}

} // namespace
} // namespace brisolt
