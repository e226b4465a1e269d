#pragma once

#include <chrono>

#include "engine/core/cancel_flag.h"

namespace brisolt::scan {

/// How long a run may take to stop by itself after Ctrl+C before the process is ended
/// without it. The engines test their flag for every file and every chunk they read, so
/// they stop well within this; a write to a pipe that nobody reads does not.
inline constexpr std::chrono::milliseconds INTERRUPT_GRACE{50};

/// Makes SIGINT and SIGTERM end the process promptly, in any state:
/// - the first signal sets `flag`, so that the engines stop at their next test of it and
///   the run ends normally (its JSON says "cancelled": true); the handlers are installed
///   without SA_RESTART, so a system call the signal lands in returns EINTR instead of
///   going on waiting;
/// - if the process still runs `grace` after that signal, it ends at once with
///   `exit_status` (as through _exit: no destructor runs and buffered output is dropped);
/// - a second signal ends it at once the same way.
/// The three signals are unblocked in the calling thread. Call once, from main, before
/// any other thread starts (threads started later inherit the unblocked mask). The flag
/// is kept for the rest of the process. Returns false, with errno set, when the handlers
/// or the timer could not be set up.
bool stop_on_interrupt(const CancelFlagPtr& flag, int exit_status,
                       std::chrono::milliseconds grace = INTERRUPT_GRACE) noexcept;

} // namespace brisolt::scan
