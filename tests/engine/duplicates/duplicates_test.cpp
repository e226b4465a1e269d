/*
 * Exercises the duplicate detector on real files: which files are grouped, what the totals say,
 * which progress reports arrive and in what order, and how cancelling, links, unreadable entries
 * and vanishing files are handled. The parameterised tests repeat each scenario under several
 * hashing schedules, which must agree on the groups found. Others use a detector with default
 * options or pick a schedule themselves. Progress goes to a shared log whose `then` hook lets a
 * test act in the middle of a scan, for instance to cancel it or to delete files.
 */
#include "engine/duplicates/duplicates.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/files/file_hash.h"
#include "tests/support/deep_tree.h"
#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::Report;

// A way of spreading the hashing work. The name becomes the suffix of the test names, so it may
// hold only letters, digits and underscores.
struct Schedule
{
    const char* name;
    HashingOptions options;
};

// The first value is the number of helpers, 0 meaning that the calling thread does the reading;
// the second turns on screening by the first chunk. Further options keep their defaults.
const Schedule SCHEDULES[] = {
    {"inline_whole_files", {0, false}}, {"inline_screened", {0, true}},          {"one_helper", {1, true}},
    {"two_helpers", {2, true}},         {"two_helpers_whole_files", {2, false}},
};

/// Sorted file names of a group, for comparisons that do not depend on listing order.
std::vector<std::string> names(const DuplicateGroup& group)
{
    std::vector<std::string> found;
    for (const auto& file : group.files)
        found.push_back(file.filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

/// Bytes of `size` that differ from one `seed` to another from `from` onwards.
std::string content(std::size_t size, char seed, std::size_t from = 0)
{
    // The factor 131 is odd, so the pattern runs through all 256 byte values before it repeats.
    // Two different small seeds give different bytes at every position from `from` on: content(n,
    // 5, n - 1) and content(n, 6, n - 1) part only at their last byte.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >= from ? seed : 0));
    return bytes;
}

// Gives each test its own detector and log. The log hears nothing until a test attaches it, which
// lets tests that ignore progress run without a callback.
class DuplicatesTest : public test::TempTree
{
protected:
    // Always scans the folder named tree, so files written next to it stay outside the walk unless
    // a link leads to them.
    DuplicateScanResult scan(bool recursive = true, std::int64_t min_size = 0,
                             const std::set<std::string>& extensions = {})
    {
        return detector.scan_directory(path("tree"), recursive, min_size, extensions);
    }

    DuplicateDetector detector;
    test::ProgressLog log;
};

// Adds the schedule to the plain fixture. Tests that depend on one particular schedule, or on
// none, use DuplicatesTest instead.
class DuplicatesScheduleTest : public DuplicatesTest, public ::testing::WithParamInterface<Schedule>
{
protected:
    void SetUp() override
    {
        // The base class prepares the temporary folder first; options and log must be in place
        // before the test body starts a scan.
        DuplicatesTest::SetUp();
        detector.set_hashing_options(GetParam().options);
        log.attach(detector);
    }
};

TEST_P(DuplicatesScheduleTest, GroupsCountsAndWaste)
{
    write_file("tree/a.txt", "same content");
    write_file("tree/sub/b.txt", "same content");
    write_file("tree/sub/deeper/c.txt", "same content");
    write_file("tree/d.txt", "SAME CONTENT"); // same size, other content: hashed, in no group
    write_file("tree/unique.txt", "a size nobody else has");
    write_file("tree/empty1");
    write_file("tree/sub/empty2");

    const DuplicateScanResult result = scan();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.total_files_scanned, 7);
    // Four texts of 12 bytes and one file of 22 make 70; the empty files count as files but add no
    // bytes.
    EXPECT_EQ(result.total_size_scanned, 4 * 12 + 22);
    ASSERT_EQ(result.groups.size(), 2u);
    // The order of the two groups is left open, so each is picked by its size.
    const DuplicateGroup& texts = result.groups[0].size_bytes == 12 ? result.groups[0] : result.groups[1];
    const DuplicateGroup& empties = result.groups[0].size_bytes == 12 ? result.groups[1] : result.groups[0];
    EXPECT_EQ(names(texts), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(texts.hash_value, compute_file_hash(path("tree/a.txt")));
    EXPECT_EQ(texts.wasted_bytes(), 24);
    EXPECT_EQ(names(empties), (std::vector<std::string>{"empty1", "empty2"}));
    EXPECT_EQ(empties.size_bytes, 0);
    EXPECT_EQ(empties.count(), 2);
    EXPECT_EQ(empties.wasted_bytes(), 0);
    // Each group counts its files beyond the first: two texts and one empty file. Only the texts
    // waste space, 2 * 12 = 24 bytes.
    EXPECT_EQ(result.total_duplicates(), 3);
    EXPECT_EQ(result.total_wasted_bytes(), 24);
}

TEST_P(DuplicatesScheduleTest, LargeFilesThatDifferLateOrEarly)
{
    const std::size_t size = 3 * HASH_CHUNK_SIZE + 123;
    write_file("tree/original.bin", content(size, 1));
    write_file("tree/copy.bin", content(size, 1));
    write_file("tree/late_change.bin", content(size, 2, HASH_CHUNK_SIZE + 5)); // same first chunk
    write_file("tree/late_twin.bin", content(size, 2, HASH_CHUNK_SIZE + 5));
    write_file("tree/early_change.bin", content(size, 3, 10));
    // These end exactly where the first chunk ends, the border case in which screening has already
    // seen the whole file and nothing is left to read.
    write_file("tree/exact_chunk_a", content(HASH_CHUNK_SIZE, 4));
    write_file("tree/exact_chunk_b", content(HASH_CHUNK_SIZE, 4));
    // Read in several rounds: alike up to the very last byte.
    const std::size_t big = (1u << 20) + 7;
    write_file("tree/last_byte_a", content(big, 5, big - 1));
    write_file("tree/last_byte_b", content(big, 5, big - 1));
    write_file("tree/last_byte_c", content(big, 6, big - 1));

    const DuplicateScanResult result = scan();
    ASSERT_EQ(result.groups.size(), 4u);
    // A set of name lists compares the groups whatever order they, or the files in them, come in.
    std::set<std::vector<std::string>> groups;
    for (const auto& group : result.groups) {
        groups.insert(names(group));
        EXPECT_EQ(group.hash_value, compute_file_hash(group.files.front())) << "always the whole digest";
    }
    EXPECT_EQ(groups, (std::set<std::vector<std::string>>{{"copy.bin", "original.bin"},
                                                          {"late_change.bin", "late_twin.bin"},
                                                          {"exact_chunk_a", "exact_chunk_b"},
                                                          {"last_byte_a", "last_byte_b"}}));
    // Every candidate is reported, the screened-out ones included.
    EXPECT_EQ(log.reports.size(), 1u + 1u + 10u + 1u);
}

TEST_P(DuplicatesScheduleTest, CopiesOfFilesThatAreNotTheFirstOfTheirSize)
{
    // Alike for several rounds: the first of the size parts from all others at its last
    // byte, and the rest are two pairs that part from each other halfway.
    const std::size_t big = (1u << 20) + 7;
    const auto odd = write_file("odd", content(big, 6, big - 1));
    const auto twin_a = write_file("twin_a", content(big, 5, big - 1));
    const auto other_a = write_file("other_a", content(big, 7, big / 2));
    const auto twin_b = write_file("twin_b", content(big, 5, big - 1));
    const auto other_b = write_file("other_b", content(big, 7, big / 2));

    const DuplicateScanResult result = detector.find_duplicates({odd, twin_a, other_a, twin_b, other_b});
    ASSERT_EQ(result.groups.size(), 2u);
    // Order matters here: files keep the order of the list, and the pair whose first file stands
    // earlier in it is expected first.
    EXPECT_EQ(result.groups[0].files, (std::vector<fs::path>{twin_a, twin_b}));
    EXPECT_EQ(result.groups[1].files, (std::vector<fs::path>{other_a, other_b}));
    for (const auto& group : result.groups) {
        for (const auto& file : group.files)
            EXPECT_EQ(group.hash_value, compute_file_hash(file)) << file;
    }
}

TEST_P(DuplicatesScheduleTest, ReportsOfATreeOf250Files)
{
    std::set<std::string> all_names;
    for (int i = 0; i < 250; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        // Lengths run from 0 to 49, so each is shared by five files, and equal length means equal
        // content here: 250 files make 50 groups. The folder number only spreads the files over
        // four subfolders.
        write_file(fs::path("tree") / std::to_string(i % 4) / name, std::string(static_cast<std::size_t>(i % 50), 'x'));
        all_names.insert(name);
    }
    const DuplicateScanResult result = scan();
    ASSERT_FALSE(result.cancelled);
    const auto& reports = log.reports;
    // The enumeration reports its 1st, 100th and 200th file, then come the opening report, one per
    // candidate and the closing one: 255 in all. The report of candidate n therefore sits at index
    // 3 + n.
    ASSERT_EQ(reports.size(), 3u + 1u + 250u + 1u);
    EXPECT_EQ(reports[0], (Report{1, 0, "Enumerando archivos… 1"}));
    EXPECT_EQ(reports[1], (Report{100, 0, "Enumerando archivos… 100"}));
    EXPECT_EQ(reports[2], (Report{200, 0, "Enumerando archivos… 200"}));
    EXPECT_EQ(reports[3], (Report{0, 250, "Comparando contenido de 250 archivos…"}));
    std::set<std::string> reported;
    for (int n = 1; n <= 250; ++n) {
        const Report& report = reports[3 + static_cast<std::size_t>(n)];
        const std::string prefix = "Comparando " + std::to_string(n) + " de 250 · ";
        ASSERT_EQ(report.current, n);
        ASSERT_EQ(report.total, 250);
        ASSERT_EQ(report.message.rfind(prefix, 0), 0u) << report.message;
        // Names are collected in a set because the order of completion is left open. With 250
        // reports and 250 distinct names, a match means that each file was reported exactly once.
        reported.insert(report.message.substr(prefix.size()));
    }
    EXPECT_EQ(reported, all_names);
    EXPECT_EQ(reports.back(), (Report{250, 250, ""}));
    EXPECT_EQ(result.groups.size(), 50u);
}

TEST_P(DuplicatesScheduleTest, CountReachesTheTotalOnlyOnceEveryFileIsRead)
{
    const std::size_t size = 4 * (std::size_t{1} << 20) + 11; // many chunks and several rounds each
    const std::string bytes = content(size, 8);
    const std::vector<std::string> all{"a.bin", "b.bin", "c.bin", "early.bin", "late.bin"};
    for (std::size_t i = 0; i < 3; ++i)
        write_file(fs::path("tree") / all[i], bytes);
    write_file("tree/early.bin", content(size, 9)); // parts from the others in its first chunk
    std::string late = bytes;
    late.back() = static_cast<char>(late.back() + 1);
    write_file("tree/late.bin", late); // parts from them at its last byte
    // Taken before the scan, because the hook below deletes the files and nothing could be hashed
    // afterwards.
    const std::string digest = compute_file_hash(path("tree/a.bin"));
    // When the count reaches the total, every file must have been read to its end: removing
    // them all then changes nothing.
    bool removed = false;
    log.then = [&](const Report& report) {
        // The closing report also reads 5 of 5, but its message is empty. Leaving it out ties the
        // removal to the report of the last file, the earliest moment at which the count is full.
        if (report.current == report.total && report.total == 5 && !report.message.empty()) {
            for (const auto& name : all)
                fs::remove(path("tree") / name);
            removed = true;
        }
    };

    const DuplicateScanResult result = scan();
    // Without this check the test could pass without having deleted anything.
    ASSERT_TRUE(removed);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(names(result.groups[0]), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(result.groups[0].hash_value, digest);

    // Keeps only the reports about single files: the opening one is told by its text and the
    // closing one by its empty message.
    std::vector<Report> per_file;
    std::int64_t previous = 0;
    for (const Report& report : log.reports) {
        if (report.total != 5)
            continue; // the enumeration counts on a scale of its own
        EXPECT_GE(report.current, previous) << report;
        previous = report.current;
        if (report.message.rfind("Comparando contenido", 0) != 0 && !report.message.empty())
            per_file.push_back(report);
    }
    ASSERT_EQ(per_file.size(), 5u);
    std::set<std::string> reported;
    for (std::size_t n = 1; n <= per_file.size(); ++n) {
        const Report& report = per_file[n - 1];
        const std::string prefix = "Comparando " + std::to_string(n) + " de 5 · ";
        EXPECT_EQ(report.current, static_cast<std::int64_t>(n));
        ASSERT_EQ(report.message.rfind(prefix, 0), 0u) << report;
        reported.insert(report.message.substr(prefix.size()));
    }
    EXPECT_EQ(reported, std::set<std::string>(all.begin(), all.end()));
    // Only screening settles the odd file out after one chunk, while the other four are still
    // alike and have to be read on. Without it the order is not checked.
    if (GetParam().options.screen_first_chunk) {
        EXPECT_EQ(per_file.front().message, "Comparando 1 de 5 · early.bin") << "settled after its first chunk";
    }
    EXPECT_EQ(log.reports.back(), (Report{5, 5, ""}));
}

TEST_P(DuplicatesScheduleTest, CancelWhileTheThirdOfTenCandidatesIsHashed)
{
    for (int i = 0; i < 10; ++i)
        write_file(fs::path("tree") / ("f" + std::to_string(i)), content(2 * HASH_CHUNK_SIZE, 7));
    write_file("tree/lonely", "x");
    // The hook runs inside the progress callback, so the cancel arrives while other candidates are
    // still unfinished.
    log.then = [&](const Report& report) {
        if (report.total == 10 && report.current == 3)
            detector.cancel();
    };
    const DuplicateScanResult result = scan();
    EXPECT_TRUE(result.cancelled);
    // A cancelled scan hands back no partial groups, though the files already enumerated stay
    // counted: ten candidates and the lonely one.
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.total_files_scanned, 11);
    // This also rules out a closing report, which would carry the full count of 10.
    EXPECT_EQ(log.reports.back().current, 3) << "no candidate is reported after the cancel";
}

// An exception thrown by the progress receiver must leave through scan itself, with helpers at
// work as well as without them.
TEST_P(DuplicatesScheduleTest, FailingCallbackReachesTheCaller)
{
    for (int i = 0; i < 6; ++i)
        write_file(fs::path("tree") / std::to_string(i), content(3 * HASH_CHUNK_SIZE, 1));
    log.then = [](const Report& report) {
        if (report.current == 2 && report.total == 6)
            throw std::runtime_error("receiver gone");
    };
    EXPECT_THROW(scan(), std::runtime_error);
}

TEST_P(DuplicatesScheduleTest, FindDuplicatesOnAList)
{
    const auto a = write_file("a.txt", "twin");
    const auto b = write_file("dir/b.txt", "twin");
    const std::vector<fs::path> files{a, path("missing.txt"), b};
    const DuplicateScanResult result = detector.find_duplicates(files);
    // The missing path still counts as a file scanned but adds no bytes: 4 + 4 = 8.
    EXPECT_EQ(result.total_files_scanned, 3);
    EXPECT_EQ(result.total_size_scanned, 8);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].files, (std::vector<fs::path>{a, b}));
    // Reports for a list differ from those for a folder: there is no enumeration and no opening
    // report, the message is the bare file name, and the count says how many files were finished
    // before this one, so it starts at 0.
    EXPECT_EQ(log.reports, (std::vector<Report>{{0, 2, "a.txt"}, {1, 2, "b.txt"}, {2, 2, ""}}));
}

