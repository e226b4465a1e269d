// HistoryEntry and HistoryRecord of history.h: the plain records and the bounded list.
#include "engine/history/history.h"

#include <algorithm>

namespace brisolt {

bool operator==(const HistoryEntry& a, const HistoryEntry& b)
{
    return a.id == b.id && a.operation_type == b.operation_type && a.timestamp == b.timestamp &&
           a.entries == b.entries && a.description == b.description;
}

bool operator!=(const HistoryEntry& a, const HistoryEntry& b)
{
    return !(a == b);
}

bool operator==(const HistoryRecord& a, const HistoryRecord& b)
{
    return a.max_entries == b.max_entries && a.entries == b.entries;
}

bool operator!=(const HistoryRecord& a, const HistoryRecord& b)
{
    return !(a == b);
}

// New entries go in at the front, so the list runs newest first and the resize below cuts off the
// oldest ones.
void HistoryRecord::add_entry(HistoryEntry entry)
{
    entries.insert(entries.begin(), std::move(entry));
    // A maximum below 1 takes the default instead. The test comes before the cast because a
    // negative number turned unsigned would become a huge limit, and the list would no longer be
    // bounded.
    const auto limit = static_cast<std::uint64_t>(max_entries >= 1 ? max_entries : DEFAULT_MAX_ENTRIES);
    if (entries.size() > limit)
        entries.resize(static_cast<std::size_t>(limit));
}

std::optional<HistoryEntry> HistoryRecord::get_entry(std::string_view entry_id) const
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entry_id; });
    if (it == entries.end())
        return std::nullopt;
    // Hands out a copy, which stays valid when the list later changes.
    return *it;
}

// Erases the first entry with this id; an unknown id leaves the list as it was and gives false.
bool HistoryRecord::remove_entry(std::string_view entry_id)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == entry_id; });
    if (it == entries.end())
        return false;
    entries.erase(it);
    return true;
}

} // namespace brisolt
