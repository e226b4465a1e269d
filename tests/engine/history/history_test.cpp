/*
 * Exercises HistoryManager against real files in a temporary tree: recording, limits, undo from
 * two threads, files that do not load, saves that fail, and two processes sharing one file. A
 * typical test records entries, then compares what the manager holds in memory with what on_disk()
 * parses from the file, since the two may differ only when a save could not happen. Cases that
 * might hang, run out of memory or need fewer rights run in a child process, which hands its
 * findings back as one string for the test process to check.
 */
#include "engine/history/history.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "engine/history/history_file.h"
#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZER = true; // reserves more address space than any cap allows
#else
constexpr bool UNDER_SANITIZER = false;
#endif

/// A child whose address space may grow by `memory_cap` bytes at most.
test::ChildOptions capped(std::size_t memory_cap)
{
    test::ChildOptions options;
    options.memory_cap = memory_cap;
    return options;
}

// The data folder does not exist when a test begins: the first save creates it, and a test that
// needs it earlier makes it itself.
class HistoryTest : public test::TempTree
{
protected:
    fs::path history_file() const { return path("data/history.json"); }

    /// What the history file on disk says; fails the test when it does not load.
    HistoryRecord on_disk(const std::string& rel = "data/history.json") const
    {
        // A file that does not parse marks the test as failed but still yields an empty record, so
        // the caller's later checks run instead of reading an empty optional.
        const auto record = parse_history(read_all(rel));
        EXPECT_TRUE(record.has_value()) << read_all(rel);
        return record.value_or(HistoryRecord{});
    }

    // pairs(2, "g") gives /in/g0 to /out/g0 and /in/g1 to /out/g1. No such files are made:
    // recording only journals the paths, so tests that never undo need nothing on disk.
    static PathPairs pairs(int count, const std::string& tag = "f")
    {
        PathPairs result;
        for (int i = 0; i < count; ++i)
            result.emplace_back("/in/" + tag + std::to_string(i), "/out/" + tag + std::to_string(i));
        return result;
    }
};

