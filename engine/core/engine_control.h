#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/cancel_flag.h"

namespace brisolt {

/// Receives (current, total, message). A total of 0 means the amount of work is not
/// yet known. Runs on the thread that runs the engine operation.
using ProgressCallback = std::function<void(std::int64_t current, std::int64_t total, const std::string& message)>;

/// The control surface shared by the engines: one cancel flag (its own until another is
/// handed over) and at most one progress callback. Not thread-safe except for the flag:
/// configure it before an operation starts, then only cancel() may be called from
/// another thread.
class EngineControl
{
public:
    EngineControl() : _cancel_event(std::make_shared<CancelFlag>()) {}

    /// From now on the engine tests `event` instead of the flag it held.
    void set_cancel_event(CancelFlagPtr event) { _cancel_event = std::move(event); }
    /// Replaces the callback; an empty callback means nothing is reported.
    void set_progress_callback(ProgressCallback callback) { _progress_callback = std::move(callback); }
    /// Sets the flag and returns at once; safe from any thread.
    void cancel() noexcept { _cancel_event->set(); }
    /// Clears the flag.
    void reset_cancel() noexcept { _cancel_event->clear(); }

    const CancelFlagPtr& cancel_event() const { return _cancel_event; }

protected:
    void _report_progress(std::int64_t current, std::int64_t total, const std::string& message = {}) const
    {
        if (_progress_callback)
            _progress_callback(current, total, message);
    }
    /// Whether anyone listens to the reports: a report that costs work to put together
    /// (a message per file of a million) is spared when nobody would read it.
    bool _reports_progress() const noexcept { return static_cast<bool>(_progress_callback); }
    bool _is_cancelled() const noexcept { return _cancel_event->is_set(); }

private:
    CancelFlagPtr _cancel_event;
    ProgressCallback _progress_callback;
};

} // namespace brisolt
