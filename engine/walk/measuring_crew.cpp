#include "engine/walk/measuring_crew.h"

#include <algorithm>

#include "engine/platform/directory_listing.h"

namespace brisolt {
namespace {

// Names taken at a time: few enough that the threads finish a folder together, enough that
// taking them costs nothing beside the size queries.
constexpr std::size_t RUN = 16;
// Folders with fewer files than this are measured by the calling thread alone.
constexpr std::size_t SHARED_FROM = 2 * RUN;
// More helpers than this gain nothing: the system serves the queries of one disk.
constexpr std::size_t MAX_HELPERS = 3;

} // namespace

MeasuringCrew::MeasuringCrew(std::size_t helpers)
{
    _helpers.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        _helpers.emplace_back([this] { _help(); });
}

MeasuringCrew::~MeasuringCrew()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _job_posted.notify_all();
    for (std::thread& helper : _helpers)
        helper.join();
}

std::size_t MeasuringCrew::helpers_for_this_machine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min<std::size_t>(cores - 1, MAX_HELPERS) : 0;
}

void MeasuringCrew::measure(const DirectoryListing& listing, const NameList& names, const MeasureFilter& wanted,
                            std::vector<MeasuredFile>& out)
{
    out.assign(names.size(), MeasuredFile{});
    const Job job{&listing, &names, &wanted, out.data(), names.size()};
    _next.store(0, std::memory_order_relaxed);
    if (_helpers.empty() || job.count < SHARED_FROM) {
        _run(job);
        return;
    }
    {
        const std::lock_guard lock(_mutex);
        _job = job;
        ++_job_number;
        _busy = _helpers.size();
    }
    _job_posted.notify_all();
    _run(job);
    std::unique_lock lock(_mutex);
    _job_done.wait(lock, [this] { return _busy == 0; });
}

void MeasuringCrew::_run(const Job& job)
{
    for (;;) {
        const std::size_t begin = _next.fetch_add(RUN, std::memory_order_relaxed);
        if (begin >= job.count)
            return;
        const std::size_t end = std::min(begin + RUN, job.count);
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view name = (*job.names)[i];
            if (*job.wanted && !(*job.wanted)(name))
                continue;
            job.out[i].asked = true;
            job.out[i].stat = job.listing->measure(name.data()); // names are followed by a NUL
        }
    }
}

void MeasuringCrew::_help()
{
    std::size_t done = 0; // the number of the last job this helper took part in
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _job_posted.wait(lock, [&] { return _stopping || _job_number != done; });
            if (_stopping)
                return;
            done = _job_number;
            job = _job;
        }
        _run(job);
        {
            const std::lock_guard lock(_mutex);
            --_busy;
        }
        _job_done.notify_one();
    }
}

} // namespace brisolt
