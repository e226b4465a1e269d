#include "engine/platform/posix/long_path.h"

#include <climits>
#include <string>

#include "engine/platform/posix/folder_handle.h"
#include "tests/support/deep_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class LongPathTest : public test::DeepTreeTest
{
protected:
    /// The bytes of the file that `fd` reads; closes it.
    static std::string read_all(int fd)
    {
        const UniqueFd file(fd);
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = ::read(file.get(), buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }
};

struct SpellingCase
{
    const char* name;
    /// The path of the file "g.txt" at level 150, spelled some way below the top.
    std::string (*spell)(const std::string& top);
};

std::string chain(int from, int to)
{
    std::string path;
    for (int level = from; level <= to; ++level)
        path += test::deep_name(level) + "/";
    return path;
}

const SpellingCase SPELLINGS[] = {
    {"Plain", [](const std::string& top) { return top + "/" + chain(1, 150) + "g.txt"; }},
    // Doubled separators all the way, so that pieces end and start with them.
    {"DoubledSeparators",
     [](const std::string& top) {
         std::string path = top + "/";
         for (int level = 1; level <= 150; ++level)
             path += test::deep_name(level) + "//";
         return path + "g.txt";
     }},
    // Up and down again at every level: resolving ".." across pieces must land where a
    // single call would.
    {"DotDotEverywhere",
     [](const std::string& top) {
         std::string path = top + "/";
         for (int level = 1; level <= 150; ++level)
             path += test::deep_name(level) + "/../" + test::deep_name(level) + "/";
         return path + "g.txt";
     }},
    {"DotsEverywhere",
     [](const std::string& top) {
         std::string path = top + "/";
         for (int level = 1; level <= 150; ++level)
             path += test::deep_name(level) + "/./";
         return path + "g.txt";
     }},
    // A link in the middle of the path (at level 30, the top's "shortcut" leads to level
    // 40) is followed as a single call would follow it.
    {"LinkInTheMiddle",
     [](const std::string& top) { return top + "/" + chain(1, 30) + "shortcut/" + chain(41, 150) + "g.txt"; }},
};

class LongPathSpellingTest : public LongPathTest, public ::testing::WithParamInterface<SpellingCase>
{
};

TEST_P(LongPathSpellingTest, ReachesTheSameFileAsTheChainOfFolders)
{
    const UniqueFd level30(::open(deep().folder(30).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::symlinkat(chain(31, 40).c_str(), level30.get(), "shortcut"), 0);

    const std::string path = GetParam().spell(top().native());
    ASSERT_GE(path.size(), static_cast<std::size_t>(PATH_MAX));
    const int whole = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(whole, -1);
    EXPECT_EQ(errno, ENAMETOOLONG) << "a single call refuses the path";

    EXPECT_EQ(read_all(open_at_any_length(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC)), std::string(8, 'x'));
    // Relative to a folder, as FolderHandle::open_folder looks paths up.
    const UniqueFd top_folder(::open(top().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string relative = path.substr(top().native().size() + 1);
    EXPECT_EQ(read_all(open_at_any_length(top_folder.get(), relative.c_str(), O_RDONLY | O_CLOEXEC)),
              std::string(8, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Spellings, LongPathSpellingTest, ::testing::ValuesIn(SPELLINGS),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LongPathTest, FailuresKeepTheSystemsReason)
{
    const std::string bottom = deep().folder(test::DeepTree::LEVELS).native();
    const auto error_of = [](const std::string& path, int flags) {
        errno = 0;
        const int fd = open_at_any_length(AT_FDCWD, path.c_str(), flags | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0 ? 0 : errno;
    };
    EXPECT_EQ(error_of(bottom + "/missing", O_RDONLY), ENOENT);
    EXPECT_EQ(error_of(deep().folder(120).native() + "/missing/" + chain(121, 200) + "twin1.dat", O_RDONLY), ENOENT);
    EXPECT_EQ(error_of(bottom + "/twin1.dat/", O_RDONLY), ENOTDIR);
    // A name longer than a component may be, in a short path and in a long one.
    EXPECT_EQ(error_of(root().native() + "/" + std::string(300, 'n'), O_RDONLY), ENAMETOOLONG);
    EXPECT_EQ(error_of(bottom + "/" + std::string(300, 'n'), O_RDONLY), ENAMETOOLONG);
    // A run of PATH_MAX bytes without a separator cannot be cut.
    EXPECT_EQ(error_of(std::string(PATH_MAX + 10, 'n'), O_RDONLY), ENAMETOOLONG);
    // The caller's flags apply to the last name only, as in one call.
    ASSERT_EQ(::symlinkat("twin1.dat",
                          UniqueFd(open_at_any_length(AT_FDCWD, bottom.c_str(), O_PATH | O_DIRECTORY)).get(), "link"),
              0);
    EXPECT_EQ(error_of(bottom + "/link", O_RDONLY | O_NOFOLLOW), ELOOP);
    EXPECT_EQ(error_of(bottom + "/link", O_RDONLY), 0);
    EXPECT_EQ(error_of(bottom + "/.", O_RDONLY | O_DIRECTORY), 0);
}

TEST_F(LongPathTest, FolderHandleLooksUpEntriesPastTheLimit)
{
    const FolderHandle cwd = FolderHandle::working_folder();
    const std::string twin = twin1.native();
    ASSERT_GE(twin.size(), static_cast<std::size_t>(PATH_MAX));
    struct stat info
    {
    };
    ASSERT_TRUE(cwd.stat(twin.c_str(), true, info));
    EXPECT_EQ(info.st_size, 5000);
    EXPECT_TRUE(cwd.present(twin.c_str()));
    EXPECT_FALSE(cwd.present((twin + "-missing").c_str()));
    const auto measured = cwd.measure(twin.c_str());
    ASSERT_TRUE(measured.has_value());
    EXPECT_TRUE(measured->is_regular);
    const auto first = cwd.identify(twin.c_str());
    const auto second = cwd.identify(twin2.c_str());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->identity, second->identity);

    const FolderHandle bottom =
        FolderHandle::open(deep().folder(test::DeepTree::LEVELS).c_str(), FolderAccess::LIST, false);
    ASSERT_TRUE(bottom.is_open());
    ASSERT_TRUE(bottom.stat("twin2.dat", true, info));
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_ino), second->identity.inode);
    const FolderHandle level60 = FolderHandle::open(deep().folder(60).c_str(), FolderAccess::LOOKUP);
    const std::string below = chain(61, 200);
    EXPECT_TRUE(level60.open_folder(below.c_str(), FolderAccess::LOOKUP).is_open());
    EXPECT_TRUE(level60.present((below + "deepest.txt").c_str()));
}

} // namespace
} // namespace brisolt
