#include "engine/duplicates/duplicate_hashing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/duplicates/duplicate_slots.h"
#include "engine/files/file_hash.h"

namespace brisolt {
namespace {

// The calling thread looks this often whether more candidates have finished (and whether
// the flag is set). Waking it for every small file instead would cost a thread switch per
// file; a report a few milliseconds late costs nothing.
constexpr auto ANNOUNCE_POLL = std::chrono::milliseconds(10);
constexpr std::uint64_t BATCH_BYTES = 1 << 20;
constexpr std::size_t BATCH_FILES = 256;

/// Announces the candidates in `finished`, in order, and empties it; false when the flag
/// was seen set first.
bool announce_finished(std::vector<std::size_t>& finished, const CancelFlag& cancel_event,
                       const CandidateAnnouncer& announce)
{
    for (std::size_t index : finished) {
        if (cancel_event.is_set())
            return false;
        announce(index);
    }
    finished.clear();
    return true;
}

/// Digests on the calling thread, bucket by bucket: first rounds in candidate order, then
/// further rounds of the cohorts still alike until each file is settled or read to its end.
/// Files are announced as they finish.
bool run_inline(DuplicateSlots& slots, const CandidateAnnouncer& announce)
{
    FileDigester digester(slots);
    std::vector<std::size_t> finished;
    const auto announce_new = [&] {
        slots.take_finished(finished);
        return announce_finished(finished, slots.cancel_event(), announce);
    };
    try {
        for (std::size_t b = 0; b < slots.bucket_count(); ++b) {
            for (std::size_t i = slots.bucket_begin(b); i < slots.bucket_end(b); ++i) {
                if (slots.cancel_event().is_set())
                    return false;
                digester.read_first_round(i);
                slots.first_round_finished(i);
                if (!announce_new())
                    return false;
            }
            std::deque<std::size_t> cohorts;
            for (std::size_t c = b;;) {
                for (std::size_t next : slots.resolve_cohort(c))
                    cohorts.push_back(next);
                if (!announce_new())
                    return false;
                if (cohorts.empty())
                    break;
                c = cohorts.front();
                cohorts.pop_front();
                digester.read_cohort_round(slots.cohort(c));
            }
        }
    } catch (const HashInterrupted&) {
        return false;
    }
    return !slots.cancel_event().is_set();
}

/// Work for one helper: first rounds of candidates, or further rounds of cohorts.
struct Job
{
    std::vector<std::size_t> firsts;
    std::vector<std::size_t> cohorts;
    std::vector<const DuplicateSlots::Cohort*> members; // the cohorts, taken under the lock

    bool empty() const { return firsts.empty() && cohorts.empty(); }
    std::size_t size() const { return firsts.size() + cohorts.size(); }
};

/// Digests on helper threads while the calling thread announces candidates as the helpers
/// finish them. Helpers take further rounds of cohorts before any new first round, which
/// keeps the number of digests held open small.
class ParallelSchedule
{
public:
    explicit ParallelSchedule(DuplicateSlots& slots) : _slots(slots) {}

    /// Returns false when cancelled; rethrows a helper's failure after joining every helper.
    bool run(unsigned threads, const CandidateAnnouncer& announce)
    {
        std::vector<std::thread> helpers;
        for (unsigned t = 0; t < threads; ++t)
            helpers.emplace_back([this] { _work(); });
        bool announced_all = false;
        try {
            announced_all = _announce_all(announce);
        } catch (...) {
            _fail(std::current_exception()); // a failing progress callback: stop and join first
        }
        if (!announced_all)
            _stop_all();
        for (auto& helper : helpers)
            helper.join();
        if (_error)
            std::rethrow_exception(_error);
        return announced_all && !_slots.cancel_event().is_set();
    }

private:
    bool _announce_all(const CandidateAnnouncer& announce)
    {
        std::vector<std::size_t> finished;
        for (;;) {
            const Wait outcome = _wait_for_finished(finished);
            if (outcome == Wait::STOPPED || !announce_finished(finished, _slots.cancel_event(), announce))
                return false;
            if (outcome == Wait::ALL_DONE)
                return true;
        }
    }

    enum class Wait
    {
        FINISHED, // files finished: more may follow
        ALL_DONE, // every round is done; the last files that finished, if any, are given
        STOPPED,  // the helpers stopped, or the flag is set
    };

    /// Waits until files have finished since the last call, or every round is done, and moves
    /// the finished files to `finished`.
    Wait _wait_for_finished(std::vector<std::size_t>& finished)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            if (_stop || _slots.cancel_event().is_set())
                return Wait::STOPPED;
            _slots.take_finished(finished);
            if (_all_done())
                return Wait::ALL_DONE;
            if (!finished.empty())
                return Wait::FINISHED;
            _finished.wait_for(lock, ANNOUNCE_POLL);
        }
    }

