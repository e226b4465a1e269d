#include "engine/duplicates/duplicates.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/duplicates/digest_cache.h"
#include "engine/duplicates/duplicate_hashing.h"
#include "engine/files/file_hash.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Bytes of `size` that differ from one `seed` to another from `from` onwards.
std::string content(std::size_t size, char seed, std::size_t from = 0)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >= from ? seed : 0));
    return bytes;
}

/// The parts of a result that the cache must never change, groups in their order.
std::string describe(const DuplicateScanResult& result)
{
    std::string text = std::to_string(result.total_files_scanned) + " files, " +
                       std::to_string(result.total_size_scanned) + " bytes, " +
                       std::to_string(result.total_wasted_bytes()) + " wasted\n";
    for (const auto& group : result.groups) {
        text += group.hash_value + " " + std::to_string(group.size_bytes) + ":";
        for (const auto& file : group.files)
            text += " " + file.filename().string();
        text += "\n";
    }
    return text;
}

struct Schedule
{
    const char* name;
    HashingOptions options;
};

// Files of a test are written a moment before they are scanned: they count as settled at once.
const Schedule SCHEDULES[] = {{"inline", {0, true, std::chrono::milliseconds(0)}},
                              {"two_helpers", {2, true, std::chrono::milliseconds(0)}},
                              {"whole_files", {2, false, std::chrono::milliseconds(0)}}};

class DuplicatesCacheTest : public test::TempTree, public ::testing::WithParamInterface<Schedule>
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        detector.set_hashing_options(GetParam().options);
        const std::size_t big = 3 * HASH_CHUNK_SIZE + 11;
        write_file("tree/a.txt", "same words");
        write_file("tree/sub/b.txt", "same words");
        write_file("tree/c.txt", "SAME WORDS");
        write_file("tree/big_1", content(big, 1));
        write_file("tree/sub/big_2", content(big, 1));
        write_file("tree/big_late", content(big, 1, 2 * HASH_CHUNK_SIZE)); // alike for two chunks
        write_file("tree/big_other", content(big, 2));                     // unlike from the start
        write_file("tree/lonely", "a size of its own");
    }

    DuplicateScanResult scan(bool cached = true)
    {
        DuplicateScanOptions options;
        options.roots = {path("tree")};
        if (cached)
            options.cache_file = path("cache/digests");
        return detector.scan(options);
    }

    /// A scan with the cache, and the bytes of content it read.
    std::pair<DuplicateScanResult, std::uint64_t> counted_scan()
    {
        const std::uint64_t before = content_bytes_read();
        DuplicateScanResult result = scan();
        return {std::move(result), content_bytes_read() - before};
    }

    DuplicateDetector detector;
};

TEST_P(DuplicatesCacheTest, ARescanOfAnUnchangedTreeReadsNothing)
{
    const std::string expected = describe(scan(false));
    const auto [first, first_read] = counted_scan();
    EXPECT_EQ(describe(first), expected);
    EXPECT_GT(first_read, 0u);
    const auto [second, second_read] = counted_scan();
    EXPECT_EQ(describe(second), expected);
    EXPECT_EQ(second_read, 0u);
    ASSERT_EQ(second.groups.size(), 2u);
}

TEST_P(DuplicatesCacheTest, ChangedFilesAreReadAgain)
{
    const std::string before = describe(scan(false));
    counted_scan();
    // Same size, new content: the copy is gone and c.txt gets a twin. File times are
    // coarser than the clock: the new times are set apart from the old ones.
    write_file("tree/sub/b.txt", "SAME WORDS");
    write_file("tree/big_other", content(3 * HASH_CHUNK_SIZE + 11, 1));
    for (const char* changed : {"tree/sub/b.txt", "tree/big_other"})
        fs::last_write_time(path(changed), fs::last_write_time(path(changed)) + std::chrono::seconds(1));
    const std::string expected = describe(scan(false));
    ASSERT_NE(expected, before);
    const auto [result, read] = counted_scan();
    EXPECT_EQ(describe(result), expected);
    EXPECT_GT(read, 0u);
}

