// HistoryManager: which later entry stands in the way of undoing an older one.
#include "engine/history/history.h"

#include <unordered_set>

#include "engine/platform/path_equality.h"

namespace brisolt {
namespace {

/// The path keys of every path (original and new) of `entry`.
std::unordered_set<std::string> path_keys_of(const HistoryEntry& entry)
{
    std::unordered_set<std::string> keys;
    std::string buffer;
    for (const auto& [original, renamed] : entry.entries) {
        keys.emplace(path_key_of_text(original, buffer));
        keys.emplace(path_key_of_text(renamed, buffer));
    }
    return keys;
}

/// The first path of `later` whose key is in `keys`, or nullptr.
const std::string* shared_path(const HistoryEntry& later, const std::unordered_set<std::string>& keys)
{
    std::string buffer;
    for (const auto& pair : later.entries) {
        for (const std::string* text : {&pair.first, &pair.second}) {
            if (keys.count(std::string(path_key_of_text(*text, buffer))) != 0)
                return text;
        }
    }
    return nullptr;
}

} // namespace

std::optional<HistoryEntry> HistoryManager::later_entry_touching(const std::string& entry_id) const
{
    const std::lock_guard lock(_mutex);
    const auto& entries = _history.entries;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].id != entry_id)
            continue;
        const std::optional<std::size_t> later = _later_touching(index, nullptr);
        if (!later)
            return std::nullopt;
        return entries[*later];
    }
    return std::nullopt;
}

/// The index of the newest entry before `index` (recorded after it) that shares a path with
/// it; that path is stored in `shared` when given. Called with the lock held.
std::optional<std::size_t> HistoryManager::_later_touching(std::size_t index, std::string* shared) const
{
    if (index == 0)
        return std::nullopt;
    const std::unordered_set<std::string> keys = path_keys_of(_history.entries[index]);
    for (std::size_t later = 0; later < index; ++later) {
        if (const std::string* path = shared_path(_history.entries[later], keys)) {
            if (shared)
                *shared = *path;
            return later;
        }
    }
    return std::nullopt;
}

} // namespace brisolt
