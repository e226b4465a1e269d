/*
 * Checks how the history file is handled on disk: which paths load_history_file reads and up to
 * what size, what set_aside_history_file does with things that are not files, and where the lock
 * file goes. Where a load is refused, the tests also check that the tree is unchanged.
 */
#include "engine/history/history_file.h"

#include "engine/history/history_json.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using HistoryFileTest = test::TempTree;

TEST_F(HistoryFileTest, ReadsAFileUpToTheSizeCapOnly)
{
    HistoryRecord record;
    record.entries.push_back({"i", "rename", "2026-03-14T09:26:53", {{"/a", "/b"}}, ""});
    const std::string text = serialize_history(record);
    write_file("history.json", text);

    const HistoryLoad fits = load_history_file(path("history.json"), text.size());
    EXPECT_EQ(fits.status, HistoryFileStatus::loaded);
    EXPECT_EQ(fits.record, record);
    EXPECT_EQ(fits.stamp, regular_file_stamp(path("history.json")));

    // One byte less than the file's length is enough for a refusal, and no partial record comes
    // back.
    const HistoryLoad over = load_history_file(path("history.json"), text.size() - 1);
    EXPECT_EQ(over.status, HistoryFileStatus::unreadable);
    EXPECT_EQ(over.record, HistoryRecord{});
    EXPECT_EQ(read_all("history.json"), text);
}

TEST_F(HistoryFileTest, WhatIsNotARegularFileIsNeitherReadNorSetAside)
{
    // Opening a FIFO for reading blocks until a writer comes, so a loader that simply opened the
    // path would hang here.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    make_tree({"folder"});
    make_symlink("link", "fifo");
    make_symlink("broken", "nowhere");
    const auto before = list_tree();

    EXPECT_EQ(load_history_file(path("missing")).status, HistoryFileStatus::missing);
    EXPECT_EQ(load_history_file(path("broken")).status, HistoryFileStatus::missing);
    for (const char* rel : {"fifo", "folder", "link"}) {
        EXPECT_EQ(load_history_file(path(rel)).status, HistoryFileStatus::not_a_file) << rel;
        EXPECT_TRUE(set_aside_history_file(path(rel))) << rel;
    }
    EXPECT_FALSE(set_aside_history_file(path("missing"))) << "nothing to set aside";
    EXPECT_EQ(list_tree(), before);
}

TEST_F(HistoryFileTest, LockFileLiesBesideTheFileALinkLeadsTo)
{
    make_tree({"data"});
    make_symlink("data/history.json", "../sync/shared.json");
    // The relative target is joined to the link's own folder without normalising, so the ".."
    // stays in the path. The target itself does not exist here.
    EXPECT_EQ(history_lock_file(path("data/history.json")), path("data/../sync/.shared.json.lock"));
    EXPECT_EQ(history_lock_file(path("other/history.json")), path("other/.history.json.lock"));
}

} // namespace
} // namespace brisolt