INSTANTIATE_TEST_SUITE_P(Schedules, DuplicatesScheduleTest, ::testing::ValuesIn(SCHEDULES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DuplicatesTest, FilesThatVanishAfterTheirFirstRound)
{
    // On the calling thread every first round of a size is read before any further round,
    // and a file unlike all others of its size after its first round is reported then. The
    // files removed at that report have been screened but are gone when the copies are read
    // further: the first file, whose digest the others would share, and a copy that would
    // be compared with it.
    detector.set_hashing_options({0, true});
    log.attach(detector);
    const std::size_t size = (1u << 20) + 7;
    const std::string bytes = content(size, 5);
    const auto first = write_file("first", bytes);
    const auto second = write_file("second", bytes);
    const auto gone = write_file("gone", bytes);
    const auto last = write_file("last", bytes);
    const auto unlike = write_file("unlike", content(size, 6));
    log.then = [&](const Report& report) {
        if (report.message == "unlike") {
            // An ASSERT inside a lambda leaves only the lambda. If the count is wrong, the files
            // stay in place and the test goes on to the checks below.
            ASSERT_EQ(report.current, 0) << "the first file finished";
            fs::remove(first);
            fs::remove(gone);
        }
    };
    const DuplicateScanResult result = detector.find_duplicates({first, second, gone, last, unlike});
    // Confirms that the removal happened at the very first report, before any of the four copies
    // was finished.
    ASSERT_EQ(log.reports.front(), (Report{0, 5, "unlike"}));
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].files, (std::vector<fs::path>{second, last}));
    // The group must carry the full digest even though the first of its size, now gone, could not
    // supply it.
    EXPECT_EQ(result.groups[0].hash_value, compute_file_hash(last));
}

