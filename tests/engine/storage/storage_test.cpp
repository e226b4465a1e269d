/*
 * Runs StorageAnalyzer over small real trees and checks the figures, lists and progress reports it
 * gives. The StorageTest fixture joins one analyzer to one log: analyze clears and attaches the
 * log, scans, and returns the result while the log keeps the reports. A test can set log.then,
 * which runs at reports, to cancel at an exact point. The cancel flag belongs to the analyzer and
 * outlasts a scan until reset_cancel. Where the order of entries matters, iter_entries on the same
 * tree supplies it, since a folder's listing order is up to the file system.
 */
#include "engine/storage/storage.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/core/file_categories.h"
#include "engine/walk/scanning.h"
#include "tests/support/deep_tree.h"
#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace brisolt {
namespace {

using test::Report;

// A byte count and the exact text expected for it; the name ends the name of its test.
struct SizeCase
{
    const char* name;
    std::int64_t bytes;
    const char* text;
};

const SizeCase kSizeCases[] = {
    {"Zero", 0, "0 B"},
    {"LastByteCount", 1023, "1023 B"},
    {"OneKilobyte", 1024, "1.0 KB"},
    {"KilobyteAndHalf", 1536, "1.5 KB"},
    {"RoundsUpToNextUnitText", 1048575, "1024.0 KB"},
    {"OneMegabyte", 1048576, "1.0 MB"},
    {"LastMegabyteCount", 1073741823, "1024.0 MB"},
    {"OneGigabyte", 1073741824, "1.00 GB"},
    {"GigabyteAndHalf", 1610612736, "1.50 GB"},
    {"NoUnitAboveGigabyte", 1099511627776, "1024.00 GB"},
    {"RoundsToNearest", 1075, "1.0 KB"},
    {"RoundsUpToNearestTenth", 1127, "1.1 KB"},
};

class FormatSizeCases : public ::testing::TestWithParam<SizeCase>
{
};

// The free function and the analyzer's method must give the same text.
TEST_P(FormatSizeCases, Text)
{
    EXPECT_EQ(format_size(GetParam().bytes), GetParam().text);
    EXPECT_EQ(StorageAnalyzer().format_size(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatSizeCases, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& row) { return row.param.name; });

class StorageTest : public test::TempTree
{
protected:
    // An empty rel stands for the tree's root. The log is emptied first, so the reports belong to
    // the latest scan, but its then callback stays, since tests set it before calling here. The
    // cancel flag is not reset: a cancelled analyzer goes into the next call still cancelled.
    StorageScanResult analyze(const fs::path& rel = {}, bool recursive = true, int top_n = 20)
    {
        log.clear();
        log.attach(analyzer);
        return analyzer.analyze_directory(rel.empty() ? root() : path(rel), recursive, top_n);
    }

    /// Paths relative to the tree root, for readable comparisons.
    std::vector<std::string> relative(const std::vector<fs::path>& paths) const
    {
        // Works on the text of the paths and does not follow links, so a link appears under its
        // own name.
        std::vector<std::string> out;
        for (const auto& p : paths)
            out.push_back(p.lexically_relative(root()).string());
        return out;
    }

    // Shared by the scans of one test, so a cancel in one of them carries over to the next.
    StorageAnalyzer analyzer;
    test::ProgressLog log;
};

TEST_F(StorageTest, MissingOrNonFolderRootGivesEmptyResultWithoutReports)
{
    write_file("plain.txt", "abc");
    for (const char* rel : {"missing", "plain.txt"}) {
        const StorageScanResult result = analyze(rel);
        EXPECT_FALSE(result.cancelled) << rel;
        EXPECT_EQ(result.info.total_files, 0) << rel;
        EXPECT_EQ(result.directories_scanned, 0) << rel;
        EXPECT_THAT(log.reports, IsEmpty()) << rel;
    }
    // A set flag does not turn the missing root into a cancelled scan: that test comes first.
    analyzer.cancel();
    EXPECT_FALSE(analyze("missing").cancelled);
}

TEST_F(StorageTest, CountsSizesExtensionsAndCategories)
{
    write_file("report.TXT", std::string(100, 'x'));
    write_file("docs/notes.txt", std::string(50, 'x'));
    write_file("docs/archive.tar.gz", std::string(30, 'x'));
    write_file("docs/deep/README", std::string(7, 'x'));
    write_file("docs/deep/photo.JPG", std::string(200, 'x'));
    write_file(".bashrc", std::string(3, 'x'));

    const StorageScanResult result = analyze();
    const StorageInfo& info = result.info;
    EXPECT_FALSE(result.cancelled);
    // docs and docs/deep; the scanned folder itself is not counted.
    EXPECT_EQ(result.directories_scanned, 2);
    EXPECT_EQ(info.total_files, 6);
    EXPECT_EQ(info.total_size, 390);
    EXPECT_EQ(info.by_extension.at(".txt"), 150);
    EXPECT_EQ(info.by_extension.at(".gz"), 30);
    EXPECT_EQ(info.by_extension.at(".jpg"), 200);
    EXPECT_EQ(info.by_extension.at(""), 10); // README and .bashrc have no extension
    EXPECT_EQ(info.by_extension.size(), 4u);
    EXPECT_EQ(info.by_category.at("documents"), 150);
    EXPECT_EQ(info.by_category.at("archives"), 30);
    EXPECT_EQ(info.by_category.at("images"), 200);
    EXPECT_EQ(info.by_category.at("other"), 10);
    EXPECT_EQ(info.by_category_count.at("documents"), 2);
    EXPECT_EQ(info.by_category_count.at("other"), 2);
    EXPECT_THAT(info.empty_directories, IsEmpty());
}

TEST_F(StorageTest, ExtensionsDifferingOnlyInLetterCaseShareOneKey)
{
    // Letters outside ASCII fold too: .ÉPUB and .épub give 10 + 5 bytes under one key, and the
    // Greek .ΣΚ becomes .σκ. Lowering single bytes would miss these.
    write_file("Été.ÉPUB", std::string(10, 'x'));
    write_file("b.épub", std::string(5, 'x'));
    write_file("ΦΩΤΟ.ΣΚ", std::string(2, 'x'));
    write_file("c.Txt", std::string(1, 'x'));
    const StorageInfo info = analyze().info;
    EXPECT_EQ(info.by_extension.size(), 3u);
    EXPECT_EQ(info.by_extension.at(".épub"), 15);
    EXPECT_EQ(info.by_extension.at(".σκ"), 2);
    EXPECT_EQ(info.by_extension.at(".txt"), 1);
    EXPECT_EQ(info.by_category.at("other"), 17);
}

/// How many descriptors the process has open.
std::size_t open_descriptors()
{
    // The listing holds a descriptor of its own and counts it. That cancels out as long as two
    // results of this function are compared with each other.
    const fs::directory_iterator listing("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(listing), fs::end(listing)));
}

TEST_F(StorageTest, TreeDeeperThanTheFoldersKeptOpenIsMeasuredWhole)
{
    // Folders are opened through their parents while few enough are open; below that,
    // by their full paths. A file at every level, with a side folder on the way down.
    constexpr int DEPTH = 80;
    std::string rel = "d";
    std::int64_t expected = 0;
    // Level n holds a file of n bytes, and levels 20, 40, 60 and 80 also have a side folder with
    // 1000. The sum is 80 * 81 / 2 + 4 * 1000 = 7240 bytes in 84 files.
    for (int level = 1; level <= DEPTH; ++level) {
        write_file(rel + "/f", std::string(static_cast<std::size_t>(level), 'x'));
        if (level % 20 == 0)
            write_file(rel + "/side/g", std::string(1000, 'y'));
        expected += level + (level % 20 == 0 ? 1000 : 0);
        rel += "/d";
    }
    const std::size_t descriptors = open_descriptors();
    std::size_t most_open = 0;
    // Sampled at the reports, which come in the middle of the scan while folders are open; a count
    // taken afterwards would miss the peak.
    log.then = [&](const Report&) { most_open = std::max(most_open, open_descriptors()); };
    const StorageScanResult result = analyze();
    // The last report comes while the deepest file is measured.
    EXPECT_LE(most_open, descriptors + 66) << "a bounded number of folders is kept open";
    EXPECT_EQ(result.info.total_files, DEPTH + DEPTH / 20);
    EXPECT_EQ(result.info.total_size, expected);
    // The 80 nested d folders and the 4 side folders, which happens to equal the number of files.
    EXPECT_EQ(result.directories_scanned, DEPTH + DEPTH / 20);
    EXPECT_EQ(open_descriptors(), descriptors) << "every folder opened is closed again";
}

TEST_F(StorageTest, MapsKeepTheOrderInWhichKeysWereFirstMet)
{
    const char* names[] = {"a.mp3", "b.zip", "c.txt", "d.mp3", "e", "f.png", "g.ZIP", "h.c"};
    for (const char* name : names)
        write_file(std::string("sub/") + name, "1234");
    write_file("top.pdf", "12");

    // The enumeration's own order is the reference: keys appear as files are met in it.
    std::vector<std::string> expected_extensions, expected_categories;
    const auto add_once = [](std::vector<std::string>& keys, const std::string& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    for (const auto& [entry_path, is_file] : iter_entries(root(), true)) {
        if (!is_file)
            continue;
        // The names here are ASCII, so lowering byte by byte gives the analyzer's keys.
        std::string ext = entry_path.extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        add_once(expected_extensions, ext);
        add_once(expected_categories, categorize_extension(ext));
    }
    const StorageInfo info = analyze().info;
    std::vector<std::string> extensions, categories, counted;
    for (const auto& [ext, bytes] : info.by_extension)
        extensions.push_back(ext);
    for (const auto& [category, bytes] : info.by_category)
        categories.push_back(category);
    for (const auto& [category, count] : info.by_category_count)
        counted.push_back(category);
    EXPECT_EQ(extensions, expected_extensions);
    EXPECT_EQ(categories, expected_categories);
    EXPECT_EQ(counted, expected_categories);
    EXPECT_EQ(info.by_extension.at(".zip"), 8);
    EXPECT_EQ(info.by_category_count.at("audio"), 2);
}

TEST_F(StorageTest, LargestFilesAreLargestFirstWithTiesInEnumerationOrder)
{
    write_file("small", std::string(1, 'x'));
    write_file("tie1", std::string(10, 'x'));
    write_file("tie2", std::string(10, 'x'));
    write_file("big", std::string(99, 'x'));
    write_file("mid", std::string(5, 'x'));

    // Equal sizes keep the order in which the files were met. Which of tie1 and tie2 comes first
    // depends on the file system, so it is read from the enumeration.
    std::vector<std::string> tie_order;
    for (const auto& [entry_path, is_file] : iter_entries(root(), true)) {
        const std::string name = entry_path.filename().string();
        if (name.rfind("tie", 0) == 0)
            tie_order.push_back(name);
    }
    const StorageInfo all = analyze().info;
    ASSERT_EQ(all.largest_files.size(), 5u); // fewer files than top_n: all of them
    EXPECT_EQ(all.largest_files[0], SizedPath(path("big"), 99));
    EXPECT_EQ(all.largest_files[1].first.filename(), tie_order[0]);
    EXPECT_EQ(all.largest_files[2].first.filename(), tie_order[1]);
    EXPECT_EQ(all.largest_files[3].second, 5);
    EXPECT_EQ(all.largest_files[4].second, 1);

    // The cut falls between the two ties: big takes the first place and the tie met first takes
    // the second.
    const StorageInfo top2 = analyze({}, true, 2).info;
    ASSERT_EQ(top2.largest_files.size(), 2u);
    EXPECT_EQ(top2.largest_files[1].first.filename(), tie_order[0]);
    EXPECT_EQ(top2.total_files, 5); // top_n trims the list only
    // A zero or negative top_n lists nothing; a negative one must not turn into a huge unsigned
    // count.
    EXPECT_THAT(analyze({}, true, 0).info.largest_files, IsEmpty());
    EXPECT_THAT(analyze({}, true, -3).info.largest_files, IsEmpty());
}

TEST_F(StorageTest, ProgressFollowsTheCadenceOnOneScale)
{
    make_tree({"d1", "d2", "d3"});
    // Twenty files go into each folder. The scale is 60 files + 3 folders = 63 and serves both
    // phases, so the position goes on from 60 to 61 when the folders begin.
    for (int i = 0; i < 60; ++i)
        write_file("d" + std::to_string(i % 3 + 1) + "/f" + std::to_string(i), "x");

    analyze();
    // Enumeration reports at 1 and then at each hundred, so 60 files give one report. Its total is
    // 0 because the number of files is not known yet.
    EXPECT_THAT(log.starting_with("Enumerando"), ElementsAre(Report{1, 0, "Enumerando archivos… 1"}));
    const std::vector<Report> measuring = log.starting_with("Analizando");
    ASSERT_EQ(measuring.size(), 5u);
    EXPECT_EQ(measuring[0], (Report{0, 63, "Analizando 60 archivos…"}));
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 1; i < measuring.size(); ++i) {
        numbers.push_back(measuring[i].current);
        EXPECT_EQ(measuring[i].total, 63);
    }
    EXPECT_THAT(numbers, ElementsAre(1, 25, 50, 60));
    // Which file is the 25th depends on the listing order; all names begin with f, so the check
    // stops there.
    EXPECT_EQ(measuring[2].message.rfind("Analizando 25 de 60 · f", 0), 0u) << measuring[2].message;
    // Folders go on after the 60 files: 60 + 1 and 60 + 3. The second folder falls between the
    // reporting steps and is left out.
    EXPECT_THAT(log.starting_with("Revisando"),
                ElementsAre(Report{61, 63, "Revisando carpetas 1 de 3"}, Report{63, 63, "Revisando carpetas 3 de 3"}));
    EXPECT_EQ(log.last(), (Report{63, 63, "Finalizando análisis…"}));
}

TEST_F(StorageTest, EnumerationReportsGroupThousands)
{
    for (int i = 0; i < 1000; ++i)
        write_file("f" + std::to_string(i), "");
    analyze();
    EXPECT_EQ(log.starting_with("Enumerando").size(), 11u); // 1, 100, ..., 1000
    EXPECT_TRUE(log.contains({1000, 0, "Enumerando archivos… 1,000"}));
    EXPECT_TRUE(log.contains({0, 1000, "Analizando 1,000 archivos…"}));
}

TEST_F(StorageTest, EmptyFoldersAreThoseWithoutAnyEntry)
{
    // A hidden file is an entry, so its folder is not empty; nor is outer, which holds the empty
    // inner and nothing else.
    write_file("hidden_only/.keep", "");
    make_tree({"outer/inner", "plain_empty", "a/b/c"});
    make_symlink("link_to_empty", path("plain_empty"));

    const StorageScanResult result = analyze();
    std::vector<std::string> empty = relative(result.info.empty_directories);
    std::sort(empty.begin(), empty.end());
    // A link to a folder is never entered, but it is a folder entry that lists as empty.
    EXPECT_THAT(empty, ElementsAre("a/b/c", "link_to_empty", "outer/inner", "plain_empty"));
    // hidden_only, outer, outer/inner, plain_empty, a, a/b, a/b/c and the link to a folder.
    EXPECT_EQ(result.directories_scanned, 8);
}

// With no entries the enumeration reports nothing at all; the measuring still opens and closes
// with a total of 0, which a reader of the reports must not divide by.
TEST_F(StorageTest, EmptyRootReportsZeroWorkAndIsNotItsOwnEmptyFolder)
{
    const StorageScanResult result = analyze();
    EXPECT_THAT(result.info.empty_directories, IsEmpty());
    EXPECT_THAT(log.reports,
                ElementsAre(Report{0, 0, "Analizando 0 archivos…"}, Report{0, 0, "Finalizando análisis…"}));
}

TEST_F(StorageTest, LinksAreMeasuredByTargetAndBrokenLinksNowhere)
{
    write_file("outside.bin", std::string(32, 'o'));
    write_file("tree/real.bin", std::string(64, 'x'));
    make_symlink("tree/link.bin", path("tree/real.bin"));
    make_symlink("tree/out.bin", path("outside.bin"));
    // Relative to the link's own folder, so this leads through tree/out.bin to the outside file:
    // two links, one file.
    make_symlink("tree/out_again.bin", "out.bin");
    make_symlink("tree/broken.bin", path("nowhere"));
    make_symlink("tree/broken.odd", path("nowhere"));
    write_file("tree/folder/in.txt", "abc");
    make_symlink("tree/folder_link", path("tree/folder"));
    make_symlink("tree/folder/via_link.txt", "../folder_link/./in.txt"); // in the tree after all
    make_symlink("tree/folder/back.bin", "../link.bin");                 // two links to real.bin
    make_symlink("tree_link", "tree");

    // The tree given by its own path and through a link: the same files count.
    for (const char* root : {"tree_link", "tree"}) {
        const StorageScanResult result = analyze(root);
        EXPECT_EQ(result.info.total_files, 3) << root;
        EXPECT_EQ(result.info.total_size, 99) << root;
    }
    const StorageScanResult result = analyze("tree");
    // real.bin under its own path, outside.bin once under one of its links, in.txt; the links
    // to real.bin and in.txt and the broken links count for nothing.
    EXPECT_EQ(result.info.total_files, 3);
    EXPECT_EQ(result.info.total_size, 99);    // 64 + 32 + 3; nothing through folder_link
    EXPECT_EQ(result.directories_scanned, 2); // folder and folder_link
    EXPECT_EQ(result.info.by_extension.at(".bin"), 96);
    EXPECT_FALSE(result.info.by_extension.contains(".odd")) << "a file that was not measured has no extension";
    EXPECT_EQ(result.info.by_category_count.at("other"), 2); // the two .bin files only
    ASSERT_EQ(result.info.largest_files.size(), 3u);
    EXPECT_EQ(result.info.largest_files[0], (SizedPath{path("tree/real.bin"), 64}));
    // Either out.bin or out_again.bin may stand for the outside file, depending on which is met
    // first, so the size is checked and not the exact path.
    EXPECT_EQ(result.info.largest_files[1].second, 32);
    EXPECT_NE(result.info.largest_files[1].first, path("outside.bin")) << "only paths below the folder are listed";
}

/// What a tree holds on disk, counted independently of the analyzer: every regular file that
/// a path below `root` leads to (links to folders not entered), once per device and inode.
std::pair<std::int64_t, std::int64_t> files_and_bytes_once(const fs::path& root)
{
    // Device and inode together identify a file, so its hard links and the symbolic links to it
    // fall together as one entry.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The struct keyword is needed because the function stat hides the type of the same name.
        struct stat info
        {
        };
        // stat follows links: a link is judged by its target, and a broken one fails and is
        // skipped.
        if (::stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (seen.insert({info.st_dev, info.st_ino}).second) {
            ++files;
            bytes += info.st_size;
        }
    }
    return {files, bytes};
}

std::int64_t sum_of(const SizeMap& map)
{
    std::int64_t sum = 0;
    for (const auto& [key, value] : map)
        sum += value;
    return sum;
}

TEST_F(StorageTest, EachFileCountsOnceAndSpecialFilesNotAtAll)
{
    const std::string mebibyte(1 << 20, 'm');
    write_file("tree/big.bin", mebibyte);
    make_tree({"tree/sub"});
    fs::create_hard_link(path("tree/big.bin"), path("tree/sub/big_hard.bin"));
    // Several links, so that some come before the file itself in the listing.
    for (const char* name : {"a_link.bin", "m_link.bin", "z_link.bin"})
        make_symlink(fs::path("tree") / name, path("tree/big.bin"));
    make_symlink("tree/sub/relative_link.bin", "../big.bin");
    write_file("tree/notes.txt", "some notes");
    write_file("tree/sub/photo.jpg", std::string(3000, 'p'));
    write_file("tree/sub/photo_twin.jpg", std::string(3000, 'p')); // a copy is another file
    // Opening a pipe for reading blocks while it has no writer, so a scan that opened this one
    // would hang.
    ASSERT_EQ(::mkfifo(path("tree/pipe").c_str(), 0600), 0);
    make_symlink("tree/link_to_pipe", path("tree/pipe"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path("tree/sub/socket").native();
    // sun_path is a short fixed array. The test stops when the path would leave no room for the
    // closing null, which the zeroed address already provides, as copy adds none.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket); // the socket file stays
    make_symlink("tree/link_to_socket", "sub/socket");

    const auto [files, bytes] = files_and_bytes_once(path("tree"));
    // big.bin, notes.txt, photo.jpg and its twin. The reference itself is held to fixed numbers
    // before the analyzer is measured against it.
    ASSERT_EQ(files, 4) << test::describe(list_tree());
    ASSERT_EQ(bytes, (1 << 20) + 10 + 6000);

    const StorageScanResult result = analyze("tree");
    const StorageInfo& info = result.info;
    EXPECT_EQ(info.total_files, files);
    EXPECT_EQ(info.total_size, bytes);
    // The breakdowns must add up to the totals, so a file counted twice or dropped in one map
    // shows up.
    EXPECT_EQ(sum_of(info.by_extension), bytes);
    EXPECT_EQ(sum_of(info.by_category), bytes);
    EXPECT_EQ(sum_of(info.by_category_count), files);
    EXPECT_EQ(info.by_extension.at(".bin"), 1 << 20);
    EXPECT_FALSE(info.by_extension.contains("")) << "the pipe and the links to special files count for nothing";

    ASSERT_EQ(info.largest_files.size(), 4u);
    EXPECT_EQ(info.largest_files[0].second, 1 << 20);
    const std::set<fs::path> direct_names{path("tree/big.bin"), path("tree/sub/big_hard.bin")};
    EXPECT_EQ(direct_names.count(info.largest_files[0].first), 1u)
        << "one of its own names, never a link: " << info.largest_files[0].first;
    for (std::size_t i = 1; i < info.largest_files.size(); ++i)
        EXPECT_LT(info.largest_files[i].second, 1 << 20) << "listed once";

    EXPECT_EQ(analyzer.get_directory_size(path("tree")), bytes);
}

TEST_F(StorageTest, SingleFolderModeStaysAtTheTop)
{
    write_file("top.txt", "12345");
    write_file("sub/below.txt", "1234567890");
    make_tree({"empty_sub"});

    const StorageScanResult result = analyze({}, false);
    EXPECT_EQ(result.info.total_files, 1);
    EXPECT_EQ(result.info.total_size, 5);
    // sub and empty_sub are found and counted though not entered; emptiness is still checked, and
    // sub, which holds a file, stays off the list.
    EXPECT_EQ(result.directories_scanned, 2);
    EXPECT_THAT(relative(result.info.empty_directories), ElementsAre("empty_sub"));
}

TEST_F(StorageTest, RootWrittenWithTrailingSeparatorsGivesTheSamePaths)
{
    write_file("a/big.bin", std::string(20, 'x'));
    write_file("top.bin", std::string(10, 'x'));
    make_tree({"a/empty"});
    for (const std::string suffix : {"/", "//"}) {
        // The path operator adds a separator only where none is present, so a doubled one in the
        // root has to be carried into the results as given.
        const fs::path given = root().string() + suffix;
        const StorageScanResult result = analyzer.analyze_directory(given);
        ASSERT_EQ(result.info.largest_files.size(), 2u) << suffix;
        // Compared as text: path equality would overlook a doubled or missing separator.
        EXPECT_EQ(result.info.largest_files[0].first.native(), (given / "a" / "big.bin").native());
        EXPECT_EQ(result.info.largest_files[1].first.native(), (given / "top.bin").native());
        ASSERT_EQ(result.info.empty_directories.size(), 1u) << suffix;
        EXPECT_EQ(result.info.empty_directories[0].native(), (given / "a" / "empty").native());
    }
}

TEST_F(StorageTest, NamesThatAreNotUtf8AreKeptAsBytes)
{
    // These bytes are not valid UTF-8 where they stand, so a detour through decoded text would
    // lose them.
    const std::string bad_file = "caf\xE9.TX\xFF";
    const std::string bad_dir = "dir\xFE";
    write_file(bad_file, "abcd");
    make_tree({bad_dir});

    const StorageScanResult result = analyze();
    ASSERT_EQ(result.info.largest_files.size(), 1u);
    EXPECT_EQ(result.info.largest_files[0].first, path(bad_file));
    EXPECT_TRUE(fs::exists(result.info.largest_files[0].first));
    // Letters of the extension are still lowered while the invalid byte stays.
    EXPECT_EQ(result.info.by_extension.at(".tx\xFF"), 4);
    ASSERT_EQ(result.info.empty_directories.size(), 1u);
    EXPECT_EQ(result.info.empty_directories[0], path(bad_dir));
    // 0xFF does not occur in valid UTF-8, so finding it would show a raw name in a message.
    EXPECT_EQ(log.count_if([](const Report& r) { return r.message.find('\xFF') != std::string::npos; }), 0u)
        << "messages are ready to show: valid UTF-8";
}

TEST_F(StorageTest, CancelDuringEnumerationLeavesEverythingEmpty)
{
    for (int i = 0; i < 5; ++i)
        write_file("f" + std::to_string(i), "x");
    // Cancels at the first report, which comes while entries are still being enumerated, before a
    // file is measured.
    log.then = [this](const Report&) { analyzer.cancel(); };
    const StorageScanResult result = analyze();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.info.total_files, 0);
    EXPECT_EQ(result.directories_scanned, 0);
    EXPECT_EQ(log.reports.size(), 1u); // the first enumeration report, then nothing
}

TEST_F(StorageTest, CancelWhileMeasuringKeepsWhatWasMeasured)
{
    for (int i = 0; i < 60; ++i)
        write_file("f" + std::to_string(i), "xx");
    make_tree({"sub"});
    log.then = [this](const Report& report) {
        // The total is 0 during enumeration, so this condition waits for the measuring to begin.
        if (report.total > 0 && report.current == 25)
            analyzer.cancel();
    };
    const StorageScanResult result = analyze();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.info.total_files, 25); // the 25th is measured after its report
    EXPECT_EQ(result.info.total_size, 50);
    // The enumeration had finished, so sub is counted although the check for empty folders was not
    // reached.
    EXPECT_EQ(result.directories_scanned, 1);
    EXPECT_THAT(result.info.largest_files, IsEmpty());
    EXPECT_NE(log.last().message, "Finalizando análisis…");
}

TEST_F(StorageTest, CancelWhileMeasuringLeavesOutExtensionsNoFileHadYet)
{
    const char* extensions[] = {".mp3", ".ZIP", ".txt", ".png", ".c", ".pdf"};
    for (int i = 0; i < 40; ++i)
        write_file("f" + std::to_string(i) + extensions[i % 6], "x");
    log.then = [this](const Report& report) {
        // The enumeration also reports a current of 1, with a total of 0; without the first test
        // the scan would stop there and measure nothing.
        if (report.total > 0 && report.current == 1)
            analyzer.cancel();
    };
    const StorageScanResult result = analyze();
    ASSERT_TRUE(result.cancelled);

    // Only the first file is measured: its extension and category, nothing else.
    fs::path first;
    for (const auto& [entry_path, is_file] : iter_entries(root(), true)) {
        first = entry_path;
        break;
    }
    std::string extension = first.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return std::tolower(c); });
    EXPECT_EQ(result.info.total_files, 1);
    ASSERT_EQ(result.info.by_extension.size(), 1u);
    EXPECT_EQ(result.info.by_extension.begin()->first, extension);
    EXPECT_EQ(result.info.by_category_count.size(), 1u);
    EXPECT_EQ(result.info.by_category_count.at(categorize_extension(extension)), 1);
}

TEST_F(StorageTest, CancelWhileCheckingFoldersStopsBeforeTheNext)
{
    std::vector<std::string> dirs;
    for (int i = 0; i < 30; ++i)
        dirs.push_back("empty" + std::to_string(i));
    make_tree(dirs);
    log.then = [this](const Report& report) {
        // With no files the folders start at 1, so this is the first one. It is still checked
        // after its report, hence one empty folder.
        if (report.message.rfind("Revisando", 0) == 0 && report.current == 1)
            analyzer.cancel();
    };
    const StorageScanResult result = analyze();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.info.empty_directories.size(), 1u);
    EXPECT_THAT(result.info.largest_files, IsEmpty());

