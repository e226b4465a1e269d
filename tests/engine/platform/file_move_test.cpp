/*
 * Tests moving files and links without replacing an existing target, within one file system and
 * across two, where a move has to copy first and remove the source afterwards. The fixture pairs
 * the temporary folder with a folder on a second volume, and tests that need the latter skip
 * themselves when there is none. Between the copy and the removal the code under test calls a
 * hook, which the tests use to change the source, kill the process or hold the move still. The
 * hook and the pipe descriptors it uses are global, so tests that kill or pause a move install
 * them in a child process.
 */
#include "engine/platform/file_move.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/move_hook.h"
#include "tests/support/second_volume.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Takes a full path, so it also serves files on the second volume, which lie outside the tree that
// read_all works in. A file that can't be opened gives an empty string, just like an empty one.
std::string read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// Derives each byte from its offset, so that dropped or swapped blocks show up. The product
// repeats every 256 bytes, and i >> 9 alters it every 512: byte 0 is 0, while byte 512 is 0 ^ 1 =
// 1. The pattern as a whole starts over after 131072 bytes.
std::string patterned_bytes(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return data;
}

// Tests ask has_other_volume() before they touch other_volume(), and otherwise skip with the
// reason given by the folder object.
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
    // The 17 extra bytes keep the size off any usual block boundary, so the copy must also get a
    // short last piece right.
    const std::string data = patterned_bytes(3 * 1024 * 1024 + 17);
    const fs::path source = write_file("photo.jpg", data);
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    // The first entry is the access time, the second the modification time. Only the second is
    // compared, because read_file reads the target before the stat and may change its access time.
    // The uneven nanoseconds would expose a copy that rounds to seconds or microseconds.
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
    // There are no bytes to copy, yet the target must still be created and the source removed.
    EXPECT_FALSE(move_file_no_replace(source, other_volume().path("empty")));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::file_size(other_volume().path("empty")), 0u);
}

TEST_F(FileMoveTest, ExistingTargetSurvivesOnEitherRoad)
{
    write_file("a.txt", "mine");
    write_file("b.txt", "theirs");
    // A plain rename would silently replace b.txt, so on a single volume too the refusal has to be
    // asked for.
    EXPECT_EQ(move_file_no_replace(path("a.txt"), path("b.txt")), std::errc::file_exists);
    EXPECT_EQ(read_all("a.txt"), "mine");
    EXPECT_EQ(read_all("b.txt"), "theirs");

    // The part above needs one volume and has already run; gtest still reports a failure recorded
    // there, even if the test skips now.
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    std::ofstream(other_volume().path("a.txt")) << "theirs";
    EXPECT_EQ(move_file_no_replace(path("a.txt"), other_volume().path("a.txt")), std::errc::file_exists);
    EXPECT_EQ(read_all("a.txt"), "mine");
    EXPECT_EQ(read_file(other_volume().path("a.txt")), "theirs");
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"a.txt"})) << "no temporary left";
}

TEST_F(FileMoveTest, MissingSourceAndWhatCannotCrossVolumes)
{
    EXPECT_EQ(move_file_no_replace(path("missing"), path("x")), std::errc::no_such_file_or_directory);
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // A pipe has no content to copy, so the caller gets the error that a rename between file
    // systems gives, and the pipe stays in place.
    EXPECT_EQ(move_file_no_replace(path("pipe"), other_volume().path("pipe")), std::errc::cross_device_link);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"pipe"}));
    EXPECT_TRUE(names_in(other_volume().root()).empty());
}

