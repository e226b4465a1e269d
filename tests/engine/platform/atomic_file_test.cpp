/*
 * Tests whole-file replacement in a real temporary folder: content goes in as one string, as a
 * list of pieces or through a callback, and a failed write must leave the old file as it was.
 * Tests build a small tree, call the function under test, then compare the content and often the
 * exact list of names, so a forgotten temporary fails a test as surely as wrong bytes. Refusals
 * that have to come from the system are provoked in a child process, which answers with a short
 * text. Further tests cover the removal of leftover temporaries, reads with a size cap and their
 * stamps, and the file lock.
 */
#include "engine/platform/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class AtomicFileTest : public test::TempTree
{
protected:
    /// The mode bits of `rel`, links not followed.
    unsigned mode_of(const std::string& rel) const
    {
        // The empty braces zero the struct, so a failed lstat, which EXPECT_EQ records without
        // stopping, gives mode 0 and not stray stack bytes.
        struct stat info
        {
        };
        EXPECT_EQ(::lstat(path(rel).c_str(), &info), 0) << rel;
        // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops
        // the file type, so a regular file with rw-r----- compares equal to 0640.
        return info.st_mode & 07777;
    }
};

TEST_F(AtomicFileTest, CreatesFoldersAndWritesEveryByte)
{
    // The explicit length 4 keeps the NUL and what follows it; without it the string would end
    // after "a".
    const std::string bytes = std::string("a\0b\n", 4) + std::string(300000, 'x');
    // An error_code converts to true when it holds an error, so EXPECT_FALSE means that the write
    // succeeded.
    EXPECT_FALSE(write_file_atomically(path("new/deep/history.json"), bytes));
    EXPECT_EQ(read_all("new/deep/history.json"), bytes);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"new/", "new/deep/", "new/deep/history.json"}));
}

TEST_F(AtomicFileTest, WritesPiecesInOrder)
{
    // More pieces than one system call takes, some of them empty.
    std::vector<std::string> texts;
    // Indexes 0, 7, 14 and so on give empty pieces, 429 of the 3000, so the list begins with one
    // and has others scattered through it.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
    // The views point into the strings of texts, which must stay unchanged until the write has
    // returned.
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string joined;
    for (const auto& text : texts)
        joined += text;
    EXPECT_FALSE(write_file_atomically(path("pieces"), pieces));
    EXPECT_EQ(read_all("pieces"), joined);
}

TEST_F(AtomicFileTest, ContentMadeWhileWrittenReplacesTheFileOnlyWhenWhole)
{
    write_file("made", "old");
    std::string joined;
    // The callback's return value says whether the content is whole; a refused piece makes it stop
    // at once with false.
    EXPECT_FALSE(write_file_atomically(path("made"), [&joined](const ContentAppender& append) {
        for (int i = 0; i < 5000; ++i) {
            const std::string piece = std::to_string(i) + ";";
            joined += piece;
            if (!append(piece))
                return false;
        }
        return true;
    }));
    EXPECT_EQ(read_all("made"), joined);

    // A maker that gives up leaves the old content and no temporary behind.
    const std::error_code error = write_file_atomically(path("made"), [](const ContentAppender& append) {
        // Some content is already handed over when the callback gives up, so the old file survives
        // only if those bytes did not go straight into it.
        append("half of it");
        return false;
    });
    EXPECT_EQ(error, std::errc::operation_canceled);
    EXPECT_EQ(read_all("made"), joined);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"made"}));
}

TEST_F(AtomicFileTest, ReplacesTheOldFileAndKeepsItsPermissions)
{
    // The old content is longer than the new, 5000 bytes against 3, so an overwrite in place
    // without truncation would leave old bytes at the end.
    write_file("history.json", std::string(5000, 'o'));
    // A file created with 0666 under the common umask 022 would get 0644, so finding 0640
    // afterwards shows that the mode was carried over.
    fs::permissions(path("history.json"), fs::perms(0640));
    EXPECT_FALSE(write_file_atomically(path("history.json"), "new"));
    EXPECT_EQ(read_all("history.json"), "new");
    EXPECT_EQ(mode_of("history.json"), 0640u);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"history.json"}));
}