TEST_F(DuplicatesTest, NoSharedSizeReportsZeroCandidates)
{
    log.attach(detector);
    write_file("tree/one", "1");
    write_file("tree/two", "22");
    const DuplicateScanResult result = scan();
    EXPECT_TRUE(result.groups.empty());
    // With no candidates the opening and closing reports still arrive, so a receiver sees a
    // comparison begin and end.
    EXPECT_EQ(log.reports,
              (std::vector<Report>{
                  {1, 0, "Enumerando archivos… 1"}, {0, 0, "Comparando contenido de 0 archivos…"}, {0, 0, ""}}));
}

TEST_F(DuplicatesTest, MinimumSizeExtensionsAndRecursion)
{
    write_file("tree/big1.dat", std::string(100, 'b'));
    write_file("tree/big2.dat", std::string(100, 'b'));
    write_file("tree/small1.dat", std::string(99, 's'));
    write_file("tree/small2.dat", std::string(99, 's'));
    // The minimum is inclusive: files of 100 bytes stay, those of 99 are dropped and do not count
    // as scanned either.
    auto result = scan(true, 100);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].size_bytes, 100);
    EXPECT_EQ(result.total_files_scanned, 2);

    write_file("tree/photo.JPG", "picture");
    write_file("tree/sub/photo.jpg", "picture");
    write_file("tree/photo.jpeg", "picture");
    // The extension matches whatever its case, but only as a whole: .JPG passes and .jpeg does
    // not.
    result = scan(true, 0, {".jpg"});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(names(result.groups[0]), (std::vector<std::string>{"photo.JPG", "photo.jpg"}));
    // The groups are the 100-byte pair, the 99-byte pair and the three pictures, which now include
    // the .jpeg file.
    EXPECT_EQ(scan(true, 0, {}).groups.size(), 3u) << "an empty set filters nothing";

    result = scan(false, 0, {".jpg"});
    EXPECT_TRUE(result.groups.empty()) << "the subfolder is not scanned";
    EXPECT_EQ(result.total_files_scanned, 1);
}

