#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/workers/worker_base.h"
#include "engine/workers/worker_result.h"
#include "tests/support/progress_log.h"

#include <gtest/gtest.h>

namespace brisolt::test {

/// What one worker run reported, gathered on the worker thread and read after wait().
struct WorkerOutcome
{
    std::vector<std::string> finals; ///< "completed", "cancelled" or "error:<text>", in order
    WorkerData data;                 ///< the value given to on_completed, if it was called
    WorkerData partial;              ///< the value given to on_cancelled, if it was called
    std::vector<Report> reports;     ///< every on_progress call, in order
    WorkerState state = WorkerState::IDLE;
    WorkerResult record;
};

/// Wires all four callbacks, starts `worker` and waits (with a deadline) for its run to
/// end. `on_report` runs on the worker thread after each report is logged, e.g. to cancel
/// the worker at item k.
inline WorkerOutcome run_worker(const std::shared_ptr<BaseWorker>& worker,
                                std::function<void(const Report&)> on_report = {})
{
    auto outcome = std::make_shared<WorkerOutcome>();
    auto log = std::make_shared<ProgressLog>();
    log->then = std::move(on_report);
    worker->set_callbacks(
        // Holds the log, not just its callback(): a run that outlives the deadline may still report.
        [log](std::int64_t current, std::int64_t total, const std::string& message) {
            log->record(current, total, message);
        },
        [outcome](const WorkerData& data) {
            outcome->finals.push_back("completed");
            outcome->data = data;
        },
        [outcome](const std::string& message) { outcome->finals.push_back("error:" + message); },
        [outcome](const WorkerData& partial) {
            outcome->finals.push_back("cancelled");
            outcome->partial = partial;
        });
    worker->start();
    EXPECT_TRUE(worker->wait(60.0)) << "the worker did not finish in time";
    outcome->state = worker->state();
    outcome->record = worker->get_result();
    // Drop the callbacks (and their hold on `outcome` and `log`) before reading them.
    worker->set_callbacks();
    outcome->reports = log->reports;
    return *outcome;
}

} // namespace brisolt::test
