#include "engine/history/history_merge.h"

namespace brisolt {
namespace {

/// Whether `a` goes before `b` in a newest-first list. Timestamps of one format compare as
/// text ("…:53" before "…:53.000001" in time, so after it here).
bool newer(const HistoryEntry& a, const HistoryEntry& b)
{
    if (a.timestamp != b.timestamp)
        return a.timestamp > b.timestamp;
    return a.id > b.id;
}

} // namespace

std::unordered_set<std::string> history_ids(const std::vector<HistoryEntry>& entries)
{
    std::unordered_set<std::string> ids;
    ids.reserve(entries.size());
    for (const auto& entry : entries)
        ids.insert(entry.id);
    return ids;
}

std::vector<MergedEntry> merge_histories(const std::vector<HistoryEntry>& ours, const std::vector<HistoryEntry>& theirs,
                                         const std::unordered_set<std::string>& synced)
{
    const std::unordered_set<std::string> our_ids = history_ids(ours);
    const std::unordered_set<std::string> their_ids = history_ids(theirs);
    std::vector<std::size_t> kept_ours;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (synced.count(ours[i].id) == 0 || their_ids.count(ours[i].id) != 0)
            kept_ours.push_back(i);
    }
    std::vector<std::size_t> kept_theirs;
    std::unordered_set<std::string> taken;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const std::string& id = theirs[i].id;
        if (our_ids.count(id) == 0 && synced.count(id) == 0 && taken.insert(id).second)
            kept_theirs.push_back(i);
    }

    std::vector<MergedEntry> merged;
    merged.reserve(kept_ours.size() + kept_theirs.size());
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < kept_ours.size() || b < kept_theirs.size()) {
        const bool take_ours =
            b == kept_theirs.size() || (a < kept_ours.size() && !newer(theirs[kept_theirs[b]], ours[kept_ours[a]]));
        if (take_ours)
            merged.push_back({true, kept_ours[a++]});
        else
            merged.push_back({false, kept_theirs[b++]});
    }
    return merged;
}

} // namespace brisolt