TEST_F(DuplicatesTest, LinksToOneFileNeverFormAGroup)
{
    write_file("tree/real.txt", "only one file");
    // A hard link is a second name for the same file. Deleting one of the two frees no space, so
    // together they must not pass for duplicates.
    ASSERT_EQ(::link(path("tree/real.txt").c_str(), path("tree/hard_link.txt").c_str()), 0);
    make_symlink("tree/soft_link.txt", "real.txt");
    log.attach(detector);
    auto result = scan();
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.total_files_scanned, 1) << "three paths, one file";
    EXPECT_EQ(result.total_size_scanned, 13);
    // The last report is the closing one, so the one before it announces the number of candidates.
    EXPECT_EQ(log.reports[log.reports.size() - 2], (Report{0, 0, "Comparando contenido de 0 archivos…"}))
        << "paths to one file are not candidates";

    write_file("tree/sub/real_copy.txt", "only one file");
    result = scan();
    ASSERT_EQ(result.groups.size(), 1u);
    ASSERT_EQ(result.groups[0].count(), 2);
    EXPECT_EQ(result.total_files_scanned, 2);
    // The copy groups with one of the file's own names, never with two of them nor the link.
    const auto group = names(result.groups[0]);
    const std::set<std::string> names_of_real{"real.txt", "hard_link.txt"};
    EXPECT_EQ(std::count(group.begin(), group.end(), "real_copy.txt"), 1);
    // Takes whichever entry is not the copy. Which of the two hard-linked names is listed depends
    // on the walk, so either is accepted.
    EXPECT_EQ(names_of_real.count(group[0] == "real_copy.txt" ? group[1] : group[0]), 1u);

    const auto listed = detector.find_duplicates(
        {path("tree/real.txt"), path("tree/soft_link.txt"), path("tree/real.txt"), path("tree/hard_link.txt")});
    EXPECT_TRUE(listed.groups.empty()) << "a path given twice is one file";
}

