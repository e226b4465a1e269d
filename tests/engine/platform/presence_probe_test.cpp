/*
 * Checks that a PresenceProbe answers whether a path exists as a stat that follows links would. A
 * probe built with a number may read folder listings up to that many entries and answer from them,
 * while a default one asks for names one by one. Tests that hold for both kinds run twice through
 * make_probe(); the rest show where the two differ, how the budget runs out, and what happens with
 * folders that appear later, paths without a folder and moved probes.
 */
#include "engine/platform/presence_probe.h"

#include <dirent.h>
#include <unistd.h>

#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class PresenceProbeTest : public test::TempTree
{
};

/// Each test that does not depend on how the probe answers runs with both kinds of probe.
class AnyPresenceProbeTest : public test::TempTree, public ::testing::WithParamInterface<bool>
{
protected:
    // The budget of 1000 is far above the few entries these tests create, so it does not run out
    // here.
    PresenceProbe make_probe() const { return GetParam() ? PresenceProbe(1000) : PresenceProbe(); }
};

TEST_P(AnyPresenceProbeTest, AnswersLikeAStatThatFollowsLinks)
{
    write_file("a/file.txt");
    write_file("a/folder/inner.txt");
    write_file("b/other.txt");
    write_file("b/caf\xe9.txt");
    make_symlink("a/link", "file.txt");
    // A listing holds this name just like that of the working link, so finding a name in it is not
    // enough: a link has to be followed.
    make_symlink("a/broken", "nowhere");
    PresenceProbe probe = make_probe();
    EXPECT_TRUE(probe.present(path("a/file.txt")));
    EXPECT_TRUE(probe.present(path("a/folder")));
    EXPECT_TRUE(probe.present(path("a/link")));
    EXPECT_FALSE(probe.present(path("a/broken"))) << "a broken link is absent";
    EXPECT_FALSE(probe.present(path("a/missing")));
    EXPECT_FALSE(probe.present(path("a/FILE.txt"))) << "names compare byte by byte";
    EXPECT_TRUE(probe.present(path("b/other.txt"))) << "another folder";
    // The same name is present in a, so an answer kept for one folder must not be used for
    // another.
    EXPECT_FALSE(probe.present(path("b/file.txt")));
    EXPECT_TRUE(probe.present(path("b/caf\xe9.txt"))) << "a name that is not UTF-8";
    EXPECT_TRUE(probe.present(path("a/file.txt"))) << "and back";
    // The next three paths do not end in a name that a listing of a could simply be searched for.
    EXPECT_TRUE(probe.present(path("a/."))) << "the folder itself";
    EXPECT_TRUE(probe.present(path("a/..")));
    EXPECT_TRUE(probe.present(path("a/"))) << "a folder named with a final separator";
}

TEST_P(AnyPresenceProbeTest, FolderWithoutSearchRightHasNothingInIt)
{
    // A readable folder that may not be searched lists its names, yet no path through
    // it can be reached; a searchable folder that may not be read still answers lookups.
    write_file("listable/file.txt");
    write_file("searchable/file.txt");
    open_to_everyone();
    // Leaves mode 0766, so others can read the names but not reach the files; the next line leaves
    // 0733, the reverse.
    fs::permissions(path("listable"), fs::perms::all & ~fs::perms::others_exec & ~fs::perms::group_exec);
    fs::permissions(path("searchable"), fs::perms::all & ~fs::perms::others_read & ~fs::perms::group_read);
    const auto text = test::run_unprivileged([&] {
        std::string answers;
        // Both calls must fail for an unprivileged process. If either succeeds, the test could
        // prove nothing, and this text makes the comparison below fail.
        if (::access(path("listable/file.txt").c_str(), F_OK) == 0 || ::opendir(path("searchable").c_str()))
            return std::string("rights not enforced");
        PresenceProbe probe = make_probe();
        // A probe that trusted the listing alone would call the first file present, and one that
        // needed a listing would miss the second.
        for (const char* name : {"listable/file.txt", "searchable/file.txt", "searchable/none.txt"})
            answers += std::string(name) + (probe.present(path(name)) ? " present\n" : " absent\n");
        return answers;
    });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "listable/file.txt absent\nsearchable/file.txt present\nsearchable/none.txt absent\n");
}

INSTANTIATE_TEST_SUITE_P(Probes, AnyPresenceProbeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "WithListings" : "NameByName";
                         });

TEST_F(PresenceProbeTest, ListingsAnswerAsTheFolderWasWhenRead)
{
    write_file("a/file.txt");
    PresenceProbe listing(1000);
    PresenceProbe lookups;
    // This first question makes the listing probe read the folder, before the file exists.
    EXPECT_FALSE(listing.present(path("a/late.txt")));
    EXPECT_FALSE(lookups.present(path("a/late.txt")));
    write_file("a/late.txt");
    EXPECT_FALSE(listing.present(path("a/late.txt"))) << "the folder was read before the file came";
    EXPECT_TRUE(lookups.present(path("a/late.txt")));
}

TEST_F(PresenceProbeTest, FolderPastTheBudgetIsAskedNameByName)
{
    for (int i = 0; i < 10; ++i)
        write_file("big/" + std::to_string(i));
    write_file("small/file.txt");
    // One entry fewer than big/ holds, so its listing cannot be completed.
    PresenceProbe probe(9);
    EXPECT_FALSE(probe.present(path("big/late")));
    write_file("big/late");
    EXPECT_TRUE(probe.present(path("big/late"))) << "ten entries do not fit in nine";
    EXPECT_TRUE(probe.present(path("big/3")));
    // The one entry of small/ would fit in a fresh budget of nine. The probe sees the file created
    // next only because nothing is left to list this folder with.
    EXPECT_FALSE(probe.present(path("small/late")));
    write_file("small/late");
    EXPECT_TRUE(probe.present(path("small/late"))) << "the failed listing spent the budget";
}

TEST_F(PresenceProbeTest, FolderThatAppearsLaterIsSeen)
{
    // The first question comes while the folder itself is missing, and that failure must not be
    // remembered.
    PresenceProbe probe;
    EXPECT_FALSE(probe.present(path("late/file.txt")));
    write_file("late/file.txt");
    EXPECT_TRUE(probe.present(path("late/file.txt")));
}

TEST_F(PresenceProbeTest, PathsWithoutAFolderAndAtTheTop)
{
    PresenceProbe probe;
    // Takes the first folder of the temporary root: for a root of /tmp/x this asks for "/tmp",
    // whose parent is "/" itself.
    EXPECT_TRUE(probe.present(fs::path("/") / root().relative_path().begin()->string()));
    // A bare name has no folder part and is looked up in the working folder.
    EXPECT_FALSE(probe.present("brisolt-surely-not-here-1f3a"));
    EXPECT_TRUE(probe.present("."));
}

TEST_F(PresenceProbeTest, MovedProbeKeepsWorking)
{
    write_file("a/file.txt");
    PresenceProbe first;
    // Asked before the move, so that whatever the probe holds for this folder has to move along
    // with it.
    EXPECT_TRUE(first.present(path("a/file.txt")));
    PresenceProbe second = std::move(first);
    EXPECT_TRUE(second.present(path("a/file.txt")));
    EXPECT_FALSE(second.present(path("a/none.txt")));
}

} // namespace
} // namespace brisolt