TEST_F(AtomicFileTest, LinksStayLinks)
{
    // history.json leads to hop, and hop to real/target.json. The write must follow the whole
    // chain and replace the last file; replacing the name it was given would turn a link into a
    // regular file.
    write_file("real/target.json", "old");
    make_symlink("hop", "real/target.json");
    make_symlink("history.json", "hop");
    EXPECT_FALSE(write_file_atomically(path("history.json"), "new"));
    EXPECT_TRUE(fs::is_symlink(path("history.json")));
    EXPECT_TRUE(fs::is_symlink(path("hop")));
    EXPECT_EQ(read_all("real/target.json"), "new");

    // The folder made does not exist yet, so the write has to follow a link to nothing and also
    // create the folder.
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
    // Which error a folder gives is left open; what counts is that the call fails and leaves
    // nothing behind.
    EXPECT_TRUE(write_file_atomically(path("folder"), "x"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{"a", "b", "folder"})) << "no temporary left behind";
    EXPECT_TRUE(names_in("folder").empty());
}

TEST_F(AtomicFileTest, UnwritableFolderLeavesTheOldFileWhole)
{
    write_file("locked/history.json", "old");
    open_to_everyone();
    // With 0755 others may enter and read the folder but not create names in it, so an
    // unprivileged child can't place a temporary beside the file.
    fs::permissions(path("locked"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        // If the child can write here after all, the refusal can't be tested, and this text names
        // the set-up as the cause.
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
        // By default SIGXFSZ ends a process that writes past its size limit. Once it is ignored,
        // the write fails with EFBIG, which compares equal to file_too_large.
        std::signal(SIGXFSZ, SIG_IGN);
        // The new content has 10000 bytes, so part of it fits below 4096 before the failure. The
        // hard limit is lowered too, and an unprivileged process can't raise that again, so this
        // belongs in the child.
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

TEST_F(AtomicFileTest, RemovesOnlyLeftoverTemporariesOfThatFile)
{
    // The cleanup gets the path of the link but must work in real/, the folder of the file the
    // link leads to.
    write_file("real/history.json", "{}");
    make_symlink("history.json", "real/history.json");
    const std::vector<std::string> leftovers = {".history.json.tmp-0123456789abcdef",
                                                ".history.json.tmp-ffffffffffffffff"};
    // These miss the pattern of a leading dot, the file's name, .tmp- and 16 lower-case hex
    // digits: by digit count, letter case, a letter g, the missing dot, another name or the
    // ending.
    const std::vector<std::string> others = {
        ".history.json.tmp-0123456789abcde",   // one digit short
        ".history.json.tmp-0123456789abcdef0", // one digit more
        ".history.json.tmp-0123456789ABCDEF",  // not a name this program makes
        ".history.json.tmp-0123456789abcdeg",  "history.json.tmp-0123456789abcdef",
        ".other.json.tmp-0123456789abcdef",    ".history.json.lock",
    };
    for (const auto& name : leftovers)
        write_file("real/" + name, "partial");
    for (const auto& name : others)
        write_file("real/" + name, "keep");
    make_tree({"real/.history.json.tmp-aaaaaaaaaaaaaaaa"}); // a folder is never ours
    write_file(".history.json.tmp-bbbbbbbbbbbbbbbb", "beside the link, not the file");

    EXPECT_EQ(remove_atomic_temporaries(path("history.json")), leftovers.size());
    std::vector<std::string> expected = others;
    expected.push_back(".history.json.tmp-aaaaaaaaaaaaaaaa");
    expected.push_back("history.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in("real"), expected);
    EXPECT_EQ(read_all(".history.json.tmp-bbbbbbbbbbbbbbbb"), "beside the link, not the file");
    EXPECT_EQ(remove_atomic_temporaries(path("history.json")), 0u);
}

TEST_F(AtomicFileTest, ReadsOnlyARegularFileWithinTheCap)
{
    write_file("small.json", "0123456789");
    make_symlink("link.json", "small.json");
    make_symlink("broken.json", "nowhere.json");
    make_tree({"folder"});
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    make_symlink("link-to-fifo", "fifo");

    // The file has exactly 10 bytes: a cap of 10 admits it and the cap of 9 further down refuses
    // it, so the cap is inclusive.
    const SmallFile small = read_regular_file(path("link.json"), 10);
    EXPECT_EQ(small.status, SmallFileStatus::read);
    EXPECT_EQ(small.bytes, "0123456789");
    EXPECT_EQ(small.stamp, regular_file_stamp(path("small.json")));
    const SmallFile large = read_regular_file(path("small.json"), 9);
    EXPECT_EQ(large.status, SmallFileStatus::too_large);
    EXPECT_TRUE(large.bytes.empty());

    struct Case
    {
        const char* rel;
        SmallFileStatus status;
    };
    // small.json/inside treats a file as a folder, which the system reports as ENOTDIR and not
    // ENOENT; it counts as missing all the same.
    const Case cases[] = {
        {"missing.json", SmallFileStatus::missing},      {"broken.json", SmallFileStatus::missing},
        {"small.json/inside", SmallFileStatus::missing}, {"folder", SmallFileStatus::not_regular},
        {"fifo", SmallFileStatus::not_regular}, // with no writer, a blocking open would never return
        {"link-to-fifo", SmallFileStatus::not_regular},
    };
    for (const Case& c : cases) {
        const SmallFile file = read_regular_file(path(c.rel), 1000);
        EXPECT_EQ(file.status, c.status) << c.rel;
        EXPECT_TRUE(file.bytes.empty()) << c.rel;
        EXPECT_FALSE(regular_file_stamp(path(c.rel)).has_value()) << c.rel;
    }
}

TEST_F(AtomicFileTest, StampTellsARewriteApart)
{
    ASSERT_FALSE(write_file_atomically(path("history.json"), "one"));
    const auto first = regular_file_stamp(path("history.json"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(regular_file_stamp(path("history.json")), first);
    ASSERT_FALSE(write_file_atomically(path("history.json"), "two"));
    // "one" and "two" have the same length, so a stamp resting on the size alone would not differ
    // here.
    EXPECT_NE(regular_file_stamp(path("history.json")), first);
}

TEST_F(AtomicFileTest, LockIsTakenInTurns)
{
    using std::chrono::milliseconds;
    const fs::path lock_file = path(".history.json.lock");
    {
        const FileLock first(lock_file, milliseconds(0));
        EXPECT_TRUE(first.held());
        const auto start = std::chrono::steady_clock::now();
        // Both locks belong to one process. Classic POSIX record locks would let the second
        // through, because they are held per process.
        const FileLock second(lock_file, milliseconds(100));
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.timed_out());
        EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
    }
    // A waiter gets the lock once its holder lets go.
    auto holder = std::make_unique<FileLock>(lock_file, milliseconds(0));
    ASSERT_TRUE(holder->held());
    std::thread release([&] {
        std::this_thread::sleep_for(milliseconds(50));
        holder.reset();
    });
    const FileLock waiter(lock_file, milliseconds(10000));
    // The thread uses holder by reference, so it must end before holder does. Nothing between its
    // start and this join may return early, since destroying a joinable thread terminates the
    // program.
    release.join();
    EXPECT_TRUE(waiter.held());

    // A missing folder is an error and not a busy lock: the result is neither held nor timed out,
    // which lets a caller tell the two apart.
    const FileLock nowhere(path("missing/.history.json.lock"), milliseconds(0));
    EXPECT_FALSE(nowhere.held());
    EXPECT_FALSE(nowhere.timed_out());
    EXPECT_EQ(names_in(), (std::vector<std::string>{".history.json.lock"})) << "the lock file stays";
}

TEST_F(AtomicFileTest, LockFileThatIsAnotherUsersNamedPipeNeverBlocks)
{
    // Refused for writing, the lock file is opened for reading, which for a named pipe
    // without a writer would wait for one.
    const fs::path lock_file = path(".history.json.lock");
    ASSERT_EQ(test::make_named_pipe(lock_file), "");
    open_to_everyone();
    ::chmod(lock_file.c_str(), 0444);
    test::ChildOptions unprivileged;
    unprivileged.unprivileged = true;
    // The time limit turns a constructor that blocks into a failed test instead of a test run that
    // hangs.
    const auto outcome = test::run_in_child(
        [&]() -> std::string {
            // The mode 0444 set above should deny writing. If it does not, the fallback to reading
            // would go untested, so this case gets its own text.
            if (::access(lock_file.c_str(), W_OK) == 0)
                return "the lock file is writable";
            const FileLock lock(lock_file, std::chrono::milliseconds(0));
            return "returned";
        },
        unprivileged, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.has_value()) << "taking the lock did not return";
    EXPECT_EQ(*outcome, "returned");
    EXPECT_EQ(fs::status(lock_file).type(), fs::file_type::fifo);
}

} // namespace
} // namespace brisolt