    // The flag stays set: the next scan stops at its first test.
    log.then = nullptr;
    const StorageScanResult again = analyze();
    EXPECT_TRUE(again.cancelled);
    EXPECT_THAT(log.reports, IsEmpty());
    // A scan does not clear the flag by itself; this call makes the analyzer usable again.
    analyzer.reset_cancel();
    EXPECT_FALSE(analyze().cancelled);
}

TEST_F(StorageTest, UnreadableFolderIsSkippedAndCounted)
{
    write_file("open/a.txt", "1234");
    write_file("locked/secret.txt", std::string(100, 'x'));
    write_file("locked/inner/deep.txt", "x");
    open_to_everyone();
    // The scan runs inside the helper while the folder is unreadable, and its figures come back as
    // one string for a single comparison.
    const auto text = test::run_with_unreadable_folder(path("locked"), [&]() -> std::string {
        StorageAnalyzer child;
        const StorageScanResult result = child.analyze_directory(root());
        return std::to_string(result.info.total_files) + " " + std::to_string(result.info.total_size) + " " +
               std::to_string(result.directories_scanned) + " " + std::to_string(result.info.empty_directories.size()) +
               " " + (result.cancelled ? "c" : "-") + " " + std::to_string(result.unreadable_folders);
    });
    ASSERT_TRUE(text.has_value());
    // open and locked are found; nothing below locked is measured, locked is not "empty",
    // and it is counted as a folder that could not be read.
    EXPECT_EQ(*text, "1 4 2 0 - 1");
}

