#include "tools/brisolt-scan/scan_interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

#include <sys/syscall.h>

namespace brisolt::scan {
namespace {

// What the handlers use, set once before they are installed. The flag is kept here for
// the rest of the process (never freed), so a signal that comes while main returns
// still finds it.
CancelFlagPtr* kept_flag = nullptr;
CancelFlag* interrupt_flag = nullptr;
int interrupt_status = 0;
timer_t deadline_timer{};
itimerspec deadline_after{};

// Only lock-free atomics may be touched from a signal handler.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

/// Ends the process at once, as _exit does, through the system call itself: a sanitizer's
/// _exit would first report the threads still running, writing to a standard error that
/// may be the very pipe that nobody reads.
[[noreturn]] void end_now() noexcept
{
    ::syscall(SYS_exit_group, interrupt_status);
    ::_exit(interrupt_status); // not reached
}

extern "C" void on_deadline(int)
{
    end_now();
}

extern "C" void on_interrupt(int)
{
    if (interrupted.exchange(true))
        end_now(); // the second Ctrl+C: the user does not want to wait
    const int saved = errno;
    interrupt_flag->set();
    // timer_settime may be called from a handler; the timer's SIGALRM ends the process
    // if the run has not ended by then.
    ::timer_settime(deadline_timer, 0, &deadline_after, nullptr);
    errno = saved;
}

/// SIGINT, SIGTERM and the deadline's SIGALRM.
sigset_t handled_signals() noexcept
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGALRM);
    return signals;
}

/// Installs `handler` for `signal` without SA_RESTART, with the handled signals blocked
/// while it runs.
bool install(int signal, void (*handler)(int)) noexcept
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    action.sa_flags = 0;
    action.sa_mask = handled_signals();
    return ::sigaction(signal, &action, nullptr) == 0;
}

} // namespace

bool stop_on_interrupt(const CancelFlagPtr& flag, int exit_status, std::chrono::milliseconds grace) noexcept
{
    try {
        kept_flag = new CancelFlagPtr(flag);
    } catch (...) {
        errno = ENOMEM;
        return false;
    }
    interrupt_flag = kept_flag->get();
    interrupt_status = exit_status;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(grace);
    deadline_after.it_value.tv_sec = static_cast<time_t>(seconds.count());
    deadline_after.it_value.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(grace - seconds).count());
    if (deadline_after.it_value.tv_sec == 0 && deadline_after.it_value.tv_nsec == 0)
        deadline_after.it_value.tv_nsec = 1; // a zero value would disarm the timer
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (::timer_create(CLOCK_MONOTONIC, &event, &deadline_timer) != 0)
        return false;
    if (!install(SIGALRM, on_deadline) || !install(SIGINT, on_interrupt) || !install(SIGTERM, on_interrupt))
        return false;
    const sigset_t signals = handled_signals();
    if (const int error = ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr)) {
        errno = error;
        return false;
    }
    return true;
}

} // namespace brisolt::scan
