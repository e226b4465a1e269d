/*
 * Checks the on-disk cache that remembers file digests between scans. The usual path is load, then
 * find or find_all for stamps and note for new digests, then save; a further load shows what was
 * kept. A digest is found only for the exact stamp it was noted with, so a changed stamp finds
 * nothing. The tests also cover ageing, saves that have nothing to store, a file replaced by
 * another scan, damaged files and places that cannot be read or written.
 */
#include "engine/duplicates/digest_cache.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

Sha256Digest digest_of(unsigned char seed)
{
    Sha256Digest digest{};
    digest.fill(seed);
    return digest;
}

// The defaults let a test change one part of the stamp at a time: stamp(2, 100, 50) is inode 2
// with only the modified time different. The device is fixed at 7.
ContentStamp stamp(std::uint64_t inode, std::int64_t size = 100, std::int64_t modified = 5, std::int64_t changed = 6)
{
    return {{7, inode}, size, modified, changed};
}

class DigestCacheTest : public test::TempTree
{
protected:
    fs::path file() const { return path("cache/brisolt-files/duplicate-digests"); }

    /// A cache file with records for inodes 1 (whole and head) and 2 (whole).
    void save_two()
    {
        DigestCache cache = DigestCache::load(file());
        cache.note(stamp(1, 100000), {digest_of(1), digest_of(9)});
        cache.note(stamp(2), {digest_of(2), std::nullopt});
        // save gives back an error that is false on success. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        ASSERT_FALSE(cache.save(file()));
    }

    std::string bytes() const { return read_all(file()); }
    void put(const std::string& bytes) const { std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes; }
};

