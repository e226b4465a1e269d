/*
 * Checks, from one table, at which counts progress is reported: one rule for items with a known
 * total, another for an enumeration, which takes only the running number.
 */
#include "engine/core/progress_cadence.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    const char* name;
    std::int64_t number;
    std::int64_t total;
    bool item_report;
    bool enumeration_report;
};

// Items report at the first, at multiples of 25 and at the last, so 7 of 7 reports though 7 is no
// multiple. Enumeration reports at 1, 100 and 200 but not at 25, 50 or 60.
const Case kCases[] = {
    {"First", 1, 60, true, true},
    {"Second", 2, 60, false, false},
    {"TwentyFifth", 25, 60, true, false},
    {"Fiftieth", 50, 60, true, false},
    {"Last", 60, 60, true, false},
    {"HundredthIsBoth", 100, 1000, true, true},
    {"OneOfOne", 1, 1, true, true},
    {"LastNotMultiple", 7, 7, true, false},
    {"TwoHundredth", 200, 1000, true, true},
    {"NinetyNinth", 99, 1000, false, false},
};

class ProgressCadenceCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(ProgressCadenceCases, Reports)
{
    const Case& c = GetParam();
    EXPECT_EQ(is_item_report(c.number, c.total), c.item_report);
    EXPECT_EQ(is_enumeration_report(c.number), c.enumeration_report);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressCadenceCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return row.param.name; });

} // namespace
} // namespace brisolt
