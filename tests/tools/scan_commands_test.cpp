/*
 * Drives the brisolt-scan commands in process: a test passes a command line to run(), which parses
 * and executes it with string streams in place of standard output and error, then checks the exit
 * status, the JSON document and the messages. The files come from small temporary trees with known
 * contents, so the expected counts and sizes can be worked out by hand. The streams hold the
 * latest run alone, so output() must be read before the next run. The cancel flag is shared by the
 * runs of one runner and is not cleared between them.
 */
#include "tools/brisolt-scan/scan_commands.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brisolt/version.h"
#include "engine/files/file_hash.h"
#include "tests/support/deep_tree.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt::scan {
namespace {

using nlohmann::json;

/// Runs command lines of brisolt-scan and keeps what they wrote.
struct CommandRunner
{
    /// Runs the command line `args` and returns its exit status; output in out/err.
    int run(const std::vector<std::string>& args)
    {
        // Emptying both streams first keeps runs apart. Without it a second document would follow
        // the first in out, and parsing the two together would fail.
        out.str({});
        err.str({});
        return run_command(parse_arguments(args), out, err, flag);
    }

    // Parses the text afresh on each call and throws if it is not exactly one JSON document. The
    // result is a temporary, so callers copy the part they need into a named json instead of
    // keeping a reference into it.
    json output() const { return json::parse(out.str()); }

    std::ostringstream out;
    std::ostringstream err;
    // Passed to each run and never reset by run(): once set, it cancels the later runs of this
    // runner too.
    CancelFlagPtr flag = std::make_shared<CancelFlag>();
};

class ScanCommandsTest : public test::TempTree, protected CommandRunner
{
protected:
    void SetUp() override
    {
        // This override replaces the base's set-up, so it has to call it, and does so before
        // writing any file.
        TempTree::SetUp();
        // The sizes behind the totals in the tests: 4 + 4 + 2048 = 2056 bytes in three files. The
        // two twins are the only files with equal content, one of them a level down, and the
        // capitals in photo.JPG exercise the handling of extensions.
        write_file("tree/a.txt", "twin");
        write_file("tree/sub/b.txt", "twin");
        write_file("tree/photo.JPG", std::string(2048, 'p'));
        make_tree({"tree/empty"});
    }
};

TEST_F(ScanCommandsTest, DuplicatesAsJson)
{
    ASSERT_EQ(run({"duplicates", path("tree").string()}), EXIT_OK);
    const json result = output();
    ASSERT_EQ(result["groups"].size(), 1u);
    const json& group = result["groups"][0];
    EXPECT_EQ(group["hash_value"], compute_file_hash(path("tree/a.txt")));
    EXPECT_EQ(group["size_bytes"], 4);
    EXPECT_EQ(group["count"], 2);
    // One copy counts as the original, so two copies of 4 bytes waste (2 - 1) * 4 = 4 bytes. The
    // total_duplicates value below counts the surplus copies in the same way and is 1, not 2.
    EXPECT_EQ(group["wasted_bytes"], 4);
    const std::set<std::string> files(group["files"].begin(), group["files"].end());
    EXPECT_EQ(files, (std::set<std::string>{path("tree/a.txt").string(), path("tree/sub/b.txt").string()}));
    EXPECT_EQ(result["total_files_scanned"], 3);
    EXPECT_EQ(result["total_size_scanned"], 2056);
    EXPECT_EQ(result["total_duplicates"], 1);
    EXPECT_EQ(result["total_wasted_bytes"], 4);
    EXPECT_EQ(result["cancelled"], false);
    EXPECT_TRUE(err.str().empty()) << "no progress unless asked";

    // Without recursion sub/b.txt is out of reach, and a.txt and photo.JPG have nothing in common,
    // so no group is left.
    ASSERT_EQ(run({"duplicates", path("tree").string(), "--no-recursive"}), EXIT_OK);
    EXPECT_TRUE(output()["groups"].empty());
    // Files under the minimum are left out of the scanned count as well: both 4-byte twins fall
    // below 5, which leaves the photo.
    ASSERT_EQ(run({"duplicates", path("tree").string(), "--min-size", "5"}), EXIT_OK);
    EXPECT_EQ(output()["total_files_scanned"], 1);
}

TEST_F(ScanCommandsTest, DuplicatesOfSeveralFoldersWithExclusions)
{
    write_file("more/c.txt", "twin");
    write_file("more/d.tmp", "twin");
    write_file("more/cache/e.txt", "twin");
    // tree/sub is named before its parent tree, so b.txt is reachable through two of the folders.
    // The two exclusions take out d.tmp by its name and e.txt by the folder it lies in.
    ASSERT_EQ(run({"duplicates", path("tree/sub").string(), path("more").string(), path("tree").string(), "--exclude",
                   "*.tmp", "--exclude", "cache/"}),
              EXIT_OK);
    const json result = output();
    ASSERT_EQ(result["groups"].size(), 1u);
    const std::vector<std::string> files(result["groups"][0]["files"].begin(), result["groups"][0]["files"].end());
    // A vector, not a set, because the order matters here: copies are listed in the order of the
    // folders on the command line, so b.txt from tree/sub comes before a.txt from tree.
    EXPECT_EQ(files, (std::vector<std::string>{path("tree/sub/b.txt").string(), path("more/c.txt").string(),
                                               path("tree/a.txt").string()}));
    EXPECT_EQ(result["total_files_scanned"], 4) << "b.txt, reached twice, counts once";

    // One bad folder refuses the whole command, even though the other one exists.
    EXPECT_EQ(run({"duplicates", path("tree").string(), path("missing").string()}), EXIT_USAGE);
    EXPECT_EQ(err.str(), "brisolt-scan: \"" + path("missing").string() + "\" is not a folder\n");
}

TEST_F(ScanCommandsTest, ProgressGoesToStandardError)
{
    ASSERT_EQ(run({"duplicates", path("tree").string(), "--progress"}), EXIT_OK);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "[1] Enumerando archivos… 1");
    // Two files, not three, reach the content comparison: the photo is the only file of its size,
    // so it cannot have a duplicate.
    EXPECT_NE(err.str().find("[0/2] Comparando contenido de 2 archivos…\n"), std::string::npos);
    EXPECT_EQ(err.str().substr(err.str().size() - 6), "[2/2]\n");
    // The parser rejects text around the document, so a progress line that strayed into standard
    // output would make this throw.
    EXPECT_NO_THROW(output()) << "standard output holds only the document";
}