TEST_F(FileMoveTest, LongNameGetsAFittingTemporary)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    // Linux file systems commonly allow 255 bytes for a name. A temporary adds a dot, .partial-
    // and 16 digits, 26 characters, and 254 + 26 = 280 would not fit, so the name inside it has to
    // be shortened.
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
    // Removing a file takes write permission on its folder, which 0755 denies to others. Reading
    // stays possible, so the copy succeeds and the failure falls on the removal.
    fs::permissions(path("locked"), fs::perms(0755));
    const fs::path source = write_file("locked/keep.txt", "only copy");
    fs::permissions(source, fs::perms(0644));
    fs::permissions(other_volume().root(), fs::perms(0777));
    const fs::path target = other_volume().path("keep.txt");

    const auto report = test::run_unprivileged([&]() -> std::string {
        const fs::path probe = path("locked/probe");
        // Creating a name needs the same folder permission as deleting one, so EACCES here proves
        // that the source can't be removed. With any other outcome the test would not reach the
        // failure it is about.
        const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0 || errno != EACCES)
            return "the child can change the locked folder";
        return "error: " + move_file_no_replace(source, target).message();
    });

    ASSERT_TRUE(report.has_value()) << "the child could not run";
    // The error is the one from the failed removal, and the checks after it expect the state from
    // before the move: the source whole and the target folder empty.
    EXPECT_EQ(*report, "error: Permission denied");
    EXPECT_EQ(read_all("locked/keep.txt"), "only copy");
    EXPECT_TRUE(names_in(other_volume().root()).empty()) << "the copy must be taken back";
}

// A source that changes between the copy and its removal: the hook changes it at exactly
// that point. From a tmpfs to the disk, as a folder in memory is organized onto a drive.

std::atomic<int> hook_calls{0};

void save_over(const fs::path& file)
{
    ++hook_calls;
    test::save_newer_version(file);
}

// Writes into the existing file, so its inode stays the same and the change shows in its size and
// times.
void append_to(const fs::path& file)
{
    ++hook_calls;
    std::ofstream(file, std::ios::binary | std::ios::app) << " and more";
}

void cut_short(const fs::path& file)
{
    ++hook_calls;
    // The result needs no handling: if the cut failed, the test's comparison of the content would
    // show the uncut file.
    [[maybe_unused]] const int cut = ::truncate(file.c_str(), 3);
}

// The text of a symbolic link can't be edited, so a second link is made and renamed over the
// first. The rename is a single step, and the name is there throughout.
void link_elsewhere(const fs::path& link)
{
    ++hook_calls;
    const fs::path fresh = link.native() + ".new";
    [[maybe_unused]] const int made = ::symlink("elsewhere", fresh.c_str());
    std::rename(fresh.c_str(), link.c_str());
}

struct ChangeCase
{
    const char* label;
    MoveCopiedHook change;
    std::size_t kept; ///< how many of the original bytes the source keeps
    const char* then; ///< what follows them
};

// The source must end up as original.substr(0, kept) + then. With 0 the original is gone and only
// the new text counts, npos keeps the whole original before " and more", and 3 leaves its first
// three bytes.
const ChangeCase CHANGE_CASES[] = {
    {"EditorSavesOverIt", save_over, 0, test::NEWER_VERSION},
    {"AppendedTo", append_to, std::string::npos, " and more"},
    {"CutShort", cut_short, 3, ""},
};

class SourceChangedTest : public FileMoveTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(SourceChangedTest, NewerBytesStayAtTheSourceAndNothingReachesTheTarget)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const ChangeCase& c = GetParam();
    const std::string original = patterned_bytes(4 * 1024 * 1024 + 5);
    const fs::path source = other_volume().path("big.bin");
    std::ofstream(source, std::ios::binary) << original;
    // The counter is shared by the hooks in this process, so it starts again from 0. The check for
    // 1 below proves that the change really took place during the move.
    hook_calls = 0;
    const test::MoveHookScope hook(c.change);

    EXPECT_EQ(move_file_no_replace(source, path("big.bin")), MoveError::SOURCE_CHANGED);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(read_file(source), original.substr(0, c.kept) + c.then);
    // A source set aside under a .moving- name, the form listed in a later test, would show up
    // here.
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"big.bin"})) << "nothing left aside";
    EXPECT_TRUE(list_tree().empty()) << "no copy and no temporary at the target: " << test::describe(list_tree());
}

