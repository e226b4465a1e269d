/*
 * Forks a child, runs a function in it under optional limits, and carries the returned text to the
 * parent through a pipe. The parent reads until the pipe closes, then reaps the child and accepts
 * the text only after exit status 0. A child that outlasts the limit is left to the destructor,
 * which kills and reaps it. Shell commands take a simpler path through popen, with no time limit.
 */
#include "tests/support/child_process.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <unistd.h>

#include "tests/support/unprivileged.h"

#include <sys/resource.h>
#include <sys/wait.h>

namespace brisolt::test {
namespace {

/// Lets the address space grow by `growth` bytes at most from its size now.
void cap_address_space(std::size_t growth)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    // With 1000 pages of 4096 bytes and a growth of 1048576, the limit is 4096000 + 1048576 =
    // 5144576 bytes.
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + growth;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

bool drop_privileges()
{
    // Groups go first: once the user ID is no longer root's, the process may not change them.
    // Setting the real, effective and saved IDs together leaves none to switch back to.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(UNPRIVILEGED_ID, UNPRIVILEGED_ID, UNPRIVILEGED_ID) == 0 &&
           ::setresuid(UNPRIVILEGED_ID, UNPRIVILEGED_ID, UNPRIVILEGED_ID) == 0;
}

/// The child's side: never returns.
[[noreturn]] void run_child(const std::function<std::string()>& body, ChildOptions options, int out)
{
    if (options.unprivileged && running_as_root() && !drop_privileges())
        ::_exit(3);
    if (options.memory_cap > 0)
        cap_address_space(options.memory_cap);
    std::string text;
    try {
        text = body();
    } catch (const std::exception& error) {
        text = std::string("threw: ") + error.what();
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        if (n <= 0)
            ::_exit(4);
        done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

} // namespace

ChildProcess::ChildProcess(const std::function<std::string()>& body, ChildOptions options)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    _pid = ::fork();
    if (_pid == 0) {
        ::close(fds[0]);
        // run_child ends in _exit, so only the parent gets past this block. It must close its copy
        // of the writing end, or its read would never see the end of the data.
        run_child(body, options, fds[1]);
    }
    ::close(fds[1]);
    if (_pid < 0)
        ::close(fds[0]);
    else
        _out = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0)
        ::close(_out);
}

std::optional<std::string> ChildProcess::result(std::chrono::seconds limit)
{
    if (_pid < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    char buffer[4096];
    // Reading comes before waitpid because a child with more text than the pipe holds blocks in
    // write until the parent drains it.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{_out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt; // the destructor kills it
        const ssize_t n = ::read(_out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // The pid is reaped and may be reused, so the destructor must not signal it. A second result()
    // gives nullopt.
    _pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

std::optional<std::string> run_in_child(const std::function<std::string()>& body, ChildOptions options,
                                        std::chrono::seconds limit)
{
    ChildProcess child(body, options);
    return child.result(limit);
}

std::optional<std::string> command_output(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    return ::pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace brisolt::test