TEST_F(ScanCommandsTest, StorageAsJson)
{
    // The limit of --top applies to the largest_files list alone; the totals still cover all three
    // files.
    ASSERT_EQ(run({"storage", path("tree").string(), "--top", "1"}), EXIT_OK);
    const json result = output();
    const json& info = result["info"];
    EXPECT_EQ(info["total_files"], 3);
    EXPECT_EQ(info["total_size"], 2056);
    // The extension is keyed in lower case although the file is named photo.JPG.
    EXPECT_EQ(info["by_extension"][".jpg"], 2048);
    EXPECT_EQ(info["by_category_count"]["documents"], 2);
    ASSERT_EQ(info["largest_files"].size(), 1u);
    EXPECT_EQ(info["largest_files"][0]["path"], path("tree/photo.JPG").string());
    EXPECT_EQ(info["largest_files"][0]["size_bytes"], 2048);
    EXPECT_EQ(info["empty_directories"], json::array({path("tree/empty").string()}));
    // Counts sub and empty, but not the scanned folder tree itself.
    EXPECT_EQ(result["directories_scanned"], 2);
    EXPECT_EQ(result["cancelled"], false);
}

TEST_F(ScanCommandsTest, StorageCountsEachFileOnceAndNoSpecialFiles)
{
    // Adds three names that must not change the totals: a second hard link to the photo, a
    // symbolic link to it and a named pipe. The count stays at 3 and the .jpg bytes at 2048 rather
    // than 4096.
    fs::create_hard_link(path("tree/photo.JPG"), path("tree/sub/photo_again.jpg"));
    make_symlink("tree/photo_link.jpg", "photo.JPG");
    ASSERT_EQ(::mkfifo(path("tree/pipe").c_str(), 0600), 0);
    ASSERT_EQ(run({"storage", path("tree").string()}), EXIT_OK);
    const json info = output()["info"];
    EXPECT_EQ(info["total_files"], 3);
    EXPECT_EQ(info["total_size"], 2056);
    EXPECT_EQ(info["by_extension"], (json{{".txt", 8}, {".jpg", 2048}}));
    EXPECT_EQ(info["largest_files"].size(), 3u);
}