// gtest builds the test names from the labels, so these must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, SourceChangedTest, ::testing::ValuesIn(CHANGE_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileMoveTest, LinkReplacedWhileMovingStaysAndNothingReachesTheTarget)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    make_symlink("link", "original");
    hook_calls = 0;
    const test::MoveHookScope hook(link_elsewhere);
    EXPECT_EQ(move_file_no_replace(path("link"), other_volume().path("link")), MoveError::SOURCE_CHANGED);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"link"}));
    // The replacing link is still there with its own text; had the move removed it by name, the
    // newer link would be lost.
    EXPECT_EQ(fs::read_symlink(path("link")), "elsewhere");
    EXPECT_TRUE(names_in(other_volume().root()).empty());
    EXPECT_EQ(make_error_code(MoveError::SOURCE_CHANGED).message(), "changed while being moved");
}

// What mv keeps.

using Pieces = std::vector<std::pair<off_t, std::string>>;

/// Whether `file` holds `pieces` at their offsets and zeros everywhere else.
bool holds_only(const fs::path& file, const Pieces& pieces)
{
    std::ifstream in(file, std::ios::binary);
    // Nonzero bytes are counted over the whole file, then the pieces are compared in place. If
    // they match and their lengths add up to the count, nothing but zeros can lie elsewhere: head,
    // middle and tail give 4 + 6 + 4 = 14. This holds as long as the pieces contain no zero bytes
    // and don't overlap.
    std::size_t nonzero = 0;
    std::vector<char> chunk(1 << 20);
    // The last chunk is usually short: read() then fails but has still delivered gcount() bytes,
    // so the loop must count them. Only that part of the buffer is examined, as the rest is left
    // from the chunk before.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        nonzero += static_cast<std::size_t>(in.gcount()) -
                   static_cast<std::size_t>(std::count(chunk.begin(), chunk.begin() + in.gcount(), '\0'));
    std::size_t expected = 0;
    for (const auto& [offset, data] : pieces) {
        std::string found(data.size(), '?');
        // Reading to the end has set the stream's fail state, and without clear() the seek and the
        // read would do nothing.
        in.clear();
        in.seekg(offset);
        in.read(found.data(), static_cast<std::streamsize>(found.size()));
        if (found != data)
            return false;
        expected += data.size();
    }
    return nonzero == expected;
}

TEST_F(FileMoveTest, HolesStayHolesBothWays)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    // 64 MiB with three small pieces of data; the last 24 MiB are a hole as well.
    constexpr off_t SIZE = off_t{64} << 20;
    const Pieces pieces = {{0, "head"}, {off_t{20} << 20, "middle"}, {off_t{40} << 20, "tail"}};
    const fs::path source = write_file("sparse.img");
    {
        // Opening for reading and writing keeps the file's content but needs the file to exist,
        // hence the write_file before it. Writing after a seek past the end leaves a gap that
        // needs no disk blocks.
        std::fstream out(source, std::ios::binary | std::ios::in | std::ios::out);
        for (const auto& [offset, data] : pieces) {
            out.seekp(offset);
            out << data;
        }
    }
    // The data ends 4 bytes after 40 MiB; raising the size to 64 MiB adds the last hole without
    // writing anything.
    fs::resize_file(source, static_cast<std::uintmax_t>(SIZE));
    // st_blocks counts units of 512 bytes, whatever block size the file system uses, so this gives
    // the space really taken, where the file size would include the holes.
    const auto allocated = [](const fs::path& file) {
        struct stat info
        {
        };
        return ::stat(file.c_str(), &info) == 0 ? info.st_blocks * 512 : -1;
    };
    // Three small pieces need just a few blocks, so more than 1 MiB means that the holes were
    // filled before the move began.
    if (allocated(source) > (off_t{1} << 20))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";

    const fs::path there = other_volume().path("sparse.img");
    ASSERT_FALSE(move_file_no_replace(source, there));
    EXPECT_EQ(fs::file_size(there), static_cast<std::uintmax_t>(SIZE));
    EXPECT_LE(allocated(there), off_t{1} << 20) << "on /dev/shm";
    EXPECT_TRUE(holds_only(there, pieces));

    // The way back makes each file system serve once as the source and once as the target.
    ASSERT_FALSE(move_file_no_replace(there, path("back.img")));
    EXPECT_EQ(fs::file_size(path("back.img")), static_cast<std::uintmax_t>(SIZE));
    EXPECT_LE(allocated(path("back.img")), off_t{1} << 20) << "in the temporary folder";
    EXPECT_TRUE(holds_only(path("back.img"), pieces));
}

