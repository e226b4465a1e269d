/*
 * Checks the id and time texts used for history entries and for file names. The formatter gets
 * fixed calendar fields, so its exact text can be compared; the clock functions are checked by
 * shape and against each other, which holds in whatever time zone the test runs.
 */
#include "engine/history/history_stamp.h"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(HistoryStampTest, UuidsAreCanonicalVersion4AndDistinct)
{
    const std::regex canonical("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = make_uuid4();
        ASSERT_TRUE(std::regex_match(id, canonical)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(HistoryStampTest, TimestampLeavesOutZeroMicroseconds)
{
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 26;
    local.tm_sec = 53;
    EXPECT_EQ(format_history_timestamp(local, 589793), "2026-03-14T09:26:53.589793");
    EXPECT_EQ(format_history_timestamp(local, 42), "2026-03-14T09:26:53.000042");
    EXPECT_EQ(format_history_timestamp(local, 0), "2026-03-14T09:26:53");
    // tm_year counts from 1900, so this is the year 7, which must come out padded as 0007.
    local.tm_year = 7 - 1900;
    local.tm_hour = 0;
    EXPECT_EQ(format_history_timestamp(local, 0), "0007-03-14T00:26:53");
}

TEST(HistoryStampTest, ClockTimesTakeTheRightForm)
{
    using namespace std::chrono;
    // A time_t has no fraction, so the first text ends at the seconds; adding 589793 microseconds
    // must change nothing but the suffix.
    const auto whole = system_clock::from_time_t(1773480413);
    const std::regex seconds(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(history_timestamp(whole), seconds)) << history_timestamp(whole);
    const std::string fine = history_timestamp(whole + microseconds(589793));
    EXPECT_EQ(fine, history_timestamp(whole) + ".589793");
    EXPECT_TRUE(std::regex_match(file_name_stamp(whole), std::regex(R"(\d{8}-\d{6})"))) << file_name_stamp(whole);
}

} // namespace
} // namespace brisolt
