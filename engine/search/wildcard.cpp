#include "engine/search/wildcard.h"

#include <algorithm>

#include "engine/core/utf8.h"

namespace brisolt {
namespace {

/// Stray bytes are mapped above the Unicode range so that they equal only themselves.
constexpr char32_t STRAY_BYTE_BASE = 0x110000;

struct Decoded
{
    char32_t value;
    std::size_t length;
};

/// Decodes the multi-byte character at text[i] (its first byte is not ASCII): a
/// well-formed UTF-8 sequence as utf8_sequence_length finds it, or else the single byte
/// as a stray character.
Decoded decode_sequence(std::string_view text, std::size_t i)
{
    text.remove_prefix(i);
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0)
        return {STRAY_BYTE_BASE + lead, 1};
    // A valid sequence: the lead byte's payload bits, then six bits from each continuation byte.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[k]) & 0x3Fu);
    return {value, length};
}

/// Decodes the character at text[i]. Small enough to be inlined into the matcher's loop,
/// so that ASCII, the bulk of most names, costs no call.
inline Decoded decode_at(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};
    return decode_sequence(text, i);
}

std::vector<char32_t> decode_all(std::string_view text)
{
    std::vector<char32_t> chars;
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        chars.push_back(d.value);
        i += d.length;
    }
    return chars;
}

} // namespace

WildcardPattern::WildcardPattern(std::string_view pattern)
{
    const std::vector<char32_t> chars = decode_all(pattern);
    // next_close[i]: index of the first `]` at or after i (chars.size() when none), so that
    // parsing stays linear even for thousands of unclosed `[`.
    std::vector<std::size_t> next_close(chars.size() + 1, chars.size());
    for (std::size_t i = chars.size(); i-- > 0;)
        next_close[i] = chars[i] == U']' ? i : next_close[i + 1];
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c == U'*') {
            // A run of stars is one star; keeping one backtrack point is what bounds the cost.
            if (_tokens.empty() || _tokens.back().kind != Kind::ANY_RUN)
                _tokens.push_back({Kind::ANY_RUN});
            ++i;
        } else if (c == U'?') {
            _tokens.push_back({Kind::ANY_ONE});
            ++i;
        } else if (const std::size_t next = c == U'[' ? _parse_set(chars, next_close, i) : 0; next != 0) {
            i = next;
        } else {
            Token literal;
            literal.value = c;
            _tokens.push_back(literal);
            ++i;
        }
    }
}

/// Parses the set opening at chars[open]. Returns the index after its closing `]`, or 0
/// when the set is never closed (the `[` is then an ordinary character).
std::size_t WildcardPattern::_parse_set(const std::vector<char32_t>& chars, const std::vector<std::size_t>& next_close,
                                        std::size_t open)
{
    std::size_t start = open + 1;
    const bool negated = start < chars.size() && chars[start] == U'!';
    if (negated)
        ++start;
    // A `]` first in the set is a member, so the search for the end starts after it.
    const std::size_t search_from = start < chars.size() && chars[start] == U']' ? start + 1 : start;
    const std::size_t close = next_close[std::min(search_from, chars.size())];
    if (close == chars.size())
        return 0;

    Token set;
    set.kind = Kind::SET;
    set.negated = negated;
    set.first = static_cast<std::uint32_t>(_ranges.size());
    for (std::size_t p = start; p < close;) {
        if (p + 2 < close && chars[p + 1] == U'-') {
            if (chars[p] <= chars[p + 2]) // a reversed range matches nothing
                _ranges.push_back({chars[p], chars[p + 2]});
            p += 3;
        } else {
            _ranges.push_back({chars[p], chars[p]});
            ++p;
        }
    }
    set.count = static_cast<std::uint32_t>(_ranges.size() - set.first);
    _tokens.push_back(set);
    return close + 1;
}

bool WildcardPattern::_token_matches(const Token& token, char32_t c) const
{
    switch (token.kind) {
    case Kind::LITERAL:
        return token.value == c;
    case Kind::ANY_ONE:
        return true;
    case Kind::SET: {
        const auto begin = _ranges.begin() + token.first;
        const bool listed =
            std::any_of(begin, begin + token.count, [c](const Range& r) { return r.low <= c && c <= r.high; });
        return listed != token.negated;
    }
    case Kind::ANY_RUN:
        break;
    }
    return false;
}

bool WildcardPattern::matches(std::string_view name) const
{
    // Greedy scan with a single backtrack point: every token but `*` takes exactly one
    // character, so on a mismatch only the last `*` needs to take one more character.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::size_t t = 0, n = 0;
    std::size_t star_token = NONE, star_name = 0;
    while (n < name.size()) {
        if (t < _tokens.size() && _tokens[t].kind == Kind::ANY_RUN) {
            star_token = ++t;
            star_name = n;
            continue;
        }
        const Decoded c = decode_at(name, n);
        if (t < _tokens.size() && _token_matches(_tokens[t], c.value)) {
            ++t;
            n += c.length;
            continue;
        }
        if (star_token == NONE)
            return false;
        star_name += decode_at(name, star_name).length;
        n = star_name;
        t = star_token;
    }
    while (t < _tokens.size() && _tokens[t].kind == Kind::ANY_RUN)
        ++t;
    return t == _tokens.size();
}

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    return WildcardPattern(pattern).matches(name);
}

} // namespace brisolt
