#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/history/history.h"

namespace brisolt {

/// One entry of a merged history: the entry `index` of our list, or of theirs.
struct MergedEntry
{
    bool ours = true;
    std::size_t index = 0;

    bool operator==(const MergedEntry& other) const { return ours == other.ours && index == other.index; }
};

/// The ids of `entries`.
std::unordered_set<std::string> history_ids(const std::vector<HistoryEntry>& entries);

/// Joins the history that this process holds (`ours`) with the one that another running
/// copy of the program left on disk (`theirs`), both newest first. `synced` holds the ids
/// that were on disk when this process last read or wrote the file:
/// - an entry of ours that is synced but missing from theirs was removed by the other
///   copy (undone, cleared or pushed out by its limit) and is dropped;
/// - an entry of theirs that is synced but missing from ours was removed here, and stays
///   removed;
/// - every other entry is kept once (ours where both hold it).
/// The two lists are interleaved newest first by timestamp, keeping each one's own order;
/// equal timestamps go by id, so two copies that merge the same lists agree. Pure.
std::vector<MergedEntry> merge_histories(const std::vector<HistoryEntry>& ours, const std::vector<HistoryEntry>& theirs,
                                         const std::unordered_set<std::string>& synced);

} // namespace brisolt