TEST_F(DigestCacheTest, KeepsDigestsPrivatelyForTheStampTheyWereTakenWith)
{
    save_two();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: owner only, 0600 for the file
    // and 0700 for its folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    DigestCache cache = DigestCache::load(file());
    // Whole and head digests count as separate records: two for inode 1 and one for inode 2.
    EXPECT_EQ(cache.loaded_records(), 3u);
    EXPECT_EQ(cache.find(stamp(1, 100000)).whole, digest_of(1));
    EXPECT_EQ(cache.find(stamp(1, 100000)).head, digest_of(9));
    EXPECT_EQ(cache.find(stamp(2)).whole, digest_of(2));
    EXPECT_FALSE(cache.find(stamp(2)).head);
    // Any change of the stamp, or another file, and nothing is known.
    for (const ContentStamp& other :
         {stamp(2, 101), stamp(2, 100, 50), stamp(2, 100, 5, 60), stamp(3), ContentStamp{{8, 2}, 100, 5, 6}}) {
        const KnownDigests known = cache.find(other);
        EXPECT_FALSE(known.whole || known.head);
    }

    // Many files at once tell the same, whatever their order; a small file has no head.
    const std::vector<ContentStamp> stamps{
        stamp(3), stamp(2, 100, 50), stamp(2), stamp(1, 100000), stamp(1), ContentStamp{{8, 2}, 100, 5, 6}, stamp(2)};
    const DigestCache::Found found = cache.find_all(stamps);
    ASSERT_EQ(found.whole.size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        EXPECT_EQ(found.whole[i], cache.find(stamps[i]).whole) << i;
    // Heads come back as pairs of position and digest, only for stamps that have one: stamp(1,
    // 100000) is at position 3. whole instead has an entry for each stamp, empty where nothing is
    // known.
    EXPECT_EQ(found.heads, (std::vector<std::pair<std::size_t, Sha256Digest>>{{3, digest_of(9)}}));
    EXPECT_TRUE(DigestCache().find_all(stamps).heads.empty());
    EXPECT_EQ(DigestCache().find_all(stamps).whole.size(), stamps.size());
}

TEST_F(DigestCacheTest, ALargeLookupInAnyOrderFindsEachFilesOwnDigest)
{
    // Enough files for the keys to be sorted in two halves and merged, on three devices, with
    // inodes of any width; kept for the odd files only, asked for in a scrambled order with
    // some files twice.
    constexpr std::uint64_t FILES = 80'000;
    const auto file_stamp = [](std::uint64_t n) {
        // n * 70001 stays under 2^48, so adding a multiple of 2^48 makes some inodes very wide
        // without letting two files share one.
        return ContentStamp{{7 + n % 3, n * 70'001 + (n % 5) * 0x1'0000'0000'0000}, 100, 5, 6};
    };
    {
        DigestCache cache = DigestCache::load(file());
        cache.reserve_notes(FILES);
        // Odd n only. The digest byte n % 251 makes a mixed-up answer show; n = 253 gives 2.
        for (std::uint64_t n = 1; n < FILES; n += 2)
            cache.note(file_stamp(n), {digest_of(static_cast<unsigned char>(n % 251)), std::nullopt});
        ASSERT_FALSE(cache.save(file()));
    }
    // 48271 shares no factor with 80000, so k * 48271 % 80000 visits every n from 0 to 79999 once,
    // in scattered order.
    std::vector<std::uint64_t> asked;
    for (std::uint64_t k = 0; k < FILES; ++k)
        asked.push_back((k * 48'271) % FILES);
    // Two repeats: 3 was noted, and 79998, being even, was not.
    asked.push_back(3);
    asked.push_back(FILES - 2);
    std::vector<ContentStamp> stamps;
    for (const std::uint64_t n : asked)
        stamps.push_back(file_stamp(n));
    DigestCache cache = DigestCache::load(file());
    const DigestCache::Found found = cache.find_all(stamps);
    ASSERT_EQ(found.whole.size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        if (asked[i] % 2 == 1)
            ASSERT_EQ(found.whole[i], digest_of(static_cast<unsigned char>(asked[i] % 251))) << i;
        else
            ASSERT_FALSE(found.whole[i]) << i;
    }
}

TEST_F(DigestCacheTest, ANewNoteOfAFileReplacesTheOldOne)
{
    save_two();
    DigestCache cache = DigestCache::load(file());
    // Same device and inode as a stored record but another modified time, so it takes that
    // record's place: 3 records loaded, one replaced and one added for inode 5 make the 4 below.
    cache.note(stamp(2, 100, 50), {digest_of(4), std::nullopt});
    cache.note(stamp(5), {digest_of(5), std::nullopt});
    ASSERT_FALSE(cache.save(file()));
    DigestCache again = DigestCache::load(file());
    EXPECT_EQ(again.loaded_records(), 4u);
    EXPECT_FALSE(again.find(stamp(2)).whole);
    EXPECT_EQ(again.find(stamp(2, 100, 50)).whole, digest_of(4));
    EXPECT_EQ(again.find(stamp(5)).whole, digest_of(5));
    EXPECT_EQ(again.find(stamp(1, 100000)).whole, digest_of(1)) << "not met, but young";
}

TEST_F(DigestCacheTest, FilesNotMetForSeveralScansAreDropped)
{
    save_two();
    // Every scan finds inode 2 and notes one new file, so that each one stores something.
    const auto scan_once = [this](std::uint64_t new_inode) {
        DigestCache cache = DigestCache::load(file());
        ASSERT_TRUE(cache.find(stamp(2)).whole);
        // A save with no new note would write nothing, and then the ages in the file would not
        // move on.
        cache.note(stamp(new_inode), {digest_of(3), std::nullopt});
        ASSERT_FALSE(cache.save(file()));
    };
    // Runs MAX_AGE - 1 scans that do not ask for inode 1; scan_once(200) below is the one that
    // reaches the limit.
    for (std::uint32_t scan = 1; scan < DigestCache::MAX_AGE; ++scan)
        scan_once(100 + scan);
    // This cache is not saved, so looking the record up here does not renew it.
    EXPECT_TRUE(DigestCache::load(file()).find(stamp(1, 100000)).whole)
        << "met " << DigestCache::MAX_AGE - 1 << " scans ago";
    scan_once(200);
    DigestCache last = DigestCache::load(file());
    EXPECT_FALSE(last.find(stamp(1, 100000)).whole);
    EXPECT_FALSE(last.find(stamp(1, 100000)).head);
    EXPECT_EQ(last.find(stamp(2)).whole, digest_of(2));
    EXPECT_EQ(last.find(stamp(101)).whole, digest_of(3));
}

TEST_F(DigestCacheTest, NothingNewWritesNothing)
{
    save_two();
    const std::string before = bytes();
    // The time is compared too, since a rewrite with the same bytes would not show in the content.
    const auto time = fs::last_write_time(file());
    DigestCache cache = DigestCache::load(file());
    cache.note(stamp(2), {digest_of(2), std::nullopt});
    ASSERT_FALSE(cache.save(file()));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(fs::last_write_time(file()), time);

    // A missing file loads as an empty cache, and saving it with no notes makes not even the
    // folder.
    DigestCache none = DigestCache::load(path("elsewhere/digests"));
    ASSERT_FALSE(none.save(path("elsewhere/digests")));
    EXPECT_FALSE(fs::exists(path("elsewhere")));
}

TEST_F(DigestCacheTest, AFileAnotherScanSavedMeanwhileIsNeitherReadNorOverwritten)
{
    save_two();
    DigestCache slow = DigestCache::load(file());
    DigestCache quick = DigestCache::load(file());
    quick.note(stamp(7), {digest_of(7), std::nullopt});
    ASSERT_FALSE(quick.save(file()));
    const std::string saved_by_quick = bytes();

    EXPECT_FALSE(slow.find(stamp(2)).whole) << "the records loaded are not there as they were";
    slow.note(stamp(8), {digest_of(8), std::nullopt});
    // Giving up the write is not reported as an error: slow's note is dropped and quick's records
    // stay.
    EXPECT_FALSE(slow.save(file()));
    EXPECT_EQ(bytes(), saved_by_quick);
    EXPECT_EQ(DigestCache::load(file()).find(stamp(7)).whole, digest_of(7));
}

struct DamageCase
{
    const char* name;
    void (*damage)(std::string& bytes);
};

// Some rows, such as garbage and flipped_digest_byte, keep the file's length, so a check of the
// size alone would miss them.
const DamageCase DAMAGE_CASES[] = {
    {"empty", [](std::string& b) { b.clear(); }},
    {"garbage", [](std::string& b) { b.assign(b.size(), 'x'); }},
    {"cut_short", [](std::string& b) { b.resize(b.size() - 9); }},
    {"one_byte_more", [](std::string& b) { b.push_back('\0'); }},
    {"flipped_digest_byte", [](std::string& b) { b[32 + 60] = static_cast<char>(b[32 + 60] ^ 1); }},
    {"other_magic", [](std::string& b) { b[0] = 'X'; }},
    {"newer_version", [](std::string& b) { b[8] = 2; }},
    {"header_only", [](std::string& b) { b.resize(32); }},
};

// DigestCacheTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DigestCacheDamageTest : public DigestCacheTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DigestCacheDamageTest, IsIgnoredAndRebuilt)
{
    save_two();
    std::string damaged = bytes();
    GetParam().damage(damaged);
    put(damaged);
    DigestCache cache = DigestCache::load(file());
    EXPECT_EQ(cache.loaded_records(), 0u);
    EXPECT_FALSE(cache.find(stamp(2)).whole);
    // The cache must still be usable after a bad load: this note and save replace the damaged
    // file.
    cache.note(stamp(2), {digest_of(2), std::nullopt});
    ASSERT_FALSE(cache.save(file()));
    EXPECT_EQ(DigestCache::load(file()).find(stamp(2)).whole, digest_of(2));
}

INSTANTIATE_TEST_SUITE_P(Cases, DigestCacheDamageTest, ::testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DigestCacheTest, NotARegularFileOrNotWritable)
{
    // Opening a FIFO to read normally waits for a writer, so a plain open would hang the test
    // here.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(DigestCache::load(path("fifo")).loaded_records(), 0u) << "never blocks on a FIFO";
    write_file("plain", "a file where a folder should be");
    // The parent is a regular file, so no folder can be made there and save must report an error.
    DigestCache cache = DigestCache::load(path("plain/duplicate-digests"));
    cache.note(stamp(2), {digest_of(2), std::nullopt});
    EXPECT_TRUE(cache.save(path("plain/duplicate-digests")));
    EXPECT_EQ(read_all("plain"), "a file where a folder should be");
}

TEST(DigestCacheFile, FollowsTheUsersCacheFolder)
{
    const char* saved_cache = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv may invalidate the pointer from getenv.
    const std::string restore = saved_cache ? saved_cache : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(default_digest_cache_file(), "/tmp/xdg/brisolt-files/duplicate-digests");
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_CACHE_HOME is ignored, and the folder falls back to .cache under HOME, just
    // as when it is unset.
    EXPECT_EQ(default_digest_cache_file(), "/home/someone/.cache/brisolt-files/duplicate-digests");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(default_digest_cache_file(), "/home/someone/.cache/brisolt-files/duplicate-digests");
    if (saved_cache)
        ::setenv("XDG_CACHE_HOME", restore.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
}

} // namespace
} // namespace brisolt
