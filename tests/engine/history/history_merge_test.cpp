/*
 * Checks how merge_histories combines the histories of two copies, given the ids that both are
 * known to have shared. Each table row names the two histories, the synced ids and the expected
 * result; entries() expands the short notation into records and merged_ids() turns the merge
 * result back into ids for comparison. A last test swaps the two sides and expects the same order.
 */
#include "engine/history/history_merge.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// Entries "id@seconds": the id, and a timestamp that many seconds into a minute.
std::vector<HistoryEntry> entries(const std::vector<std::string>& items)
{
    std::vector<HistoryEntry> result;
    for (const auto& item : items) {
        // "a@30" gives id "a" and timestamp "2026-03-14T09:26:30"; the seconds need two digits, as
        // in "x@05", to form a proper timestamp.
        const auto at = item.find('@');
        result.push_back({item.substr(0, at), "rename", "2026-03-14T09:26:" + item.substr(at + 1), {}, ""});
    }
    return result;
}

struct MergeCase
{
    const char* name;
    std::vector<std::string> ours;
    std::vector<std::string> theirs;
    std::vector<std::string> synced;
    std::vector<std::string> merged; ///< ids, newest first
};

// A synced id that one side lacks was removed there and goes; an unsynced id is new and stays.
// EqualTimesGoById expects what comparing the two heads gives: c before b, b before a, d before a,
// so b stays ahead of d as in its own list.
const MergeCase MERGE_CASES[] = {
    {"NothingOnDiskYet", {"a@30", "b@20"}, {}, {}, {"a", "b"}},
    {"BothRecordedInterleaveByTime",
     {"a3@50", "a2@30", "a1@10", "x@05"},
     {"b2@40", "b1@20", "x@05"},
     {"x"},
     {"a3", "b2", "a2", "b1", "a1", "x"}},
    {"UndoneThereIsDroppedHere", {"n@40", "u@30", "k@20"}, {"k@20"}, {"u", "k"}, {"n", "k"}},
    {"UndoneHereStaysUndone", {"k@20"}, {"u@30", "k@20"}, {"u", "k"}, {"k"}},
    {"ClearedThereKeepsOnlyWhatIsNewHere", {"n@50", "o1@20", "o2@10"}, {}, {"o1", "o2"}, {"n"}},
    {"HeldByBothIsKeptOnce", {"s@30", "t@20"}, {"s@30", "t@20"}, {"s", "t"}, {"s", "t"}},
    {"EqualTimesGoById", {"b@30", "d@30"}, {"c@30", "a@30"}, {}, {"c", "b", "d", "a"}},
    {"DuplicateOnDiskIsTakenOnce", {}, {"z@30", "z@30"}, {}, {"z"}},
};

class HistoryMerge : public ::testing::TestWithParam<MergeCase>
{
};

std::vector<std::string> merged_ids(const std::vector<HistoryEntry>& ours, const std::vector<HistoryEntry>& theirs,
                                    const std::vector<std::string>& synced)
{
    std::vector<std::string> ids;
    // The index counts within the side that the flag names, so the flag has to pick the vector
    // first.
    for (const MergedEntry& m : merge_histories(ours, theirs, {synced.begin(), synced.end()}))
        ids.push_back((m.ours ? ours : theirs)[m.index].id);
    return ids;
}

TEST_P(HistoryMerge, KeepsEachCopysChangesInOrder)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(merged_ids(entries(c.ours), entries(c.theirs), c.synced), c.merged);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryMerge, ::testing::ValuesIn(MERGE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HistoryMergeTest, BothCopiesAgreeOnTheOrder)
{
    const auto one = entries({"e@50", "c@30", "a@30", "x@10"});
    const auto other = entries({"f@40", "d@30", "b@30", "x@10"});
    const std::vector<std::string> synced{"x"};
    EXPECT_EQ(merged_ids(one, other, synced), merged_ids(other, one, synced));
}

} // namespace
} // namespace brisolt
