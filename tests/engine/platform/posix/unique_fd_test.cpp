/*
 * Checks that a UniqueFd closes its descriptor exactly once, through moves, assignment, reset(),
 * close() and release(), and leaves negative values alone. The tests keep the raw number beside
 * the owner and ask the system with is_open() whether it is still in use.
 */
#include "engine/platform/posix/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <utility>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

bool is_open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Gives a raw descriptor that nobody owns yet: the test must hand it to a UniqueFd or close it.
int open_null()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueFdTest, MovedFromOwnerClosesNothing)
{
    const int fd = open_null();
    ASSERT_GE(fd, 0);
    {
        UniqueFd first(fd);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid()); // the moved-from state is the point
        {
            // Takes over from an owner that is already empty, and is destroyed at the brace below.
            const UniqueFd gone = std::move(first);
        }
        EXPECT_TRUE(is_open(fd)) << "destroying a moved-from owner closed the descriptor";
        UniqueFd third;
        third = std::move(second);
        EXPECT_TRUE(is_open(fd));
        EXPECT_EQ(third.get(), fd);
    }
    EXPECT_FALSE(is_open(fd)) << "the last owner did not close the descriptor";
}

TEST(UniqueFdTest, AnOwnerThatTakesAnotherDescriptorClosesItsOwn)
{
    const int first = open_null();
    const int second = open_null();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    UniqueFd owner(first);
    UniqueFd other(second);
    owner = std::move(other);
    EXPECT_FALSE(is_open(first));
    EXPECT_TRUE(is_open(second));
    // The owner is still in scope at the next check, so reset() must close at once.
    owner.reset();
    EXPECT_FALSE(is_open(second));
}

TEST(UniqueFdTest, ClosesOnceEvenWhenTheNumberIsReused)
{
    // After close() the owner must not close its old number again when it goes: by then
    // the system may have handed that number out for another file.
    const int fd = open_null();
    ASSERT_GE(fd, 0);
    int reused = -1;
    {
        UniqueFd owner(fd);
        // The result is 0 or the error number itself, not -1 with errno set.
        EXPECT_EQ(owner.close(), 0);
        EXPECT_FALSE(owner.valid());
        EXPECT_EQ(owner.close(), EBADF) << "a second close reports the system's error";
        // If fd was 3, this open gets 3 again, and an owner that still remembered 3 would close
        // the new file at the end of the block.
        reused = open_null();
        ASSERT_EQ(reused, fd) << "the lowest free number is handed out again";
    }
    EXPECT_TRUE(is_open(reused));
    ::close(reused);
}

TEST(UniqueFdTest, ReleasedDescriptorStaysOpenAndNegativeValuesAreNeverClosed)
{
    const int fd = open_null();
    ASSERT_GE(fd, 0);
    {
        UniqueFd owner(fd);
        EXPECT_EQ(owner.release(), fd);
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_TRUE(is_open(fd));
    ::close(fd);
    // Cleared so that a close() of a negative number, which fails with EBADF, leaves a trace to
    // check after both owners are gone.
    errno = 0;
    {
        const UniqueFd failed(-1);
        // AT_FDCWD is negative but not -1, so a test for -1 alone would take it for a descriptor.
        const UniqueFd working_folder(AT_FDCWD);
        EXPECT_FALSE(failed.valid());
        EXPECT_FALSE(working_folder.valid());
    }
    EXPECT_EQ(errno, 0) << "an owner of a negative value called close()";
}

} // namespace
} // namespace brisolt
