/*
 * Asks a PresenceProbe whether paths exist and expects the answers of a stat that follows links.
 * Each probe is asked several times in a chosen order, so an answer wrongly carried over from an
 * earlier call, another folder or a moved-from object shows up as a failure.
 */
#include "engine/presence_probe.h"

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class PresenceProbeTest : public test::TempTree
{
};

TEST_F(PresenceProbeTest, AnswersLikeAStatThatFollowsLinks)
{
    write_file("a/file.txt");
    write_file("b/other.txt");
    // The target is relative, so it resolves against a/, the folder that holds the link.
    make_symlink("a/link", "file.txt");
    make_symlink("a/broken", "nowhere");
    PresenceProbe probe;
    EXPECT_TRUE(probe.present(path("a/file.txt")));
    EXPECT_TRUE(probe.present(path("a/link")));
    EXPECT_FALSE(probe.present(path("a/broken"))) << "a broken link is absent";
    EXPECT_FALSE(probe.present(path("a/missing")));
    EXPECT_TRUE(probe.present(path("b/other.txt"))) << "another folder";
    EXPECT_FALSE(probe.present(path("b/file.txt")));
    EXPECT_TRUE(probe.present(path("a/file.txt"))) << "and back";
    EXPECT_TRUE(probe.present(path("a/"))) << "a folder named with a final separator";
}

TEST_F(PresenceProbeTest, FolderThatAppearsLaterIsSeen)
{
    PresenceProbe probe;
    // Asked while the folder itself is missing; an absence remembered from this call would break
    // the second answer.
    EXPECT_FALSE(probe.present(path("late/file.txt")));
    write_file("late/file.txt");
    EXPECT_TRUE(probe.present(path("late/file.txt")));
}

TEST_F(PresenceProbeTest, PathsWithoutAFolderAndAtTheTop)
{
    PresenceProbe probe;
    // Takes the first component of the root, so a root such as /tmp/x tests "/tmp", an entry
    // directly under "/".
    EXPECT_TRUE(probe.present(fs::path("/") / root().relative_path().begin()->string()));
    EXPECT_FALSE(probe.present("brisolt-surely-not-here-1f3a"));
    EXPECT_TRUE(probe.present("."));
}

TEST_F(PresenceProbeTest, MovedProbeKeepsWorking)
{
    write_file("a/file.txt");
    PresenceProbe first;
    EXPECT_TRUE(first.present(path("a/file.txt")));
    PresenceProbe second = std::move(first);
    EXPECT_TRUE(second.present(path("a/file.txt")));
    EXPECT_FALSE(second.present(path("a/none.txt")));
}

} // namespace
} // namespace brisolt
