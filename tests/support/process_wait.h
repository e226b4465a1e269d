#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace brisolt::test {

/// Waits up to `limit` for the child `pid` to end and reaps it. Its exit status; nullopt
/// when a signal ended it, or when it still ran at the limit (it is killed and reaped
/// then), so that a hang fails the test instead of hanging it.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Waits up to `limit` until the child `pid` sleeps in the kernel (state S in
/// /proc/<pid>/stat: blocked in a system call that a signal can interrupt). Whether it did.
inline bool wait_until_sleeping(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(stat);
        std::string line;
        std::getline(in, line);
        // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

/// Waits up to `limit` until the main thread of the child `pid` is blocked in write() to
/// its descriptor `fd`, as a write to a full pipe is. Whether it was; nullopt when this
/// system does not show which call a process waits in (/proc/<pid>/syscall).
inline std::optional<bool> wait_until_blocked_writing(pid_t pid, int fd, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string file = "/proc/" + std::to_string(pid) + "/syscall";
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        std::string line;
        if (!std::getline(in, line))
            return std::nullopt;
        // "<number> <first argument in hex> ...", or "running" while it runs.
        std::istringstream fields(line);
        long number = -1;
        std::string first;
        if (fields >> number >> first && number == SYS_write && std::stol(first, nullptr, 16) == fd)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace brisolt::test
