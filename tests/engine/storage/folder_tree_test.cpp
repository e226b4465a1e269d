/*
 * Scans small trees with StorageAnalyzer and checks the FolderTree it can keep beside its
 * statistics. Most checks go through folder_figures, which flattens a tree to a map from relative
 * path to size, file count and an unreadable mark, so a whole tree is compared at once. The root's
 * totals have to agree with the scan's own info, whichever kind of size is counted. The last test
 * drives FolderTreeBuilder directly to check the order in which it accepts files.
 */
#include "engine/storage/folder_tree.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/storage/storage.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Per folder, by its path below the root ("" for the root): "size/files", with "!" for
/// a folder marked unreadable.
std::map<std::string, std::string> folder_figures(const FolderTree& tree)
{
    std::map<std::string, std::string> figures;
    const std::string root = tree.path(FolderTree::ROOT).native();
    // Folder indexes run without gaps from 0 to folder_count() - 1, so this visits each folder
    // once.
    for (FolderIndex i = 0; i < tree.folder_count(); ++i) {
        // With the root at /t/r, the folder /t/r/d/e leaves "/d/e" and, without its separator,
        // "d/e". The root itself leaves an empty text, which is why emptiness is tested before
        // front().
        std::string relative = tree.path(i).native().substr(root.size());
        if (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        figures[relative] =
            std::to_string(tree.size(i)) + "/" + std::to_string(tree.file_count(i)) + (tree.unreadable(i) ? "!" : "");
    }
    return figures;
}

// The tree has to be asked for: a scan with default options leaves result.tree empty.
StorageScanOptions tree_options(SizeKind sizes = SizeKind::apparent)
{
    StorageScanOptions options;
    options.keep_tree = true;
    options.sizes = sizes;
    return options;
}

struct TreeCase
{
    const char* name;
    std::vector<std::pair<std::string, int>> files; // path and size
    std::vector<std::string> folders;               // extra (empty) folders
    // Uses the same keys and texts as folder_figures and must list every folder, the root
    // included.
    std::map<std::string, std::string> expected;
};

// A folder's figures take in everything below it. In NestedTotalsAddUp, d/e/f has 1000, d/e adds
// 100 to make 1100, d adds 10 to make 1110, and the root adds 1 and 7 to make 1118 in 5 files.
const TreeCase kTreeCases[] = {
    {"EmptyRoot", {}, {}, {{"", "0/0"}}},
    {"FilesAtTheRootOnly", {{"a.txt", 3}, {"b", 5}}, {}, {{"", "8/2"}}},
    {"NestedTotalsAddUp",
     {{"a.txt", 1}, {"d/b.txt", 10}, {"d/e/c.txt", 100}, {"d/e/f/g.txt", 1000}, {"x/y.txt", 7}},
     {},
     {{"", "1118/5"}, {"d", "1110/3"}, {"d/e", "1100/2"}, {"d/e/f", "1000/1"}, {"x", "7/1"}}},
    {"EmptyFoldersCountZero",
     {{"full/a", 4}},
     {"empty", "full/empty"},
     {{"", "4/1"}, {"empty", "0/0"}, {"full", "4/1"}, {"full/empty", "0/0"}}},
    {"EmptyFilesCountAsFiles", {{"d/zero", 0}, {"d/one", 1}}, {}, {{"", "1/2"}, {"d", "1/2"}}},
};

class FolderTreeTable : public test::TempTree, public ::testing::WithParamInterface<TreeCase>
{
};

TEST_P(FolderTreeTable, FolderSizesAndCounts)
{
    for (const auto& [file, size] : GetParam().files)
        write_file(file, std::string(static_cast<std::size_t>(size), 'x'));
    for (const std::string& folder : GetParam().folders)
        fs::create_directories(path(folder));
    StorageAnalyzer analyzer;
    const StorageScanResult result = analyzer.analyze_directory(root(), tree_options());
    EXPECT_EQ(folder_figures(result.tree), GetParam().expected);
    // The root's name is the full path of the scan, while other folders are named by their last
    // component alone.
    EXPECT_EQ(result.tree.name(FolderTree::ROOT), root().native());
    EXPECT_EQ(result.tree.size(FolderTree::ROOT), result.info.total_size);
    EXPECT_EQ(result.tree.file_count(FolderTree::ROOT), result.info.total_files);
}

INSTANTIATE_TEST_SUITE_P(Trees, FolderTreeTable, ::testing::ValuesIn(kTreeCases),
                         [](const auto& tree_case) { return std::string(tree_case.param.name); });

using FolderTreeTest = test::TempTree;

TEST_F(FolderTreeTest, ChildrenAndFilesComeLargestFirstWithTheirShares)
{
    // The folders hold 10 + 30 + 20 + 20 = 80 bytes and the root's own files 15 + 25 + 15 = 55, so
    // the root totals 135. The equal pairs are there to test how ties are ordered.
    write_file("small/a", std::string(10, 'x'));
    write_file("big/a", std::string(30, 'x'));
    write_file("same1/a", std::string(20, 'x'));
    write_file("same2/a", std::string(20, 'x'));
    write_file("b.pdf", std::string(15, 'x'));
    write_file("c.jpg", std::string(25, 'x'));
    write_file("a.jpg", std::string(15, 'x'));
    StorageAnalyzer analyzer;
    const FolderTree tree = analyzer.analyze_directory(root(), tree_options()).tree;

    std::vector<std::string> children;
    for (std::size_t i = 0; i < tree.child_count(FolderTree::ROOT); ++i)
        children.emplace_back(tree.name(tree.child(FolderTree::ROOT, i)));
    // Folders of equal size come in name order, which keeps the listing the same from scan to
    // scan.
    EXPECT_EQ(children, (std::vector<std::string>{"big", "same1", "same2", "small"}));

    std::vector<std::string> files;
    for (std::size_t i = 0; i < tree.own_file_count(FolderTree::ROOT); ++i) {
        const FolderFile file = tree.file(FolderTree::ROOT, i);
        files.push_back(std::string(file.name) + ":" + std::to_string(file.size) + ":" +
                        std::string(FolderTree::category_name(file.category)));
    }
    // a.jpg and b.pdf tie at 15 bytes and come by name, although b.pdf was written first.
    EXPECT_EQ(files, (std::vector<std::string>{"c.jpg:25:images", "a.jpg:15:images", "b.pdf:15:documents"}));
    EXPECT_EQ(tree.own_files_size(FolderTree::ROOT), 55);
    // The index counts in the sorted order, so 0 is the largest file and not the first one
    // written.
    EXPECT_EQ(tree.file_path(FolderTree::ROOT, 0), path("c.jpg"));

    const FolderIndex big = tree.find_child(FolderTree::ROOT, "big");
    ASSERT_NE(big, NO_FOLDER);
    EXPECT_EQ(tree.path(big), path("big"));
    EXPECT_EQ(tree.depth(big), 1u);
    // 30 bytes out of the root's 135: the share is taken of the parent's whole total, its own
    // files included. The root has no parent and counts as a full share.
    EXPECT_DOUBLE_EQ(tree.share_of_parent(big), 30.0 / 135.0);
    EXPECT_DOUBLE_EQ(tree.share_of_parent(FolderTree::ROOT), 1.0);
    // A lookup needs the whole name; the beginning of "big" finds nothing.
    EXPECT_EQ(tree.find_child(FolderTree::ROOT, "bi"), NO_FOLDER);
}

TEST_F(FolderTreeTest, TheTreeLeavesTheStatisticsAsTheyAre)
{
    write_file("a/one.txt", "1");
    write_file("a/b/two.jpg", "22");
    write_file("c/three", "333");
    fs::create_directories(path("empty"));
    StorageAnalyzer analyzer;
    const StorageScanResult plain = analyzer.analyze_directory(root());
    const StorageScanResult kept = analyzer.analyze_directory(root(), tree_options());
    EXPECT_EQ(kept.info.total_files, plain.info.total_files);
    EXPECT_EQ(kept.info.total_size, plain.info.total_size);
    EXPECT_EQ(kept.info.by_extension.size(), plain.info.by_extension.size());
    EXPECT_EQ(kept.info.largest_files, plain.info.largest_files);
    EXPECT_EQ(kept.info.empty_directories, plain.info.empty_directories);
    EXPECT_EQ(kept.directories_scanned, plain.directories_scanned);
    EXPECT_TRUE(plain.tree.empty());
}

TEST_F(FolderTreeTest, HardLinksCountOnceUnderTheFirstPathMet)
{
    write_file("a/data", std::string(4096, 'x'));
    fs::create_directories(path("b"));
    // Both names now lead to the same data, which takes up space once.
    fs::create_hard_link(path("a/data"), path("b/again"));
    for (const SizeKind kind : {SizeKind::apparent, SizeKind::allocated}) {
        StorageAnalyzer analyzer;
        const StorageScanResult result = analyzer.analyze_directory(root(), tree_options(kind));
        const FolderTree& tree = result.tree;
        EXPECT_EQ(tree.file_count(FolderTree::ROOT), 1);
        EXPECT_EQ(tree.size(FolderTree::ROOT), result.info.total_size);
        // Only a lower bound, since the space allocated for 4096 bytes may be larger than that.
        EXPECT_GE(result.info.total_size, 4096);
        const FolderIndex a = tree.find_child(FolderTree::ROOT, "a");
        const FolderIndex b = tree.find_child(FolderTree::ROOT, "b");
        ASSERT_NE(a, NO_FOLDER);
        ASSERT_NE(b, NO_FOLDER);
        // Which of the two folders is met first depends on the walk, so the test checks their sum
        // and not which one holds the file.
        EXPECT_EQ(tree.file_count(a) + tree.file_count(b), 1);
        EXPECT_EQ(tree.size(a) + tree.size(b), tree.size(FolderTree::ROOT));
    }
}

TEST_F(FolderTreeTest, DiskUsageCountsAllocatedBlocks)
{
    // A sparse file of 8 MiB with one written block, and a one-byte file.
    const fs::path sparse = path("sparse");
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Writes one byte at the last position, which makes the file exactly 8 MiB long while the
        // part before it stays a hole.
        ASSERT_EQ(::pwrite(fd, "x", 1, 8 * 1024 * 1024 - 1), 1);
        ::close(fd);
    }
    write_file("tiny", "x");
    // The struct keyword is needed because stat is also the name of a function, and the braces
    // start the fields at zero.
    struct stat sparse_info
    {
    };
    struct stat tiny_info
    {
    };
    ASSERT_EQ(::stat(sparse.c_str(), &sparse_info), 0);
    ASSERT_EQ(::stat(path("tiny").c_str(), &tiny_info), 0);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    const std::int64_t on_disk = (sparse_info.st_blocks + tiny_info.st_blocks) * 512;

    StorageAnalyzer analyzer;
    const StorageScanResult apparent = analyzer.analyze_directory(root(), tree_options());
    const StorageScanResult usage = analyzer.analyze_directory(root(), tree_options(SizeKind::allocated));
    EXPECT_EQ(apparent.info.total_size, 8 * 1024 * 1024 + 1);
    EXPECT_EQ(usage.info.total_size, on_disk);
    EXPECT_EQ(usage.tree.size(FolderTree::ROOT), on_disk);
    EXPECT_EQ(usage.tree.size_kind(), SizeKind::allocated);
    EXPECT_EQ(usage.info.total_files, 2);
    if (sparse_info.st_blocks * 512 < 8 * 1024 * 1024) { // the file system keeps holes
        EXPECT_LT(usage.info.total_size, apparent.info.total_size);
    }
}

