#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// A compiled shell-style wildcard pattern for whole file names (one path component).
///
/// - `*` matches any run of characters, none included, dots included (a leading dot too);
/// - `?` matches exactly one character;
/// - `[...]` matches one character listed in it; `a-z` inside it is the range between the
///   two characters (a range whose end comes before its start matches nothing); a `!`
///   right after the `[` negates the set; a `]` right after `[` or `[!` is a member; a `[`
///   without a closing `]` is an ordinary character;
/// - every other character, the backslash included, matches itself (no escapes).
///
/// Matching is case-sensitive and works on characters, not bytes: names and patterns are
/// read as UTF-8, and a byte that does not start a valid sequence counts as one character
/// of its own (it matches `?`, itself, and nothing else). Any pattern is accepted.
/// Matching costs at most O(pattern length x name length): a `*` is retried from the
/// last star only, never recursively. Immutable once built; safe to share between threads.
class WildcardPattern
{
public:
    explicit WildcardPattern(std::string_view pattern);

    /// Whether the whole of `name` matches the pattern.
    bool matches(std::string_view name) const;

private:
    enum class Kind : std::uint8_t
    {
        LITERAL,
        ANY_ONE,
        ANY_RUN,
        SET
    };
    struct Token
    {
        Kind kind = Kind::LITERAL;
        bool negated = false;    ///< SET only
        char32_t value = 0;      ///< LITERAL only
        std::uint32_t first = 0; ///< SET only: its ranges are _ranges[first, first + count)
        std::uint32_t count = 0;
    };
    struct Range
    {
        char32_t low;
        char32_t high;
    };

    std::size_t _parse_set(const std::vector<char32_t>& chars, const std::vector<std::size_t>& next_close,
                           std::size_t open);
    bool _token_matches(const Token& token, char32_t c) const;

    std::vector<Token> _tokens;
    std::vector<Range> _ranges;
};

/// One-off match of `name` against `pattern`; see WildcardPattern.
bool wildcard_match(std::string_view pattern, std::string_view name);

} // namespace brisolt
