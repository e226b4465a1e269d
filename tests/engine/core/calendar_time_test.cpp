/*
 * Checks formatting of calendar fields, conversion between seconds and local time in both
 * directions, and parsing of photo timestamps. The conversion tests set the TZ variable, which is
 * shared by the whole process, and call tzset before relying on it.
 */
#include "engine/core/calendar_time.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(CalendarTimeTest, FormatsEachField)
{
    const CalendarTime time{2024, 3, 5, 7, 8, 9};
    EXPECT_EQ(format_calendar_time(time, "%Y-%m-%d_%H.%M.%S"), "2024-03-05_07.08.09");
    // March 5 of a leap year is day 31 + 29 + 5 = 65, padded to 065. An unknown specifier and a
    // lone percent sign at the end are copied as they are.
    EXPECT_EQ(format_calendar_time(time, "%y%j 100%% %q %"), "24065 100% %q %");
    EXPECT_EQ(format_calendar_time({2024, 12, 31, 0, 0, 0}, "%j"), "366");
    EXPECT_EQ(format_calendar_time({812, 1, 1, 0, 0, 0}, "%Y %y"), "0812 12");
    EXPECT_EQ(format_calendar_time({12345, 1, 1, 0, 0, 0}, "%Y"), "12345");
}

TEST(CalendarTimeTest, LocalTimesBefore1970AndAfter2100)
{
    // A fixed zone, so that the expected fields do not depend on the machine.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(local_calendar_time(-86'400), (CalendarTime{1969, 12, 31, 0, 0, 0}));
    EXPECT_EQ(local_calendar_time(-2'208'988'800), (CalendarTime{1900, 1, 1, 0, 0, 0}));
    // 3661 seconds are one hour, one minute and one second.
    EXPECT_EQ(local_calendar_time(4'102'444'800 + 3661), (CalendarTime{2100, 1, 1, 1, 1, 1}));
}

TEST(CalendarTimeTest, LocalSecondsAreTheMomentTheClockShows)
{
    ::setenv("TZ", "America/Sao_Paulo", 1); // three hours behind UTC, no daylight saving since 2019
    ::tzset();
    // Midnight UTC is 1,704,067,200; local midnight comes three hours, or 10,800 seconds, later.
    EXPECT_EQ(local_seconds({2024, 1, 1, 0, 0, 0}), 1'704'078'000);
    EXPECT_EQ(local_seconds({1969, 12, 31, 21, 0, 0}), 0);
    // -1 is also what mktime returns on failure, so this moment tells a real result from an error.
    EXPECT_EQ(local_seconds({1969, 12, 31, 20, 59, 59}), -1) << "one second before 1970 is not an error";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    for (const std::time_t seconds : {std::time_t{-2'208'988'800}, std::time_t{0}, std::time_t{4'102'444'800}})
        EXPECT_EQ(local_seconds(*local_calendar_time(seconds)), seconds);
}

// An expected value of nullopt means that the text must be refused.
struct ParseCase
{
    const char* name;
    const char* text;
    std::optional<CalendarTime> expected;
};

// Accepted texts may use colons or dashes in the date, but not both, and may end in spaces or omit
// the time. Impossible dates and hours are refused rather than rolled over: 2023 has no February
// 29.
const ParseCase PARSE_CASES[] = {
    {"exif", "2019:07:14 10:20:30", CalendarTime{2019, 7, 14, 10, 20, 30}},
    {"padded", "2019:07:14 10:20:30  ", CalendarTime{2019, 7, 14, 10, 20, 30}},
    {"dashes_and_t", "2019-07-14T10:20:30", CalendarTime{2019, 7, 14, 10, 20, 30}},
    {"date_only", "1850:02:28", CalendarTime{1850, 2, 28, 0, 0, 0}},
    {"far_future", "2150:12:31 23:59:59", CalendarTime{2150, 12, 31, 23, 59, 59}},
    {"unknown_date", "0000:00:00 00:00:00", std::nullopt},
    {"blank", "    :  :     :  :  ", std::nullopt},
    {"no_leap_day", "2023:02:29 00:00:00", std::nullopt},
    {"hour_25", "2023:02:01 25:00:00", std::nullopt},
    {"mixed_separators", "2023:02-01 00:00:00", std::nullopt},
    {"too_long", "2019:07:14 10:20:30:99", std::nullopt},
    {"sign", "-019:07:14 10:20:30", std::nullopt},
    {"empty", "", std::nullopt},
};

class ParsePhotoTimeTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParsePhotoTimeTest, Parses)
{
    EXPECT_EQ(parse_photo_time(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParsePhotoTimeTest, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace brisolt