TEST_F(StorageTest, UnreadableRootIsCounted)
{
    write_file("locked/secret.txt", "x");
    open_to_everyone();
    const auto text = test::run_with_unreadable_folder(path("locked"), [&]() -> std::string {
        StorageAnalyzer child;
        std::string out;
        // One analyzer makes both scans, so a second count of 1 shows that counting starts again
        // from zero.
        for (const bool recursive : {true, false}) {
            const StorageScanResult result = child.analyze_directory(path("locked"), recursive);
            out += std::to_string(result.info.total_files) + " " + std::to_string(result.unreadable_folders) + ";";
        }
        return out;
    });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "0 1;0 1;");
}

using DeepStorageTest = test::DeepTreeTest;

TEST_F(DeepStorageTest, FilesPastThePathLengthLimitAreMeasured)
{
    const test::DeepTree::Totals totals = deep().totals();
    StorageAnalyzer analyzer;
    const StorageScanResult result = analyzer.analyze_directory(top());
    EXPECT_EQ(result.info.total_files, totals.files);
    EXPECT_EQ(result.info.total_size, totals.bytes);
    EXPECT_EQ(result.directories_scanned, test::DeepTree::LEVELS + 3);
    EXPECT_EQ(result.unreadable_folders, 0);
    EXPECT_TRUE(result.info.empty_directories.empty());
    ASSERT_GE(result.info.largest_files.size(), 3u);
    // The deepest file is listed under its full path, even though that path is past the length
    // limit.
    EXPECT_EQ(result.info.largest_files[2], (SizedPath{deepest, 10}));
    EXPECT_EQ(analyzer.get_directory_size(top()), totals.bytes);
}

