// HistoryManager: recording, reading and saving. Undo is in history_undo.cpp.
#include "engine/history/history.h"

#include <chrono>

#include "engine/platform/atomic_file.h"
#include "engine/history/history_file.h"
#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"

namespace brisolt {

HistoryManager::HistoryManager() = default;

HistoryManager::HistoryManager(std::filesystem::path history_file) : _history_file(std::move(history_file))
{
    _load();
}

HistoryEntry HistoryManager::record_rename(const PathPairs& operations, const std::string& description)
{
    return _record_entry("rename", operations, description);
}

HistoryEntry HistoryManager::record_move(const PathPairs& operations, const std::string& description)
{
    return _record_entry("move", operations, description);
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
    _save();
}

bool HistoryManager::can_undo() const
{
    const std::lock_guard lock(_mutex);
    return !_history.entries.empty();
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
    _save();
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
    HistoryLoad load = load_history_file(*_history_file);
    _set_aside_pending = load.unreadable;
    _history = std::move(load.record);
    _fragments.reserve(_history.entries.size());
    for (const auto& entry : _history.entries)
        _fragments.push_back(checked_history_fragment(entry));
}

/// Writes the whole history; called with the lock held. Failures are dropped on
/// purpose: the history in memory is the truth, and the next save tries again.
void HistoryManager::_save()
{
    if (!_history_file)
        return;
    if (_set_aside_pending) {
        if (set_aside_history_file(*_history_file))
            return; // never overwrite a file that could not be read
        _set_aside_pending = false;
    }
    const HistoryDocument document(_fragments, _history.max_entries);
    write_file_atomically(*_history_file, document.pieces());
}

} // namespace brisolt