TEST_F(FolderTreeTest, UnreadableFolderIsMarkedOnItsNode)
{
    write_file("open/a.txt", "1234");
    write_file("locked/secret.txt", std::string(100, 'x'));
    open_to_everyone();
    const auto text = test::run_with_unreadable_folder(path("locked"), [&]() -> std::string {
        StorageAnalyzer child;
        const StorageScanResult result = child.analyze_directory(root(), tree_options());
        std::string out;
        for (const auto& [folder, figures] : folder_figures(result.tree))
            out += folder + "=" + figures + ";";
        return out + std::to_string(result.unreadable_folders);
    });
    ASSERT_TRUE(text.has_value());
    // The root counts just the 4 bytes of open/a.txt, as the 100 bytes in locked cannot be seen.
    // That folder still has a node, marked with "!", and the closing 1 is the scan's count of
    // unreadable folders. The map sorts by path, so the order of the text is fixed.
    EXPECT_EQ(*text, "=4/1;locked=0/0!;open=4/1;1");
}

TEST_F(FolderTreeTest, FolderGoneDuringTheScanIsCountedAndMarked)
{
    write_file("a.txt", "12");
    write_file("gone/inner/b.txt", "345");
    StorageAnalyzer analyzer;
    // The root hands out its subfolder and its file before entering the subfolder: the
    // first file's report comes in between. No helper reads the subfolder ahead of time.
    analyzer.set_progress_callback([&](std::int64_t, std::int64_t, const std::string&) {
        std::error_code error;
        // Later reports may run this again; with an error code, removing a folder that is already
        // gone does not throw.
        fs::remove_all(path("gone"), error);
    });
    StorageScanOptions options = tree_options();
    options.walk_helpers = 0;
    const StorageScanResult result = analyzer.analyze_directory(root(), options);
    // A folder that disappeared has a count of its own, apart from the unreadable ones, though its
    // node gets the same "!" mark. The node exists because the root had already listed the folder;
    // inner was never reached and has none.
    EXPECT_EQ(result.vanished_folders, 1);
    EXPECT_EQ(result.unreadable_folders, 0);
    EXPECT_EQ(folder_figures(result.tree), (std::map<std::string, std::string>{{"", "2/1"}, {"gone", "0/0!"}}));
}

