/*
 * Checks who owns the descriptor inside an OpenFile as it is created, moved, assigned to and
 * destroyed. held_fd() reaches the owner inside the object, while is_open() asks the system about
 * the raw number, so a close is seen even after the object is gone.
 */
#include "engine/platform/open_file.h"

#include <fcntl.h>
#include <utility>

#include "engine/platform/posix/unique_fd.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// F_GETFD changes nothing and fails once the number is closed. The answer is about the number, so
// nothing else may have reused it meanwhile.
bool is_open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

/// An OpenFile that holds a freshly opened /dev/null; its number in `fd`.
OpenFile open_null(int& fd)
{
    OpenFile file;
    held_fd(file).reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = held_fd(file).get();
    return file;
}

TEST(OpenFileTest, HoldsNothingUntilAFileIsOpenedIntoIt)
{
    const OpenFile file;
    EXPECT_FALSE(held_fd(file).valid());
}

TEST(OpenFileTest, ClosesWhenItGoesAndMovingHandsTheFileOver)
{
    int fd = -1;
    {
        OpenFile first = open_null(fd);
        ASSERT_TRUE(is_open(fd));
        OpenFile second(std::move(first));
        EXPECT_FALSE(held_fd(first).valid()); // the moved-from state is the point
        EXPECT_EQ(held_fd(second).get(), fd);
        {
            const OpenFile gone(std::move(first));
        }
        EXPECT_TRUE(is_open(fd)) << "a moved-from handle closed the file";
    }
    EXPECT_FALSE(is_open(fd)) << "the handle did not close its file";
}

TEST(OpenFileTest, MoveAssignmentClosesTheFileItHeld)
{
    int old_fd = -1;
    int new_fd = -1;
    OpenFile file = open_null(old_fd);
    OpenFile other = open_null(new_fd);
    file = std::move(other);
    // Both objects are still alive here, so the assignment itself must have closed the old file.
    EXPECT_FALSE(is_open(old_fd));
    EXPECT_TRUE(is_open(new_fd));
    EXPECT_EQ(held_fd(file).get(), new_fd);
}

} // namespace
} // namespace brisolt