TEST_F(HistoryTest, RecordingMakesACompleteEntryAndSaves)
{
    HistoryManager history(history_file());
    EXPECT_FALSE(history.can_undo());
    EXPECT_FALSE(fs::exists(path("data"))) << "a missing file is not created by loading";

    // The second pair has spaces and a letter outside ASCII, which must come back unchanged from
    // the JSON file further down.
    const HistoryEntry rename = history.record_rename({{"/a/x.txt", "/a/y.txt"}, {"/a/ü 1.txt", "/a/ü 2.txt"}});
    EXPECT_TRUE(
        std::regex_match(rename.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_TRUE(std::regex_match(rename.timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?)")));
    EXPECT_EQ(rename.operation_type, "rename");
    EXPECT_EQ(rename.entries, (std::vector<HistoryPair>{{"/a/x.txt", "/a/y.txt"}, {"/a/ü 1.txt", "/a/ü 2.txt"}}));
    EXPECT_EQ(rename.description, "");

    // An empty list of pairs still makes an entry of its own, with its own id.
    const HistoryEntry move = history.record_move({}, "note");
    EXPECT_EQ(move.operation_type, "move");
    EXPECT_EQ(move.description, "note");
    EXPECT_NE(move.id, rename.id);

    EXPECT_TRUE(history.can_undo());
    EXPECT_EQ(history.get_history(), (std::vector<HistoryEntry>{move, rename}));
    const HistoryRecord saved = on_disk();
    EXPECT_EQ(saved.entries, history.get_history());
    EXPECT_EQ(saved.max_entries, 100);
    // Writing out the parsed record must give the same bytes again, so neither the parser nor the
    // writer loses or reorders anything in this file.
    EXPECT_EQ(read_all("data/history.json"), serialize_history(saved));
    EXPECT_EQ(HistoryManager(history_file()).get_history(), history.get_history()) << "a new manager loads it";
}

TEST_F(HistoryTest, MemoryOnlyHistoryNeverTouchesTheDisk)
{
    const fs::path before = fs::current_path();
    // With the working folder inside the tree, a file written under a relative or empty path would
    // show up in list_tree(). The working folder belongs to the whole process, so it is put back
    // before the test ends.
    fs::current_path(root());
    HistoryManager history;
    history.record_rename(pairs(2));
    history.record_move(pairs(1));
    EXPECT_EQ(history.get_history().size(), 2u);
    history.clear();
    EXPECT_FALSE(history.can_undo());
    fs::current_path(before);
    EXPECT_TRUE(list_tree().empty());
}

TEST_F(HistoryTest, KeepsTheNewestHundred)
{
    HistoryManager history(history_file());
    std::string oldest_kept;
    for (int i = 0; i < 101; ++i) {
        const auto entry = history.record_rename(pairs(1, "r" + std::to_string(i)));
        // With 101 recordings and room for 100, the entry of round 0 falls off and that of round 1
        // becomes the oldest kept.
        if (i == 1)
            oldest_kept = entry.id;
    }
    const auto entries = history.get_history();
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.back().id, oldest_kept);
    // The last tag is "r100" and pairs() appends its index 0, hence "/in/r1000".
    EXPECT_EQ(entries.front().entries[0].first, "/in/r1000");
    EXPECT_EQ(on_disk().entries, entries);
    EXPECT_EQ(on_disk().max_entries, 100);
}

TEST_F(HistoryTest, FileLimitAppliesAtTheNextRecording)
{
    HistoryRecord stored;
    stored.max_entries = 5;
    for (int i = 0; i < 8; ++i)
        stored.entries.push_back({make_uuid4(), "move", "2026-03-14T09:26:53", {{"a", "b"}}, ""});
    write_file("data/history.json", serialize_history(stored));

    HistoryManager history(history_file());
    EXPECT_EQ(history.get_history(), stored.entries) << "loaded whole, beyond its limit";
    const auto entry = history.record_rename(pairs(1));
    const auto entries = history.get_history();
    // Nine entries meet a limit of five: the new one and stored 0 to 3 stay, while stored 4 to 7,
    // the oldest, go. That puts stored 3 at position 4.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], entry);
    EXPECT_EQ(entries[4], stored.entries[3]);
    EXPECT_EQ(on_disk().max_entries, 5);
    EXPECT_EQ(on_disk().entries, entries);
}

TEST_F(HistoryTest, LimitBelowOneCountsAsHundred)
{
    // Taken literally, a limit of 0 would drop the entry just recorded; the save also writes the
    // limit back as 100.
    write_file("data/history.json", R"({"entries": [], "max_entries": 0})");
    HistoryManager history(history_file());
    history.record_rename(pairs(1));
    EXPECT_EQ(history.get_history().size(), 1u);
    EXPECT_EQ(on_disk().max_entries, 100);
}

TEST_F(HistoryTest, ClearSavesAnEmptyHistory)
{
    HistoryManager history(history_file());
    history.record_rename(pairs(3));
    history.clear();
    EXPECT_FALSE(history.can_undo());
    // Compared as raw text, which pins the layout too: two spaces of indentation and no line break
    // at the end.
    EXPECT_EQ(read_all("data/history.json"), "{\n  \"entries\": [],\n  \"max_entries\": 100\n}");
}

struct UnreadableCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    std::string bytes;
};

// Several rows are valid JSON and still must be refused whole. FractionLimit has a number that is
// not written as an integer, BadPair has a pair with one path, and NulInPath has an escape that
// JSON allows but a file path cannot contain. In NestedTooDeep the outer object adds one level to
// MAX_HISTORY_DEPTH arrays, so the text is one level too deep.
const UnreadableCase UNREADABLE_CASES[] = {
    {"Empty", ""},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"entries\": []}"},
    {"TopLevelArray", "[]"},
    {"InvalidUtf8", "{\"entries\": [], \"x\": \"\xff\"}"},
    {"FractionLimit", "{\"max_entries\": 100.0}"},
    {"BadPair", R"({"entries": [{"id": "i", "operation_type": "rename", "timestamp": "t", "entries": [["a"]]}]})"},
    {"NewerFormat", R"({"version": 2, "entries": {"items": []}})"},
    {"NestedTooDeep", R"({"x": )" + std::string(MAX_HISTORY_DEPTH, '[') + std::string(MAX_HISTORY_DEPTH, ']') + "}"},
    {"NulInPath", R"({"entries": [{"id": "i", "operation_type": "rename", "timestamp": "t",
                      "entries": [["/in/a", "/out/a\u0000.txt"]]}]})"},
};

class HistoryUnreadableFile : public HistoryTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(HistoryUnreadableFile, StartsEmptyAndSetsTheFileAsideAtTheFirstSave)
{
    const std::string& bytes = GetParam().bytes;
    write_file("data/history.json", bytes);
    HistoryManager history(history_file());
    EXPECT_FALSE(history.can_undo());
    EXPECT_EQ(read_all("data/history.json"), bytes) << "untouched until the first save";