TEST_F(DuplicatesTest, LinkToAFileOutsideComesAfterTheRealCopies)
{
    // The original lies outside the scanned folder and is reached only through links, so there is
    // no path of its own inside the tree to list it under.
    const std::string bytes = content(5000, 3);
    write_file("outside/original.bin", bytes);
    write_file("tree/sub/copy1.bin", bytes);
    write_file("tree/sub/copy2.bin", bytes);
    // The folder's own files are met before its subfolders': the links come first in the
    // walk, and several links to one file are that file once.
    for (const char* name : {"tree/a_link.bin", "tree/b_link.bin", "tree/c_link.bin"})
        make_symlink(name, path("outside/original.bin"));

    const DuplicateScanResult result = scan();
    EXPECT_EQ(result.total_files_scanned, 3);
    // The three links count as one file with the 5000 bytes of their target, not the length of the
    // link itself.
    EXPECT_EQ(result.total_size_scanned, 3 * 5000);
    ASSERT_EQ(result.groups.size(), 1u);
    const auto& files = result.groups[0].files;
    ASSERT_EQ(files.size(), 3u);
    // The first two places belong to the real files, in either order; only the link's place at the
    // end is fixed.
    EXPECT_EQ(std::set<fs::path>(files.begin(), files.begin() + 2),
              (std::set<fs::path>{path("tree/sub/copy1.bin"), path("tree/sub/copy2.bin")}));
    EXPECT_EQ(files[2].parent_path(), path("tree")) << "the link, measured by its target, comes last";
    EXPECT_EQ(result.groups[0].size_bytes, 5000);

    // Trashing every copy but the first (what the window checks by default) keeps a real file.
    for (std::size_t i = 1; i < files.size(); ++i)
        ASSERT_TRUE(fs::remove(files[i]));
    EXPECT_FALSE(fs::is_symlink(files[0]));
    // read_all takes a path relative to the temporary folder, hence the conversion.
    EXPECT_EQ(read_all(files[0].lexically_relative(root())), bytes);
}