TEST_F(FolderTreeTest, NamesThatAreNotUtf8AreKeptAsFound)
{
    const std::string folder = "caf\xe9";
    const std::string file = "\xff\xfe.bin";
    write_file(fs::path(folder) / file, "abc");
    StorageAnalyzer analyzer;
    const FolderTree tree = analyzer.analyze_directory(root(), tree_options()).tree;
    // The lookup compares the raw bytes, so a name converted or repaired during the scan would not
    // be found.
    const FolderIndex child = tree.find_child(FolderTree::ROOT, folder);
    ASSERT_NE(child, NO_FOLDER);
    ASSERT_EQ(tree.own_file_count(child), 1u);
    EXPECT_EQ(tree.file(child, 0).name, file);
    EXPECT_EQ(tree.file_path(child, 0), path(fs::path(folder) / file));
}

TEST_F(FolderTreeTest, OneFolderScanKeepsItsOwnFilesOnly)
{
    write_file("a.txt", "12");
    write_file("sub/b.txt", "345");
    StorageScanOptions options = tree_options();
    options.recursive = false;
    StorageAnalyzer analyzer;
    const FolderTree tree = analyzer.analyze_directory(root(), options).tree;
    // sub gets no node when the scan is not recursive, and its 3 bytes stay out of the root's
    // size, which is the 2 bytes of a.txt.
    EXPECT_EQ(tree.folder_count(), 1u);
    EXPECT_EQ(tree.size(FolderTree::ROOT), 2);
    EXPECT_EQ(tree.own_file_count(FolderTree::ROOT), 1u);
}

TEST(FolderTreeBuilderTest, FilesOfAFolderMustComeTogether)
{
    FolderTreeBuilder builder("/r", SizeKind::apparent);
    const FolderIndex a = builder.add_folder(FolderTree::ROOT, "a");
    builder.add_file(a, "1", 1, 0);
    // Adding a file to the root ends the run of files for folder a, so the next one for a is
    // refused with an exception. Callers must add all of a folder's own files before moving on to
    // another folder.
    builder.add_file(FolderTree::ROOT, "2", 1, 0);
    EXPECT_THROW(builder.add_file(a, "3", 1, 0), std::logic_error);
}

} // namespace
} // namespace brisolt
