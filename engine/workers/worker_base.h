#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/cancel_flag.h"
#include "engine/core/engine_control.h"
#include "engine/workers/worker_data.h"

namespace brisolt {

enum class WorkerState
{
    IDLE,
    RUNNING,
    COMPLETED,
    CANCELLED,
    ERROR,
};

/// The lowercase text value of a state ("idle", "running", ...).
std::string_view to_string(WorkerState state);

/// The status record of a worker (worker_result.h).
struct WorkerResult;

/// Thrown by the base run(): a worker that does not provide its work. Carries no text.
class NotImplementedError : public std::logic_error
{
public:
    NotImplementedError() : std::logic_error("") {}
};

/// Runs one piece of work on a background thread of its own and reports through four
/// plain callbacks. Knows nothing of any GUI toolkit.
///
/// Ownership: workers are created by the static create() of each concrete class and are
/// always held by std::shared_ptr. Each run has one detached std::thread whose body
/// holds a shared_ptr to the worker until it has returned, so the creator may drop its
/// reference at any moment; the worker then dies on its own thread.
///
/// Threads: the creating thread calls set_callbacks, start and cancel. run(), the engine,
/// every progress report and the final callback run on the worker thread. state,
/// is_running, cancel, wait and get_result may be called from any thread.
///
/// Outcome: exactly one final callback per run. When run() returns, the cancel flag at
/// that moment decides: set gives CANCELLED and on_cancelled with the partial value that
/// run() returned (what was done before the cancel: files renamed, sent to the trash...;
/// it is not kept in the record), clear gives COMPLETED and on_completed with the value
/// (a reference into the record: copy it to keep it). Either reference is valid only
/// during the call. An exception escaping run() gives ERROR and on_error with its what() text
/// (empty for an exception that is not a std::exception), never a cancel; a final
/// callback that throws is followed by on_error the same way.
///
/// Locking: the worker's mutex (not re-entrant) guards the status record, the callbacks
/// and the final transition. on_completed, on_cancelled and on_error run with it held;
/// on_progress runs without it. A callback must therefore not call set_callbacks,
/// get_result or report progress of its own worker.
class BaseWorker : public std::enable_shared_from_this<BaseWorker>
{
public:
    using CompletedCallback = std::function<void(const WorkerData& data)>;
    using ErrorCallback = std::function<void(const std::string& message)>;
    /// Receives what the run had done when it stopped (the value run() returned after
    /// the cancel; std::monostate when the run never returned one).
    using CancelledCallback = std::function<void(const WorkerData& partial)>;

    virtual ~BaseWorker();
    BaseWorker(const BaseWorker&) = delete;
    BaseWorker& operator=(const BaseWorker&) = delete;

    /// The current state. Can read CANCELLED while the cancelled run is still finishing.
    WorkerState state() const noexcept { return _state.load(std::memory_order_acquire); }
    bool is_running() const noexcept { return state() == WorkerState::RUNNING; }

    /// Replaces all four callbacks at once; a callback not passed becomes absent.
    /// Meant to be called before start().
    void set_callbacks(ProgressCallback on_progress = {}, CompletedCallback on_completed = {},
                       ErrorCallback on_error = {}, CancelledCallback on_cancelled = {});

    /// Begins a run on a new detached thread: clears the cancel flag and sets RUNNING.
    /// Does nothing while the state is RUNNING, and nothing while the thread of the
    /// previous run is still finishing (for example right after a cancel), since both
    /// runs would share one engine and one flag. If no thread can be created, the run
    /// ends at once in ERROR (on_error runs on the calling thread).
    void start();

    /// Asks the run to stop: sets the shared cancel flag, then the state CANCELLED at
    /// once, whatever it was. Never waits; the run ends when its engine next tests the
    /// flag. Workers that own an engine extend it.
    virtual void cancel();

    /// Waits until the thread of the last start has finished its run (final callback
    /// included). `timeout_seconds` absent waits without limit. Returns at once before
    /// the first start, and when called from the worker's own thread. Returns whether
    /// no run is still going on.
    bool wait(std::optional<double> timeout_seconds = std::nullopt);

    /// A copy of the status record, taken under the worker's lock. The caller includes
    /// worker_result.h.
    WorkerResult get_result() const;

protected:
    BaseWorker();

    /// The work itself, called on the worker thread; returns the result value. The base
    /// version throws NotImplementedError.
    virtual WorkerData run();

    /// The progress function handed to the engine: stores the values in the record under
    /// the lock, then calls on_progress (without the lock).
    void _progress_callback(std::int64_t current, std::int64_t total, const std::string& message);

    /// A ProgressCallback that forwards to _progress_callback. It captures `this`, so it
    /// may only be given to an engine that the worker owns.
    ProgressCallback _progress_function();

    /// Hands the worker's cancel flag and progress function to an engine that the worker
    /// owns (one that lives and dies with it).
    template <typename Engine> void _wire_engine(Engine& engine)
    {
        engine.set_cancel_event(_cancel_event);
        engine.set_progress_callback(_progress_function());
    }

    /// The flag that the worker shares with its engine.
    const CancelFlagPtr& _cancel_flag() const noexcept { return _cancel_event; }
    bool _is_cancelled() const noexcept { return _cancel_event->is_set(); }

private:
    struct Callbacks
    {
        ProgressCallback on_progress;
        CompletedCallback on_completed;
        ErrorCallback on_error;
        CancelledCallback on_cancelled;
    };

    void _thread_body();
    void _finish_locked(WorkerData data);
    void _fail_locked(const std::string& message) noexcept;
    void _end_thread();

    const CancelFlagPtr _cancel_event = std::make_shared<CancelFlag>();
    std::atomic<WorkerState> _state{WorkerState::IDLE};

    mutable std::mutex _mutex; ///< guards *_result and _callbacks
    /// Owned; held by pointer so that this header needs no engine record.
    const std::unique_ptr<WorkerResult> _result;
    std::shared_ptr<const Callbacks> _callbacks = std::make_shared<Callbacks>();

    std::mutex _run_mutex; ///< guards the fields below; never held while a callback runs
    std::condition_variable _run_ended;
    bool _thread_alive = false;
    std::thread::id _thread_id;
};

} // namespace brisolt