TEST_P(DuplicatesCacheTest, AStaleRecordIsNeverTakenForTheFile)
{
    const std::string expected = describe(scan(false));
    // Records claiming that c.txt (as it was a second earlier) holds a.txt's bytes, and
    // that big_other starts like big_1.
    struct stat c_info
    {
    }, big_info{};
    ASSERT_EQ(::stat(path("tree/c.txt").c_str(), &c_info), 0);
    ASSERT_EQ(::stat(path("tree/big_other").c_str(), &big_info), 0);
    const auto sha = [](const std::string& bytes) {
        Sha256Stream stream;
        stream.update(bytes.data(), bytes.size());
        return stream.finish();
    };
    DigestCache poisoned = DigestCache::load(path("cache/digests"));
    const auto nanoseconds = [](const timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; };
    poisoned.note({{c_info.st_dev, c_info.st_ino},
                   c_info.st_size,
                   nanoseconds(c_info.st_mtim) - 1'000'000'000,
                   nanoseconds(c_info.st_ctim)},
                  {sha("same words"), std::nullopt});
    poisoned.note({{big_info.st_dev, big_info.st_ino},
                   big_info.st_size,
                   nanoseconds(big_info.st_mtim) - 1,
                   nanoseconds(big_info.st_ctim)},
                  {sha(content(3 * HASH_CHUNK_SIZE + 11, 1)), sha(content(HASH_CHUNK_SIZE, 1))});
    ASSERT_FALSE(poisoned.save(path("cache/digests")));
    EXPECT_EQ(describe(scan()), expected);
    EXPECT_EQ(describe(scan()), expected);
}

TEST_P(DuplicatesCacheTest, AFileAlikeForAWhileIsReadOnceMore)
{
    const std::uint64_t size = 3 * HASH_CHUNK_SIZE + 11;
    counted_scan();
    // big_late shares its first chunk with the copies but only its head was kept: the first
    // rescan reads it whole (and nothing else), later ones read nothing.
    const auto [second, second_read] = counted_scan();
    EXPECT_LE(second_read, size);
    const auto [third, third_read] = counted_scan();
    EXPECT_EQ(third_read, 0u);
    EXPECT_EQ(describe(third), describe(scan(false)));
}

TEST_P(DuplicatesCacheTest, AnUnwritableCacheLeavesTheScanAsItIs)
{
    write_file("cache", "a file where the folder should be");
    DuplicateScanOptions options;
    options.roots = {path("tree")};
    options.cache_file = path("cache/digests");
    EXPECT_EQ(describe(detector.scan(options)), describe(scan(false)));
    EXPECT_EQ(read_all("cache"), "a file where the folder should be");
}

TEST_P(DuplicatesCacheTest, NewFilesInAKnownBucketAreCompared)
{
    counted_scan();
    write_file("tree/new/d.txt", "same words");
    write_file("tree/new/big_3", content(3 * HASH_CHUNK_SIZE + 11, 1));
    const auto [result, read] = counted_scan();
    EXPECT_EQ(describe(result), describe(scan(false)));
    ASSERT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(result.groups[0].count() + result.groups[1].count(), 6);
}

TEST_P(DuplicatesCacheTest, FilesTouchedJustBeforeTheScanAreNotKept)
{
    detector.set_hashing_options({2, true, std::chrono::minutes(1)});
    counted_scan();
    // Rewritten within the same tick of the file system's clock, a file may keep its
    // times: what was read of it just now is not trusted later.
    write_file("tree/sub/b.txt", "SAME WORDS");
    const auto [result, read] = counted_scan();
    EXPECT_EQ(describe(result), describe(scan(false)));
    EXPECT_GT(read, 0u);
    EXPECT_EQ(DigestCache::load(path("cache/digests")).loaded_records(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Schedules, DuplicatesCacheTest, ::testing::ValuesIn(SCHEDULES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