TEST_F(ScanCommandsTest, SearchAsJson)
{
    // The photo is exactly 2 * 1024 = 2048 bytes, so this pins the lower bound as inclusive. It
    // also shows that "jpg", given without a dot, matches .JPG.
    ASSERT_EQ(run({"search", path("tree").string(), "--ext", "jpg", "--min-kb", "2"}), EXIT_OK);
    EXPECT_EQ(output()["results"], json::array({path("tree/photo.JPG").string()}));
    EXPECT_EQ(output()["count"], 1);
    // The pattern is held against the file name, not the path, since b.txt is found inside sub.
    // The question mark stands for one character.
    ASSERT_EQ(run({"search", path("tree").string(), "--name", "?.txt"}), EXIT_OK);
    EXPECT_EQ(output()["count"], 2);
}

TEST_F(ScanCommandsTest, SearchFiltersAsJson)
{
    write_file("tree/.hidden/c.txt");
    write_file("tree/.d.txt");
    write_file("tree/old.TXT");
    // utimensat takes the access time first and the modification time second; both are set to the
    // same moment.
    const timespec old_times[2] = {{946728000, 0}, {946728000, 0}}; // 2000-01-01 12:00 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, path("tree/old.TXT").c_str(), old_times, 0), 0);
    const std::string tree = path("tree").string();
    // Runs a search and returns the paths found relative to tree, as a set, so the expectations
    // below do not depend on the order of the results. It uses EXPECT because the ASSERT macros
    // return without a value, which a lambda that returns one does not allow.
    const auto found = [this](const std::vector<std::string>& args) {
        EXPECT_EQ(run(args), EXIT_OK) << err.str();
        // The document needs a name to outlive the loop: a reference into the temporary from
        // output() would dangle while the loop runs.
        const json document = output();
        std::set<std::string> names;
        for (const auto& result : document["results"])
            names.insert(fs::path(result.get<std::string>()).lexically_relative(path("tree")).string());
        // The set merges repeated paths, so a file listed and counted twice would show up here as
        // a count larger than the set.
        EXPECT_EQ(document["count"], names.size());
        return names;
    };
    using Names = std::set<std::string>;
    // The anchors apply to the file name, as sub/b.txt matches. Hidden entries take part unless
    // --no-hidden is given, hence .hidden/c.txt.
    EXPECT_EQ(found({"search", tree, "--regex", "^[a-c]\\.txt$"}), (Names{"a.txt", "sub/b.txt", ".hidden/c.txt"}));
    // --no-hidden drops .d.txt for its own name and c.txt for the folder it lies in. --ignore-case
    // is what lets old.TXT in.
    EXPECT_EQ(found({"search", tree, "--regex", "\\.txt$", "--ignore-case", "--no-hidden"}),
              (Names{"a.txt", "sub/b.txt", "old.TXT"}));
    // An exclusion may also be the full path of a folder. Excluding .hidden that way leaves the
    // hidden file .d.txt in the results, unlike --no-hidden.
    EXPECT_EQ(found({"search", tree, "--name", "*.txt", "--ignore-case", "--exclude", path("tree/sub").string(),
                     "--exclude", path("tree/.hidden").string()}),
              (Names{"a.txt", ".d.txt", "old.TXT"}));
    // old.TXT, dated 2000, lies before the limit, while the other files were written just now.
    // --ext matches .TXT without --ignore-case.
    EXPECT_EQ(found({"search", tree, "--ext", "txt", "--older", "2001-01-01"}), (Names{"old.TXT"}));
    EXPECT_EQ(found({"search", tree, "--ext", "txt", "--newer", "2001-01-01", "--no-hidden"}),
              (Names{"a.txt", "sub/b.txt"}));
    // The age limits take a plain number as well as a date. The files just written pass, and
    // old.TXT does not.
    EXPECT_EQ(found({"search", tree, "--ext", "txt", "--newer", "3", "--hidden"}),
              (Names{"a.txt", "sub/b.txt", ".hidden/c.txt", ".d.txt"}));
    // Both limits must hold at once. No file here is newer than 2100, so the result is empty,
    // which is still a success: found() expects EXIT_OK.
    EXPECT_EQ(found({"search", tree, "--older", "3650", "--newer", "2100-01-01"}), Names{});
}

