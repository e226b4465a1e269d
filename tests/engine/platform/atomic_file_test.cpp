#include "engine/platform/atomic_file.h"

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class AtomicFileTest : public test::TempTree
{
protected:
    /// The mode bits of `rel`, links not followed.
    unsigned mode_of(const std::string& rel) const
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path(rel).c_str(), &info), 0) << rel;
        return info.st_mode & 07777;
    }
};

TEST_F(AtomicFileTest, CreatesFoldersAndWritesEveryByte)
{
    const std::string bytes = std::string("a\0b\n", 4) + std::string(300000, 'x');
    EXPECT_FALSE(write_file_atomically(path("new/deep/history.json"), bytes));
    EXPECT_EQ(read_all("new/deep/history.json"), bytes);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"new/", "new/deep/", "new/deep/history.json"}));
}

TEST_F(AtomicFileTest, WritesPiecesInOrder)
{
    // More pieces than one system call takes, some of them empty.
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string joined;
    for (const auto& text : texts)
        joined += text;
    EXPECT_FALSE(write_file_atomically(path("pieces"), pieces));
    EXPECT_EQ(read_all("pieces"), joined);
}

TEST_F(AtomicFileTest, ReplacesTheOldFileAndKeepsItsPermissions)
{
    write_file("history.json", std::string(5000, 'o'));
    fs::permissions(path("history.json"), fs::perms(0640));
    EXPECT_FALSE(write_file_atomically(path("history.json"), "new"));
    EXPECT_EQ(read_all("history.json"), "new");
    EXPECT_EQ(mode_of("history.json"), 0640u);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"history.json"}));
}

TEST_F(AtomicFileTest, LinksStayLinks)
{
    write_file("real/target.json", "old");
    make_symlink("hop", "real/target.json");
    make_symlink("history.json", "hop");
    EXPECT_FALSE(write_file_atomically(path("history.json"), "new"));
    EXPECT_TRUE(fs::is_symlink(path("history.json")));
    EXPECT_TRUE(fs::is_symlink(path("hop")));
    EXPECT_EQ(read_all("real/target.json"), "new");

    make_symlink("dangling.json", "made/later.json");
    EXPECT_FALSE(write_file_atomically(path("dangling.json"), "fresh"));
    EXPECT_TRUE(fs::is_symlink(path("dangling.json")));
    EXPECT_EQ(read_all("made/later.json"), "fresh");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"dangling.json", "history.json", "hop", "made", "real"}));
    EXPECT_EQ(names_in("real"), (std::vector<std::string>{"target.json"}));
    EXPECT_EQ(names_in("made"), (std::vector<std::string>{"later.json"}));
}

TEST_F(AtomicFileTest, RefusesLinkLoopsAndFolders)
{
    make_symlink("a", "b");
    make_symlink("b", "a");
    EXPECT_EQ(write_file_atomically(path("a"), "x"), std::errc::too_many_symbolic_link_levels);
    make_tree({"folder"});
    EXPECT_TRUE(write_file_atomically(path("folder"), "x"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{"a", "b", "folder"})) << "no temporary left behind";
    EXPECT_TRUE(names_in("folder").empty());
}

TEST_F(AtomicFileTest, UnwritableFolderLeavesTheOldFileWhole)
{
    write_file("locked/history.json", "old");
    open_to_everyone();
    fs::permissions(path("locked"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        if (::access(path("locked").c_str(), W_OK) == 0)
            return "folder writable";
        const std::error_code error = write_file_atomically(path("locked/history.json"), "new");
        return error == std::errc::permission_denied ? "refused" : "unexpected: " + error.message();
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "refused");
    EXPECT_EQ(read_all("locked/history.json"), "old");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"locked/", "locked/history.json"}));
}

TEST_F(AtomicFileTest, WriteThatFailsPartWayLeavesTheOldFileWhole)
{
    // A file size limit makes the write stop part-way, as a full disk does.
    const std::string old_bytes(20000, 'o');
    write_file("history.json", old_bytes);
    open_to_everyone();
    const auto report = test::run_unprivileged([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no limit";
        const std::error_code error = write_file_atomically(path("history.json"), std::string(10000, 'n'));
        return error == std::errc::file_too_large ? "cut" : "unexpected: " + error.message();
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "cut");
    EXPECT_EQ(read_all("history.json"), old_bytes);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"history.json"}));
}

} // namespace
} // namespace brisolt
