/*
 * Runs HardLinkWorker over copies of one kept file and checks the replaced pairs, the per-file
 * errors, the progress and the history entry. The fixture builds the pairs, run_worker collects
 * the outcome, and the link count on disk confirms a cancelled run. Complete and cancelled runs
 * alike must record exactly the copies they replaced.
 */
#include "engine/workers/link_worker.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"
#include "tests/support/worker_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace brisolt {
namespace {

class HardLinkWorkerTest : public test::TempTree
{
protected:
    /// Five copies of one kept file.
    PathPairs five_copies()
    {
        // The kept file is the second member of each pair and the copy to be replaced is the
        // first.
        const fs::path kept = write_file("kept.txt", "data");
        PathPairs pairs;
        for (int k = 0; k < 5; ++k)
            pairs.emplace_back(write_file("copy" + std::to_string(k) + ".txt", "data"), kept);
        return pairs;
    }

    std::shared_ptr<HistoryManager> history = std::make_shared<HistoryManager>();
};

TEST_F(HardLinkWorkerTest, ReplacesTheCopiesAndRecordsOneEntry)
{
    const PathPairs pairs = five_copies();
    // Has the same length as "data", so its size alone does not give it away; the contents must be
    // compared before the file is replaced.
    const fs::path changed = write_file("changed.txt", "date");

    PathPairs asked = pairs;
    asked.emplace_back(changed, pairs[0].second);
    const test::WorkerOutcome outcome = test::run_worker(HardLinkWorker::create(asked, history));

    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto* result = std::get_if<HardLinkResult>(&outcome.data);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->replaced, pairs);
    ASSERT_EQ(result->errors.size(), 1u);
    EXPECT_EQ(result->errors[0].first, changed);
    const std::vector<HistoryEntry> entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, result->history_id);
    EXPECT_EQ(entries[0].operation_type, HARDLINK_OPERATION);
    EXPECT_EQ(entries[0].entries.size(), 5u) << "only the copies replaced";
    // The closing report counts the copies replaced, not the pairs tried: 5 of the 6 asked for.
    EXPECT_EQ(outcome.reports.back(), (test::Report{5, 6, ""}));
}

TEST_F(HardLinkWorkerTest, ACancelAfterTwoRecordsThoseTwo)
{
    const PathPairs pairs = five_copies();
    const std::shared_ptr<HardLinkWorker> worker = HardLinkWorker::create(pairs, history);
    const test::WorkerOutcome outcome = test::run_worker(worker, [worker](const test::Report& report) {
        // The message test rules out a closing report, whose message is empty. A request made at
        // this point stops the run before a third copy is replaced.
        if (report.current == 2 && !report.message.empty())
            worker->cancel();
    });

    ASSERT_THAT(outcome.finals, ElementsAre("cancelled"));
    const auto* partial = std::get_if<HardLinkResult>(&outcome.partial);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->replaced, (PathPairs{pairs[0], pairs[1]}));
    // The kept name plus the two replaced copies make three links to the same data.
    EXPECT_EQ(fs::hard_link_count(pairs[0].second), 3u);
    ASSERT_EQ(history->get_history().size(), 1u);
    EXPECT_EQ(history->get_history()[0].id, partial->history_id);
    EXPECT_EQ(history->get_history()[0].entries.size(), 2u);
}

} // namespace
} // namespace brisolt
