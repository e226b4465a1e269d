#include "engine/history/history.h"

#include <algorithm>
#include <csignal>
#include <regex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class HistoryTest : public test::TempTree
{
protected:
    fs::path history_file() const { return path("data/history.json"); }

    /// What the history file on disk says; fails the test when it does not load.
    HistoryRecord on_disk(const std::string& rel = "data/history.json") const
    {
        const auto record = parse_history(read_all(rel));
        EXPECT_TRUE(record.has_value()) << read_all(rel);
        return record.value_or(HistoryRecord{});
    }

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

    const HistoryEntry rename = history.record_rename({{"/a/x.txt", "/a/y.txt"}, {"/a/ü 1.txt", "/a/ü 2.txt"}});
    EXPECT_TRUE(std::regex_match(rename.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_TRUE(std::regex_match(rename.timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?)")));
    EXPECT_EQ(rename.operation_type, "rename");
    EXPECT_EQ(rename.entries, (std::vector<HistoryPair>{{"/a/x.txt", "/a/y.txt"}, {"/a/ü 1.txt", "/a/ü 2.txt"}}));
    EXPECT_EQ(rename.description, "");

    const HistoryEntry move = history.record_move({}, "note");
    EXPECT_EQ(move.operation_type, "move");
    EXPECT_EQ(move.description, "note");
    EXPECT_NE(move.id, rename.id);

    EXPECT_TRUE(history.can_undo());
    EXPECT_EQ(history.get_history(), (std::vector<HistoryEntry>{move, rename}));
    const HistoryRecord saved = on_disk();
    EXPECT_EQ(saved.entries, history.get_history());
    EXPECT_EQ(saved.max_entries, 100);
    EXPECT_EQ(read_all("data/history.json"), serialize_history(saved));
    EXPECT_EQ(HistoryManager(history_file()).get_history(), history.get_history()) << "a new manager loads it";
}

TEST_F(HistoryTest, MemoryOnlyHistoryNeverTouchesTheDisk)
{
    const fs::path before = fs::current_path();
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
        if (i == 1)
            oldest_kept = entry.id;
    }
    const auto entries = history.get_history();
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.back().id, oldest_kept);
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
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], entry);
    EXPECT_EQ(entries[4], stored.entries[3]);
    EXPECT_EQ(on_disk().max_entries, 5);
    EXPECT_EQ(on_disk().entries, entries);
}

TEST_F(HistoryTest, LimitBelowOneCountsAsHundred)
{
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
    EXPECT_EQ(read_all("data/history.json"), "{\n  \"entries\": [],\n  \"max_entries\": 100\n}");
}

struct UnreadableCase
{
    const char* name;
    std::string bytes;
};

const UnreadableCase UNREADABLE_CASES[] = {
    {"Empty", ""},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"entries\": []}"},
    {"TopLevelArray", "[]"},
    {"InvalidUtf8", "{\"entries\": [], \"x\": \"\xff\"}"},
    {"FractionLimit", "{\"max_entries\": 100.0}"},
    {"BadPair", R"({"entries": [{"id": "i", "operation_type": "rename", "timestamp": "t", "entries": [["a"]]}]})"},
    {"NewerFormat", R"({"version": 2, "entries": {"items": []}})"},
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
    const auto names = names_in("data");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "history.json");
    EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(history\.json\.unreadable-\d{8}-\d{6})"))) << names[1];
    EXPECT_EQ(read_all("data/" + names[1]), bytes);
    EXPECT_EQ(on_disk().entries, history.get_history());

    history.record_rename(pairs(1));
    EXPECT_EQ(names_in("data").size(), 2u) << "set aside once only";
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
        const std::string name = "history.json.unreadable-" + file_name_stamp(now + std::chrono::seconds(s));
        write_file("data/" + name, "earlier " + std::to_string(s));
        taken.push_back(name);
    }
    history.record_rename(pairs(1));
    for (std::size_t s = 0; s < taken.size(); ++s)
        EXPECT_EQ(read_all("data/" + taken[s]), "earlier " + std::to_string(s));
    const auto names = names_in("data");
    ASSERT_EQ(names.size(), 6u);
    const auto aside = std::find_if(names.begin(), names.end(), [](const auto& n) { return n.size() > 40; });
    ASSERT_NE(aside, names.end());
    EXPECT_TRUE(std::regex_match(*aside, std::regex(R"(history\.json\.unreadable-\d{8}-\d{6}-2)"))) << *aside;
    EXPECT_EQ(read_all("data/" + *aside), "not json");
}

