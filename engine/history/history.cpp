// HistoryManager: recording, reading and saving. Undo is in history_undo.cpp.
#include "engine/history/history.h"

#include <chrono>

#include "engine/history/history_file.h"
#include "engine/history/history_json.h"
#include "engine/history/history_merge.h"
#include "engine/history/history_stamp.h"
#include "engine/platform/atomic_file.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

std::size_t limit_of(const HistoryRecord& record)
{
    return static_cast<std::size_t>(record.max_entries >= 1 ? record.max_entries : DEFAULT_MAX_ENTRIES);
}

} // namespace

HistoryManager::HistoryManager() = default;

HistoryManager::HistoryManager(std::filesystem::path history_file) : _history_file(std::move(history_file))
{
    _load();
}

HistoryEntry HistoryManager::record_rename(const PathPairs& operations, const std::string& description)
{
    return _record_entry(RENAME_OPERATION, operations, description);
}

HistoryEntry HistoryManager::record_move(const PathPairs& operations, const std::string& description)
{
    return _record_entry(MOVE_OPERATION, operations, description);
}

HistoryEntry HistoryManager::record_trash(const PathPairs& trashed, const std::string& description)
{
    return _record_entry(TRASH_OPERATION, trashed, description);
}

HistoryEntry HistoryManager::record_hardlinks(const PathPairs& linked, const std::string& description)
{
    return _record_entry(HARDLINK_OPERATION, linked, description);
}

std::vector<HistoryEntry> HistoryManager::get_history() const
{
    const std::lock_guard lock(_mutex);
    return _history.entries;
}

void HistoryManager::clear()
{
    const std::lock_guard lock(_mutex);
    _history.entries.clear();
    _fragments.clear();
    _save(SaveMode::replace);
}

bool HistoryManager::can_undo() const
{
    const std::lock_guard lock(_mutex);
    return !_history.entries.empty();
}

bool HistoryManager::saves_to_disk() const
{
    const std::lock_guard lock(_mutex);
    return _history_file && !_memory_only;
}

HistoryEntry HistoryManager::_record_entry(std::string operation_type, const PathPairs& operations,
                                           const std::string& description)
{
    HistoryEntry entry;
    entry.id = make_uuid4();
    entry.operation_type = std::move(operation_type);
    entry.timestamp = history_timestamp(std::chrono::system_clock::now());
    entry.entries.reserve(operations.size());
    for (const auto& [original, renamed] : operations)
        entry.entries.emplace_back(original.string(), renamed.string());
    entry.description = description;

    // Serialised and checked before the lock: the slow part of a large batch does not
    // hold up an undo on the other thread.
    std::optional<std::string> fragment = checked_history_fragment(entry);
    const std::lock_guard lock(_mutex);
    _add(entry);
    _fragments.front() = std::move(fragment);
    _save(SaveMode::merge_and_trim);
    return entry;
}

/// Adds an entry with a placeholder text; keeps _fragments in step with the list.
void HistoryManager::_add(HistoryEntry entry)
{
    _history.add_entry(std::move(entry));
    _fragments.insert(_fragments.begin(), std::nullopt);
    _fragments.resize(_history.entries.size());
}

void HistoryManager::_remove_at(std::size_t index)
{
    _history.entries.erase(_history.entries.begin() + static_cast<std::ptrdiff_t>(index));
    _fragments.erase(_fragments.begin() + static_cast<std::ptrdiff_t>(index));
}

void HistoryManager::_load()
{
    try {
        HistoryLoad load = load_history_file(*_history_file);
        _memory_only = load.status == HistoryFileStatus::not_a_file;
        if (load.status != HistoryFileStatus::loaded)
            return;
        std::vector<std::optional<std::string>> fragments;
        fragments.reserve(load.record.entries.size());
        for (const auto& entry : load.record.entries)
            fragments.push_back(checked_history_fragment(entry));
        _synced_ids = history_ids(load.record.entries);
        _history = std::move(load.record);
        _fragments = std::move(fragments);
        _disk_stamp = load.stamp;
    } catch (const std::exception&) {
        // Out of memory: start empty. The file is read again before the first save.
        _history = HistoryRecord{};
        _fragments.clear();
        _synced_ids.clear();
        _disk_stamp.reset();
    }
}

