#include "tools/brisolt-scan/scan_interrupt.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "tests/support/process_wait.h"

#include <gtest/gtest.h>

namespace brisolt::scan {
namespace {

using namespace std::chrono_literals;

/// The status the children pass to stop_on_interrupt.
constexpr int INTERRUPTED = 42;

/// A forked child that calls stop_on_interrupt(flag, INTERRUPTED, grace), reports 'r',
/// then runs `body`, which reports further single bytes through `report` and ends the
/// process itself. Killed when the object goes, if it still runs.
class InterruptibleChild
{
public:
    using Body = std::function<void(const CancelFlag& flag, int report)>;

    InterruptibleChild(std::chrono::milliseconds grace, const Body& body)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(fds[0]);
            const auto flag = std::make_shared<CancelFlag>();
            if (!stop_on_interrupt(flag, INTERRUPTED, grace))
                ::_exit(3);
            report(fds[1], 'r');
            body(*flag, fds[1]);
            ::_exit(4);
        }
        ::close(fds[1]);
        _reports = fds[0];
    }
    InterruptibleChild(const InterruptibleChild&) = delete;
    InterruptibleChild& operator=(const InterruptibleChild&) = delete;
    ~InterruptibleChild()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_reports >= 0)
            ::close(_reports);
    }

    static void report(int to, char what) { [[maybe_unused]] const auto written = ::write(to, &what, 1); }

    /// The next byte the child reported; '\0' when none came within a generous limit.
    char next_report()
    {
        pollfd ready{_reports, POLLIN, 0};
        char what = '\0';
        if (::poll(&ready, 1, 30'000) == 1 && ::read(_reports, &what, 1) == 1)
            return what;
        return '\0';
    }

    /// Sends `signal` once the child sleeps in a system call.
    void interrupt(int signal)
    {
        ASSERT_TRUE(test::wait_until_sleeping(_pid, 30s)) << "the child never blocked";
        ::kill(_pid, signal);
    }

    /// The exit status; nullopt when the child did not end by itself within the limit.
    std::optional<int> exit_status()
    {
        const auto status = test::wait_for_exit(_pid, 30s);
        _pid = -1;
        return status;
    }

private:
    pid_t _pid = -1;
    int _reports = -1; ///< the reading end of the child's report pipe; owned
};

/// Blocks for ever in read() on a pipe of its own that nobody writes to; returns the
/// errno of a read that a signal interrupted.
int blocked_read()
{
    static int idle[2] = {-1, -1};
    if (idle[0] < 0 && ::pipe(idle) != 0)
        ::_exit(5);
    char byte = 0;
    const ssize_t got = ::read(idle[0], &byte, 1);
    return got < 0 ? errno : 0;
}

class InterruptSignalTest : public ::testing::TestWithParam<int>
{
};

TEST_P(InterruptSignalTest, SetsTheFlagAndInterruptsABlockedRead)
{
    // A handler that restarts system calls would leave the read blocked for ever.
    InterruptibleChild child(10min, [](const CancelFlag& flag, int report) {
        const int error = blocked_read();
        InterruptibleChild::report(report, error == EINTR && flag.is_set() ? 'i' : 'x');
        ::_exit(0);
    });
    ASSERT_EQ(child.next_report(), 'r');
    child.interrupt(GetParam());
    EXPECT_EQ(child.next_report(), 'i');
    EXPECT_EQ(child.exit_status(), 0) << "the run ends by itself within the grace";
}

TEST_P(InterruptSignalTest, ARunThatDoesNotStopEndsWithTheStatusAfterTheGrace)
{
    // As a write to a pipe that nobody reads, which the C++ library retries after EINTR.
    InterruptibleChild child(50ms, [](const CancelFlag&, int) {
        for (;;)
            blocked_read();
    });
    ASSERT_EQ(child.next_report(), 'r');
    child.interrupt(GetParam());
    EXPECT_EQ(child.exit_status(), INTERRUPTED);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) { return std::string(row.param == SIGINT ? "SIGINT" : "SIGTERM"); });

TEST(InterruptTest, ASecondSignalEndsTheProcessAtOnce)
{
    InterruptibleChild child(10min, [](const CancelFlag&, int report) {
        for (;;) {
            if (blocked_read() == EINTR)
                InterruptibleChild::report(report, 'i');
        }
    });
    ASSERT_EQ(child.next_report(), 'r');
    child.interrupt(SIGINT);
    ASSERT_EQ(child.next_report(), 'i');
    child.interrupt(SIGINT);
    EXPECT_EQ(child.exit_status(), INTERRUPTED) << "without waiting out the ten minutes of grace";
}

} // namespace
} // namespace brisolt::scan