/// A POSIX ACL in the system's extended attribute form (version 2, little-endian
/// entries of tag, permissions, id): the owner rw, user 65534 r, group r, mask r, others nothing.
std::string access_acl()
{
    // The low byte comes first. Braces matter here: they make a string of two characters, where
    // parentheses would mean a count and a character. Through u32, 65534 becomes FE FF 00 00.
    const auto u16 = [](unsigned value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
    const auto u32 = [&](std::uint32_t value) { return u16(value & 0xFFFF) + u16(value >> 16); };
    const auto entry = [&](unsigned tag, unsigned perm, std::uint32_t id) { return u16(tag) + u16(perm) + u32(id); };
    constexpr std::uint32_t NO_ID = 0xFFFFFFFF;
    // The version takes 4 bytes and each entry 8, so the value has 4 + 5 * 8 = 44. Linux wants the
    // entries in the order of their tags, and a mask entry as soon as a single user is named.
    return u32(2) + entry(0x01, 6, NO_ID) + entry(0x02, 4, 65534) + entry(0x04, 4, NO_ID) + entry(0x10, 4, NO_ID) +
           entry(0x20, 0, NO_ID);
}

/// The value of the extended attribute `name` of `file`, or "<error text>".
std::string attribute(const fs::path& file, const char* name)
{
    char value[4096];
    const ssize_t got = ::getxattr(file.c_str(), name, value, sizeof value);
    // An error comes back as text in angle brackets, so a mismatch shows its cause, and a test can
    // ask for the absence of an attribute by expecting the text for ENODATA.
    return got < 0 ? "<" + std::string(std::strerror(errno)) + ">" : std::string(value, static_cast<std::size_t>(got));
}

struct AttributeCase
{
    const char* label;
    const char* name;
    // A std::string with its own length, because the ACL contains zero bytes at which a C string
    // would end.
    std::string value;
};

const AttributeCase ATTRIBUTE_CASES[] = {
    {"UserAttribute", "user.brisolt.note", "kept across volumes"},
    {"AccessAcl", "system.posix_acl_access", access_acl()},
};

class MovedAttributeTest : public FileMoveTest, public ::testing::WithParamInterface<AttributeCase>
{
};

TEST_P(MovedAttributeTest, CrossesVolumes)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const AttributeCase& c = GetParam();
    const fs::path source = write_file("tagged.txt", "data");
    // Whether an attribute is accepted depends on the file system, so it is tried on both sides
    // first, and a refusal skips the test instead of failing it.
    if (::setxattr(source.c_str(), c.name, c.value.data(), c.value.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder refuses " << c.name << ": " << std::strerror(errno);
    // The braces in the next statement make an unnamed stream that creates the file and closes it
    // at once; with parentheses it would declare a variable called probe.
    const fs::path probe = other_volume().path("probe");
    std::ofstream{probe};
    const bool kept_there = ::setxattr(probe.c_str(), c.name, c.value.data(), c.value.size(), 0) == 0;
    // The probe has to go before the move, since the folder's listing is compared exactly at the
    // end.
    fs::remove(probe);
    if (!kept_there)
        GTEST_SKIP() << "/dev/shm refuses " << c.name;
    struct stat before
    {
    }, after{};
    ASSERT_EQ(::stat(source.c_str(), &before), 0);

    const fs::path target = other_volume().path("tagged.txt");
    ASSERT_FALSE(move_file_no_replace(source, target));
    EXPECT_EQ(attribute(target, c.name), c.value);
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // In the ACL case the group bits of st_mode mirror the mask entry, so mode and ACL must arrive
    // in agreement.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"tagged.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Attributes, MovedAttributeTest, ::testing::ValuesIn(ATTRIBUTE_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(FileMoveTest, CopyTakesNoAclFromItsNewFolder)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    // The destination folder hands a default ACL down to what is created in it; the
    // source has none, and a rename would not have given it one.
    const std::string inherited = access_acl();
    if (::setxattr(other_volume().root().c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) !=
        0)
        GTEST_SKIP() << "/dev/shm takes no default ACL: " << std::strerror(errno);
    const fs::path source = write_file("plain.txt", "p");
    fs::permissions(source, fs::perms(0664));

    const fs::path target = other_volume().path("plain.txt");
    ASSERT_FALSE(move_file_no_replace(source, target));
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), "<" + std::string(std::strerror(ENODATA)) + ">");
    // A file created in this folder with 0664 would be cut down by the default ACL to owner rw,
    // mask r and others nothing, that is 0640. The full 0664 shows that none of it stuck.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0664));
}

