#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace brisolt::test {

/// How a forked child runs its body.
struct ChildOptions
{
    bool unprivileged = false;  ///< drop to UNPRIVILEGED_ID first (when the test runs as root)
    std::size_t memory_cap = 0; ///< bytes the child's address space may grow by; 0: no cap
};

/// A forked child that runs `body` and hands back its text through a pipe, so that a call
/// that hangs, crashes or takes the machine's memory fails its test instead of the whole
/// suite. An exception thrown by the body becomes the text "threw: <what>". The body must
/// report through its return value: gtest assertions made in the child are lost. A child
/// still running when the object goes is killed.
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<std::string()>& body, ChildOptions options = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// The child's text; nullopt when it could not start, crashed, could not drop its
    /// privileges, or was still running after `limit` (it is killed then).
    std::optional<std::string> result(std::chrono::seconds limit);

private:
    pid_t _pid = -1;
    int _out = -1; ///< the reading end of the child's pipe, or -1; owned
};

/// What a shell command writes to its standard output, or nullopt when it cannot start
/// or ends with a status other than 0.
std::optional<std::string> command_output(const std::string& command);

/// Runs `body` in a child as ChildProcess does and waits up to `limit` for its text.
std::optional<std::string> run_in_child(const std::function<std::string()>& body, ChildOptions options = {},
                                        std::chrono::seconds limit = std::chrono::seconds(120));

} // namespace brisolt::test
