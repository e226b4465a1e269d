#include "engine/text/regex.h"

#include <re2/re2.h>

namespace brisolt {
namespace {

/// Past this size of compiled program a pattern is refused rather than built: a few
/// nested counted repetitions ("(a{1000}){1000}") would otherwise take hundreds of MiB.
constexpr std::int64_t PROGRAM_MEMORY = 8 << 20;

/// `replacement` in the library's own rewrite syntax, where backslash-digit names a group
/// and a backslash must be doubled; nullopt for a `$` followed by neither a digit nor `$`.
std::optional<std::string> library_rewrite(std::string_view replacement)
{
    std::string rewrite;
    rewrite.reserve(replacement.size() + 4);
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c == '\\') {
            rewrite.append("\\\\");
        } else if (c != '$') {
            rewrite.push_back(c);
        } else if (i + 1 < replacement.size() && replacement[i + 1] == '$') {
            rewrite.push_back('$');
            ++i;
        } else if (i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
            rewrite.push_back('\\');
            rewrite.push_back(replacement[++i]);
        } else {
            return std::nullopt;
        }
    }
    return rewrite;
}

} // namespace

Regex::Regex(std::string_view pattern, bool ignore_case)
{
    RE2::Options options;
    options.set_log_errors(false); // the error is returned to the caller instead
    options.set_case_sensitive(!ignore_case);
    options.set_max_mem(PROGRAM_MEMORY);
    auto compiled = std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!compiled->ok()) {
        _error = compiled->error().empty() ? std::string("invalid regular expression") : compiled->error();
        return;
    }
    _compiled = std::move(compiled);
}

int Regex::group_count() const
{
    return _compiled ? _compiled->NumberOfCapturingGroups() : 0;
}

bool Regex::search(std::string_view text) const
{
    return _compiled && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *_compiled);
}

std::optional<std::string> Regex::check_replacement(std::string_view replacement) const
{
    const std::optional<std::string> rewrite = library_rewrite(replacement);
    if (!rewrite)
        return std::string("a $ must be followed by a digit or another $");
    if (!_compiled)
        return std::nullopt;
    std::string error;
    if (!_compiled->CheckRewriteString(*rewrite, &error))
        return error;
    return std::nullopt;
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement, std::size_t* matches) const
{
    if (matches != nullptr)
        *matches = 0;
    std::string result(text);
    const std::optional<std::string> rewrite = library_rewrite(replacement);
    if (!_compiled || !rewrite || check_replacement(replacement))
        return result;
    const int count = RE2::GlobalReplace(&result, *_compiled, *rewrite);
    if (matches != nullptr)
        *matches = static_cast<std::size_t>(count);
    return result;
}

std::string regex_refusal(const std::string& error)
{
    return "Invalid regular expression: " + error;
}

} // namespace brisolt