    /// Whether every round is done; call under the lock.
    bool _all_done() const { return _next_first == _slots.size() && _rest.empty() && _in_flight == 0; }

    void _work()
    {
        FileDigester digester(_slots);
        Job job;
        while (_take_job(job)) {
            try {
                for (const DuplicateSlots::Cohort* cohort : job.members) {
                    if (_slots.cancel_event().is_set())
                        throw HashInterrupted();
                    digester.read_cohort_round(*cohort);
                }
                for (std::size_t index : job.firsts) {
                    if (_slots.cancel_event().is_set())
                        throw HashInterrupted();
                    digester.read_first_round(index);
                }
            } catch (const HashInterrupted&) {
                _stop_all();
                return;
            } catch (...) {
                _fail(std::current_exception());
                return;
            }
            _rounds_done(job);
        }
    }

    /// The rounds due next, or false when none can come any more (or the schedule
    /// stopped). Cohorts go before new first rounds. Small reads are taken in batches of
    /// about BATCH_BYTES, so that thousands of small files do not make the helpers meet at
    /// the lock for every file; a large read is a batch of its own, so that two large
    /// cohorts still go to two helpers.
    bool _take_job(Job& job)
    {
        job = Job{};
        std::unique_lock<std::mutex> lock(_mutex);
        _work_ready.wait(lock,
                         [&] { return _stop || !_rest.empty() || _next_first < _slots.size() || _in_flight == 0; });
        if (_stop)
            return false;
        std::uint64_t bytes = 0;
        while (!_rest.empty() && (job.empty() || bytes < BATCH_BYTES)) {
            bytes += _slots.cohort_round_size(_rest.front());
            job.cohorts.push_back(_rest.front());
            job.members.push_back(&_slots.cohort(_rest.front()));
            _rest.pop_front();
        }
        while (job.empty() || (bytes < BATCH_BYTES && job.size() < BATCH_FILES)) {
            if (_next_first == _slots.size())
                break;
            bytes += _slots.first_round_size(_next_first);
            job.firsts.push_back(_next_first++);
        }
        _in_flight += job.size();
        return !job.empty(); // empty: every round is done and none is queued
    }

    void _rounds_done(const Job& job)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _in_flight -= job.size();
        for (std::size_t cohort : job.cohorts)
            _queue(_slots.resolve_cohort(cohort));
        for (std::size_t index : job.firsts) {
            if (const auto bucket = _slots.first_round_finished(index))
                _queue(_slots.resolve_cohort(*bucket));
        }
        // New rounds, or the last job: either may release a waiting helper.
        if (!_rest.empty() || _in_flight == 0)
            _work_ready.notify_all();
        if (_all_done())
            _finished.notify_all(); // the calling thread need not wait out its poll
    }

    void _queue(const std::vector<std::size_t>& cohorts) { _rest.insert(_rest.end(), cohorts.begin(), cohorts.end()); }

    /// Keeps the first failure for the calling thread and stops every helper.
    void _fail(std::exception_ptr error)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_error)
                _error = std::move(error);
        }
        _stop_all();
    }

    void _stop_all()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        _work_ready.notify_all();
        _finished.notify_all();
    }

    DuplicateSlots& _slots;
    std::mutex _mutex;                   // guards everything below; slots are touched by one job at a time
    std::condition_variable _work_ready; // helpers wait here for jobs
    std::condition_variable _finished;   // the calling thread waits here; woken early only at the end or a stop
    std::size_t _next_first = 0;         // first rounds handed out so far (they go in candidate order)
    std::size_t _in_flight = 0;          // jobs being worked on
    std::deque<std::size_t> _rest;       // cohorts due for another round
    bool _stop = false;
    std::exception_ptr _error;
};

} // namespace

HashingOutcome hash_candidates(const std::vector<HashCandidate>& candidates, const PathStore& paths,
                               const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event,
                               const CandidateAnnouncer& announce, const HashingOptions& options,
                               const HashingRequests& requests)
{
    HashingOutcome outcome;
    if (candidates.empty())
        return outcome;
    DuplicateSlots slots(candidates, paths, bucket_ends, cancel_event, options.screen_first_chunk, requests);
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(options.threads, candidates.size()));
    const bool finished = threads == 0 ? run_inline(slots, announce) : ParallelSchedule(slots).run(threads, announce);
    if (!finished) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.heads = slots.take_heads();
    outcome.digests = slots.take_digests();
    return outcome;
}

} // namespace brisolt
