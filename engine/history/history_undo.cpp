// HistoryManager: undo.
#include "engine/history/history.h"

#include <algorithm>

#include "engine/core/name_parts.h"
#include "engine/core/text_format.h"
#include "engine/history/history_file.h"
#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"
#include "engine/platform/file_move.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/trash_records.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// The n-th name tried for a file going back to `original`: the original itself, then
/// "<stem>_restored_<n><ext>" in the same folder, always built from the original name.
fs::path restore_candidate(const fs::path& original, int n)
{
    if (n == 0)
        return original;
    const NameParts parts = split_name(original.filename().native());
    return original.parent_path() / (parts.stem + "_restored_" + std::to_string(n) + parts.extension);
}

bool entry_exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

/// Moves `from` to the first free candidate name for `original`, which it stores in
/// `placed`. A name that is taken, or taken between the test and the move, gives way to
/// the next one. Within a volume this is a rename that never replaces; across volumes the
/// file is copied and its source removed, so that an organize run onto another drive can
/// be undone too.
std::error_code move_back(const fs::path& from, const fs::path& original, fs::path& placed)
{
    for (int n = 0;; ++n) {
        const fs::path candidate = restore_candidate(original, n);
        if (entry_exists(candidate))
            continue;
        const std::error_code error = move_file_no_replace(from, candidate);
        if (error != std::errc::file_exists) {
            placed = candidate;
            return error;
        }
    }
}

/// What restoring one pair came to: on success the path the file now has; otherwise the
/// text for the user's message and the reason alone, for the file's row.
struct Restored
{
    fs::path placed;
    std::string message; ///< empty on success
    std::string reason;
};

Restored restore_pair(const HistoryPair& pair)
{
    const fs::path original(pair.first);
    const fs::path renamed(pair.second);
    std::error_code error;
    const bool present = fs::exists(renamed, error);
    if (!error && !present)
        return {{}, "File not found: " + pair.second, "File not found"};
    if (!error && original.has_parent_path())
        fs::create_directories(original.parent_path(), error);
    fs::path placed;
    if (!error)
        error = move_back(renamed, original, placed);
    if (error)
        return {{}, "Failed to restore " + pair.second + ": " + error.message(), error.message()};
    return {placed, {}, {}};
}

/// Takes one file of a "trash" entry out of the trash to its original path, once the
/// trash's record still names that path, and then drops the record.
Restored restore_trashed(const HistoryPair& pair)
{
    const fs::path original(pair.first);
    const fs::path in_trash(pair.second);
    switch (trashed_state(in_trash, original)) {
    case TrashedState::unreachable:
        return {{},
                "Trash not reachable for " + pair.first + ": " + in_trash.parent_path().string(),
                "Trash not reachable"};
    case TrashedState::gone:
        return {{}, "Not in the trash any more: " + pair.first, "Not in the trash any more"};
    case TrashedState::present:
        break;
    }
    std::error_code error;
    if (original.has_parent_path())
        fs::create_directories(original.parent_path(), error);
    fs::path placed;
    if (!error)
        error = move_back(in_trash, original, placed);
    if (error)
        return {{}, "Failed to restore " + pair.first + ": " + error.message(), error.message()};
    // A record left behind only shows a dead item in the trash; the file itself is back.
    forget_trash_record(in_trash);
    return {placed, {}, {}};
}

/// Gives one copy of a "hardlink" entry bytes of its own again, once it is still a link of
/// the kept file.
Restored restore_linked(const HistoryPair& pair)
{
    const fs::path copy(pair.first);
    const std::error_code error = copy_out_of_link(copy, fs::path(pair.second));
    if (error == LinkError::NOT_LINKED)
        return {{}, "No longer a link to " + pair.second + ": " + pair.first, error.message()};
    if (error)
        return {{}, "Failed to restore " + pair.first + ": " + error.message(), error.message()};
    return {copy, {}, {}};
}

bool is_trash(const HistoryEntry& entry)
{
    return entry.operation_type == TRASH_OPERATION;
}

bool is_hardlink(const HistoryEntry& entry)
{
    return entry.operation_type == HARDLINK_OPERATION;
}

bool is_known_kind(const HistoryEntry& entry)
{
    return entry.operation_type == RENAME_OPERATION || entry.operation_type == MOVE_OPERATION || is_trash(entry) ||
           is_hardlink(entry);
}

/// Restores one pair of `entry` the way its kind needs.
Restored restore(const HistoryEntry& entry, const HistoryPair& pair)
{
    if (is_trash(entry))
        return restore_trashed(pair);
    if (is_hardlink(entry))
        return restore_linked(pair);
    return restore_pair(pair);
}

/// The path the user knows a pair's file by: where it was for "trash", the copy for
/// "hardlink", its new path for the others.
const std::string& known_path(const HistoryEntry& entry, const HistoryPair& pair)
{
    return is_trash(entry) || is_hardlink(entry) ? pair.first : pair.second;
}

/// "Restaurando {n:,} de {total:,} · {name}", grouped as the other engines write counts.
std::string restoring_text(std::size_t number, std::size_t total, const std::string& renamed)
{
    return "Restaurando " + format_count(static_cast<std::int64_t>(number)) + " de " +
           format_count(static_cast<std::int64_t>(total)) + " · " + display_text(fs::path(renamed).filename().string());
}

