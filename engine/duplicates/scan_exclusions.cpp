/*
 * Sorts the patterns once into three lists, so that each later question only runs the matchers
 * that apply to it. An empty list matches nothing, and empty patterns are left out.
 */
#include "engine/duplicates/scan_exclusions.h"

#include <algorithm>

#include "engine/duplicates/duplicates.h"

namespace brisolt {
namespace {

bool any_matches(const std::vector<WildcardPattern>& patterns, std::string_view text)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [text](const WildcardPattern& pattern) { return pattern.matches(text); });
}

} // namespace

ScanExclusions::ScanExclusions(const std::vector<std::string>& folder_patterns,
                               const std::vector<std::string>& name_patterns)
{
    // The views are trimmed, not the caller's strings. Trimming comes before the search for '/',
    // so "cache/" ends up among the names while "a/b/" becomes "a/b" and is matched against paths.
    for (std::string_view pattern : folder_patterns) {
        // "cache/" names folders called cache; "/" alone would name the root of everything
        // and is kept as it stands.
        while (pattern.size() > 1 && pattern.back() == '/')
            pattern.remove_suffix(1);
        if (pattern.empty())
            continue;
        (pattern.find('/') == std::string_view::npos ? _folder_names : _folder_paths).emplace_back(pattern);
    }
    for (const std::string& pattern : name_patterns) {
        if (!pattern.empty())
            _names.emplace_back(pattern);
    }
}

bool ScanExclusions::excludes_folder(std::string_view path, std::string_view name) const
{
    return any_matches(_folder_names, name) || any_matches(_folder_paths, path);
}

bool ScanExclusions::excludes_name(std::string_view name) const
{
    return any_matches(_names, name);
}

// The pattern is stored untrimmed: "cache/" goes to the folders with its '/', "*.tmp" to the
// names.
void add_exclusion(DuplicateScanOptions& options, const std::string& pattern)
{
    (pattern.find('/') != std::string::npos ? options.excluded_folders : options.excluded_names).push_back(pattern);
}

} // namespace brisolt