struct LinkCase
{
    const char* label;
    std::string target;
};

// The text of a link need not lead anywhere. LongText has 3 * 200 + 2 = 602 characters, more than
// a single name may have, which would expose a reader with a small fixed buffer.
const LinkCase LINK_CASES[] = {
    {"Relative", "real.txt"},
    {"Absolute", "/nowhere/at/all"},
    {"Broken", "missing/nothing"},
    {"LongText", std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f')},
};

class MovedLinkTest : public FileMoveTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(MovedLinkTest, StaysALinkWithItsTarget)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    write_file("real.txt", "R");
    const fs::path link = make_symlink("link", GetParam().target);
    const struct timespec times[2] = {{1'500'000'000, 0}, {1'600'000'000, 500}};
    // Without AT_SYMLINK_NOFOLLOW the times would go to the file behind the link, and the call
    // would fail where there is none.
    ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    const fs::path moved = other_volume().path("link");
    ASSERT_FALSE(move_file_no_replace(link, moved));
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_EQ(fs::read_symlink(moved).native(), GetParam().target);
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(moved.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, times[1].tv_nsec);
    // real.txt stays behind: the move took the link itself and not the file that the relative case
    // leads to.
    EXPECT_EQ(names_in(), (std::vector<std::string>{"real.txt"}));
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"link"}));
}

INSTANTIATE_TEST_SUITE_P(Links, MovedLinkTest, ::testing::ValuesIn(LINK_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

// Temporaries of moves that were killed.

bool looks_partial(const std::string& name, const std::string& of)
{
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. The digits after the prefix are not checked.
    return name.rfind("." + of + ".partial-", 0) == 0;
}

TEST_F(FileMoveTest, KilledMoveLeavesATemporaryThatTheNextMoveRemoves)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const std::string data = patterned_bytes(1024 * 1024);
    const fs::path source = write_file("first.bin", data);
    const auto report = test::run_in_child([&]() -> std::string {
        // SIGKILL can't be caught, so no destructor or cleanup runs and the finished copy keeps
        // its temporary name. The hook is set inside the child, which leaves the test process
        // unharmed.
        set_move_copied_hook([](const fs::path&) { ::raise(SIGKILL); });
        return "not killed: " + move_file_no_replace(source, other_volume().path("first.bin")).message();
    });
    // The child sends a text only if it outlives the move, so having no report is the expected
    // outcome.
    ASSERT_FALSE(report.has_value()) << *report;
    const std::vector<std::string> left = names_in(other_volume().root());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(looks_partial(left[0], "first.bin")) << left[0];
    EXPECT_EQ(read_all("first.bin"), data);

    write_file("second.txt", "2");
    // A move of another file into the same folder clears the leftover away. The killed process no
    // longer holds its lock, as the system drops file locks when their owner ends.
    ASSERT_FALSE(move_file_no_replace(path("second.txt"), other_volume().path("second.txt")));
    EXPECT_EQ(names_in(other_volume().root()), (std::vector<std::string>{"second.txt"}));
}

TEST_F(FileMoveTest, OnlyUnlockedTemporariesOfOursAreRemoved)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const fs::path there = other_volume().root();
    for (const char* ours : {".a.txt.partial-0123456789abcdef", ".x.partial-fedcba9876543210"})
        std::ofstream(there / ours) << "left over";
    fs::create_symlink("a.txt", there / ".l.partial-00112233445566ff"); // links are ours as well
    fs::create_directory(there / ".d.partial-0123456789abcdef");        // only files and links are ours
    // Listed in sorted order, because the final comparison uses this order as it stands.
    const std::vector<std::string> others_files = {
        ".a.txt.moving-0123456789abcdef",   // a claimed source: the user's file
        ".a.txt.partial-0123456789ABCDEF",  // upper-case digits
        ".a.txt.partial-0123456789abcde",   // 15 digits
        ".a.txt.partial-0123456789abcdef0", // 17 digits
        ".partial-0123456789abcdef",        // no name before
        "a.txt.partial-0123456789abcdef",   // not hidden
    };
    for (const std::string& name : others_files)
        std::ofstream(there / name) << "not ours";
    std::vector<std::string> others = others_files;
    // The folder's name sorts after the four names that begin with .a.txt and before .partial-,
    // hence index 4; moved.txt comes last.
    others.insert(others.begin() + 4, ".d.partial-0123456789abcdef");
    others.push_back("moved.txt");

    write_file("moved.txt", "M");
    ASSERT_FALSE(move_file_no_replace(path("moved.txt"), there / "moved.txt"));
    EXPECT_EQ(names_in(there), others);
}

