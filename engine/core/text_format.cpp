/*
 * Turns numbers into text whatever the locale, and checks, repairs and measures UTF-8 text. The
 * three UTF-8 functions share one loop: utf8_sequence_length judges the bytes at the current
 * position, and 0 marks a stray byte, which is rejected, replaced or counted as one character. No
 * state is kept between calls.
 */
#include "engine/core/text_format.h"

#include <cmath>
#include <cstdio>

#include "engine/core/utf8.h"

namespace brisolt {

std::string format_count(std::int64_t value)
{
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the smallest value does not overflow.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    // The first group takes the digits left over from threes, so no comma can lead: "12345" has 5
    // % 3 = 2, giving "12", then ",345".
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped.append(digits, 0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) {
        grouped += ',';
        grouped.append(digits, i, 3);
    }
    return negative ? "-" + grouped : grouped;
}

std::string format_fixed(double value, int decimals)
{
    // snprintf follows LC_NUMERIC; build the text from integers instead.
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    const double scale = std::pow(10.0, decimals);
    // Rounding before the split lets a carry reach the whole part: 1.996 with 2 decimals becomes
    // 200 units, "2.00".
    const double scaled = std::nearbyint(std::fabs(value) * scale);
    const auto units = static_cast<unsigned long long>(scaled);
    const auto whole = units / static_cast<unsigned long long>(scale);
    const auto fraction = units % static_cast<unsigned long long>(scale);
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals gives "0.00".
    std::string text = (value < 0 && units != 0 ? "-" : "") + std::to_string(whole);
    if (decimals > 0) {
        std::string digits = std::to_string(fraction);
        text += '.';
        // Restores the fraction's leading zeros: 105 units with 2 decimals leave 5, written "05".
        text += std::string(static_cast<std::size_t>(decimals) - digits.size(), '0') + digits;
    }
    return text;
}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_sequence_length(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string display_text(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8_sequence_length(bytes.substr(i));
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            // Skips a single byte, so that a valid sequence right after it is still found.
            ++i;
        } else {
            text.append(bytes, i, length);
            i += length;
        }
    }
    return text;
}

std::size_t utf8_length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t length = utf8_sequence_length(text.substr(i));
        i += length == 0 ? 1 : length;
    }
    return count;
}

} // namespace brisolt
