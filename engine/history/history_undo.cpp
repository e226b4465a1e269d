// HistoryManager: undo.
#include "engine/history/history.h"

#include <algorithm>

#include "engine/core/name_parts.h"
#include "engine/history/history_file.h"
#include "engine/platform/file_move.h"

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

/// Moves `from` to the first free candidate name for `original`. A name that is taken,
/// or taken between the test and the move, gives way to the next one. Within a volume
/// this is a rename that never replaces; across volumes the file is copied and its
/// source removed, so that an organize run onto another drive can be undone too.
std::error_code move_back(const fs::path& from, const fs::path& original)
{
    for (int n = 0;; ++n) {
        const fs::path candidate = restore_candidate(original, n);
        if (entry_exists(candidate))
            continue;
        const std::error_code error = move_file_no_replace(from, candidate);
        if (error != std::errc::file_exists)
            return error;
    }
}

/// Restores one pair; the error text for the user, or empty on success.
std::string restore_pair(const HistoryPair& pair)
{
    const fs::path original(pair.first);
    const fs::path renamed(pair.second);
    std::error_code error;
    const bool present = fs::exists(renamed, error);
    if (!error && !present)
        return "File not found: " + pair.second;
    if (!error && original.has_parent_path())
        fs::create_directories(original.parent_path(), error);
    if (!error)
        error = move_back(renamed, original);
    if (error)
        return "Failed to restore " + pair.second + ": " + error.message();
    return {};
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

} // namespace

UndoResult HistoryManager::undo(const std::string& entry_id)
{
    const std::lock_guard lock(_mutex);
    if (!_history.get_entry(entry_id))
        return {false, "History entry not found"};
    // The file's lock is kept until the undo is saved, so that two running copies never
    // undo one entry both.
    std::optional<FileLock> file_lock;
    if (_history_file && !_leads_to_other_than_a_file()) {
        file_lock.emplace(_lock_file(), HISTORY_LOCK_PATIENCE);
        if (file_lock->timed_out())
            return {false, HISTORY_BUSY};
        const bool was_on_disk = _synced_ids.count(entry_id) != 0;
        try {
            _refresh(SaveMode::merge);
        } catch (const std::exception&) {
        }
        if (was_on_disk && !_history.get_entry(entry_id))
            return {false, ALREADY_UNDONE_ELSEWHERE};
    }
    const auto& entries = _history.entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entry_id; });
    std::vector<std::string> errors;
    for (auto pair = it->entries.rbegin(); pair != it->entries.rend(); ++pair) {
        std::string error = restore_pair(*pair);
        if (!error.empty())
            errors.push_back(std::move(error));
    }
    if (!errors.empty())
        return {false, join(errors, "; ")};
    _remove_at(static_cast<std::size_t>(it - entries.begin()));
    if (file_lock)
        _save_holding(*file_lock, SaveMode::merge);
    return {true, "Operation undone successfully"};
}

UndoResult HistoryManager::undo_last()
{
    std::string newest;
    {
        const std::lock_guard lock(_mutex);
        if (_history.entries.empty())
            return {false, "No operations to undo"};
        newest = _history.entries.front().id;
    }
    return undo(newest);
}

} // namespace brisolt
