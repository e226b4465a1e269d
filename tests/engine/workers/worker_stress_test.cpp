// Starts, cancels and drops real workers in a bounded loop over small real folder trees,
// a few at a time, while the test thread reads their state and undoes history entries.
// Meant to run under ThreadSanitizer and AddressSanitizer: lifetime and ordering faults
// (a worker freed under its thread, a callback after the end, an unguarded record) show
// up there as reports, and here as a wrong count of final callbacks.

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/history/history.h"
#include "engine/workers/file_workers.h"
#include "engine/workers/scan_workers.h"
#include "engine/workers/worker_result.h"
#include "tests/support/private_trash.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

[[maybe_unused]] ::testing::Environment* const PRIVATE_TRASH =
    ::testing::AddGlobalTestEnvironment(new test::PrivateTrash("worker-stress"));

constexpr int RUNS = 350;
constexpr std::size_t IN_FLIGHT = 3;
constexpr auto DEADLINE = std::chrono::seconds(60);

enum class Kind
{
    RENAME,
    ORGANIZE,
    HASH,
    DUPLICATES,
    STORAGE,
    SEARCH,
    DELETE,
    COUNT,
};

enum class CancelMode
{
    NEVER,              ///< must complete
    RIGHT_AFTER,        ///< cancel() from the test thread right after start(): races the run
    FROM_PROGRESS,      ///< cancel() inside the first progress report: must end cancelled
    AFTER_FIRST_REPORT, ///< the test thread cancels once a report has been seen: races the run
    COUNT,
};

/// What the callbacks of one run saw. Shared by the callbacks and the test.
struct Tally
{
    std::mutex mutex;
    std::vector<std::string> finals;
    bool right_type = false;
    std::promise<void> first_final;
    std::promise<void> first_report;
    bool reported = false;

    void final_callback(const std::string& what, bool type_ok = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        finals.push_back(what);
        right_type = type_ok;
        if (finals.size() == 1)
            first_final.set_value();
    }
};

/// Lives in the worker's callbacks only: its destruction means the worker is gone.
struct Probe
{
    std::promise<void> released;
    ~Probe() { released.set_value(); }
};

/// One run in flight.
struct StressRun
{
    int index = 0;
    Kind kind = Kind::RENAME;
    CancelMode mode = CancelMode::NEVER;
    std::shared_ptr<BaseWorker> kept; // null once the test has dropped it
    std::weak_ptr<BaseWorker> weak;
    std::shared_ptr<Tally> tally;
    std::future<void> final_seen;
    std::future<void> released;
};

bool holds_expected(Kind kind, const WorkerData& data)
{
    switch (kind) {
    case Kind::RENAME:
    case Kind::ORGANIZE:
        return std::holds_alternative<OperationResult>(data);
    case Kind::HASH:
        return std::holds_alternative<PathDigests>(data);
    case Kind::DUPLICATES:
        return std::holds_alternative<DuplicateScanResult>(data);
    case Kind::STORAGE:
        return std::holds_alternative<StorageScanResult>(data);
    case Kind::SEARCH:
        return std::holds_alternative<SearchResults>(data);
    default:
        return std::holds_alternative<DeleteResult>(data);
    }
}

class WorkerStressTest : public test::TempTree
{
protected:
    /// A small tree: two folders, eight files, two pairs with equal contents.
    std::vector<fs::path> make_run_tree(const fs::path& dir)
    {
        std::vector<fs::path> files;
        for (int i = 0; i < 8; ++i) {
            const std::string name = (i % 2 ? "sub/f" : "f") + std::to_string(i) + (i % 3 ? ".txt" : ".jpg");
            files.push_back(write_file(dir / name, "content " + std::to_string(i % 6)));
        }
        return files;
    }

    std::shared_ptr<BaseWorker> make_worker(Kind kind, const fs::path& dir, const std::vector<fs::path>& files)
    {
        switch (kind) {
        case Kind::RENAME: {
            RenameOperation operation;
            operation.prefix = "r_";
            return RenameWorker::create(files, operation, history);
        }
        case Kind::ORGANIZE: {
            MoveOperation operation;
            operation.mode = "category";
            operation.target_dir = dir / "out";
            return OrganizeWorker::create(files, operation, history);
        }
        case Kind::HASH:
            return HashComputeWorker::create(files);
        case Kind::DUPLICATES:
            return DuplicateScanWorker::create(dir);
        case Kind::STORAGE:
            return StorageScanWorker::create(dir);
        case Kind::SEARCH: {
            SearchCriteria criteria;
            criteria.directory = dir;
            criteria.name_pattern = "f*";
            return SearchWorker::create(criteria);
        }
        default:
            return DeleteWorker::create({files[1], files[3], files[5]});
        }
    }

    static void wire(StressRun& run)
    {
        auto tally = run.tally;
        auto probe = std::make_shared<Probe>();
        run.released = probe->released.get_future();
        run.final_seen = tally->first_final.get_future();
        const std::weak_ptr<BaseWorker> weak = run.weak; // never a shared_ptr: no cycle
        const CancelMode mode = run.mode;
        const Kind kind = run.kind;
        run.kept->set_callbacks(
            [tally, probe, weak, mode](std::int64_t, std::int64_t, const std::string&) {
                bool first = false;
                {
                    std::lock_guard<std::mutex> lock(tally->mutex);
                    first = !tally->reported;
                    tally->reported = true;
                }
                if (!first)
                    return;
                tally->first_report.set_value();
                if (mode != CancelMode::FROM_PROGRESS)
                    return;
                if (auto worker = weak.lock())
                    worker->cancel();
            },
            [tally, probe, kind](const WorkerData& data) {
                tally->final_callback("completed", holds_expected(kind, data));
            },
            [tally, probe](const std::string& message) { tally->final_callback("error:" + message); },
            [tally, probe](const WorkerData&) { tally->final_callback("cancelled"); });
    }

