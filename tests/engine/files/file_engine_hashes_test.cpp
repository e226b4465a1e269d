/*
 * Checks the digests that FileEngine computes for a list of paths, using real files in a temporary
 * tree. A call returns a map from path to digest, and a path without a digest is simply absent
 * from it. Tests that watch or cancel a run attach the log to the engine first, because its
 * reports show which files were reached.
 */
#include "engine/files/file_engine.h"

#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::Report;

constexpr const char* ABC_SHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* EMPTY_SHA256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class FileEngineHashesTest : public test::TempTree
{
protected:
    FileEngine engine;
    test::ProgressLog log;
};

TEST_F(FileEngineHashesTest, HashesRegularFilesOnly)
{
    fs::create_directory(path("folder"));
    const fs::path abc = write_file("abc.txt", "abc");
    const fs::path empty = write_file("empty");
    log.attach(engine);
    const PathDigests digests = engine.compute_hashes({path("folder"), abc, path("missing"), empty});
    EXPECT_EQ(digests, (PathDigests{{abc, ABC_SHA256}, {empty, EMPTY_SHA256}}));
    // The first number is the position in the list counted from 0, so the folder at 0 and the
    // missing path at 2 leave gaps. The closing report carries the total and no name.
    EXPECT_EQ(log.reports, (std::vector<Report>{{1, 4, "abc.txt"}, {3, 4, "empty"}, {4, 4, ""}}));
}

TEST_F(FileEngineHashesTest, FollowsLinksAndPassesOverBrokenOnes)
{
    write_file("abc.txt", "abc");
    const fs::path link = make_symlink("link", "abc.txt");
    const fs::path broken = make_symlink("broken", "nowhere");
    EXPECT_EQ(engine.compute_hashes({link, broken}), (PathDigests{{link, ABC_SHA256}}));
}

TEST_F(FileEngineHashesTest, FlagSetBeforehandGivesAnEmptyMap)
{
    const fs::path abc = write_file("abc.txt", "abc");
    log.attach(engine);
    engine.cancel();
    EXPECT_TRUE(engine.compute_hashes({abc, abc}).empty());
    EXPECT_EQ(log.reports, (std::vector<Report>{{2, 2, ""}}));
}

TEST_F(FileEngineHashesTest, CancelDuringAFileLeavesItOut)
{
    const fs::path first = write_file("first", "abc");
    const fs::path second = write_file("second", std::string(3 * 65536, 'x'));
    const fs::path third = write_file("third", "abc");
    log.attach(engine);
    log.then = [this](const Report& report) {
        // Position 1 is the second file, announced before it is read.
        if (report.current == 1 && report.total == 3)
            engine.cancel(); // before the second digest reads its first chunk
    };
    EXPECT_EQ(engine.compute_hashes({first, second, third}), (PathDigests{{first, ABC_SHA256}}));
    EXPECT_EQ(log.reports.back(), (Report{3, 3, ""}));
    EXPECT_EQ(log.reports.size(), 3u) << "the third file is never looked at";
}

TEST_F(FileEngineHashesTest, UnknownAlgorithmLeavesEveryFileOut)
{
    const fs::path abc = write_file("abc.txt", "abc");
    EXPECT_TRUE(engine.compute_hashes({abc}, "crc-nonsense").empty());
    // The same engine and file work with a known algorithm, so the empty map above comes from the
    // name alone.
    EXPECT_EQ(engine.compute_hashes({abc}, "md5"), (PathDigests{{abc, "900150983cd24fb0d6963f7d28e17f72"}}));
}

} // namespace
} // namespace brisolt