    history.record_rename(pairs(1));
    // The checks below go by position in sorted order: the lock's leading dot sorts before
    // letters, and "history.json" comes before the longer name that starts with it.
    const auto names = names_in("data");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], ".history.json.lock");
    EXPECT_EQ(names[1], "history.json");
    EXPECT_TRUE(std::regex_match(names[2], std::regex(R"(history\.json\.unreadable-\d{8}-\d{6})"))) << names[2];
    EXPECT_EQ(read_all("data/" + names[2]), bytes);
    EXPECT_EQ(on_disk().entries, history.get_history());

    history.record_rename(pairs(1));
    EXPECT_EQ(names_in("data").size(), 3u) << "set aside once only";
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryUnreadableFile, ::testing::ValuesIn(UNREADABLE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HistoryTest, SettingAsideNeverReplacesAnything)
{
    write_file("data/history.json", "not json");
    HistoryManager history(history_file());
    // Take the names of the next few seconds, so that the recording meets a taken name.
    const auto now = std::chrono::system_clock::now();
    std::vector<std::string> taken;
    for (int s = 0; s < 4; ++s) {
        // The four names cover the current second and the three after it, so the recording has to
        // happen within that time to meet a taken name.
        const std::string name = "history.json.unreadable-" + file_name_stamp(now + std::chrono::seconds(s));
        write_file("data/" + name, "earlier " + std::to_string(s));
        taken.push_back(name);
    }
    history.record_rename(pairs(1));
    for (std::size_t s = 0; s < taken.size(); ++s)
        EXPECT_EQ(read_all("data/" + taken[s]), "earlier " + std::to_string(s));
    const auto names = names_in("data");
    // Seven names: the lock, the new history.json, the four taken ones and the file set aside.
    ASSERT_EQ(names.size(), 7u);
    // A plain set-aside name has 39 characters, 24 up to the last dash and 15 for the stamp. The
    // suffix "-2" makes 41, so the length alone picks out the new one.
    const auto aside = std::find_if(names.begin(), names.end(), [](const auto& n) { return n.size() > 40; });
    ASSERT_NE(aside, names.end());
    EXPECT_TRUE(std::regex_match(*aside, std::regex(R"(history\.json\.unreadable-\d{8}-\d{6}-2)"))) << *aside;
    EXPECT_EQ(read_all("data/" + *aside), "not json");
}

TEST_F(HistoryTest, SymlinkedFileStaysALink)
{
    // An object without any keys loads as an empty history, which is why nothing is set aside in
    // this test.
    write_file("sync/real-history.json", "{}");
    fs::create_directories(path("data"));
    make_symlink("data/history.json", "../sync/real-history.json");
    HistoryManager history(history_file());
    history.record_move(pairs(2));
    // Renaming a finished temporary over data/history.json would replace the link itself and cut
    // the tie to the shared file, so the save has to work on the link's target.
    EXPECT_TRUE(fs::is_symlink(path("data/history.json")));
    EXPECT_EQ(on_disk("sync/real-history.json").entries, history.get_history());
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{"history.json"}));
    EXPECT_EQ(names_in("sync"), (std::vector<std::string>{".real-history.json.lock", "real-history.json"}))
        << "the lock lies beside the file that the copies share";
}

TEST_F(HistoryTest, UnreadableTargetOfALinkIsSetAsideBesideIt)
{
    write_file("sync/real-history.json", "[1, 2]");
    fs::create_directories(path("data"));
    make_symlink("data/history.json", "../sync/real-history.json");
    HistoryManager history(history_file());
    history.record_move(pairs(1));
    EXPECT_TRUE(fs::is_symlink(path("data/history.json")));
    EXPECT_EQ(on_disk("sync/real-history.json").entries, history.get_history());
    const auto names = names_in("sync");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(read_all("sync/" + names[2]), "[1, 2]") << names[2];
}

TEST_F(HistoryTest, FailedSaveKeepsTheChangeAndTheNextSaveRetries)
{
    // A regular file named "data" keeps the folder from being created, so the first save must
    // fail.
    write_file("data", "a file where the folder should be");
    HistoryManager history(path("data/history.json"));
    const auto first = history.record_rename(pairs(1));
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{first});
    // With the obstacle gone, the second recording can create the folder, and its save has to
    // carry the first entry along.
    fs::remove(path("data"));
    const auto second = history.record_move(pairs(1));
    EXPECT_EQ(on_disk().entries, (std::vector<HistoryEntry>{second, first}));
}

