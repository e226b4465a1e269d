#include "engine/core/letter_case.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/lowercase_table.h"
#include "engine/core/utf8.h"

namespace brisolt {
namespace {

/// The code point of a well-formed sequence of `length` bytes.
std::uint32_t decode(std::string_view sequence, std::size_t length)
{
    const auto byte = [sequence](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    if (length == 1)
        return byte(0);
    const unsigned char lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    std::uint32_t code_point = byte(0) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (byte(i) & 0x3Fu);
    return code_point;
}

void append_utf8(std::string& out, std::uint32_t code_point)
{
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        put(0xC0 | (code_point >> 6));
        put(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        put(0xE0 | (code_point >> 12));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    } else {
        put(0xF0 | (code_point >> 18));
        put(0x80 | ((code_point >> 12) & 0x3F));
        put(0x80 | ((code_point >> 6) & 0x3F));
        put(0x80 | (code_point & 0x3F));
    }
}

std::uint32_t lower_code_point(std::uint32_t code_point)
{
    // The last run that starts at or before the code point is the only one that can hold it.
    const auto after = std::upper_bound(LOWERCASE_RUNS.begin(), LOWERCASE_RUNS.end(), code_point,
                                        [](std::uint32_t point, const LowercaseRun& run) { return point < run.first; });
    if (after == LOWERCASE_RUNS.begin())
        return code_point;
    const LowercaseRun& run = *(after - 1);
    const std::uint32_t offset = code_point - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= run.count)
        return code_point;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(code_point) + run.delta);
}

bool is_white_space(std::uint32_t code_point)
{
    if (code_point == ' ' || (code_point >= '\t' && code_point <= '\r'))
        return true;
    switch (code_point) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

/// The length of the white space character that starts `text`, or 0.
std::size_t leading_space_length(std::string_view text)
{
    const std::size_t length = utf8_sequence_length(text);
    return length > 0 && is_white_space(decode(text, length)) ? length : 0;
}

/// The length of the white space character that ends `text`, or 0. White space characters
/// are at most three bytes long.
std::size_t trailing_space_length(std::string_view text)
{
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        if (utf8_sequence_length(tail) == length)
            return is_white_space(decode(tail, length)) ? length : 0;
    }
    return 0;
}

} // namespace

std::string lowercase(std::string_view text)
{
    std::string lowered;
    lowered.reserve(text.size());
    while (!text.empty()) {
        const unsigned char lead = static_cast<unsigned char>(text.front());
        if (lead < 0x80) { // most names are ASCII: no table look-up for them
            lowered.push_back(lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead - 'A' + 'a') : text.front());
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) { // a stray byte stays, and the next byte starts afresh
            lowered.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        append_utf8(lowered, lower_code_point(decode(text, length)));
        text.remove_prefix(length);
    }
    return lowered;
}

std::string_view trim_white_space(std::string_view text)
{
    while (const std::size_t length = leading_space_length(text))
        text.remove_prefix(length);
    while (const std::size_t length = trailing_space_length(text))
        text.remove_suffix(length);
    return text;
}

} // namespace brisolt
