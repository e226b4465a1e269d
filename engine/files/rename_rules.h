#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/operation_model.h"
#include "engine/core/string_set.h"
#include "engine/files/file_facts.h"
#include "engine/platform/path_equality.h"
#include "engine/platform/presence_probe.h"
#include "engine/text/regex.h"

namespace brisolt {

/// The longest file name (one path component) that the file systems we write to accept.
inline constexpr std::size_t MAX_NAME_BYTES = 255;

/// The last component of `path` as bytes (what path::filename() gives, "" for a path
/// that ends with a separator), without building a path object: previews ask for it
/// several times per file on every keystroke.
std::string_view file_name_of(const std::filesystem::path& path);
/// The same for the path spelled `whole`.
std::string_view file_name_of_text(std::string_view whole);

/// The new name (one component, as bytes) that `operation` gives the file at `path`, the
/// file being at zero-based position `index` of its batch. Only the last component of
/// `path` is read; nothing is looked up on disk. Modes: "prefix", "suffix", "replace"
/// (in the stem only, left to right, case-sensitive), "number" (stem_<number>) and
/// "custom" ({name}, {ext}, {number}, {index}, filled in that order); any other mode
/// leaves the name unchanged. With preserve_extension false the extension is dropped.
std::string generate_new_name(const std::filesystem::path& path, const RenameOperation& operation,
                              std::int64_t index = 0);
/// The message of a file whose name a regular expression leaves as it is.
inline constexpr std::string_view REGEX_MATCHES_NOTHING = "Regular expression matches nothing";
/// The remark on a file named by {photo} that has no photo date.
inline constexpr std::string_view PHOTO_DATE_FALLBACK = "No photo date: modification date used";

class Regex;

/// What generating one name needs beyond the file and the settings.
struct NameContext
{
    std::int64_t index = 0;           ///< position in the batch, in its numbering order: {index}
    std::int64_t number_position = 0; ///< position the number counts (within the folder when asked)
    const FileFacts* facts = nullptr; ///< the file's facts; read from disk on demand when null
    const Regex* regex = nullptr;     ///< find_text compiled, for use_regex; compiled on demand when null
};

/// A generated name, or why there is none, with a remark for the preview.
struct GeneratedName
{
    std::string name;
    std::optional<std::string> refusal; ///< the file cannot be renamed: why
    std::optional<std::string> note;    ///< a remark, or why the name stays as it is
};

/// generate_new_name() with every addition of RenameOperation: the number is start_number +
/// number_position * step; "prefix", "suffix" and "replace" act on what applies_to names
/// (the stem, the extension without its period, or the whole name); "replace" with
/// use_regex replaces every match of find_text, $1 in replace_text standing for a group;
/// "custom" with date_tokens also fills {date}, {date:FORMAT}, {photo} and {photo:FORMAT} (the modification
/// time, or the time the photo was taken, written by format_calendar_time(); FORMAT
/// defaults to %Y-%m-%d) before any other placeholder; letter_case is applied last.
/// Refuses an invalid expression or replacement, and a date token without a value; notes
/// an expression that matches nothing and a photo date replaced by the modification date.
/// Reads the file's facts from disk only when the pattern needs them and `context` has none.
GeneratedName generate_name(const std::filesystem::path& path, const RenameOperation& operation,
                            const NameContext& context);

/// The message of a replacement that the expression cannot fill in.
std::string replacement_refusal(const std::string& error);

/// start_number + index as decimal digits, left-padded with zeros to `padding`
/// characters (a minus sign comes first and counts towards the width); never cut.
std::string number_text(std::int64_t number, std::int64_t padding);

/// Why a generated name cannot be used, or nullopt when it can. Tested in this order:
/// empty, "." or ".."; a forbidden character (< > : " / \ | ? * or NUL); a trailing
/// space or period; more than MAX_NAME_BYTES bytes.
std::optional<std::string> validate_filename(std::string_view name);

/// Why `path` cannot take part in a rename or an organize run, or nullopt. A path that
/// is not valid UTF-8 is refused: the history stores paths as UTF-8 text, and such a
/// file could neither be recorded nor restored.
std::optional<std::string> check_recordable_path(const std::filesystem::path& path);
/// The same test for a name or path given as bytes.
std::optional<std::string> check_recordable_text(std::string_view bytes);

/// A path that is neither in `existing_paths` nor present on disk (links followed, so a
/// broken link counts as absent): `target_path` itself when free, otherwise
/// <folder>/<stem>_<n><ext> for the first free n = 1, 2, 3, ... Does not add its result
/// to the set; the caller does.
std::filesystem::path check_collision(const std::filesystem::path& target_path, const PathSet& existing_paths);

/// The targets chosen so far in one batch, compared with the platform's path equality.
/// The batches keep their keys as plain text: cheaper to copy and hash than paths.
class UsedTargets
{
public:
    UsedTargets() = default;

    /// The set for a preview of `files` paths. Presence on disk may be answered from
    /// folder listings (a snapshot: right while nothing changes), read within a budget
    /// proportional to the batch; sources tested through probe() share those listings.
    /// The search for a free numbered name goes on from where the last search for the
    /// same target ended, so a batch of targets that all collide costs linear time; the
    /// names are those of a search from 1 as long as nothing on disk goes away meanwhile.
    /// (An execution, whose own renames vacate names, uses the default set instead.)
    static UsedTargets for_preview(std::size_t files);

    void reserve(std::size_t count) { _keys.reserve(count); }
    bool contains(const std::filesystem::path& path) const { return _keys.contains(path_key(path)); }

    /// check_collision against this set, then adds the result to it: `target_path` when
    /// free, otherwise the first free <folder>/<stem>_<n><ext>. The path stays reserved
    /// whatever the caller then does with it.
    std::filesystem::path claim(std::filesystem::path target_path);
    /// claim() of the path spelled `target`, parsed only once, into the path returned.
    std::filesystem::path claim_text(std::string target);

    /// The presence test that claim() uses, for the batch's other paths.
    PresenceProbe& probe() { return _probe; }

private:
    explicit UsedTargets(PresenceProbe probe) : _probe(std::move(probe)) {}

    /// Reserves `target` or, when it is taken, the numbered name returned.
    std::optional<std::string> _claim(const std::string& target);

    StringSet _keys;
    PresenceProbe _probe;                     ///< presence on disk, by the folder most targets share
    bool _remember_counters = false;          ///< set for previews, see for_preview()
    StringSet _numbered;                      ///< targets that needed a counter, exactly as given
    std::vector<std::uint64_t> _next_counter; ///< by number in _numbered: every lower counter is taken
};

/// Whether something exists at `path`, links followed. One stat call; any error,
/// a missing folder or a refused search included, counts as absent.
bool path_present(const std::filesystem::path& path) noexcept;

} // namespace brisolt
