#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace brisolt {

/// A date and time of day on the civil calendar, with no time zone: a file's time in the
/// user's zone, or the time a camera wrote into a photo.
struct CalendarTime
{
    int year = 1970;
    int month = 1; ///< 1 to 12
    int day = 1;   ///< 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarTime& other) const;
};

/// `seconds` since 1970 (negative before) as local calendar time; nullopt when the
/// platform cannot convert it.
std::optional<CalendarTime> local_calendar_time(std::time_t seconds);

/// The moment at which the user's clock shows `time`, in seconds since 1970 (negative
/// before); nullopt when the platform cannot convert it.
std::optional<std::int64_t> local_seconds(const CalendarTime& time);

/// `time` written by `format`, in which %Y is the year (at least four digits), %y its last
/// two, %m the month, %d the day, %H the hour, %M the minute, %S the second (all two
/// digits), %j the day of the year (three) and %% a percent sign; anything else, other %
/// sequences included, is copied as it is. Never depends on the locale.
std::string format_calendar_time(const CalendarTime& time, std::string_view format);

/// "YYYY:MM:DD HH:MM:SS" (the form photo metadata uses; "-" or "/" also accepted between
/// the date's parts, the time optional) as a time, or nullopt when the text is not one:
/// a field out of range ("0000:00:00 00:00:00" marks an unknown date) or any other text.
std::optional<CalendarTime> parse_photo_time(std::string_view text);

} // namespace brisolt
