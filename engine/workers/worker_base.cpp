#include "engine/workers/worker_base.h"

#include <chrono>
#include <exception>
#include <utility>

#include "engine/workers/worker_result.h"

namespace brisolt {
namespace {

/// Longer timed waits are treated as waits without limit: converting a huge double
/// count of seconds to the clock's integer ticks would overflow.
constexpr double MAX_TIMED_WAIT_SECONDS = 1e7;

/// The text of the exception being handled; empty when it carries none.
std::string current_exception_text()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return {};
    }
}

} // namespace

std::string_view to_string(WorkerState state)
{
    switch (state) {
    case WorkerState::IDLE:
        return "idle";
    case WorkerState::RUNNING:
        return "running";
    case WorkerState::COMPLETED:
        return "completed";
    case WorkerState::CANCELLED:
        return "cancelled";
    case WorkerState::ERROR:
        return "error";
    }
    return "idle";
}

BaseWorker::BaseWorker() : _result(std::make_unique<WorkerResult>())
{
}

BaseWorker::~BaseWorker() = default;

void BaseWorker::set_callbacks(ProgressCallback on_progress, CompletedCallback on_completed, ErrorCallback on_error,
                               CancelledCallback on_cancelled)
{
    auto callbacks = std::make_shared<const Callbacks>(
        Callbacks{std::move(on_progress), std::move(on_completed), std::move(on_error), std::move(on_cancelled)});
    std::lock_guard<std::mutex> lock(_mutex);
    _callbacks = std::move(callbacks);
}

void BaseWorker::start()
{
    {
        std::lock_guard<std::mutex> lock(_run_mutex);
        if (state() == WorkerState::RUNNING || _thread_alive)
            return;
        _cancel_event->clear();
        _state.store(WorkerState::RUNNING, std::memory_order_release);
        _thread_alive = true;
    }
    try {
        // The lambda's copy of the shared_ptr keeps the worker alive until the body has
        // returned, whatever the creator does with its own reference meanwhile.
        std::thread([self = shared_from_this()] { self->_thread_body(); }).detach();
    } catch (...) {
        const std::string message = current_exception_text();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _fail_locked(message);
        }
        _end_thread();
    }
}

void BaseWorker::cancel()
{
    _cancel_event->set();
    _state.store(WorkerState::CANCELLED, std::memory_order_release);
}

bool BaseWorker::wait(std::optional<double> timeout_seconds)
{
    std::unique_lock<std::mutex> lock(_run_mutex);
    if (!_thread_alive)
        return true;
    if (_thread_id == std::this_thread::get_id())
        return false; // a callback waiting for its own thread would never return
    const auto ended = [this] { return !_thread_alive; };
    if (!timeout_seconds || *timeout_seconds >= MAX_TIMED_WAIT_SECONDS) {
        _run_ended.wait(lock, ended);
        return true;
    }
    if (!(*timeout_seconds > 0)) // also catches NaN
        return false;
    return _run_ended.wait_for(lock, std::chrono::duration<double>(*timeout_seconds), ended);
}

WorkerResult BaseWorker::get_result() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return *_result;
}

WorkerData BaseWorker::run()
{
    throw NotImplementedError();
}

void BaseWorker::_progress_callback(std::int64_t current, std::int64_t total, const std::string& message)
{
    std::shared_ptr<const Callbacks> callbacks;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _result->progress_current = current;
        _result->progress_total = total;
        _result->progress_message = message;
        callbacks = _callbacks;
    }
    if (callbacks->on_progress)
        callbacks->on_progress(current, total, message);
}

ProgressCallback BaseWorker::_progress_function()
{
    return [this](std::int64_t current, std::int64_t total, const std::string& message) {
        _progress_callback(current, total, message);
    };
}

void BaseWorker::_thread_body()
{
    {
        std::lock_guard<std::mutex> lock(_run_mutex);
        _thread_id = std::this_thread::get_id();
    }
    std::optional<WorkerData> data;
    std::string failure;
    try {
        data.emplace(run());
    } catch (...) {
        failure = current_exception_text();
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        bool failed = !data;
        if (data) {
            try {
                _finish_locked(std::move(*data));
            } catch (...) { // a failing final callback turns the run into an error
                failure = current_exception_text();
                failed = true;
            }
        }
        if (failed)
            _fail_locked(failure);
    }
    _end_thread();
}

void BaseWorker::_finish_locked(WorkerData data)
{
    const std::shared_ptr<const Callbacks> callbacks = _callbacks;
    // The flag decides, not the result: a cancelled engine returns its partial work, which
    // goes to on_cancelled so that the receiver can tell what was done before the cancel.
    if (_cancel_event->is_set()) {
        _state.store(WorkerState::CANCELLED, std::memory_order_release);
        _result->state = WorkerState::CANCELLED;
        if (callbacks->on_cancelled)
            callbacks->on_cancelled(data);
        return;
    }
    _result->data = std::move(data);
    // A cancel() that slipped in after the flag test above has already made the state
    // CANCELLED; it stays so, as for a cancel that arrives after completion.
    WorkerState running = WorkerState::RUNNING;
    _state.compare_exchange_strong(running, WorkerState::COMPLETED, std::memory_order_acq_rel);
    _result->state = WorkerState::COMPLETED;
    if (callbacks->on_completed)
        callbacks->on_completed(_result->data);
}

void BaseWorker::_fail_locked(const std::string& message) noexcept
{
    _state.store(WorkerState::ERROR, std::memory_order_release);
    _result->state = WorkerState::ERROR;
    _result->error_message = message;
    const std::shared_ptr<const Callbacks> callbacks = _callbacks;
    if (!callbacks->on_error)
        return;
    try {
        callbacks->on_error(message);
    } catch (...) { // nobody is left to tell; an escaping exception would end the process
    }
}

void BaseWorker::_end_thread()
{
    {
        std::lock_guard<std::mutex> lock(_run_mutex);
        _thread_alive = false;
        _thread_id = std::thread::id();
    }
    _run_ended.notify_all();
}

} // namespace brisolt
