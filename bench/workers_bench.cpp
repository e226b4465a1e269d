// The fixed costs of the worker framework: one run from start() to its final callback
// (a thread per run), and one progress report passed through a worker (a short lock
// section and the callback).

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "engine/workers/worker_base.h"
#include "engine/workers/worker_result.h"

#include <benchmark/benchmark.h>

namespace brisolt {
namespace {

/// Reports `reports` times, then completes.
class ReportingWorker final : public BaseWorker
{
public:
    static std::shared_ptr<ReportingWorker> create(std::int64_t reports)
    {
        return std::shared_ptr<ReportingWorker>(new ReportingWorker(reports));
    }

protected:
    WorkerData run() override
    {
        const std::string message = "Renombrando 1 de 1,000 · photo.jpg";
        for (std::int64_t i = 0; i < _reports; ++i)
            _progress_callback(i, _reports, message);
        return OperationResult{};
    }

private:
    explicit ReportingWorker(std::int64_t reports) : _reports(reports) {}
    const std::int64_t _reports;
};

void BM_RunRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        auto worker = ReportingWorker::create(0);
        std::promise<void> done;
        worker->set_callbacks({}, [&](const WorkerData&) { done.set_value(); });
        worker->start();
        done.get_future().wait();
        worker->wait();
    }
}
BENCHMARK(BM_RunRoundTrip)->UseRealTime();

void BM_ProgressReport(benchmark::State& state)
{
    const std::int64_t reports = state.range(0);
    std::int64_t sink = 0;
    for (auto _ : state) {
        auto worker = ReportingWorker::create(reports);
        worker->set_callbacks([&](std::int64_t current, std::int64_t, const std::string&) { sink += current; });
        worker->start();
        worker->wait();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * reports);
}
BENCHMARK(BM_ProgressReport)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brisolt

BENCHMARK_MAIN();
