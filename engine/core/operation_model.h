#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisolt {

/// (original path, new path), in the order of the input list.
using PathPair = std::pair<std::filesystem::path, std::filesystem::path>;
using PathPairs = std::vector<PathPair>;
/// (path as the caller gave it, written as text; message).
using ErrorPair = std::pair<std::string, std::string>;
/// A file that a run would not change, and why: the message the run would give it.
using RefusedFile = std::pair<std::filesystem::path, std::string>;

/// What a preview shows: the pairs a run would produce, and the files it would refuse.
struct Preview
{
    PathPairs pairs;
    std::vector<RefusedFile> refused;

    bool operator==(const Preview& other) const { return pairs == other.pairs && refused == other.refused; }
};

enum class FileState
{
    PENDING,
    PROCESSING,
    COMPLETED,
    ERROR,
    CANCELLED,
    SKIPPED,
};

/// The lowercase text value of a state ("pending", ...).
std::string_view to_string(FileState state);

/// One file to be processed. Construction fills size, extension and category from the
/// disk when the path exists (links followed); otherwise the given values stay.
struct FileItem
{
    std::filesystem::path path;
    std::optional<std::filesystem::path> new_path;
    FileState state = FileState::PENDING;
    std::string error_message;
    std::int64_t size_bytes = 0;
    std::string hash_value; ///< lowercase hexadecimal digest
    std::string extension;  ///< lowercased, with its period
    std::string category;   ///< a FILE_CATEGORIES name or "other"

    explicit FileItem(std::filesystem::path path_, std::optional<std::filesystem::path> new_path_ = std::nullopt,
                      FileState state_ = FileState::PENDING, std::string error_message_ = {},
                      std::int64_t size_bytes_ = 0, std::string hash_value_ = {}, std::string extension_ = {},
                      std::string category_ = {});
};

/// The settings of one batch rename.
struct RenameOperation
{
    std::string mode = "prefix";    ///< "prefix", "suffix", "replace", "number" or "custom"
    std::string prefix;             ///< put before the stem
    std::string suffix;             ///< put after the stem
    std::string find_text;          ///< searched in the stem (case-sensitive)
    std::string replace_text;       ///< replacement for find_text
    std::int64_t start_number = 1;  ///< number of the first file of the list
    std::int64_t padding = 2;       ///< minimum width of a number, sign included
    std::string custom_pattern;     ///< {name}, {ext}, {number}, {index}
    bool preserve_extension = true; ///< keep the name's extension
};

/// The settings of one organize run.
struct MoveOperation
{
    std::string mode = "extension";   ///< "extension" or "category"; anything else: no subfolder
    std::filesystem::path target_dir; ///< destination; empty names the working directory
    bool create_subfolders = true;    ///< put each file into a subfolder named by mode
    bool flatten = false;             ///< carried with the settings; nothing reads it
};

/// The outcome of one batch rename or organize run.
/// successful + failed + skipped + cancelled == total.
struct OperationResult
{
    std::int64_t total = 0;        ///< paths given to the operation
    std::int64_t successful = 0;   ///< files renamed or moved
    std::int64_t failed = 0;       ///< files that could not be handled
    std::int64_t skipped = 0;      ///< files whose target equals their own path
    std::int64_t cancelled = 0;    ///< files not attempted after the cancel flag was set
    std::vector<ErrorPair> errors; ///< one per failed file, input order
    PathPairs operations;          ///< one per successful file, input order
    std::string history_id;        ///< history entry that recorded operations, or empty
};

} // namespace brisolt
