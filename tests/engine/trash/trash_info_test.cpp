/*
 * Checks both directions of the trash record: parse_trash_info reads the text into a path and a
 * date, and trash_deletion_date writes a time in the form that such a record holds. A record
 * counts only with both keys in its own group and a path whose escapes all decode; otherwise the
 * result is nullopt, not a half-filled value.
 */
#include "engine/trash/trash_info.h"

#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    const char* name;
    std::string text;
    std::optional<TrashInfo> expected;
};

class TrashInfoTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TrashInfoTest, ReadsTheRecord)
{
    const Case& c = GetParam();
    EXPECT_EQ(parse_trash_info(c.text), c.expected);
}

// %E9 becomes the single byte E9, which is not valid UTF-8 by itself, and %25 becomes a percent
// sign.
const Case CASES[] = {
    {"Plain", "[Trash Info]\nPath=/home/ana/a.txt\nDeletionDate=2026-03-14T09:26:53\n",
     TrashInfo{"/home/ana/a.txt", "2026-03-14T09:26:53"}},
    {"EscapedBytesThatAreNotUtf8", "[Trash Info]\nPath=/home/ana/caf%E9%20bar%25.txt\nDeletionDate=2026-03-14T09:26:53",
     TrashInfo{"/home/ana/caf\xE9 bar%.txt", "2026-03-14T09:26:53"}},
    {"CrLfAndKeysInAnyOrder", "[Trash Info]\r\nDeletionDate=2026-01-02T03:04:05\r\nPath=rel/x\r\n",
     TrashInfo{"rel/x", "2026-01-02T03:04:05"}},
    {"KeysOfAnotherGroupIgnored", "[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\nDeletionDate=2026-01-02T03:04:05\n",
     TrashInfo{"/right", "2026-01-02T03:04:05"}},
    {"NoGroup", "Path=/a\nDeletionDate=2026-01-02T03:04:05\n", std::nullopt},
    {"NoDate", "[Trash Info]\nPath=/a\n", std::nullopt},
    {"NoPath", "[Trash Info]\nDeletionDate=2026-01-02T03:04:05\n", std::nullopt},
    {"BrokenEscape", "[Trash Info]\nPath=/a%4\nDeletionDate=2026-01-02T03:04:05\n", std::nullopt},
    {"EscapeNotHex", "[Trash Info]\nPath=/a%zz\nDeletionDate=2026-01-02T03:04:05\n", std::nullopt},
    {"EscapedNul", "[Trash Info]\nPath=/a%00b\nDeletionDate=2026-01-02T03:04:05\n", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Records, TrashInfoTest, ::testing::ValuesIn(CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TrashDeletionDateTest, WritesTheLocalTimeToTheSecond)
{
    std::tm noon{};
    // tm counts years from 1900 and months from 0, so month 2 is March.
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 2;
    noon.tm_mday = 14;
    noon.tm_hour = 9;
    noon.tm_min = 26;
    noon.tm_sec = 53;
    // Lets mktime work out daylight saving; the round trip through local time then holds in any
    // zone.
    noon.tm_isdst = -1;
    EXPECT_EQ(trash_deletion_date(static_cast<long long>(std::mktime(&noon))), "2026-03-14T09:26:53");
}

} // namespace
} // namespace brisolt