/// Whether the path now leads to something that is not a regular file; the history then
/// stays in memory from here on, and no lock file is made beside such a thing.
bool HistoryManager::_leads_to_other_than_a_file()
{
    std::error_code error;
    const fs::file_status status = fs::status(*_history_file, error);
    if (fs::exists(status) && !fs::is_regular_file(status))
        _memory_only = true;
    return _memory_only;
}

/// Writes the whole history; called with the lock held. Failures are dropped on
/// purpose: the history in memory is the truth, and the next save tries again.
void HistoryManager::_save(SaveMode mode)
{
    if (!_history_file || _leads_to_other_than_a_file())
        return;
    // Past the lock's patience the save is skipped like any failed save: the change stays
    // in memory for the next one.
    const FileLock lock(_lock_file(), HISTORY_LOCK_PATIENCE);
    if (!lock.timed_out())
        _save_holding(lock, mode);
}

/// The lock file beside the history, its folder created (the save would create it anyway).
fs::path HistoryManager::_lock_file() const
{
    fs::path lock_file = history_lock_file(*_history_file);
    std::error_code error;
    fs::create_directories(lock_file.parent_path(), error);
    return lock_file;
}

/// The save itself, with the file's lock taken (or known to be unavailable). Nothing
/// thrown escapes: a save that fails is dropped.
void HistoryManager::_save_holding(const FileLock& lock, SaveMode mode)
{
    try {
        _write_merged(lock, mode);
    } catch (const std::exception&) {
    }
}

void HistoryManager::_write_merged(const FileLock& lock, SaveMode mode)
{
    const HistoryFileStatus status = _refresh(mode);
    if (status == HistoryFileStatus::not_a_file) {
        _memory_only = true;
        return;
    }
    if (status == HistoryFileStatus::unreadable && set_aside_history_file(*_history_file))
        return; // never overwrite a file that could not be read
    // Under the lock no other copy is writing, so every temporary there is left over.
    if (lock.held())
        remove_atomic_temporaries(*_history_file);
    const HistoryDocument document(_fragments, _history.max_entries);
    if (write_file_atomically(*_history_file, document.pieces()))
        return;
    std::unordered_set<std::string> written;
    for (std::size_t i = 0; i < _fragments.size(); ++i) {
        if (_fragments[i])
            written.insert(_history.entries[i].id);
    }
    _synced_ids = std::move(written);
    // Without the lock another copy may have written since; then read it again next time.
    _disk_stamp = lock.held() ? regular_file_stamp(*_history_file) : std::nullopt;
}

/// Reads the file when it changed since this process last read or wrote it and, unless
/// `mode` replaces it, merges in what another running copy changed. Says what the file is
/// (loaded also when it did not change).
HistoryFileStatus HistoryManager::_refresh(SaveMode mode)
{
    if (_disk_stamp && regular_file_stamp(*_history_file) == _disk_stamp)
        return HistoryFileStatus::loaded;
    HistoryLoad disk = load_history_file(*_history_file);
    _disk_stamp.reset();
    if (disk.status != HistoryFileStatus::loaded)
        return disk.status;
    std::unordered_set<std::string> on_disk = history_ids(disk.record.entries);
    if (mode != SaveMode::replace)
        _merge(std::move(disk.record.entries), mode == SaveMode::merge_and_trim);
    _synced_ids = std::move(on_disk);
    _disk_stamp = disk.stamp;
    return HistoryFileStatus::loaded;
}

/// Replaces the history with its merge with `theirs`. Everything that can fail is done
/// before the history is touched.
void HistoryManager::_merge(std::vector<HistoryEntry> theirs, bool trim)
{
    std::vector<MergedEntry> merged = merge_histories(_history.entries, theirs, _synced_ids);
    if (trim && merged.size() > limit_of(_history))
        merged.resize(limit_of(_history));
    std::vector<std::optional<std::string>> their_fragments(theirs.size());
    for (const MergedEntry& source : merged) {
        if (!source.ours)
            their_fragments[source.index] = checked_history_fragment(theirs[source.index]);
    }
    std::vector<HistoryEntry> entries;
    std::vector<std::optional<std::string>> fragments;
    entries.reserve(merged.size());
    fragments.reserve(merged.size());
    for (const MergedEntry& source : merged) {
        auto& from_entries = source.ours ? _history.entries : theirs;
        auto& from_fragments = source.ours ? _fragments : their_fragments;
        entries.push_back(std::move(from_entries[source.index]));
        fragments.push_back(std::move(from_fragments[source.index]));
    }
    _history.entries = std::move(entries);
    _fragments = std::move(fragments);
}

} // namespace brisolt