TEST_F(DuplicatesTest, FileReachedThroughALinkIsListedUnderItsOwnPath)
{
    write_file("tree/sub/real.txt", "the real file");
    make_symlink("tree/link_first.txt", "sub/real.txt"); // met before the file itself
    write_file("tree/other/copy.txt", "the real file");
    // As long as the other texts, 13 bytes, so size alone cannot tell it apart and only its
    // content keeps it out of the group.
    write_file("tree/alone.txt", "nothing alike");
    make_symlink("tree/link_to_alone.txt", "alone.txt");

    const DuplicateScanResult result = scan();
    EXPECT_EQ(result.total_files_scanned, 3);
    ASSERT_EQ(result.groups.size(), 1u) << "a file and a link to it are no group";
    EXPECT_EQ(std::set<fs::path>(result.groups[0].files.begin(), result.groups[0].files.end()),
              (std::set<fs::path>{path("tree/sub/real.txt"), path("tree/other/copy.txt")}));

    const auto listed =
        detector.find_duplicates({path("tree/link_first.txt"), path("tree/other/copy.txt"), path("tree/sub/real.txt")});
    ASSERT_EQ(listed.groups.size(), 1u);
    // The link comes first in the list and the file itself last. The file takes over the link's
    // position, which puts it ahead of the copy.
    EXPECT_EQ(listed.groups[0].files, (std::vector<fs::path>{path("tree/sub/real.txt"), path("tree/other/copy.txt")}))
        << "the file's own path, in the link's place";
}