TEST_F(HistoryTest, UnwritableFolderLeavesTheOldFileWhole)
{
    // This manager is gone at the end of the statement, so the child's manager can know the entry
    // only from the file.
    HistoryManager(history_file()).record_rename(pairs(3));
    const std::string old_bytes = read_all("data/history.json");
    // The tree is opened first so that the child can reach the file, then the data folder is
    // narrowed to 0755, which lets others read but not write. The other order could undo the
    // narrowing.
    open_to_everyone();
    fs::permissions(path("data"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        // If the child could write here after all, the test would prove nothing; this text differs
        // from the expected "2" and makes it fail with the reason.
        if (::access(path("data").c_str(), W_OK) == 0)
            return "folder writable";
        HistoryManager history(history_file());
        history.record_rename(pairs(1));
        return std::to_string(history.get_history().size());
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "2") << "the change stays in memory";
    EXPECT_EQ(read_all("data/history.json"), old_bytes);
    // The lock is the one left by the first save; a temporary in this list would mean that the
    // failed save did not tidy up.
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{".history.json.lock", "history.json"}));
}

TEST_F(HistoryTest, SaveCutShortLeavesTheOldFileWhole)
{
    HistoryManager(history_file()).record_rename(pairs(50));
    const std::string old_bytes = read_all("data/history.json");
    open_to_everyone();
    const auto report = test::run_unprivileged([&]() -> std::string {
        // By default this signal ends a process that writes past its file size limit. Ignored, it
        // lets the write fail with an error that the save can handle. Both settings are confined
        // to the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096}; // the new text no longer fits, as on a full disk
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no limit";
        HistoryManager history(history_file());
        history.record_rename(pairs(50, "g"));
        return std::to_string(history.get_history().size());
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "2");
    EXPECT_EQ(read_all("data/history.json"), old_bytes);
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{".history.json.lock", "history.json"}));
}

TEST_F(HistoryTest, NameThatIsNotUtf8StaysInMemoryOnly)
{
    HistoryManager history(history_file());
    const auto plain = history.record_rename(pairs(1));
    // In UTF-8 the byte E9 opens a three-byte sequence, but a dot follows, so the name is invalid
    // and JSON text cannot hold it. The entry stays usable in this manager, the file keeps the
    // plain one, and a new manager sees only that.
    const auto odd = history.record_rename({{"/in/caf\xe9.txt", "/out/caf\xe9.txt"}});
    EXPECT_EQ(history.get_history(), (std::vector<HistoryEntry>{odd, plain}));
    EXPECT_EQ(on_disk().entries, std::vector<HistoryEntry>{plain});
    EXPECT_EQ(HistoryManager(history_file()).get_history(), std::vector<HistoryEntry>{plain});
}

TEST_F(HistoryTest, RecordingAndUndoFromTwoThreads)
{
    constexpr int BATCHES = 40;
    for (int i = 0; i < BATCHES; ++i)
        write_file("files/a" + std::to_string(i), std::to_string(i));
    HistoryManager history(history_file());
    // Each file is renamed before its entry is recorded. The other thread may undo an entry the
    // moment it appears, and with the order reversed it could look for a file that is not there
    // yet.
    std::thread worker([&] {
        for (int i = 0; i < BATCHES; ++i) {
            const fs::path from = path("files/a" + std::to_string(i));
            const fs::path to = path("files/b" + std::to_string(i));
            fs::rename(from, to);
            history.record_rename({{from, to}});
        }
    });
    int undone = 0;
    // An undo on an empty history fails and the loop simply tries again; the spin limit ends it
    // should an entry get lost.
    for (int spins = 0; undone < BATCHES && spins < 1000000; ++spins) {
        if (history.undo_last().success)
            ++undone;
    }
    // After the join no new entries can arrive, so the loop below drains what is left and stops at
    // the first undo that does not succeed.
    worker.join();
    while (history.undo_last().success)
        ++undone;
    EXPECT_EQ(undone, BATCHES);
    EXPECT_FALSE(history.can_undo());
    EXPECT_TRUE(on_disk().entries.empty());
    // Each file holds its own number, so a file restored under another's name would show here.
    for (int i = 0; i < BATCHES; ++i)
        EXPECT_EQ(read_all("files/a" + std::to_string(i)), std::to_string(i));
}

