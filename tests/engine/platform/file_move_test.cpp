#include "engine/platform/file_move.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "tests/support/second_volume.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

std::string read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::string patterned_bytes(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return data;
}

class FileMoveTest : public test::TempTree
{
protected:
    const test::SecondVolumeFolder& other_volume() const { return _other; }
    bool has_other_volume() const { return _other.available(); }
    const std::string& skip_reason() const { return _other.reason(); }

private:
    test::SecondVolumeFolder _other;
};

TEST_F(FileMoveTest, MovesWithinOneVolume)
{
    write_file("a.txt", "A");
    fs::create_directory(path("sub"));
    EXPECT_FALSE(move_file_no_replace(path("a.txt"), path("sub/b.txt")));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"sub/", "sub/b.txt"}));
    EXPECT_EQ(read_all("sub/b.txt"), "A");
}

TEST_F(FileMoveTest, MovesAcrossVolumesKeepingContentModeAndTimes)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const std::string data = patterned_bytes(3 * 1024 * 1024 + 17);
    const fs::path source = write_file("photo.jpg", data);
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    const struct timespec times[2] = {{1'500'000'000, 123'456'789}, {1'600'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    const fs::path target = other_volume().path("photo.jpg");
    EXPECT_FALSE(move_file_no_replace(source, target));

    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"photo.jpg"})) << "no temporary left";
    EXPECT_EQ(read_file(target), data);
    struct stat moved
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(moved.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(FileMoveTest, EmptyFileCrossesVolumes)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const fs::path source = write_file("empty");
    EXPECT_FALSE(move_file_no_replace(source, other_volume().path("empty")));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::file_size(other_volume().path("empty")), 0u);
}

TEST_F(FileMoveTest, ExistingTargetSurvivesOnEitherRoad)
{
    write_file("a.txt", "mine");
    write_file("b.txt", "theirs");
    EXPECT_EQ(move_file_no_replace(path("a.txt"), path("b.txt")), std::errc::file_exists);
    EXPECT_EQ(read_all("a.txt"), "mine");
    EXPECT_EQ(read_all("b.txt"), "theirs");

    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    std::ofstream(other_volume().path("a.txt")) << "theirs";
    EXPECT_EQ(move_file_no_replace(path("a.txt"), other_volume().path("a.txt")), std::errc::file_exists);
    EXPECT_EQ(read_all("a.txt"), "mine");
    EXPECT_EQ(read_file(other_volume().path("a.txt")), "theirs");
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"a.txt"})) << "no temporary left";
}

TEST_F(FileMoveTest, MissingSourceAndLinksAcrossVolumes)
{
    EXPECT_EQ(move_file_no_replace(path("missing"), path("x")), std::errc::no_such_file_or_directory);
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    write_file("real.txt", "R");
    make_symlink("link.txt", "real.txt");
    EXPECT_EQ(move_file_no_replace(path("link.txt"), other_volume().path("link.txt")), std::errc::cross_device_link);
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_TRUE(names_in(other_volume().root()).empty());
}

TEST_F(FileMoveTest, LongNameGetsAFittingTemporary)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const std::string name = std::string(250, 'n') + ".txt"; // 254 bytes: the longest names still move
    const fs::path source = write_file(name, "long");
    EXPECT_FALSE(move_file_no_replace(source, other_volume().path(name)));
    EXPECT_EQ(read_file(other_volume().path(name)), "long");
}

TEST_F(FileMoveTest, FailedSourceDeleteLeavesExactlyOneCopy)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    // The source lies in a folder that the unprivileged child may read but not change.
    fs::permissions(root(), fs::perms(0755));
    fs::create_directory(path("locked"));
    fs::permissions(path("locked"), fs::perms(0755));
    const fs::path source = write_file("locked/keep.txt", "only copy");
    fs::permissions(source, fs::perms(0644));
    fs::permissions(other_volume().root(), fs::perms(0777));
    const fs::path target = other_volume().path("keep.txt");

    const auto report = test::run_unprivileged([&]() -> std::string {
        const fs::path probe = path("locked/probe");
        const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0 || errno != EACCES)
            return "the child can change the locked folder";
        return "error: " + move_file_no_replace(source, target).message();
    });

    ASSERT_TRUE(report.has_value()) << "the child could not run";
    EXPECT_EQ(*report, "error: Permission denied");
    EXPECT_EQ(read_all("locked/keep.txt"), "only copy");
    EXPECT_TRUE(names_in(other_volume().root()).empty()) << "the copy must be taken back";
}

} // namespace
} // namespace brisolt