    /// Starts run `index`; drops the test's reference at once for one run in three.
    StressRun start_run(int index)
    {
        StressRun run;
        run.index = index;
        run.kind = static_cast<Kind>(index % static_cast<int>(Kind::COUNT));
        run.mode =
            static_cast<CancelMode>((index / static_cast<int>(Kind::COUNT)) % static_cast<int>(CancelMode::COUNT));
        const fs::path dir = path("run-" + std::to_string(index));
        const auto files = make_run_tree(dir);
        run.kept = make_worker(run.kind, dir, files);
        run.weak = run.kept;
        run.tally = std::make_shared<Tally>();
        wire(run);
        run.kept->start();
        if (run.mode == CancelMode::RIGHT_AFTER)
            run.kept->cancel();
        (void)run.kept->state(); // read while the worker thread writes
        if (index % 3 == 0)
            run.kept.reset();
        return run;
    }

    /// Waits for the run to end and its worker to be destroyed, then checks the callbacks.
    void finish_run(StressRun& run)
    {
        const std::string label = "run " + std::to_string(run.index) + " kind " +
                                  std::to_string(static_cast<int>(run.kind)) + " mode " +
                                  std::to_string(static_cast<int>(run.mode));
        if (run.mode == CancelMode::AFTER_FIRST_REPORT) {
            auto reported = run.tally->first_report.get_future();
            ASSERT_EQ(reported.wait_for(DEADLINE), std::future_status::ready) << label;
            if (auto worker = run.weak.lock()) // the worker may be gone already
                worker->cancel();
        }
        if (run.kept) {
            (void)run.kept->get_result(); // may be taken while the run ends
            ASSERT_TRUE(run.kept->wait(60.0)) << label;
            const WorkerState state = run.kept->state();
            EXPECT_TRUE(state == WorkerState::COMPLETED || state == WorkerState::CANCELLED) << label;
            if (run.mode != CancelMode::NEVER) { // a cancel always leaves CANCELLED
                EXPECT_EQ(state, WorkerState::CANCELLED) << label;
            }
            run.kept.reset();
        }
        ASSERT_EQ(run.final_seen.wait_for(DEADLINE), std::future_status::ready) << label;
        ASSERT_EQ(run.released.wait_for(DEADLINE), std::future_status::ready) << label << ": worker never freed";

        std::lock_guard<std::mutex> lock(run.tally->mutex);
        ASSERT_EQ(run.tally->finals.size(), 1u) << label;
        const std::string& final = run.tally->finals[0];
        if (run.mode == CancelMode::NEVER) {
            EXPECT_EQ(final, "completed") << label;
            EXPECT_TRUE(run.tally->right_type) << label;
        } else if (run.mode == CancelMode::FROM_PROGRESS) {
            EXPECT_EQ(final, "cancelled") << label;
        } else {
            EXPECT_TRUE(final == "completed" || final == "cancelled") << label << ": " << final;
        }
    }

    void SetUp() override
    {
        test::TempTree::SetUp();
        // The tree's root exists only from here on; a member initialiser would see an
        // empty root and write history.json into the working directory.
        history = std::make_shared<HistoryManager>(path("history.json"));
    }

    std::shared_ptr<HistoryManager> history;
};

TEST_F(WorkerStressTest, StartCancelAndDropInABoundedLoop)
{
    std::deque<StressRun> in_flight;
    for (int index = 0; index < RUNS; ++index) {
        in_flight.push_back(start_run(index));
        if (index % 10 == 9)
            (void)history->undo_last(); // on this thread, while workers may be recording
        if (in_flight.size() >= IN_FLIGHT) {
            finish_run(in_flight.front());
            in_flight.pop_front();
        }
    }
    while (!in_flight.empty()) {
        finish_run(in_flight.front());
        in_flight.pop_front();
    }
    EXPECT_FALSE(HasFailure());
}

TEST_F(WorkerStressTest, RestartedWorkersRunAgainAfterEachEnd)
{
    // The same worker object started over and over, cancelled now and then.
    const auto files = make_run_tree("tree");
    std::vector<std::shared_ptr<BaseWorker>> workers{HashComputeWorker::create(files),
                                                     DuplicateScanWorker::create(path("tree")),
                                                     StorageScanWorker::create(path("tree"))};
    for (auto& worker : workers) {
        std::mutex mutex;
        int finals = 0;
        worker->set_callbacks(
            {},
            [&](const WorkerData&) {
                std::lock_guard<std::mutex> lock(mutex);
                ++finals;
            },
            {},
            [&](const WorkerData&) {
                std::lock_guard<std::mutex> lock(mutex);
                ++finals;
            });
        for (int round = 0; round < 20; ++round) {
            worker->start();
            if (round % 2)
                worker->cancel();
            ASSERT_TRUE(worker->wait(60.0)) << round;
        }
        worker->set_callbacks(); // before taking `mutex`: the callbacks take it under the worker's lock
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(finals, 20);
    }
}

} // namespace
} // namespace brisolt