TEST_F(DuplicatesTest, SpecialFilesAreNeverOpened)
{
    make_tree({"tree"});
    // Opening a pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(path("tree/pipe1").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("tree/pipe2").c_str(), 0600), 0);
    make_symlink("tree/broken1", "nowhere");
    make_symlink("tree/broken2", "nowhere");
    const auto result = scan();
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.total_files_scanned, 0);
}

TEST_F(DuplicatesTest, MissingRootAndEarlyCancel)
{
    log.attach(detector);
    // The request is made before any scan and stays in force through the calls below until
    // reset_cancel; starting a scan does not clear it.
    detector.cancel();
    auto result = detector.scan_directory(path("missing"));
    EXPECT_FALSE(result.cancelled) << "the existence test comes first";
    EXPECT_TRUE(log.reports.empty());
    // A plain file given as root ends the same way as a missing one, before the cancel request is
    // looked at.
    EXPECT_FALSE(detector.scan_directory(write_file("plain", "x")).cancelled);

    write_file("tree/a", "1");
    write_file("tree/b", "1");
    result = scan();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.total_files_scanned, 0);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(detector.find_duplicates({path("tree/a"), path("tree/b")}).cancelled);

    detector.reset_cancel();
    EXPECT_EQ(scan().groups.size(), 1u);
}