/// The keys of a JSON object in the order written.
std::vector<std::string> keys_in_order(const std::string& document)
{
    // The ordered variant is essential: a plain nlohmann::json object sorts its keys, and the
    // order written would be lost.
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(document);
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

TEST_F(ScanCommandsTest, StorageFoldersDownToTheDepthAsked)
{
    write_file("tree/sub/deeper/c.bin", std::string(100, 'c'));
    // Turns each listed folder into a line "path bytes files", with the temporary root cut off the
    // path, so that one comparison covers the values and the order of the list.
    const auto listed = [&](const char* depth) {
        EXPECT_EQ(run({"storage", path("tree").string(), "--tree", depth}), EXIT_OK);
        std::vector<std::string> lines;
        const json result = output();
        for (const json& folder : result["folders"])
            lines.push_back(folder["path"].get<std::string>().substr(root().string().size()) + " " +
                            folder["size_bytes"].dump() + " " + folder["file_count"].dump());
        return lines;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(listed("0"), (Lines{"/tree 2156 4"}));
    // Sizes and counts include everything below a folder, even below the depth shown: sub has 4 +
    // 100 = 104 bytes in 2 files although deeper is not listed. The root has 2056 + 100 = 2156
    // bytes. sub comes before empty, so siblings are not in alphabetical order.
    EXPECT_EQ(listed("1"), (Lines{"/tree 2156 4", "/tree/sub 104 2", "/tree/empty 0 0"}));
    // A depth beyond the deepest folder simply lists them all, with deeper right after its parent
    // sub.
    EXPECT_EQ(listed("5"), (Lines{"/tree 2156 4", "/tree/sub 104 2", "/tree/sub/deeper 100 1", "/tree/empty 0 0"}));
    // Still reads the document of the last call, the one with depth 5.
    EXPECT_EQ(output()["info"]["total_size"], 2156) << "the statistics stay as they are";
    EXPECT_EQ(keys_in_order(out.str()).back(), "unreadable_folders");
}

TEST_F(ScanCommandsTest, StorageDiskUsageCountsHardLinksOnce)
{
    fs::create_hard_link(path("tree/photo.JPG"), path("tree/sub/photo_again.jpg"));
    struct stat info
    {
    };
    // The expected total is taken from the file system, since the space allocated to a file varies
    // from one to another. st_blocks counts units of 512 bytes whatever the block size. The photo
    // is added once though it now has two names.
    std::int64_t allocated = 0;
    for (const char* file : {"tree/a.txt", "tree/sub/b.txt", "tree/photo.JPG"}) {
        ASSERT_EQ(::stat(path(file).c_str(), &info), 0);
        allocated += info.st_blocks * 512;
    }
    ASSERT_EQ(run({"storage", path("tree").string(), "--disk-usage", "--tree", "0"}), EXIT_OK);
    EXPECT_EQ(output()["info"]["total_files"], 3);
    EXPECT_EQ(output()["info"]["total_size"], allocated);
    EXPECT_EQ(output()["folders"][0]["size_bytes"], allocated);
}

TEST_F(ScanCommandsTest, StorageKeepsASnapshotAndComparesWithIt)
{
    // The snapshot lies beside tree, not inside it, so it does not add to the sizes compared
    // later.
    const std::string kept = path("kept/tree.snapshot").string();
    ASSERT_EQ(run({"storage", path("tree").string(), "--snapshot", kept}), EXIT_OK);
    EXPECT_FALSE(output().contains("comparison"));
    write_file("tree/sub/b.txt", std::string(500, 'b'));
    fs::remove(path("tree/a.txt"));

    ASSERT_EQ(run({"storage", path("tree").string(), "--compare", kept}), EXIT_OK);
    const json comparison = output()["comparison"];
    EXPECT_EQ(comparison["before_total"], 2056);
    // b.txt grows from 4 to 500 bytes and a.txt with its 4 bytes is gone: 2056 + 496 - 4 = 2548.
    EXPECT_EQ(comparison["after_total"], 2548);
    // The entries are sub, b.txt and a.txt, in that order. The folder and its file both grew by
    // 496 bytes, with the folder first, and the loss of 4 bytes comes last. The scanned folder
    // itself has no entry, only the totals above.
    ASSERT_EQ(comparison["differences"].size(), 3u);
    const json& first = comparison["differences"][0];
    EXPECT_EQ(first["path"], path("tree/sub").string());
    EXPECT_EQ(first["kind"], "folder");
    EXPECT_EQ(first["change"], "grew");
    EXPECT_EQ(first["difference_bytes"], 496);
    EXPECT_EQ(comparison["differences"][1]["path"], path("tree/sub/b.txt").string());
    EXPECT_EQ(comparison["differences"][2]["change"], "went");
    EXPECT_EQ(comparison["differences"][2]["before_bytes"], 4);
}

TEST_F(ScanCommandsTest, StorageRefusesASnapshotItCannotCompareWith)
{
    write_file("other/x", "x");
    const std::string kept = path("kept/tree.snapshot").string();
    ASSERT_EQ(run({"storage", path("tree").string(), "--snapshot", kept}), EXIT_OK);
    write_file("garbage.snapshot", "this is not a snapshot at all");

    struct Refusal
    {
        std::vector<std::string> args;
        std::string message;
    };
    // Four reasons to refuse: a snapshot of another folder, a file of another format, a file that
    // does not exist, and a snapshot that measured sizes differently. The last one was kept
    // without --disk-usage, so its figures cannot be set against allocated space.
    const std::vector<Refusal> refusals = {
        {{"storage", path("other").string(), "--compare", kept}, "is a snapshot of"},
        {{"storage", path("tree").string(), "--compare", path("garbage.snapshot").string()}, "Not a snapshot file"},
        {{"storage", path("tree").string(), "--compare", path("missing.snapshot").string()}, "No such snapshot"},
        {{"storage", path("tree").string(), "--compare", kept, "--disk-usage"}, "counts apparent sizes"},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(run(refusal.args), EXIT_USAGE) << refusal.message;
        EXPECT_NE(err.str().find(refusal.message), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty()) << "no document for a refused comparison";
    }

    // A snapshot that cannot be written leaves the scan's document whole and says so.
    write_file("blocker", "a file where a folder is needed");
    // The parent of the requested path is a regular file, so no file can be created below it. The
    // scan itself succeeded, hence the status for a partial failure rather than EXIT_USAGE.
    EXPECT_EQ(run({"storage", path("tree").string(), "--snapshot", path("blocker/s.snapshot").string()}),
              EXIT_SOME_FAILED);
    EXPECT_NO_THROW(output());
    EXPECT_NE(err.str().find("Could not write"), std::string::npos);
}

TEST_F(ScanCommandsTest, UnreadableFoldersComeLastInEveryScanDocument)
{
    using Keys = std::vector<std::string>;
    ASSERT_EQ(run({"duplicates", path("tree").string()}), EXIT_OK);
    EXPECT_EQ(keys_in_order(out.str()), (Keys{"groups", "total_files_scanned", "total_size_scanned", "total_duplicates",
                                              "total_wasted_bytes", "cancelled", "unreadable_folders"}));
    EXPECT_EQ(output()["unreadable_folders"], 0);
    ASSERT_EQ(run({"storage", path("tree").string()}), EXIT_OK);
    EXPECT_EQ(keys_in_order(out.str()), (Keys{"info", "cancelled", "directories_scanned", "unreadable_folders"}));
    EXPECT_EQ(output()["unreadable_folders"], 0);
    ASSERT_EQ(run({"search", path("tree").string()}), EXIT_OK);
    EXPECT_EQ(keys_in_order(out.str()), (Keys{"results", "count", "cancelled", "unreadable_folders"}));
    EXPECT_EQ(output()["unreadable_folders"], 0);
}

TEST_F(ScanCommandsTest, EveryScanCountsTheFoldersItCouldNotRead)
{
    // Has the same content as the twins, but must stay out of the counts because its folder is
    // about to be closed.
    write_file("tree/locked/c.txt", "twin");
    open_to_everyone();
    ::chmod(path("tree/locked").c_str(), 0);
    // Runs without privileges because root can list a folder whatever its mode. The child reports
    // through the returned text, and the parent does the checking.
    const auto text = test::run_unprivileged([&] {
        std::error_code error;
        // Tests the premise first: if the folder can still be listed, the counts would prove
        // nothing, and the parent fails with its own message.
        if (std::filesystem::directory_iterator(path("tree/locked"), error); !error)
            return std::string("readable");
        CommandRunner child;
        std::string counts;
        for (const char* command : {"duplicates", "storage", "search"}) {
            child.run({command, path("tree").string()});
            counts += child.output()["unreadable_folders"].dump() + " ";
        }
        // Four files exist, but c.txt cannot be seen, so the total is 3. With one unreadable
        // folder per command, the text becomes "1 1 1 3".
        child.run({"storage", path("tree").string()});
        return counts + child.output()["info"]["total_files"].dump();
    });
    ::chmod(path("tree/locked").c_str(), 0755);
    // The mode is restored before this first assertion, because a failing ASSERT leaves the test
    // at once and the folder would stay locked.
    ASSERT_TRUE(text.has_value());
    ASSERT_NE(*text, "readable") << "the unprivileged child could still list the folder";
    EXPECT_EQ(*text, "1 1 1 3");
}

class DeepScanCommandsTest : public test::DeepTreeTest, protected CommandRunner
{
};

TEST_F(DeepScanCommandsTest, ScansReachFilesPastThePathLengthLimit)
{
    // The tree supplies its own totals, so the expectations follow whatever it holds.
    const test::DeepTree::Totals totals = deep().totals();
    ASSERT_EQ(run({"storage", top().string()}), EXIT_OK);
    EXPECT_EQ(output()["info"]["total_files"], totals.files);
    EXPECT_EQ(output()["info"]["total_size"], totals.bytes);
    EXPECT_EQ(output()["unreadable_folders"], 0);

    ASSERT_EQ(run({"duplicates", top().string()}), EXIT_OK);
    EXPECT_EQ(output()["total_files_scanned"], totals.files);
    const json duplicates = output();
    ASSERT_EQ(duplicates["groups"].size(), 1u);
    const json& files = duplicates["groups"][0]["files"];
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
              (std::set<std::string>{twin1.string(), twin2.string()}));

    ASSERT_EQ(run({"search", top().string(), "--name", "deepest.*"}), EXIT_OK);
    EXPECT_EQ(output()["results"], json::array({deepest.string()}));

    // The hash command gets the overlong path directly as an argument, instead of reaching the
    // file by walking down from the top.
    ASSERT_EQ(run({"hash", deepest.string()}), EXIT_OK);
    EXPECT_EQ(output()["files"][0]["hash_value"], compute_file_hash(deepest));
}

/// Copies of one content under keep/: three of "trio" (old.txt oldest, new.txt newest)
/// and a pair of "pair" (p1 older than p2) in ref/, with the folder refs-link
/// leading to ref/; keepers/ holds one copy, keepersX/ another.
class KeepRulesCommandTest : public ScanCommandsTest
{
protected:
    void SetUp() override
    {
        ScanCommandsTest::SetUp();
        // One reading of the clock serves all the files, so the gaps between them are exact.
        // Explicit times are needed because files written in quick succession could end up with
        // equal ones.
        const auto now = fs::file_time_type::clock::now();
        write_file("keep/old.txt", "trio");
        write_file("keep/keepersX/mid.txt", "trio");
        write_file("keep/keepers/new.txt", "trio");
        fs::last_write_time(path("keep/old.txt"), now - std::chrono::hours(3));
        fs::last_write_time(path("keep/keepersX/mid.txt"), now - std::chrono::hours(2));
        fs::last_write_time(path("keep/keepers/new.txt"), now - std::chrono::hours(1));
        write_file("keep/ref/p1", "pair");
        write_file("keep/ref/p2", "pair");
        fs::last_write_time(path("keep/ref/p1"), now - std::chrono::hours(5));
        fs::last_write_time(path("keep/ref/p2"), now - std::chrono::hours(4));
        make_symlink("refs-link", path("keep/ref"));
    }

    /// The "selected" member of a run of duplicates over keep/ with `options`.
    std::set<std::string> selected_with(const std::vector<std::string>& options)
    {
        // Scans keep/ alone, so the twins under tree/ form no group here.
        std::vector<std::string> args{"duplicates", path("keep").string()};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(run(args), EXIT_OK) << err.str();
        const json selected = output()["selected"];
        return {selected.begin(), selected.end()};
    }

    std::string at(const char* rel) const { return path(rel).string(); }
};

TEST_F(KeepRulesCommandTest, EachRuleListsTheCopiesItChecks)
{
    using Names = std::set<std::string>;
    // Selected are the copies a rule does not keep. For the trio, "newest" keeps new.txt and
    // "oldest" keeps old.txt. By length below the root, keep/old.txt has 12 characters,
    // keep/keepers/new.txt 20 and keep/keepersX/mid.txt 21, so the shortest is old.txt and the
    // longest mid.txt. In a tie the copy that sorts first is kept, under either length rule.
    const std::string pair_second = at("keep/ref/p2"); // p1 and p2 tie on length: p1 sorts first
    EXPECT_EQ(selected_with({"--keep", "newest"}),
              (Names{at("keep/old.txt"), at("keep/keepersX/mid.txt"), at("keep/ref/p1")}));
    EXPECT_EQ(selected_with({"--keep", "oldest"}),
              (Names{at("keep/keepersX/mid.txt"), at("keep/keepers/new.txt"), pair_second}));
    EXPECT_EQ(selected_with({"--keep", "shortest-path"}),
              (Names{at("keep/keepersX/mid.txt"), at("keep/keepers/new.txt"), pair_second}));
    EXPECT_EQ(selected_with({"--keep", "longest-path"}),
              (Names{at("keep/old.txt"), at("keep/keepers/new.txt"), pair_second}));
    // keepersX is not inside keepers; the pair has no copy in it and keeps both.
    EXPECT_EQ(selected_with({"--keep-in", path("keep/keepers").string()}),
              (Names{at("keep/old.txt"), at("keep/keepersX/mid.txt")}));
    // The rule decides what is selected, not what is reported: the pair's group is still there
    // although none of its copies is selected.
    EXPECT_EQ(output()["groups"].size(), 2u);
    EXPECT_TRUE(selected_with({"--keep-in", path("tree").string()}).empty()) << "no copy inside: nothing checked";
}

TEST_F(KeepRulesCommandTest, ReferenceFolderThroughALinkIsNeverSelected)
{
    // A fourth copy of the trio, older than the others. By "newest" alone it would be selected, so
    // its absence below is due to the reference folder. That folder is named through the link,
    // while the scan finds the file under keep/ref.
    write_file("keep/ref/trio.txt", "trio");
    fs::last_write_time(path("keep/ref/trio.txt"), fs::file_time_type::clock::now() - std::chrono::hours(9));
    const auto selected = selected_with({"--keep", "newest", "--reference", path("refs-link").string()});
    EXPECT_EQ(selected, (std::set<std::string>{at("keep/old.txt"), at("keep/keepersX/mid.txt")}));
    const json result = output();
    ASSERT_EQ(result["groups"].size(), 1u) << "the pair lies wholly in the reference folder";
    // The reference copy stays in the group and in the count, so 4 copies make 3 duplicates. Just
    // two are selected: new.txt is kept by the rule and trio.txt by its folder.
    EXPECT_EQ(result["groups"][0]["count"], 4);
    EXPECT_EQ(result["total_duplicates"], 3);

    // Without a rule only the groups change, and nothing is selected.
    ASSERT_EQ(run({"duplicates", path("keep").string(), "--reference", path("refs-link").string()}), EXIT_OK);
    EXPECT_EQ(output()["groups"].size(), 1u);
    EXPECT_FALSE(output().contains("selected"));
}

TEST_F(KeepRulesCommandTest, SelectedComesLastOnlyWithARule)
{
    using Keys = std::vector<std::string>;
    const Keys plain{"groups",    "total_files_scanned", "total_size_scanned", "total_duplicates", "total_wasted_bytes",
                     "cancelled", "unreadable_folders"};
    ASSERT_EQ(run({"duplicates", path("keep").string()}), EXIT_OK);
    EXPECT_EQ(keys_in_order(out.str()), plain);
    ASSERT_EQ(run({"duplicates", path("keep").string(), "--keep", "oldest"}), EXIT_OK);
    Keys with_rule = plain;
    with_rule.push_back("selected");
    EXPECT_EQ(keys_in_order(out.str()), with_rule);
}

TEST_F(KeepRulesCommandTest, FoldersThatAreNotFoldersAreUsageErrors)
{
    EXPECT_EQ(run({"duplicates", path("keep").string(), "--keep-in", path("missing").string()}), EXIT_USAGE);
    EXPECT_EQ(err.str(), "brisolt-scan: \"" + path("missing").string() + "\" is not a folder\n");
    EXPECT_TRUE(out.str().empty());
    // A path that exists is not enough: a regular file is refused as a reference folder too.
    EXPECT_EQ(run({"duplicates", path("keep").string(), "--reference", path("keep/old.txt").string()}), EXIT_USAGE);
}

TEST_F(ScanCommandsTest, HashReportsEachFile)
{
    // The missing file does not stop the run. It gets an entry of its own, in the order of the
    // arguments, with an error in place of the hash, and the status tells that some failed.
    EXPECT_EQ(run({"hash", path("tree/a.txt").string(), path("missing").string()}), EXIT_SOME_FAILED);
    const json files = output()["files"];
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]["hash_value"], compute_file_hash(path("tree/a.txt")));
    EXPECT_EQ(files[1]["path"], path("missing").string());
    EXPECT_EQ(files[1]["error"], "No such file or directory");
    EXPECT_FALSE(files[1].contains("hash_value"));
}

