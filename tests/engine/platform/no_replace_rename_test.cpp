/*
 * Checks that rename_no_replace() moves a file to a free name and otherwise returns an error that
 * compares equal to the matching std::errc. After a refusal over an existing target or across
 * volumes, the files are read back to show that they kept their contents.
 */
#include "engine/platform/no_replace_rename.h"

#include <unistd.h>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

class NoReplaceRenameTest : public test::TempTree
{
};

TEST_F(NoReplaceRenameTest, RenamesToAFreeName)
{
    write_file("a.txt", "A");
    EXPECT_FALSE(rename_no_replace(path("a.txt"), path("b.txt")));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(read_all("b.txt"), "A");
}

TEST_F(NoReplaceRenameTest, NeverReplacesAnExistingTarget)
{
    write_file("a.txt", "A");
    write_file("b.txt", "B");
    // A check that followed the link would find nothing there and take the name for free.
    make_symlink("link", "nowhere");
    EXPECT_EQ(rename_no_replace(path("a.txt"), path("b.txt")), std::errc::file_exists);
    EXPECT_EQ(rename_no_replace(path("a.txt"), path("link")), std::errc::file_exists) << "a broken link is an entry";
    EXPECT_EQ(read_all("a.txt"), "A");
    EXPECT_EQ(read_all("b.txt"), "B");
}

TEST_F(NoReplaceRenameTest, ReportsMissingSourceAndCrossVolume)
{
    EXPECT_EQ(rename_no_replace(path("missing"), path("x")), std::errc::no_such_file_or_directory);
    const std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm))
        GTEST_SKIP() << "/dev/shm is not available as a second volume";
    write_file("a.txt", "A");
    // The process id keeps test runs at the same time from sharing a target.
    const auto target = shm / ("brisolt-no-replace-" + std::to_string(::getpid()));
    const auto error = rename_no_replace(path("a.txt"), target);
    // Clears away a target that a wrong success would leave outside the temporary tree; remove()
    // accepts a missing file.
    std::filesystem::remove(target);
    EXPECT_EQ(error, std::errc::cross_device_link);
    EXPECT_EQ(read_all("a.txt"), "A");
}

} // namespace
} // namespace brisolt
