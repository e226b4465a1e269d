#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisolt {

class CategoryMap;

/// (original path, new path), in the order of the input list.
using PathPair = std::pair<std::filesystem::path, std::filesystem::path>;
using PathPairs = std::vector<PathPair>;
/// (path as the caller gave it, written as text; message).
using ErrorPair = std::pair<std::string, std::string>;
/// A file that a run would not change, and why: the message the run would give it.
using RefusedFile = std::pair<std::filesystem::path, std::string>;

/// A remark on one pair of a preview: (position in Preview::pairs, message).
using PairNote = std::pair<std::size_t, std::string>;

/// What a preview shows: the pairs a run would produce, and the files it would refuse or
/// pass over, with why.
struct Preview
{
    PathPairs pairs;
    std::vector<RefusedFile> refused;
    /// Remarks on some pairs, by increasing position: how a file was placed, or a value
    /// taken from elsewhere than asked ("no photo date: modification date used").
    std::vector<PairNote> notes;

    bool operator==(const Preview& other) const
    {
        return pairs == other.pairs && refused == other.refused && notes == other.notes;
    }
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

    // Additions; their defaults give exactly the names of the settings above alone.
    std::string order = "listed";         ///< numbering order: "listed", "name" (natural), "modified", "size"
    bool descending = false;              ///< reverses that order (ties keep the list's order)
    std::int64_t step = 1;                ///< added to the number from one file to the next
    bool number_per_folder = false;       ///< the number starts again in each folder
    bool date_tokens = false;             ///< "custom" also fills {date}, {date:FORMAT}, {photo}, {photo:FORMAT}
    bool use_regex = false;               ///< find_text is a regular expression; replace_text may hold $1
    std::string applies_to = "name";      ///< what prefix, suffix, replace change: "name" (stem), "extension", "both"
    std::string letter_case = "keep";     ///< applied last: "keep", "lower", "upper", "title", "sentence"
    std::string case_applies_to = "name"; ///< what letter_case changes: "name", "extension", "both"
};

/// The settings of one organize run.
struct MoveOperation
{
    std::string mode = "extension";   ///< "extension", "category" or "date" (year/month); else no subfolder
    std::filesystem::path target_dir; ///< destination; empty names the working directory
    bool create_subfolders = true;    ///< put each file into a subfolder named by mode
    bool flatten = false;             ///< carried with the settings; nothing reads it

    // Additions for the "date" mode and the category map; the defaults change nothing.
    bool photo_date = false; ///< "date" mode: the photo's date, else the modification date
    /// "category" mode: the map to use; null for FILE_CATEGORIES.
    std::shared_ptr<const CategoryMap> categories;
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
