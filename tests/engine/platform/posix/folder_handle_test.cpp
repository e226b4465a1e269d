/*
 * Checks that lookups through an open FolderHandle agree with stat() and lstat() on the whole
 * path. make_entries() builds one set of files, folders and links, CASES holds the expected
 * answers, and the parameterised test asks about one row through handles of both access kinds and
 * through the working folder's handle. The other tests cover opening folders below a handle,
 * refusing links, handles that failed to open, a folder renamed while open, and a folder that may
 * be searched but not read.
 */
#include "engine/platform/posix/folder_handle.h"

#include <string>

#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class FolderHandleTest : public test::TempTree
{
protected:
    /// file.txt (5 bytes) and a second name of it, folder/, links to both, a broken link and
    /// a link to itself.
    void make_entries()
    {
        write_file("top/file.txt", "12345");
        // Two names for one file give the link count of 2 that the lookup test expects.
        fs::create_hard_link(path("top/file.txt"), path("top/hard"));
        make_tree({"top/folder"});
        make_symlink("top/link", "file.txt");
        make_symlink("top/folder_link", "folder");
        make_symlink("top/broken", "nowhere");
        // Like the broken link, this one exists for lstat() but fails when followed, here because
        // the chain never ends.
        make_symlink("top/loop", "loop");
    }
};

// One entry below top/ with its expected answers. Where followed_exists is false, regular and link
// are not compared, because measure() and identify() then have no value to look into.
struct Case
{
    const char* name;
    const char* entry;
    bool followed_exists; ///< a lookup that follows links finds something
    bool entry_exists;    ///< the entry itself exists
    bool regular;         ///< what a followed lookup finds is a regular file
    bool link;            ///< the entry is a symbolic link
};

const Case CASES[] = {
    {"File", "file.txt", true, true, true, false},
    {"HardLink", "hard", true, true, true, false},
    {"Folder", "folder", true, true, false, false},
    {"LinkToFile", "link", true, true, true, true},
    {"LinkToFolder", "folder_link", true, true, false, true},
    {"BrokenLink", "broken", false, true, false, true},
    {"LinkLoop", "loop", false, true, false, true},
    {"Missing", "missing", false, false, false, false},
    {"TheFolderItself", ".", true, true, false, false},
};

class FolderHandleLookupTest : public FolderHandleTest, public ::testing::WithParamInterface<Case>
{
};

