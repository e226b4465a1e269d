#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/duplicates/keep_rules.h"

namespace brisolt::scan {

enum class Command
{
    HELP,
    VERSION,
    DUPLICATES,
    STORAGE,
    SEARCH,
    HASH,
};

/// What the command line asks for. Fields that a command does not use keep their defaults.
struct ScanRequest
{
    Command command = Command::HELP;
    std::filesystem::path directory;                      // the folder of duplicates (the first), storage and search
    std::vector<std::filesystem::path> directories;       // duplicates: every DIR, in order
    std::vector<std::filesystem::path> files;             // the files of hash
    bool recursive = true;                                // duplicates: false with --no-recursive
    std::int64_t min_size = 0;                            // duplicates: --min-size, bytes
    std::optional<KeepRule> keep_rule;                    // duplicates: --keep, or IN_FOLDER with --keep-in
    std::filesystem::path keep_folder;                    // duplicates: --keep-in
    std::vector<std::filesystem::path> reference_folders; // duplicates: --reference, repeatable
    std::vector<std::string> exclusions;                  // duplicates: --exclude, repeatable; with a '/' a folder
                                                          // pattern, else a file name pattern
    bool use_cache = true;                                // duplicates: false with --no-cache
    int top_n = 20;                                       // storage: --top
    std::optional<int> tree_depth;                        // storage: --tree, folder levels to list (0 = the root)
    bool disk_usage = false;                              // storage: --disk-usage, sizes as allocated bytes
    std::filesystem::path snapshot_file;                  // storage: --snapshot, where to keep this scan
    std::filesystem::path compare_file;                   // storage: --compare, a kept scan to compare with
    std::string name_pattern;                             // search: --name, a wildcard pattern, or --regex
    bool name_is_regex = false;                           // search: the pattern came with --regex
    bool ignore_case = false;                             // search: --ignore-case
    std::optional<std::int64_t> newer;                    // search: --newer, seconds since 1970
    std::optional<std::int64_t> older;                    // search: --older, seconds since 1970
    bool skip_hidden = false;                             // search: --no-hidden (--hidden: false)
    std::vector<std::filesystem::path> excluded_folders;  // search: --exclude, repeatable
    std::string extension;                                // search: --ext
    std::int64_t min_kb = 0;                              // search: --min-kb, 0 = no lower bound
    std::int64_t max_mb = 0;                              // search: --max-mb, 0 = no upper bound
    bool progress = false;                                // --progress: report progress on standard error
};

/// A command line that cannot be followed; what() is one line for the user.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Reads the arguments that follow the program name. Options take their value as the next
/// argument or after '=' (--top=5); "--" ends the options. Paths are kept as the bytes
/// given. Nothing is looked up on disk. Raises UsageError.
ScanRequest parse_arguments(const std::vector<std::string>& args);

/// The help text printed for --help and after a usage error.
extern const char* const USAGE;

} // namespace brisolt::scan