// ---- Something other than a regular file at the path ------------------------------

struct NotAFileCase
{
    const char* name;
    const char* node; ///< "fifo", "null" (the null device), "zero" (an endless device) or "folder"
    bool linked;      ///< history.json is a link to the node; otherwise it is the node
};

const NotAFileCase NOT_A_FILE_CASES[] = {
    {"Fifo", "fifo", false},
    {"LinkToFifo", "fifo", true},
    {"DeviceNode", "null", false},
    {"LinkToDeviceNode", "null", true},
    {"LinkToEndlessDevice", "zero", true},
    {"Folder", "folder", false},
};

class HistoryNotAFile : public HistoryTest, public ::testing::WithParamInterface<NotAFileCase>
{
protected:
    /// Makes the node at `at`; empty on success, otherwise why it cannot be made here.
    std::string make_node(const fs::path& at) const
    {
        const std::string node = GetParam().node;
        // create_directories returns false when the folder already exists, so this reports success
        // only for a folder it made.
        if (node == "folder")
            return fs::create_directories(at) ? std::string() : "no folder";
        if (node == "fifo")
            return ::mkfifo(at.c_str(), 0600) == 0 ? std::string() : std::string("mkfifo: ") + std::strerror(errno);
        // On Linux, device 1:3 is the null device and 1:5 the zero device. The numbers decide how
        // a node behaves, not its path, so one made here acts like the one in /dev.
        const dev_t device = node == "null" ? makedev(1, 3) : makedev(1, 5);
        if (::mknod(at.c_str(), S_IFCHR | 0666, device) != 0)
            return std::string("mknod refused (creating device nodes needs CAP_MKNOD): ") + std::strerror(errno);
        return {};
    }

    /// Every entry of the tree with its kind, device number and link target: a rename, a
    /// replacement or any new file shows.
    std::vector<std::string> snapshot() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            // lstat describes a link itself rather than its target, so a link replaced by a
            // regular file changes the line. Nothing is opened, which matters for a FIFO, where
            // opening could block.
            struct stat info
            {
            };
            ::lstat(entry.path().c_str(), &info);
            std::string line = fs::relative(entry.path(), root()).string() + " type " +
                               std::to_string(info.st_mode & S_IFMT) + " device " + std::to_string(info.st_rdev);
            if (S_ISLNK(info.st_mode))
                line += " -> " + fs::read_symlink(entry.path()).string();
            lines.push_back(line);
        }
        // Directory iteration has no fixed order; sorting makes two snapshots comparable.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_P(HistoryNotAFile, IsNeverReadMovedOrWrittenAndTheHistoryLivesInMemory)
{
    const NotAFileCase& c = GetParam();
    if (std::string(c.node) == "zero" && UNDER_SANITIZER)
        GTEST_SKIP() << "without the memory cap that sanitizers cannot run under, a regression would read the "
                        "endless device until the machine runs out of memory";
    fs::create_directories(path("data"));
    // A linked case puts the node at nodes/it and points history.json to it; otherwise the node
    // takes the place of history.json.
    const fs::path node = c.linked ? path("nodes/it") : history_file();
    fs::create_directories(node.parent_path());
    // Making device nodes takes a privilege that many test runs lack, so a refusal skips the case
    // with its reason instead of failing it.
    if (const std::string refused = make_node(node); !refused.empty())
        GTEST_SKIP() << refused;
    if (c.linked)
        make_symlink("data/history.json", "../nodes/it");
    const auto before = snapshot();

    // In a child: a FIFO with no writer would block a plain open for ever.
    test::ChildProcess child(
        [&] {
            // The answer builds up in three parts: whether the manager saves, how many entries it
            // holds after two recordings, and whether clear() emptied it. Any wrong step shows in
            // the one string compared below.
            HistoryManager history(history_file());
            std::string report = history.saves_to_disk() ? "saves" : "memory only";
            history.record_rename(pairs(2));
            history.record_move(pairs(1));
            report += ", " + std::to_string(history.get_history().size()) + " entries";
            history.clear();
            return report + (history.can_undo() ? ", not cleared" : ", cleared");
        },
        capped(UNDER_SANITIZER ? 0 : std::size_t{512} << 20));
    EXPECT_EQ(child.result(std::chrono::seconds(30)), "memory only, 2 entries, cleared")
        << "the child hung, crashed or threw";
    EXPECT_EQ(snapshot(), before) << "nothing renamed, replaced or added";
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryNotAFile, ::testing::ValuesIn(NOT_A_FILE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HistoryTest, FileBeyondTheSizeCapIsSetAsideUnread)
{
    write_file("data/history.json");
    // One byte over the cap is the smallest size that must be refused.
    fs::resize_file(history_file(), MAX_HISTORY_FILE_BYTES + 1); // sparse: costs no disk space
    HistoryManager history(history_file());
    EXPECT_FALSE(history.can_undo());
    EXPECT_TRUE(history.saves_to_disk()) << "a regular file, only too large to read";
    history.record_rename(pairs(1));
    const auto names = names_in("data");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::regex_match(names[2], std::regex(R"(history\.json\.unreadable-\d{8}-\d{6})"))) << names[2];
    // The size identifies the file that was set aside, without reading all of it back.
    EXPECT_EQ(fs::file_size(path("data/" + names[2])), MAX_HISTORY_FILE_BYTES + 1);
    EXPECT_EQ(on_disk().entries, history.get_history());
}

