/*
 * Runs replace_with_hard_links on real files in a temporary tree, then checks both the returned
 * HardLinkResult and what is left on disk. In a pair the copy comes first and the kept file
 * second; both are plain paths, so the compiler will not catch a swap. A pair ends in replaced,
 * skipped or errors, or in none of them when a cancel comes before it. Most refusal texts are
 * compared word for word, so rewording one in the engine breaks these tests.
 */
#include "engine/duplicates/hard_links.h"

#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/progress_log.h"
#include "tests/support/second_volume.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

class HardLinksTest : public test::TempTree
{
protected:
    // Hands over the fixture's own flag, so a progress callback that sets _cancel stops the very
    // call that is reporting to it.
    HardLinkResult replace(const PathPairs& pairs, const ProgressCallback& progress = {})
    {
        return replace_with_hard_links(pairs, _cancel, progress);
    }

    /// Whether the two paths are one and the same file.
    static bool same_inode(const fs::path& a, const fs::path& b)
    {
        struct stat x
        {
        }, y{};
        // lstat does not follow links, so a symbolic link never counts as the file it points to.
        // The device is compared too, because inode numbers are unique only within one volume. A
        // path that cannot be read gives false, so a false result alone does not prove that both
        // files exist.
        return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
               x.st_ino == y.st_ino;
    }

    CancelFlag _cancel;
};

TEST_F(HardLinksTest, CopiesBecomeLinksOfTheKeptFileWithTheSameBytes)
{
    const std::string photo(300000, 'p'); // longer than one comparison step
    const fs::path kept = write_file("photos/beach.jpg", photo);
    const fs::path copy1 = write_file("photos/beach (1).jpg", photo);
    const fs::path copy2 = write_file("backup/sub/beach.jpg", photo);
    // A second kept file with other content, so one batch has to serve two unrelated groups.
    const fs::path other_kept = write_file("notes.txt", "n");
    const fs::path other_copy = write_file("notes copy.txt", "n");
    test::ProgressLog log;

    const HardLinkResult result = replace({{copy1, kept}, {copy2, kept}, {other_copy, other_kept}}, log.callback());

    EXPECT_EQ(result.requested, 3);
    EXPECT_EQ(result.replaced, (PathPairs{{copy1, kept}, {copy2, kept}, {other_copy, other_kept}}));
    EXPECT_TRUE(result.errors.empty());
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_TRUE(same_inode(copy1, kept));
    EXPECT_TRUE(same_inode(copy2, kept));
    EXPECT_TRUE(same_inode(other_copy, other_kept));
    // Three names for one inode: the kept file itself and its two copies.
    EXPECT_EQ(fs::hard_link_count(kept), 3u);
    EXPECT_EQ(read_all("backup/sub/beach.jpg"), photo);
    EXPECT_EQ(read_all("photos/beach.jpg"), photo);
    EXPECT_EQ(list_tree(),
              (std::vector<std::string>{"backup/", "backup/sub/", "backup/sub/beach.jpg", "notes copy.txt", "notes.txt",
                                        "photos/", "photos/beach (1).jpg", "photos/beach.jpg"}))
        << "no temporary name is left behind";
    // The first number counts the pairs already finished while the text names the one about to
    // start, hence 0 beside "1 de 3". A closing report with 3 of 3 and no text follows the last
    // pair.
    EXPECT_EQ(log.reports, (std::vector<test::Report>{{0, 3, "Enlazando 1 de 3 · beach (1).jpg"},
                                                      {1, 3, "Enlazando 2 de 3 · beach.jpg"},
                                                      {2, 3, "Enlazando 3 de 3 · notes copy.txt"},
                                                      {3, 3, ""}}));
}

TEST_F(HardLinksTest, ACopyThatNoLongerMatchesIsRefusedAndKeptWhole)
{
    const fs::path kept = write_file("a.txt", "same size, first");
    // Both texts are 16 bytes long, so a size check cannot tell them apart and only reading the
    // bytes reveals the edit.
    const fs::path edited = write_file("b.txt", "same size, other"); // edited since the scan
    // Begins with the whole of the kept content, so comparing only the kept file's length would
    // wrongly find a match.
    const fs::path grown = write_file("c.txt", "same size, first and more");
    const fs::path good = write_file("d.txt", "same size, first");

    const HardLinkResult result = replace({{edited, kept}, {grown, kept}, {good, kept}});

    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0], std::make_pair(edited, std::string("Not the same content as the kept file any more")));
    EXPECT_EQ(result.errors[1].first, grown);
    EXPECT_EQ(read_all("b.txt"), "same size, other");
    EXPECT_EQ(read_all("c.txt"), "same size, first and more");
    EXPECT_FALSE(same_inode(edited, kept));
    EXPECT_EQ(result.replaced, (PathPairs{{good, kept}})) << "the batch goes on";
}

