#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/search/wildcard.h"

namespace brisolt {

/// The folders and file names a duplicate scan leaves out, compiled once per scan.
///
/// A folder pattern without a '/' is matched against a folder's name; one that holds a '/'
/// against the folder's whole path as the walk spells it (the root as given, then the
/// names below it, no '/' at the end). A '/' at the end of a folder pattern only says
/// that it names folders and is dropped before matching ("cache/" is "cache"). Name patterns
/// are matched against a file's name. Patterns are those of WildcardPattern: `*` also
/// matches '/', so "*/build" excludes every folder called build. Immutable once built.
class ScanExclusions
{
public:
    ScanExclusions(const std::vector<std::string>& folder_patterns, const std::vector<std::string>& name_patterns);

    /// Whether the folder named `name`, whose whole path is `path`, is left out with its
    /// subtree. `path` is only read when a pattern holds a '/' (see needs_folder_paths).
    bool excludes_folder(std::string_view path, std::string_view name) const;
    /// Whether a file named `name` is left out.
    bool excludes_name(std::string_view name) const;

    /// Whether any folder pattern is matched against whole paths.
    bool needs_folder_paths() const { return !_folder_paths.empty(); }
    /// Whether any folder pattern is set.
    bool excludes_folders() const { return !_folder_names.empty() || !_folder_paths.empty(); }

private:
    std::vector<WildcardPattern> _folder_names; // matched against a folder's name
    std::vector<WildcardPattern> _folder_paths; // matched against a folder's whole path
    std::vector<WildcardPattern> _names;        // matched against a file's name
};

struct DuplicateScanOptions;

/// Adds one exclusion pattern as the user writes it: a pattern that holds a '/' (anywhere,
/// the end included) names folders, any other a file name.
void add_exclusion(DuplicateScanOptions& options, const std::string& pattern);

} // namespace brisolt