/// An undo that touched no file, with its message.
UndoResult refused(std::string message)
{
    UndoResult result;
    result.message = std::move(message);
    return result;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

/// An undo refused because the later entry `later` changed `shared`, one of the entry's files.
UndoResult blocked(const HistoryEntry& entry, const HistoryEntry& later, const std::string& shared)
{
    UndoResult result =
        refused("Undo the later " + later.operation_type + " of " + shown_history_time(later.timestamp) +
                " first: it changed " + fs::path(shared).filename().string());
    result.operation_type = entry.operation_type;
    result.blocked_by = later;
    return result;
}

} // namespace

UndoResult HistoryManager::undo(const std::string& entry_id, const UndoControl& control)
{
    const std::lock_guard lock(_mutex);
    if (!_history.get_entry(entry_id))
        return refused("History entry not found");
    // The file's lock is kept until the undo is saved, so that two running copies never
    // undo one entry both.
    std::optional<FileLock> file_lock;
    if (_history_file && !_leads_to_other_than_a_file()) {
        file_lock.emplace(_lock_file(), HISTORY_LOCK_PATIENCE);
        if (file_lock->timed_out())
            return refused(HISTORY_BUSY);
        const bool was_on_disk = _synced_ids.count(entry_id) != 0;
        try {
            _refresh(SaveMode::merge);
        } catch (const std::exception&) {
        }
        if (was_on_disk && !_history.get_entry(entry_id))
            return refused(ALREADY_UNDONE_ELSEWHERE);
    }
    const auto& entries = _history.entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entry_id; });
    const std::size_t index = static_cast<std::size_t>(it - entries.begin());
    if (std::optional<UndoResult> refusal = _refusal(index))
        return std::move(*refusal);
    // Files taken out of the trash, or made copies again, cannot be undone a second time:
    // after errors such an entry keeps only the pairs still to be restored.
    const bool keeps_rest = is_trash(*it) || is_hardlink(*it);
    const HistoryEntry& entry = *it;
    const std::vector<HistoryPair>& pairs = it->entries;
    UndoResult result;
    result.operation_type = it->operation_type;
    result.total = static_cast<std::int64_t>(pairs.size());
    std::vector<bool> restored(pairs.size(), false);
    std::vector<std::string> errors;
    std::size_t done = 0;
    for (std::size_t k = pairs.size(); k-- > 0; ++done) {
        if (control.cancel && control.cancel->is_set()) {
            result.cancelled = true;
            result.not_attempted = static_cast<std::int64_t>(k + 1);
            break;
        }
        if (control.progress)
            control.progress(static_cast<std::int64_t>(done), result.total,
                             restoring_text(done + 1, pairs.size(), known_path(entry, pairs[k])));
        Restored outcome = restore(entry, pairs[k]);
        if (outcome.message.empty()) {
            restored[k] = true;
            result.restored.emplace_back(is_hardlink(entry) ? pairs[k].first : pairs[k].second,
                                         std::move(outcome.placed));
        } else {
            errors.push_back(std::move(outcome.message));
            result.errors.emplace_back(known_path(entry, pairs[k]), std::move(outcome.reason));
        }
    }
    if (control.progress)
        control.progress(result.total, result.total, {});
    if (result.cancelled) {
        // The pairs restored leave the entry; it keeps the others for a later undo.
        _keep_unrestored(index, restored);
        if (file_lock)
            _save_holding(*file_lock, SaveMode::merge);
        result.message = UNDO_CANCELLED;
        return result;
    }
    if (!errors.empty()) {
        // The other kinds stay whole.
        if (keeps_rest && !result.restored.empty()) {
            _keep_unrestored(index, restored);
            if (file_lock)
                _save_holding(*file_lock, SaveMode::merge);
        }
        result.message = join(errors, "; ");
        return result;
    }
    _remove_at(index);
    if (file_lock)
        _save_holding(*file_lock, SaveMode::merge);
    result.success = true;
    result.message = "Operation undone successfully";
    return result;
}

/// Why the entry at `index` may not be undone now: a kind this version does not know, or a
/// later entry that touched its files; nullopt when it may. Called with the lock held.
std::optional<UndoResult> HistoryManager::_refusal(std::size_t index) const
{
    const HistoryEntry& entry = _history.entries[index];
    if (!is_known_kind(entry)) {
        UndoResult unknown = refused(UNKNOWN_KIND + entry.operation_type);
        unknown.operation_type = entry.operation_type;
        return unknown;
    }
    std::string shared;
    if (const std::optional<std::size_t> later = _later_touching(index, &shared))
        return blocked(entry, _history.entries[*later], shared);
    return std::nullopt;
}

/// Leaves in entry `index` only the pairs not `restored`; removes the entry when none are
/// left. Its text for the file is made anew.
void HistoryManager::_keep_unrestored(std::size_t index, const std::vector<bool>& restored)
{
    HistoryEntry& entry = _history.entries[index];
    std::vector<HistoryPair> kept;
    for (std::size_t k = 0; k < entry.entries.size(); ++k) {
        if (!restored[k])
            kept.push_back(std::move(entry.entries[k]));
    }
    if (kept.empty()) {
        _remove_at(index);
        return;
    }
    entry.entries = std::move(kept);
    _fragments[index] = checked_history_fragment(entry);
}

UndoResult HistoryManager::undo_last(const UndoControl& control)
{
    std::string newest;
    {
        const std::lock_guard lock(_mutex);
        if (_history.entries.empty())
            return refused("No operations to undo");
        newest = _history.entries.front().id;
    }
    return undo(newest, control);
}

} // namespace brisolt