TEST_F(DuplicatesTest, UnreadableFilesAreLeftOut)
{
    write_file("tree/readable1", "secret stuff");
    write_file("tree/readable2", "secret stuff");
    write_file("tree/locked", "secret stuff");
    open_to_everyone();
    fs::permissions(path("tree/locked"), fs::perms::none);
    // The child runs as another user, so reading these two depends on the permission for others.
    fs::permissions(path("tree/readable1"), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(path("tree/readable2"), fs::perms::owner_read | fs::perms::others_read);
    // The child sends back one line of text, and the assertions on it are made out here.
    const auto text = test::run_unprivileged([&] {
        // If the child can read the locked file all the same, the scenario cannot be set up; the
        // marker makes that fail with its own message.
        if (::access(path("tree/locked").c_str(), R_OK) == 0)
            return std::string("readable");
        DuplicateDetector child_detector;
        test::ProgressLog child_log;
        child_log.attach(child_detector);
        const auto result = child_detector.scan_directory(path("tree"));
        // Counts only reports on the scale of the three candidates; those of the enumeration have
        // a total of 0.
        const std::size_t reports = child_log.count_if([](const Report& report) { return report.total == 3; });
        std::string out = std::to_string(result.groups.size()) + " " + std::to_string(reports);
        // The first group is touched only if there is one; otherwise the loop runs over an empty
        // list.
        for (const auto& file : result.groups.empty() ? std::vector<fs::path>{} : result.groups[0].files)
            out += " " + file.filename().string();
        return out;
    });
    ASSERT_TRUE(text.has_value());
    ASSERT_NE(*text, "readable") << "the unprivileged child could still read the file";
    // All three candidates are reported, between the opening and the closing report.
    EXPECT_TRUE(*text == "1 5 readable1 readable2" || *text == "1 5 readable2 readable1") << *text;
}

TEST_F(DuplicatesTest, UnreadableFoldersAreCountedAndTheRestIsScanned)
{
    write_file("tree/a", "same bytes");
    write_file("tree/sub/b", "same bytes");
    write_file("tree/locked/c", "same bytes");
    write_file("tree/sub/locked/d", "same bytes");
    open_to_everyone();
    for (const char* locked : {"tree/locked", "tree/sub/locked"})
        ::chmod(path(locked).c_str(), 0);
    const auto text = test::run_unprivileged([&] {
        std::error_code error;
        if (fs::directory_iterator(path("tree/locked"), error); !error)
            return std::string("readable");
        const auto result = DuplicateDetector().scan_directory(path("tree"));
        std::string out = std::to_string(result.total_files_scanned) + " files, unreadable " +
                          std::to_string(result.unreadable_folders) + ",";
        for (const auto& group : result.groups)
            for (const auto& name : names(group))
                out += " " + name;
        return out;
    });
    // Rights are given back before the first ASSERT, which would leave the test at once. With mode
    // 0 an ordinary owner could not empty these folders when the tree is removed.
    for (const char* locked : {"tree/locked", "tree/sub/locked"})
        ::chmod(path(locked).c_str(), 0755);
    ASSERT_TRUE(text.has_value());
    ASSERT_NE(*text, "readable") << "the unprivileged child could still list the folder";
    // Both locked folders are counted, at the top and one level down, while the files inside them
    // are neither counted nor grouped.
    EXPECT_EQ(*text, "2 files, unreadable 2, a b");
}

using DeepDuplicatesTest = test::DeepTreeTest;

// The paths are too long to be handed to the system whole, so the walk and the hashing must both
// reach files some other way. The loop covers the schedules because this fixture is not
// parameterised.
TEST_F(DeepDuplicatesTest, EqualFilesPastThePathLengthLimitFormAGroup)
{
    const test::DeepTree::Totals totals = deep().totals();
    for (const Schedule& schedule : SCHEDULES) {
        DuplicateDetector detector;
        detector.set_hashing_options(schedule.options);
        const DuplicateScanResult result = detector.scan_directory(top());
        EXPECT_EQ(result.total_files_scanned, totals.files) << schedule.name;
        EXPECT_EQ(result.total_size_scanned, totals.bytes) << schedule.name;
        EXPECT_EQ(result.unreadable_folders, 0) << schedule.name;
        ASSERT_EQ(result.groups.size(), 1u) << schedule.name;
        const DuplicateGroup& group = result.groups[0];
        EXPECT_EQ(std::set<fs::path>(group.files.begin(), group.files.end()), (std::set<fs::path>{twin1, twin2}));
        EXPECT_EQ(group.size_bytes, 5000) << schedule.name;
        EXPECT_EQ(group.hash_value, compute_file_hash(twin1)) << schedule.name;
    }
    const DuplicateScanResult listed = DuplicateDetector().find_duplicates({deepest, twin2, twin1});
    ASSERT_EQ(listed.groups.size(), 1u);
    // A list keeps its own order, twin2 before twin1, whereas the folder scans above are compared
    // as sets.
    EXPECT_EQ(listed.groups[0].files, (std::vector<fs::path>{twin2, twin1}));
}

TEST_F(DuplicatesTest, NamesThatAreNotUtf8StayUnchanged)
{
    const std::string odd = "caf\xe9-\xff.txt";
    write_file(fs::path("tree") / odd, "bytes");
    write_file("tree/plain.txt", "bytes");
    const auto result = scan();
    ASSERT_EQ(result.groups.size(), 1u);
    std::set<std::string> found;
    // native() gives the raw bytes of the name, so a conversion or a replacement character
    // anywhere on the way would show.
    for (const auto& file : result.groups[0].files)
        found.insert(file.filename().native());
    EXPECT_EQ(found, (std::set<std::string>{odd, "plain.txt"}));
}

TEST_F(DuplicatesTest, ProgressRunsOnTheCallingThread)
{
    for (int i = 0; i < 20; ++i)
        write_file(fs::path("tree") / std::to_string(i), "same");
    const auto caller = std::this_thread::get_id();
    int elsewhere = 0;
    log.attach(detector);
    // A plain int is enough for the comparison: it is read only after the scan has returned. The
    // detector keeps its default options here.
    log.then = [&](const Report&) { elsewhere += std::this_thread::get_id() != caller ? 1 : 0; };
    EXPECT_EQ(scan().groups.size(), 1u);
    EXPECT_FALSE(log.reports.empty());
    EXPECT_EQ(elsewhere, 0);
}

TEST(DuplicateGroupTest, WasteFollowsTheFileList)
{
    DuplicateGroup group{"00", {"a", "b", "c"}, 10};
    // One copy is always kept, so three files of 10 bytes waste 2 * 10 = 20. The figure follows
    // the current list, and an empty list gives 0 rather than -10.
    EXPECT_EQ(group.wasted_bytes(), 20);
    group.files.resize(1);
    EXPECT_EQ(group.wasted_bytes(), 0);
    group.files.clear();
    EXPECT_EQ(group.wasted_bytes(), 0);
}

} // namespace
} // namespace brisolt