/// Every lookup through the handle agrees with the same query of the whole path, and with
/// what the entry is.
TEST_P(FolderHandleLookupTest, AgreesWithTheWholePath)
{
    make_entries();
    const Case& row = GetParam();
    const std::string whole = path("top").native() + "/" + row.entry;
    // Zeroed, because stat() fills nothing in for the rows where it fails.
    struct stat followed
    {
    };
    struct stat entry
    {
    };
    // The row is first held against the real file system, so a wrong table shows up here and not
    // as a fault of the handle.
    ASSERT_EQ(::stat(whole.c_str(), &followed) == 0, row.followed_exists);
    ASSERT_EQ(::lstat(whole.c_str(), &entry) == 0, row.entry_exists);
    // The kind of access must make no difference to the answers about an entry.
    for (const auto access : {FolderAccess::LOOKUP, FolderAccess::LIST}) {
        const FolderHandle folder = FolderHandle::open(path("top").c_str(), access);
        ASSERT_TRUE(folder.is_open());
        struct stat got
        {
        };
        // With false the last name is not followed: for "link" this gives the inode of the link
        // itself, and the call with true below gives that of file.txt.
        EXPECT_EQ(folder.stat(row.entry, false, got), row.entry_exists);
        if (row.entry_exists) {
            EXPECT_EQ(got.st_ino, entry.st_ino);
        }
        EXPECT_EQ(folder.stat(row.entry, true, got), row.followed_exists);
        if (row.followed_exists) {
            EXPECT_EQ(got.st_ino, followed.st_ino);
        }
        EXPECT_EQ(folder.present(row.entry), row.followed_exists);
        const auto measured = folder.measure(row.entry);
        const auto identified = folder.identify(row.entry);
        // Must stop the test on a mismatch, since both values are dereferenced below.
        ASSERT_EQ(measured.has_value(), row.followed_exists);
        ASSERT_EQ(identified.has_value(), row.followed_exists);
        if (!row.followed_exists)
            continue;
        const FileIdentity target{followed.st_dev, followed.st_ino};
        EXPECT_EQ(measured->is_regular, row.regular);
        // The regular rows all reach the same five bytes, by either name or through the link. A
        // folder's size depends on the file system, so it is taken from stat().
        EXPECT_EQ(measured->size, row.regular ? 5 : static_cast<std::int64_t>(followed.st_size));
        EXPECT_EQ(measured->identity, target);
        EXPECT_EQ(measured->through_link, row.link);
        EXPECT_EQ(measured->link_count, row.regular ? 2u : static_cast<std::uint64_t>(followed.st_nlink));
        EXPECT_EQ(identified->identity, target);
        EXPECT_EQ(identified->size, measured->size);
        EXPECT_EQ(identified->is_regular, row.regular);
        EXPECT_EQ(identified->link_count, measured->link_count);
        EXPECT_EQ(identified->through_link, row.link);
    }
    // The path is absolute, so the folder behind the handle plays no part in the lookup.
    const FolderHandle working = FolderHandle::working_folder();
    EXPECT_TRUE(working.is_open());
    EXPECT_EQ(working.present(whole.c_str()), row.followed_exists) << "a whole path";
    const auto by_path = working.identify(whole.c_str());
    ASSERT_EQ(by_path.has_value(), row.followed_exists);
    if (by_path) {
        EXPECT_EQ(by_path->identity, (FileIdentity{followed.st_dev, followed.st_ino}));
        EXPECT_EQ(by_path->through_link, row.link);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, FolderHandleLookupTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST_F(FolderHandleTest, LinkToTheFolderItselfIsRefusedUnlessFollowed)
{
    make_entries();
    const FolderHandle top = FolderHandle::open(path("top").c_str(), FolderAccess::LOOKUP);
    EXPECT_TRUE(top.open_folder("folder", FolderAccess::LIST, false).is_open());
    // The same link is refused or opened by the last argument alone; with false a real folder
    // still opens, as the line above shows.
    EXPECT_FALSE(top.open_folder("folder_link", FolderAccess::LIST, false).is_open());
    EXPECT_TRUE(top.open_folder("folder_link", FolderAccess::LIST, true).is_open());
    EXPECT_FALSE(FolderHandle::open(path("top/folder_link").c_str(), FolderAccess::LOOKUP, false).is_open());
    EXPECT_FALSE(top.open_folder("file.txt", FolderAccess::LOOKUP).is_open()) << "a file is no folder";
    // The handle on the root is a temporary that is gone after this statement, so the new handle
    // must not depend on it.
    const FolderHandle deeper =
        FolderHandle::open(root().c_str(), FolderAccess::LOOKUP).open_folder("top/folder", FolderAccess::LOOKUP);
    ASSERT_TRUE(deeper.is_open()) << "a path of several names below the folder";
    // Created after the folder was opened: the handle answers from the folder as it is now.
    write_file("top/folder/inner.txt");
    EXPECT_TRUE(deeper.present("inner.txt"));
}

TEST_F(FolderHandleTest, FolderThatCannotBeOpenedAnswersNothing)
{
    make_entries();
    // Three ways to fail: no such name, a file where a folder is needed, and a link that leads
    // nowhere.
    for (const char* rel : {"top/missing", "top/file.txt", "top/broken"}) {
        const FolderHandle folder = FolderHandle::open(path(rel).c_str(), FolderAccess::LOOKUP);
        EXPECT_FALSE(folder.is_open()) << rel;
        struct stat info
        {
        };
        EXPECT_FALSE(folder.stat("file.txt", true, info)) << rel;
        // A closed handle that fell back to the working folder would find "." there and answer
        // true.
        EXPECT_FALSE(folder.present(".")) << rel;
        EXPECT_FALSE(folder.measure("file.txt")) << rel;
        EXPECT_FALSE(folder.open_folder("folder", FolderAccess::LOOKUP).is_open()) << rel;
    }
}

TEST_F(FolderHandleTest, ReplacedFolderStillAnswersForTheOneItOpened)
{
    write_file("top/old.txt");
    const FolderHandle folder = FolderHandle::open(path("top").c_str(), FolderAccess::LOOKUP);
    // The handle stays with the folder it opened, now named aside; the next line creates a
    // different folder under the old name.
    fs::rename(path("top"), path("aside"));
    write_file("top/new.txt");
    EXPECT_TRUE(folder.present("old.txt"));
    EXPECT_FALSE(folder.present("new.txt"));
}

TEST_F(FolderHandleTest, LookupsNeedOnlyTheRightToSearchTheFolder)
{
    write_file("searchable/file.txt", "abc");
    open_to_everyone();
    // Leaves mode 0733: group and others may search the folder and write to it, but not list it.
    fs::permissions(path("searchable"), fs::perms::all & ~fs::perms::others_read & ~fs::perms::group_read);
    const auto text = test::run_unprivileged([&] {
        const std::string folder = path("searchable").native();
        // Listing must fail here. Where it succeeds the rights do not bind this process, and the
        // text returned makes the comparison below fail instead of letting the test pass without
        // proof.
        if (FolderHandle::open(folder.c_str(), FolderAccess::LIST).is_open())
            return std::string("rights not enforced");
        const FolderHandle handle = FolderHandle::open(folder.c_str(), FolderAccess::LOOKUP);
        const auto measured = handle.measure("file.txt");
        // The size is 3 for "abc", which gives "open 3"; a failed measurement would leave just
        // "open".
        const std::string size = measured ? " " + std::to_string(measured->size) : "";
        return std::string(handle.is_open() ? "open" : "closed") + size;
    });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "open 3");
}

} // namespace
} // namespace brisolt