TEST_F(HistoryTest, RunningOutOfMemoryWhileLoadingStartsEmpty)
{
    if (UNDER_SANITIZER)
        GTEST_SKIP() << "sanitizers cannot run under an address-space cap";
    // About 20 MB of history, more than a child that may grow by 24 MB can hold as text
    // and as records at once. Written piece by piece: memory that this process freed
    // would be the child's to reuse, beyond its cap.
    fs::create_directories(path("data"));
    {
        std::ofstream out(history_file(), std::ios::binary);
        out << "{\"entries\": [";
        // The folder is 211 characters long, so the two paths of a pair take at least 432. With 20
        // entries of 2000 pairs that is over 17.2 million bytes, above the 16 MiB (16,777,216
        // bytes) demanded below.
        const std::string folder = "/home/ana/" + std::string(200, 'f') + "/";
        for (int i = 0; i < 20; ++i) {
            HistoryEntry entry{make_uuid4(), "rename", "2026-03-14T09:26:53", {}, ""};
            for (int p = 0; p < 2000; ++p)
                entry.entries.emplace_back(folder + std::to_string(p), folder + "renamed " + std::to_string(p));
            out << (i == 0 ? "" : ",") << serialize_history_entry(entry).value();
        }
        out << "]}";
    }
    const auto size = fs::file_size(history_file());
    // Guards the premise: a much smaller file might fit under the child's cap and load, and the
    // test would then fail for the wrong reason.
    ASSERT_GT(size, std::uintmax_t{16} << 20);

    test::ChildProcess child(
        [&] {
            // This manager only loads and records nothing, so no save takes place that could set
            // the file aside or replace it.
            const HistoryManager history(history_file());
            return history.can_undo() ? "loaded" : "empty";
        },
        capped(std::size_t{24} << 20));
    EXPECT_EQ(child.result(std::chrono::seconds(60)), "empty") << "the child crashed or threw";
    EXPECT_EQ(fs::file_size(history_file()), size) << "the file is left as it was";
    EXPECT_TRUE(HistoryManager(history_file()).can_undo()) << "and loads where memory allows";
}

// ---- Two running copies of the program ------------------------------------------------

/// Runs two copies of the program at once, each recording `count` single-pair entries
/// into the history file; returns what both recorded as (timestamp, id), newest first.
std::vector<std::pair<std::string, std::string>> record_in_two_copies(const fs::path& file, int count)
{
    // Both children inherit this pipe and block reading one byte from it, so neither builds its
    // manager before the parent has started both.
    int go[2];
    EXPECT_EQ(::pipe(go), 0);
    const auto copy = [&](const std::string& tag) {
        // The tag is captured by value because it is a parameter of the outer lambda and is gone
        // by the time the child's function runs. The file, the count and the pipe outlive both
        // children.
        return [&, tag] {
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1) // both start together
                return std::string("no start");
            HistoryManager history(file);
            std::string report;
            for (int i = 0; i < count; ++i) {
                const HistoryEntry entry = history.record_rename({{"/in/" + tag + std::to_string(i), "/out/x"}});
                report += entry.timestamp + " " + entry.id + "\n";
            }
            return report;
        };
    };
    test::ChildProcess first(copy("a"));
    test::ChildProcess second(copy("b"));
    // Two bytes, one for each child; a single byte would leave one of them waiting.
    EXPECT_EQ(::write(go[1], "go", 2), 2);
    std::vector<std::pair<std::string, std::string>> recorded;
    for (test::ChildProcess* child : {&first, &second}) {
        const auto report = child->result(std::chrono::seconds(240));
        EXPECT_TRUE(report.has_value());
        // Timestamps and ids contain no spaces, so reading word by word takes the lines apart
        // again.
        std::istringstream lines(report.value_or(""));
        std::string timestamp;
        std::string id;
        while (lines >> timestamp >> id)
            recorded.emplace_back(timestamp, id);
    }
    ::close(go[0]);
    ::close(go[1]);
    // An ascending sort through reverse iterators leaves the pairs descending: newest first, and
    // the greater id first where timestamps are equal. The saved order has to match this exactly.
    std::sort(recorded.rbegin(), recorded.rend());
    return recorded;
}

