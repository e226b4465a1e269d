// The built brisolt-scan, started as a child process: what it does with special files and
// with Ctrl+C, where only the whole process shows it.
#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/files/file_hash.h"
#include "tests/support/process_wait.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_tree.h"
#include "tools/brisolt-scan/scan_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace fs = std::filesystem;

namespace brisolt::scan {
namespace {

using namespace std::chrono_literals;

/// Generous: a limit that only a hang reaches.
constexpr auto LIMIT = 60s;

/// brisolt-scan running with `args`, its standard output and error on pipes of the test.
/// Killed when the object goes, if it still runs.
class ScanProcess
{
public:
    /// `error_pipe_size`: the capacity of the standard error pipe, when not the default.
    explicit ScanProcess(const std::vector<std::string>& args, int error_pipe_size = 0)
    {
        int out_pipe[2];
        int err_pipe[2];
        if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
            return;
        if (error_pipe_size > 0)
            ::fcntl(err_pipe[1], F_SETPIPE_SZ, error_pipe_size);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
        std::vector<std::string> words{BRISOLT_SCAN_EXE};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&_pid, BRISOLT_SCAN_EXE, &actions, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        _out = out_pipe[0];
        _err = err_pipe[0];
    }
    ScanProcess(const ScanProcess&) = delete;
    ScanProcess& operator=(const ScanProcess&) = delete;
    ~ScanProcess()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        for (const int fd : {_out, _err})
            if (fd >= 0)
                ::close(fd);
    }

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    void send(int signal) const { ::kill(_pid, signal); }

    /// Reads standard error up to its first line break; whether one came within the limit.
    bool wait_for_error_line()
    {
        const auto deadline = std::chrono::steady_clock::now() + LIMIT;
        char byte = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{_err, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 1) {
                if (::read(_err, &byte, 1) != 1)
                    return false;
                err += byte;
                if (byte == '\n')
                    return true;
            }
        }
        return false;
    }

    /// Reads standard output (and standard error too when `drain_errors`) until it ends,
    /// then waits for the process. The exit status; nullopt when the process did not end
    /// by itself within the limit.
    std::optional<int> finish(bool drain_errors = true)
    {
        const auto deadline = std::chrono::steady_clock::now() + LIMIT;
        std::array<pollfd, 2> fds{pollfd{_out, POLLIN, 0}, pollfd{drain_errors ? _err : -1, POLLIN, 0}};
        std::array<std::string*, 2> texts{&out, &err};
        while ((fds[0].fd >= 0 || fds[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got <= 0)
                    fds[i].fd = -1;
                else
                    texts[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        const auto status = test::wait_for_exit(_pid, std::max(left, 1s));
        _pid = -1;
        return status;
    }

    std::string out;
    std::string err;

private:
    pid_t _pid = -1;
    int _out = -1; ///< reading end of standard output; owned
    int _err = -1; ///< reading end of standard error; owned
};

class BrisoltScanTest : public test::TempTree
{
};

TEST_F(BrisoltScanTest, HashOfSpecialFilesEndsPromptlyWithAnErrorForEach)
{
    const fs::path pipe = path("pipe");
    ASSERT_EQ(test::make_named_pipe(pipe), "");
    const fs::path socket = path("socket");
    ASSERT_EQ(test::make_socket_file(socket), "");
    const fs::path plain = write_file("plain.txt", "plain");

    ScanProcess scan({"hash", pipe.string(), socket.string(), plain.string()});
    ASSERT_TRUE(scan.started());
    EXPECT_EQ(scan.finish(), EXIT_SOME_FAILED) << "hashing a named pipe must not wait for a writer";
    const auto files = nlohmann::json::parse(scan.out)["files"];
    ASSERT_EQ(files.size(), 3u) << scan.out;
    EXPECT_EQ(files[0]["path"], pipe.string());
    EXPECT_EQ(files[0]["error"], "Not a regular file: a named pipe (FIFO)");
    EXPECT_EQ(files[1]["path"], socket.string());
    EXPECT_EQ(files[1]["error"], "Not a regular file: a socket");
    EXPECT_EQ(files[2]["hash_value"], compute_file_hash(plain)) << "the files after them are hashed";
}

TEST_F(BrisoltScanTest, UnknownKeepRuleIsAUsageError)
{
    ScanProcess scan({"duplicates", root().string(), "--keep", "biggest"});
    ASSERT_TRUE(scan.started());
    EXPECT_EQ(scan.finish(), EXIT_USAGE);
    EXPECT_TRUE(scan.out.empty());
    EXPECT_EQ(scan.err, "brisolt-scan: option --keep needs newest, oldest, shortest-path or longest-path, not "
                        "'biggest' (see brisolt-scan --help)\n");
}

TEST_F(BrisoltScanTest, HashOfADeviceNeverReadsIt)
{
    const fs::path zero = path("zero");
    if (const std::string reason = test::make_zero_device(zero); !reason.empty())
        GTEST_SKIP() << reason;
    ScanProcess scan({"hash", zero.string()});
    ASSERT_TRUE(scan.started());
    EXPECT_EQ(scan.finish(), EXIT_SOME_FAILED) << "a device that reads as endless zeros has no end to hash";
    EXPECT_EQ(nlohmann::json::parse(scan.out)["files"][0]["error"], "Not a regular file: a device");
}

class BrisoltScanSignalTest : public BrisoltScanTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BrisoltScanSignalTest, EndsAScanBlockedOnItsOutputWithTheInterruptStatus)
{
    // Far more progress than the small standard error pipe holds: once the test stops
    // reading it, the scan blocks in a write that the C++ library retries after EINTR, and
    // cannot end by itself before the signal.
    for (int i = 0; i < 2000; ++i)
        write_file("tree/f" + std::to_string(i), std::to_string(i % 50));
    ScanProcess scan({"duplicates", path("tree").string(), "--progress"}, 4096);
    ASSERT_TRUE(scan.started());
    ASSERT_TRUE(scan.wait_for_error_line()) << "the scan never reported progress";
    const auto blocked = test::wait_until_blocked_writing(scan.pid(), STDERR_FILENO, LIMIT);
    if (!blocked.has_value())
        GTEST_SKIP() << "this system does not show which call a process waits in";
    ASSERT_TRUE(*blocked) << "the scan never blocked writing its progress";
    scan.send(GetParam());
    EXPECT_EQ(scan.finish(false), EXIT_CANCELLED);
}

INSTANTIATE_TEST_SUITE_P(Signals, BrisoltScanSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) { return std::string(row.param == SIGINT ? "SIGINT" : "SIGTERM"); });

} // namespace
} // namespace brisolt::scan
