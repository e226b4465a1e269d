/*
 * Checks that a FileFactsCache returns status and photo dates per path, keeps what it has read and
 * reads afresh after clear. The tests move a file's modification time on disk between calls, so an
 * old time in the answer proves a kept entry and a new one proves a read. A batch of 1'500 paths
 * then checks that answers stay in the order of the request.
 */
#include "engine/files/file_facts.h"

#include <fcntl.h>

#include "tests/support/exif_jpeg.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brisolt {
namespace {

class FileFactsTest : public test::TempTree
{
protected:
    void set_modified(const std::filesystem::path& file, std::time_t seconds)
    {
        // Access time first, then modification time. Zero nanoseconds keep the expected values
        // exact: 1'000 s becomes 1'000'000'000'000 ns.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
};

TEST_F(FileFactsTest, TheCacheReadsEachFileOnceUntilCleared)
{
    const auto photo = write_file("a.jpg", test::jpeg_taken_at("2019:07:14 10:20:30"));
    const auto missing = path("gone.jpg");
    set_modified(photo, 1'000);
    FileFactsCache cache;
    const FactNeeds status{true, false};
    const FactNeeds photo_too{true, true};
    std::vector<FileFacts> facts = cache.get_all({photo, missing}, status);
    EXPECT_EQ(facts[0].modified_ns, 1'000'000'000'000);
    EXPECT_FALSE(facts[0].photo_read);
    EXPECT_FALSE(facts[1].stated);

    // The photo's date is read when first asked for; the status kept stays.
    set_modified(photo, 2'000);
    facts = cache.get_all({photo}, photo_too);
    EXPECT_EQ(facts[0].modified_ns, 2'000'000'000'000) << "the photo's metadata was asked for: read anew";
    EXPECT_EQ(facts[0].photo_taken, (CalendarTime{2019, 7, 14, 10, 20, 30}));

    set_modified(photo, 3'000);
    // The disk now says 3'000 s, but an entry that already holds status and photo date covers a
    // request for less.
    EXPECT_EQ(cache.get(photo, status).modified_ns, 2'000'000'000'000) << "kept, not read again";
    EXPECT_TRUE(cache.get(photo, status).photo_read);
    cache.clear();
    EXPECT_EQ(cache.get(photo, status).modified_ns, 3'000'000'000'000);
}

TEST_F(FileFactsTest, ALargeBatchGetsEachFilesOwnFactsInItsOrder)
{
    // Enough files for the reading to be shared between threads, some kept already, one
    // missing in the middle.
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 1'500; ++i) {
        // Sizes cycle through 0 to 6 and times differ per file, so facts put in a wrong slot show
        // up.
        files.push_back(write_file("f" + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'x')));
        set_modified(files.back(), 10'000 + i);
    }
    files[700] = path("gone");
    FileFactsCache cache;
    const FactNeeds status{true, false};
    cache.get(files[3], status);
    // Changed after the status was kept: the loop below still expects 10'003 s at index 3.
    set_modified(files[3], 1);
    const std::vector<FileFacts> facts = cache.get_all(files, status);
    ASSERT_EQ(facts.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == 700) {
            EXPECT_FALSE(facts[i].stated);
            continue;
        }
        ASSERT_TRUE(facts[i].stated) << i;
        EXPECT_EQ(facts[i].modified_ns, (10'000 + static_cast<std::int64_t>(i)) * 1'000'000'000) << i;
        EXPECT_EQ(facts[i].size, i % 7) << i;
    }
}

} // namespace
} // namespace brisolt