// Needs the plain byte total and no reports, so it does without the log of StorageTest.
class DirectorySizeTest : public test::TempTree
{
protected:
    StorageAnalyzer analyzer;
};

TEST_F(DirectorySizeTest, SumsRegularFilesAtEveryDepth)
{
    write_file("a.bin", std::string(10, 'x'));
    write_file(".hidden", std::string(5, 'x'));
    write_file("x/y/z/deep.bin", std::string(100, 'x'));
    // link_to_a would add 10 and link_to_x another 100 if their targets were counted again; the
    // broken link and the pipe add nothing.
    make_symlink("link_to_a", path("a.bin"));
    make_symlink("link_to_x", path("x"));
    make_symlink("broken", path("missing"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);

    // The link to a.bin leads to a file that counts under its own path.
    EXPECT_EQ(analyzer.get_directory_size(root()), 10 + 5 + 100);
    EXPECT_EQ(analyzer.get_directory_size(path("missing")), 0);
    EXPECT_EQ(analyzer.get_directory_size(path("a.bin")), 0);
    // Cancelled beforehand, the sum is 0 rather than a part of the 115 bytes.
    analyzer.cancel();
    EXPECT_EQ(analyzer.get_directory_size(root()), 0);
}

} // namespace
} // namespace brisolt