TEST_F(HardLinksTest, WhatCannotBeLinkedIsRefusedWithItsReason)
{
    const fs::path kept = write_file("kept.txt", "data");
    const fs::path already = path("already.txt");
    fs::create_hard_link(kept, already);
    // The link leads to the kept file itself. Following it would find one file already and skip
    // the pair; the expected error shows that the link itself is examined.
    const fs::path link_copy = make_symlink("link.txt", kept);
    const fs::path real = write_file("real.txt", "data");
    const fs::path link_kept = make_symlink("link-kept.txt", real);
    const fs::path copy = write_file("copy.txt", "data");
    const fs::path missing = path("missing.txt");

    const HardLinkResult result =
        replace({{already, kept}, {link_copy, kept}, {copy, link_kept}, {missing, kept}, {kept, kept}});

    // A skipped pair is listed by its first path, so pairing the kept file with itself adds kept
    // here.
    EXPECT_EQ(result.skipped, (std::vector<fs::path>{already, kept})) << "one file already";
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0], std::make_pair(link_copy, std::string("Not a regular file")));
    // Here the kept side is the link, yet the error is filed under the copy, as for every other
    // refusal.
    EXPECT_EQ(result.errors[1], std::make_pair(copy, std::string("Not a regular file")));
    EXPECT_EQ(result.errors[2], std::make_pair(missing, std::string("No such file or directory")));
    EXPECT_TRUE(result.replaced.empty());
    EXPECT_TRUE(fs::is_symlink(link_copy));
    EXPECT_FALSE(same_inode(copy, real));
}

TEST_F(HardLinksTest, ACopyOnAnotherVolumeIsRefused)
{
    const test::SecondVolumeFolder other;
    if (!other.available())
        GTEST_SKIP() << other.reason();
    const fs::path kept = write_file("kept.txt", "data");
    const fs::path copy = other.path("copy.txt");
    std::FILE* file = std::fopen(copy.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);

    const HardLinkResult result = replace({{copy, kept}});

    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], std::make_pair(copy, std::string("On another volume than the kept file")));
    EXPECT_EQ(fs::file_size(copy), 4u);
    // A count of 1 shows that no further name was made for the kept file.
    EXPECT_EQ(fs::hard_link_count(kept), 1u);
}

TEST_F(HardLinksTest, ACopyInAFolderThatRefusesNewNamesStaysAsItWas)
{
    const fs::path kept = write_file("kept.txt", "data");
    const fs::path copy = write_file("locked/copy.txt", "data");
    open_to_everyone();
    // Mode 0555 allows listing and entering the folder but not adding, renaming or removing names
    // in it.
    fs::permissions(path("locked"), fs::perms(0555));
    // The system lets a user link only to files of their own (or that they may write).
    if (test::running_as_root()) {
        // Without the change of owner, the refusal could come from who owns kept.txt instead of
        // from the locked folder.
        ASSERT_EQ(::chown(kept.c_str(), test::UNPRIVILEGED_ID, test::UNPRIVILEGED_ID), 0);
    }
    const auto report = test::run_unprivileged([&]() -> std::string {
        // If the folder can still be written to, the setup had no effect; a text of its own makes
        // the failure below say so.
        if (::access(path("locked").c_str(), W_OK) == 0)
            return "folder writable";
        CancelFlag cancel;
        const HardLinkResult result = replace_with_hard_links({{copy, kept}}, cancel, {});
        return result.errors.empty() ? "replaced" : result.errors.front().second;
    });
    // Restored before the assertions, since a failing ASSERT returns at once and would leave a
    // folder whose contents an ordinary user cannot delete.
    fs::permissions(path("locked"), fs::perms(0755));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "Permission denied");
    EXPECT_EQ(read_all("locked/copy.txt"), "data");
    EXPECT_FALSE(same_inode(copy, kept));
    EXPECT_EQ(names_in("locked"), (std::vector<std::string>{"copy.txt"}));
}

TEST_F(HardLinksTest, ACancelStopsBeforeTheNextCopy)
{
    const fs::path kept = write_file("kept.txt", "data");
    PathPairs pairs;
    for (int k = 0; k < 5; ++k)
        pairs.emplace_back(write_file("copy" + std::to_string(k) + ".txt", "data"), kept);

    // Set while the third pair is announced: that one and the rest stay as they are.
    const HardLinkResult result = replace(pairs, [this](std::int64_t current, std::int64_t, const std::string&) {
        // The value 2 means two pairs are finished, so exactly pairs 0 and 1 are expected in
        // replaced. The flag is seen after this report and before the third pair is touched.
        if (current == 2)
            _cancel.set();
    });

    // Counts the pairs asked for, including the three that were never reached.
    EXPECT_EQ(result.requested, 5);
    EXPECT_EQ(result.replaced, (PathPairs{pairs[0], pairs[1]}));
    EXPECT_TRUE(result.errors.empty());
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(fs::hard_link_count(kept), 3u);
    EXPECT_EQ(fs::hard_link_count(pairs[2].first), 1u);
}

} // namespace
} // namespace brisolt