/// The two ends of the pipes between a test and a child whose move waits in its hook.
int reached_fd = -1; // the child writes a byte here when its copy is made
int release_fd = -1; // then reads one here before it goes on

// Runs as the hook in the child: it reports that the copy is made, then blocks until the parent
// answers. If the read returns without a byte, the process ends at once, so the move can't go on
// unreleased.
void wait_for_release(const fs::path&)
{
    char byte = 'r';
    if (::write(reached_fd, &byte, 1) == 1 && ::read(release_fd, &byte, 1) != 1)
        ::_exit(5);
}

TEST_F(FileMoveTest, TemporaryBeingWrittenIsNeverRemoved)
{
    if (!has_other_volume())
        GTEST_SKIP() << skip_reason();
    const fs::path there = other_volume().root();
    const std::string data = patterned_bytes(2 * 1024 * 1024);
    const fs::path slow = write_file("slow.bin", data);
    int reached[2], release[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Another process holds its temporary open and locked, waiting in its hook.
    test::ChildProcess writer([&]() -> std::string {
        // Set in the child, whose hook uses them; in the test process both stay -1.
        reached_fd = reached[1];
        release_fd = release[0];
        set_move_copied_hook(wait_for_release);
        return move_file_no_replace(slow, there / "slow.bin").message();
    });
    ::close(reached[1]);
    ::close(release[0]);
    // The parent has closed its own copy of the write end, so a child that dies early makes poll
    // return and the read yield nothing, and the test need not sit out the 60 seconds.
    pollfd wait{reached[0], POLLIN, 0};
    char byte = 0;
    const bool met = ::poll(&wait, 1, 60'000) == 1 && ::read(reached[0], &byte, 1) == 1;
    ::close(reached[0]);
    // From here to the release results are just stored and judged later, because an assertion that
    // returned early would leave the child waiting.
    const std::vector<std::string> during = names_in(there);
    std::ofstream(there / ".old.partial-0123456789abcdef") << "left over";

    write_file("quick.txt", "Q");
    // At this point the folder holds an unlocked leftover and the child's locked temporary, both
    // with matching names, so the lock alone decides which of them goes.
    const std::error_code quick = move_file_no_replace(path("quick.txt"), there / "quick.txt");
    const std::vector<std::string> after = names_in(there);
    const bool released = ::write(release[1], &byte, 1) == 1;
    ::close(release[1]);
    ASSERT_TRUE(met && released) << "the child did not reach its hook";
    // "Success" is the text of error code 0 on Linux with glibc, so the released move finished
    // without an error.
    EXPECT_EQ(writer.result(std::chrono::seconds(60)), std::optional<std::string>("Success"));

    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(looks_partial(during[0], "slow.bin")) << during[0];
    EXPECT_FALSE(quick);
    EXPECT_EQ(after, (std::vector<std::string>{during[0], "quick.txt"})) << "the old one went, the live one stayed";
    EXPECT_EQ(names_in(there), (std::vector<std::string>{"quick.txt", "slow.bin"}));
    // Comparing inside EXPECT_TRUE keeps two strings of 2 MiB out of the failure message.
    EXPECT_TRUE(read_file(there / "slow.bin") == data);
    EXPECT_FALSE(fs::exists(slow));
}

} // namespace
} // namespace brisolt
