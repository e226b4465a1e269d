#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace brisolt::test {

/// The desktop trash of one test process: a private XDG_DATA_HOME, set before any test
/// runs (GIO reads it once per process) and removed at the end. Register it once per test
/// executable:
///     [[maybe_unused]] auto* const trash = ::testing::AddGlobalTestEnvironment(new PrivateTrash("tag"));
class PrivateTrash : public ::testing::Environment
{
public:
    explicit PrivateTrash(const std::string& tag)
        : _home(std::filesystem::temp_directory_path() / ("brisolt-" + tag + "-" + std::to_string(::getpid())))
    {
        _current_home() = _home;
    }

    /// The XDG_DATA_HOME of this process.
    static std::filesystem::path home() { return _current_home(); }
    /// Where the home trash keeps a trashed file that had no namesake there.
    static std::filesystem::path trashed(const std::filesystem::path& file)
    {
        return home() / "Trash" / "files" / file.filename();
    }

    void SetUp() override
    {
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_home, ignored);
    }

private:
    static std::filesystem::path& _current_home()
    {
        static std::filesystem::path home;
        return home;
    }

    std::filesystem::path _home;
};

/// Takes the home trash below `data_home` (the process's XDG_DATA_HOME) away while it
/// lives: a plain file named "Trash" stands where its folder was, so that no trash can be
/// created there and RecycleBin::is_available() says no, in this very process. The folder
/// is set aside meanwhile and put back afterwards.
class BlockedTrash
{
public:
    explicit BlockedTrash(const std::filesystem::path& data_home)
        : _trash(data_home / "Trash"), _aside(data_home / "Trash.set-aside")
    {
        std::error_code ignored;
        std::filesystem::rename(_trash, _aside, ignored); // there may be none yet
        std::filesystem::create_directories(data_home);
        std::ofstream(_trash).put('x');
    }
    BlockedTrash(const BlockedTrash&) = delete;
    BlockedTrash& operator=(const BlockedTrash&) = delete;
    ~BlockedTrash()
    {
        std::error_code ignored;
        std::filesystem::remove(_trash, ignored);
        std::filesystem::rename(_aside, _trash, ignored);
    }

private:
    std::filesystem::path _trash;
    std::filesystem::path _aside;
};

} // namespace brisolt::test
