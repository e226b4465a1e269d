/*
 * Checks compute_file_hash against known digests, then the ways it can stop: a cancel flag, an
 * unknown algorithm, and files that are missing, unreadable or not regular. Failures are told
 * apart by exception type and error code. Cases that need another user's rights or might hang run
 * through helpers that hand the outcome back as an optional string, which is checked for a value
 * before it is read.
 */
#include "engine/files/file_hash.h"

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr const char* EMPTY_SHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class FileHashTest : public test::TempTree
{
};

TEST_F(FileHashTest, KnownDigests)
{
    EXPECT_EQ(compute_file_hash(write_file("abc.txt", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(compute_file_hash(write_file("abc.txt", "abc"), "md5"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(compute_file_hash(write_file("empty", "")), EMPTY_SHA256);
}

TEST_F(FileHashTest, ChunkSizeDoesNotChangeTheDigest)
{
    std::string data(200'000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    const auto file = write_file("data.bin", data);
    const auto whole = compute_file_hash(file);
    // The sizes cover single bytes, uneven splits and one read larger than the file: 200'000 bytes
    // in chunks of 7 leave a last chunk of 3, in chunks of 65536 one of 3392.
    for (std::size_t chunk : {1u, 7u, 4096u, 65536u, 1u << 20})
        EXPECT_EQ(compute_file_hash(file, "sha256", chunk), whole) << chunk;
}

TEST_F(FileHashTest, EmptyFileIgnoresASetFlag)
{
    CancelFlag flag;
    flag.set();
    // With no data there is no first chunk after which the flag could interrupt, so the digest is
    // still returned.
    EXPECT_EQ(compute_file_hash(write_file("empty"), "sha256", HASH_CHUNK_SIZE, &flag), EMPTY_SHA256);
}

TEST_F(FileHashTest, SetFlagInterruptsAfterFirstChunk)
{
    CancelFlag flag;
    flag.set();
    const auto file = write_file("one-chunk", std::string(65536, 'x'));
    try {
        compute_file_hash(file, "sha256", HASH_CHUNK_SIZE, &flag);
        FAIL() << "expected HashInterrupted";
    } catch (const HashInterrupted& interrupted) {
        EXPECT_STREQ(interrupted.what(), "Hash calculation cancelled");
    }
}

TEST_F(FileHashTest, FailuresTellTheirKind)
{
    EXPECT_THROW(compute_file_hash(path("missing")), std::filesystem::filesystem_error);
    EXPECT_THROW(compute_file_hash(root()), std::filesystem::filesystem_error);
    // An unknown algorithm fails before the file is looked at, so a missing file is fine.
    EXPECT_THROW(compute_file_hash(path("missing"), "crc-nothing"), std::invalid_argument);
    // A call that returned normally would pass silently here, but the first check above already
    // requires the throw. This block only looks at the code.
    try {
        compute_file_hash(path("missing"));
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST_F(FileHashTest, UnreadableFileFailsWithPermissionDenied)
{
    const auto file = write_file("secret", "data");
    // Replaces all permission bits, leaving write for the owner and read for nobody.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write);
    open_to_everyone();
    // Root may read a file whatever its mode bits say, so the hash must run without privileges for
    // the refusal to appear. Both returns are std::string because a lambda needs a single return
    // type.
    const auto outcome = test::run_unprivileged([&] {
        try {
            compute_file_hash(file);
            return std::string("hashed");
        } catch (const std::filesystem::filesystem_error& error) {
            return error.code() == std::errc::permission_denied ? std::string("denied") : error.code().message();
        }
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, "denied");
}

// ---- special files -----------------------------------------------------------------------

using SpecialFileHashTest = test::SpecialFileTest;

TEST_P(SpecialFileHashTest, IsRefusedAtOnceThroughALinkToo)
{
    const fs::path special = this->special();
    const fs::path link = this->link();
    const char* const refusal = GetParam().refusal;
    // In a child: a read that blocks or never ends fails the test at the limit instead of
    // hanging it.
    const auto outcome = test::run_in_child(
        [&] {
            std::string text;
            for (const fs::path& file : {special, link}) {
                try {
                    // The digest is computed before anything is appended, so a throw leaves no
                    // half-written "hashed" line in the text.
                    text += "hashed " + compute_file_hash(file) + '\n';
                } catch (const fs::filesystem_error& error) {
                    text += error.path1().string() + ": " + error.code().message() + '\n';
                }
            }
            return text;
        },
        {}, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.has_value()) << "hashing did not return";
    // The error must name the path that was asked for: the second line carries the link, not the
    // file it leads to.
    EXPECT_EQ(*outcome, special.string() + ": " + refusal + '\n' + link.string() + ": " + refusal + '\n');
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileHashTest, ::testing::ValuesIn(test::SPECIAL_FILE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