std::vector<std::pair<std::string, std::string>> stamped_ids(const std::vector<HistoryEntry>& entries)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& entry : entries)
        result.emplace_back(entry.timestamp, entry.id);
    return result;
}

TEST_F(HistoryTest, TwoRunningCopiesKeepEachOthersEntries)
{
    // The limit of 1000 leaves room for all 600 entries, so a missing one was lost between the
    // copies and not trimmed.
    write_file("data/history.json", R"({"entries": [], "max_entries": 1000})");
    const auto recorded = record_in_two_copies(history_file(), 300);
    ASSERT_EQ(recorded.size(), 600u);
    const HistoryRecord saved = on_disk();
    EXPECT_EQ(saved.max_entries, 1000);
    EXPECT_EQ(stamped_ids(saved.entries), recorded) << "every entry of both, newest first";
    EXPECT_EQ(HistoryManager(history_file()).get_history(), saved.entries);
}

TEST_F(HistoryTest, TwoRunningCopiesShareTheLimit)
{
    const auto recorded = record_in_two_copies(history_file(), 150);
    ASSERT_EQ(recorded.size(), 300u);
    const HistoryRecord saved = on_disk();
    EXPECT_EQ(saved.max_entries, 100);
    // The parentheses matter: with braces, this would deduce a vector of two iterators instead of
    // a vector of the first hundred pairs.
    EXPECT_EQ(stamped_ids(saved.entries), std::vector(recorded.begin(), recorded.begin() + 100))
        << "the newest hundred of both";
}

TEST_F(HistoryTest, SaveWaitsForAnotherCopyThenLeavesTheChangeForTheNextSave)
{
    HistoryManager history(history_file());
    const HistoryEntry first = history.record_rename(pairs(1));
    const std::string saved = read_all("data/history.json");
    HistoryEntry second;
    {
        // Stands in for another copy in the middle of a save. With a wait of zero it gets the lock
        // at once or not at all, and the end of the block releases it before the third recording.
        const FileLock other_copy(path("data/.history.json.lock"), std::chrono::milliseconds(0));
        ASSERT_TRUE(other_copy.held());
        second = history.record_move(pairs(1)); // gives up after a few seconds
        EXPECT_EQ(read_all("data/history.json"), saved);
    }
    EXPECT_EQ(history.get_history(), (std::vector<HistoryEntry>{second, first}));
    // The second entry has been in memory only until now; this save has to write it together with
    // the third.
    const HistoryEntry third = history.record_move(pairs(1));
    EXPECT_EQ(on_disk().entries, (std::vector<HistoryEntry>{third, second, first}));
}

TEST_F(HistoryTest, SaveRemovesWhatAKilledSaveLeftBehind)
{
    HistoryManager history(history_file());
    history.record_rename(pairs(1));
    // What a copy of the program killed while saving leaves: its temporary, part-written.
    write_file("data/.history.json.tmp-0123456789abcdef", "{\n  \"entries\": [\n    {");
    write_file("data/.history.json.tmp-by-hand", "not a name the program makes");
    history.record_rename(pairs(1));
    // The first leftover ends in sixteen hex digits and is removed. The second shares the prefix
    // but not that form, so it must survive: the clean-up may not go by prefix alone.
    EXPECT_EQ(names_in("data"),
              (std::vector<std::string>{".history.json.lock", ".history.json.tmp-by-hand", "history.json"}));
    EXPECT_EQ(on_disk().entries, history.get_history());
}

} // namespace
} // namespace brisolt