TEST_F(ScanCommandsTest, NotAFolderIsOneLineOnStandardError)
{
    EXPECT_EQ(run({"storage", path("missing").string()}), EXIT_USAGE);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(), "brisolt-scan: \"" + path("missing").string() + "\" is not a folder\n");
    // search makes the same check, here with a path that exists but is a file.
    EXPECT_EQ(run({"search", path("tree/a.txt").string()}), EXIT_USAGE);
}

TEST_F(ScanCommandsTest, HelpAndVersionPrintOnStandardOutput)
{
    EXPECT_EQ(run({"--version"}), EXIT_OK);
    EXPECT_EQ(out.str(), std::string("brisolt-scan ") + VERSION + "\n");
    EXPECT_EQ(run({"--help"}), EXIT_OK);
    EXPECT_NE(out.str().find("brisolt-scan --help | --version"), std::string::npos) << out.str();
    EXPECT_TRUE(err.str().empty());
}

TEST_F(ScanCommandsTest, InterruptedRunSaysSo)
{
    // Set before the run starts, so the commands are cancelled from the outset. They still write a
    // complete document marked as cancelled, and the second run needs no new set() because run()
    // leaves the flag alone.
    flag->set();
    EXPECT_EQ(run({"duplicates", path("tree").string()}), EXIT_CANCELLED);
    EXPECT_EQ(output()["cancelled"], true);
    EXPECT_EQ(run({"search", path("tree").string()}), EXIT_CANCELLED);
    EXPECT_EQ(output()["cancelled"], true);
}

} // namespace
} // namespace brisolt::scan
