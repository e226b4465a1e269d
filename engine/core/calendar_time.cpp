/*
 * Converts between seconds since 1970 and local calendar fields, and turns those fields into text
 * and back. The two conversions hand the zone arithmetic to the platform's clock functions and
 * only shift the year and month offsets. Formatting and parsing handle digits themselves and touch
 * no clock. Parsing validates what it returns, whereas formatting accepts whatever fields it is
 * given. The functions share no state.
 */
#include "engine/core/calendar_time.h"

#include <cstdio>

#include "engine/platform/local_clock.h"

namespace brisolt {
namespace {

bool is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Adds the days before the month, the day and, after February, the leap day: 1 March is 59 + 1 + 1
// = 61 in 2024 but 60 in 2023. A month outside 1 to 12 counts as January, which keeps the table
// index in range.
int day_of_year(const CalendarTime& time)
{
    static const int BEFORE_MONTH[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int month = time.month >= 1 && time.month <= 12 ? time.month : 1;
    return BEFORE_MONTH[month - 1] + time.day + (month > 2 && is_leap(time.year) ? 1 : 0);
}

// Pads with zeros up to `width` but never cuts: 7 at width 2 gives "07", and 12345 at width 4
// stays whole.
void append_number(std::string& out, long long value, int width)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width, value);
    out.append(digits);
}

/// The `count` digits at `text`[`at`...] as a number, or -1 when they are not all digits.
int digits_at(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool is_date_separator(char c)
{
    return c == ':' || c == '-' || c == '/';
}

} // namespace

bool CalendarTime::operator==(const CalendarTime& other) const
{
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second;
}

std::optional<CalendarTime> local_calendar_time(std::time_t seconds)
{
    const std::tm local = to_local_time(seconds);
    // A real day of the month starts at 1, so 0 cannot be mistaken for a date.
    if (local.tm_mday == 0)
        return std::nullopt; // the seam's answer for a time it could not convert
    return CalendarTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<std::int64_t> local_seconds(const CalendarTime& time)
{
    std::tm local{};
    // The C structure counts years from 1900 and months from 0, the reverse of the shift in
    // local_calendar_time.
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1; // the platform knows whether daylight saving applies then
    std::time_t seconds = 0;
    if (!from_local_time(local, seconds))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

std::string format_calendar_time(const CalendarTime& time, std::string_view format)
{
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign ending the format is copied here, so the ++i below always lands on a
        // character.
        if (format[i] != '%' || i + 1 == format.size()) {
            out.push_back(format[i]);
            continue;
        }
        switch (format[++i]) {
        case 'Y':
            append_number(out, time.year, 4);
            break;
        case 'y':
            // The remainder of a negative year is negative; adding 100 brings it into 0 to 99, so
            // -5 gives 95 and 2024 gives 24.
            append_number(out, ((time.year % 100) + 100) % 100, 2);
            break;
        case 'm':
            append_number(out, time.month, 2);
            break;
        case 'd':
            append_number(out, time.day, 2);
            break;
        case 'H':
            append_number(out, time.hour, 2);
            break;
        case 'M':
            append_number(out, time.minute, 2);
            break;
        case 'S':
            append_number(out, time.second, 2);
            break;
        case 'j':
            append_number(out, day_of_year(time), 3);
            break;
        case '%':
            out.push_back('%');
            break;
        default:
            out.push_back('%');
            out.push_back(format[i]);
        }
    }
    return out;
}

std::optional<CalendarTime> parse_photo_time(std::string_view text)
{
    // Cameras pad the text with spaces or NULs.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    // Only a bare date (10) or a date with time (19) goes on, which keeps the fixed positions read
    // below inside the text.
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    if (!is_date_separator(text[4]) || text[7] != text[4])
        return std::nullopt;
    // A part that is not all digits becomes -1 and is turned away by the range checks at the end.
    CalendarTime time{digits_at(text, 0, 4), digits_at(text, 5, 2), digits_at(text, 8, 2), 0, 0, 0};
    if (text.size() == 19) {
        if (text[10] != ' ' && text[10] != 'T')
            return std::nullopt;
        if (text[13] != ':' || text[16] != ':')
            return std::nullopt;
        time.hour = digits_at(text, 11, 2);
        time.minute = digits_at(text, 14, 2);
        time.second = digits_at(text, 17, 2);
    }
    static const int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes DAYS. The table allows 29 February, and the last
    // condition then keeps it to leap years: 2024 passes, 2023 does not.
    const bool date_ok = time.year >= 1 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
                         time.day <= DAYS[time.month - 1] && (time.month != 2 || time.day < 29 || is_leap(time.year));
    // Second 60 is let through for a leap second.
    const bool time_ok = time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
                         time.second >= 0 && time.second <= 60;
    if (!date_ok || !time_ok)
        return std::nullopt;
    return time;
}

} // namespace brisolt
