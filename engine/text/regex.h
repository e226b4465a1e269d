#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace brisolt {

/// A compiled regular expression with linear-time matching: no pattern, however written,
/// makes a search take more than time proportional to pattern length times text length,
/// so `(a+)+$` on a long name returns as quickly as `a`. The syntax is the usual one
/// (classes, groups, alternation, repetition, anchors) without back-references or
/// look-around, which cannot be matched in linear time. Text is read as UTF-8.
///
/// Compiling never throws: a pattern that cannot be used gives an object whose error()
/// says why. A compiled object is immutable and may be shared and used from any thread.
class Regex
{
public:
    /// Compiles `pattern`; case-sensitive unless `ignore_case`.
    explicit Regex(std::string_view pattern, bool ignore_case = false);

    /// Whether the pattern compiled.
    bool ok() const { return _error.empty(); }
    /// Why the pattern did not compile (the library's English text), or empty.
    const std::string& error() const { return _error; }
    /// How many capture groups the pattern has; 0 when it did not compile.
    int group_count() const;

    /// Whether the pattern matches anywhere in `text`. False when it did not compile.
    bool search(std::string_view text) const;

    /// Why `replacement` cannot be used with this pattern (a `$n` beyond its groups), or
    /// nullopt. See replace_all() for its syntax.
    std::optional<std::string> check_replacement(std::string_view replacement) const;

    /// `text` with every non-overlapping match, found from left to right, replaced by
    /// `replacement`, in which `$0` stands for the whole match, `$1` to `$9` for the
    /// capture groups (empty when a group took no part) and `$$` for a dollar sign; any
    /// other character, a backslash included, is copied as it is. `matches` (when not
    /// null) receives the number of matches. The text is returned unchanged when the
    /// pattern did not compile or the replacement is refused by check_replacement().
    std::string replace_all(std::string_view text, std::string_view replacement, std::size_t* matches = nullptr) const;

private:
    std::shared_ptr<const re2::RE2> _compiled; ///< null when the pattern did not compile
    std::string _error;
};

/// The message of a regular expression that does not compile: "Invalid regular expression:
/// " and the library's own words (`error`).
std::string regex_refusal(const std::string& error);

} // namespace brisolt
