#include "engine/core/letter_case.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

/// (lowercase form, capital) for every capital of the table, sorted by lowercase form;
/// where two capitals share a form the lower code point wins ("K", not the Kelvin sign).
const std::vector<std::pair<std::uint32_t, std::uint32_t>>& uppercase_pairs()
{
    static const auto pairs = [] {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> built;
        for (const LowercaseRun& run : LOWERCASE_RUNS)
            for (std::uint32_t i = 0; i < run.count; ++i) {
                const std::uint32_t capital = run.first + i * run.stride;
                if (capital == 0x1E9E)
                    continue; // capital sharp s: "ß" has no one-letter uppercase form
                built.emplace_back(static_cast<std::uint32_t>(static_cast<std::int64_t>(capital) + run.delta), capital);
            }
        built.emplace_back(0x03C2, 0x03A3); // final sigma, which no capital lowercases to
        std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        built.erase(
            std::unique(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            built.end());
        return built;
    }();
    return pairs;
}

std::uint32_t upper_code_point(std::uint32_t code_point)
{
    if (code_point < 0x80)
        return code_point >= 'a' && code_point <= 'z' ? code_point - 'a' + 'A' : code_point;
    const auto& pairs = uppercase_pairs();
    const auto found = std::lower_bound(pairs.begin(), pairs.end(), code_point,
                                        [](const auto& pair, std::uint32_t point) { return pair.first < point; });
    return found != pairs.end() && found->first == code_point ? found->second : code_point;
}

/// Whether `code_point` has a different form in the other letter case.
bool is_cased(std::uint32_t code_point)
{
    return lower_code_point(code_point) != code_point || upper_code_point(code_point) != code_point;
}

/// Whether `code_point` continues a word for title_case(): a letter, a digit, an apostrophe.
bool is_word_part(std::uint32_t code_point)
{
    if (is_cased(code_point) || (code_point >= '0' && code_point <= '9') || code_point == '\'' || code_point == 0x2019)
        return true;
    // Letters without a case pair ("ß", scripts without case); punctuation and symbols
    // outside ASCII sit in the blocks excluded here.
    const bool latin_letter = code_point >= 0xC0 && code_point <= 0x24F && code_point != 0xD7 && code_point != 0xF7;
    const bool punctuation = code_point < 0x370 || (code_point >= 0x2000 && code_point <= 0x2BFF) ||
                             (code_point >= 0x3000 && code_point <= 0x303F);
    return latin_letter || !punctuation;
}

/// `text` with each well-formed code point replaced by map(code point, whether a letter
/// or digit was met before in the text, the code point before); stray bytes are kept.
template <typename Map> std::string map_code_points(std::string_view text, const Map& map)
{
    std::string mapped;
    mapped.reserve(text.size());
    std::uint32_t previous = ' ';
    bool letter_seen = false;
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) {
            mapped.push_back(text.front());
            text.remove_prefix(1);
            previous = 0xFFFD;
            continue;
        }
        const std::uint32_t code_point = decode(text, length);
        append_utf8(mapped, map(code_point, letter_seen, previous));
        letter_seen = letter_seen || is_word_part(code_point);
        previous = code_point;
        text.remove_prefix(length);
    }
    return mapped;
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

std::string uppercase(std::string_view text)
{
    return map_code_points(text, [](std::uint32_t point, bool, std::uint32_t) { return upper_code_point(point); });
}

std::string title_case(std::string_view text)
{
    return map_code_points(text, [](std::uint32_t point, bool, std::uint32_t previous) {
        return is_word_part(previous) ? lower_code_point(point) : upper_code_point(point);
    });
}

std::string sentence_case(std::string_view text)
{
    return map_code_points(text, [](std::uint32_t point, bool letter_seen, std::uint32_t) {
        return letter_seen ? lower_code_point(point) : upper_code_point(point);
    });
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