TEST_F(HistoryTest, SymlinkedFileStaysALink)
{
    write_file("sync/real-history.json", "{}");
    fs::create_directories(path("data"));
    make_symlink("data/history.json", "../sync/real-history.json");
    HistoryManager history(history_file());
    history.record_move(pairs(2));
    EXPECT_TRUE(fs::is_symlink(path("data/history.json")));
    EXPECT_EQ(on_disk("sync/real-history.json").entries, history.get_history());
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{"history.json"}));
    EXPECT_EQ(names_in("sync"), (std::vector<std::string>{"real-history.json"}));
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
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(read_all("sync/" + names[1]), "[1, 2]") << names[1];
}

TEST_F(HistoryTest, FailedSaveKeepsTheChangeAndTheNextSaveRetries)
{
    write_file("data", "a file where the folder should be");
    HistoryManager history(path("data/history.json"));
    const auto first = history.record_rename(pairs(1));
    EXPECT_EQ(history.get_history(), std::vector<HistoryEntry>{first});
    fs::remove(path("data"));
    const auto second = history.record_move(pairs(1));
    EXPECT_EQ(on_disk().entries, (std::vector<HistoryEntry>{second, first}));
}

TEST_F(HistoryTest, UnwritableFolderLeavesTheOldFileWhole)
{
    HistoryManager(history_file()).record_rename(pairs(3));
    const std::string old_bytes = read_all("data/history.json");
    open_to_everyone();
    fs::permissions(path("data"), fs::perms(0755));
    const auto report = test::run_unprivileged([&]() -> std::string {
        if (::access(path("data").c_str(), W_OK) == 0)
            return "folder writable";
        HistoryManager history(history_file());
        history.record_rename(pairs(1));
        return std::to_string(history.get_history().size());
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "2") << "the change stays in memory";
    EXPECT_EQ(read_all("data/history.json"), old_bytes);
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{"history.json"}));
}

TEST_F(HistoryTest, SaveCutShortLeavesTheOldFileWhole)
{
    HistoryManager(history_file()).record_rename(pairs(50));
    const std::string old_bytes = read_all("data/history.json");
    open_to_everyone();
    const auto report = test::run_unprivileged([&]() -> std::string {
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
    EXPECT_EQ(names_in("data"), (std::vector<std::string>{"history.json"}));
}

TEST_F(HistoryTest, NameThatIsNotUtf8StaysInMemoryOnly)
{
    HistoryManager history(history_file());
    const auto plain = history.record_rename(pairs(1));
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
    std::thread worker([&] {
        for (int i = 0; i < BATCHES; ++i) {
            const fs::path from = path("files/a" + std::to_string(i));
            const fs::path to = path("files/b" + std::to_string(i));
            fs::rename(from, to);
            history.record_rename({{from, to}});
        }
    });
    int undone = 0;
    for (int spins = 0; undone < BATCHES && spins < 1000000; ++spins) {
        if (history.undo_last().success)
            ++undone;
    }
    worker.join();
    while (history.undo_last().success)
        ++undone;
    EXPECT_EQ(undone, BATCHES);
    EXPECT_FALSE(history.can_undo());
    EXPECT_TRUE(on_disk().entries.empty());
    for (int i = 0; i < BATCHES; ++i)
        EXPECT_EQ(read_all("files/a" + std::to_string(i)), std::to_string(i));
}

} // namespace
} // namespace brisolt
