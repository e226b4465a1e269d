/*
 * Runs a real SearchEngine over small trees on disk and checks both the files it returns and the
 * progress it reports. The main fixture holds one engine with a ProgressLog attached; its find
 * method builds the criteria, clears the log, searches and gives back paths relative to the root.
 * A derived fixture adds hidden files, nested folders and set modification times, and passes whole
 * criteria instead. Cancellation outlasts the search it stopped, so a test that cancels and then
 * searches again has to allow for the flag still being set.
 */
#include "engine/search/search.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/deep_tree.h"
#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace brisolt {
namespace {

using test::Report;

// The defaults filter nothing: an empty pattern or extension accepts any name and a zero size sets
// no bound, so criteria(root()) selects every file the walk measures. The two sizes use different
// units, KiB for the lower bound and MiB for the upper.
SearchCriteria criteria(const fs::path& directory, const std::string& pattern = {}, const std::string& extension = {},
                        std::int64_t min_kb = 0, std::int64_t max_mb = 0)
{
    SearchCriteria c;
    c.directory = directory;
    c.name_pattern = pattern;
    c.extension = extension;
    c.min_size_kb = min_kb;
    c.max_size_mb = max_mb;
    return c;
}

class SearchTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Attached once for the whole test, so every search on this engine reports here; a test
        // that builds its own SearchEngine leaves this log untouched.
        log.attach(engine);
    }

    /// Runs a search from the tree root; results relative to the root.
    std::vector<std::string> find(const std::string& pattern, const std::string& extension = {},
                                  std::int64_t min_kb = 0, std::int64_t max_mb = 0)
    {
        // Cleared first, so that after the call log.reports holds this search alone.
        log.clear();
        std::vector<std::string> found;
        for (const fs::path& p : engine.search(criteria(root(), pattern, extension, min_kb, max_mb)).files)
            found.push_back(p.lexically_relative(root()).string());
        return found;
    }

    SearchEngine engine;
    test::ProgressLog log;
};

TEST_F(SearchTest, ExtensionIsNormalised)
{
    make_tree({"sub"}, {"photo.jpg", "sub/photo.JPG", "photo.jpeg", "archive.tar.gz", "jpg"});
    // Spaces around the extension go, a leading dot is optional and letter case is ignored, so "
    // JPG  " and ".jpg" both select photo.jpg and photo.JPG. The file named just "jpg" has no
    // extension and stays out.
    EXPECT_THAT(find("", "  JPG  "), UnorderedElementsAre("photo.jpg", "sub/photo.JPG"));
    EXPECT_THAT(find("", ".jpg"), UnorderedElementsAre("photo.jpg", "sub/photo.JPG"));
    // The extension is what follows the last dot: archive.tar.gz has "gz", and so the next line's
    // ".tar.gz" can equal no file's extension.
    EXPECT_THAT(find("", ".gz"), ElementsAre("archive.tar.gz"));
    EXPECT_THAT(find("", ".tar.gz"), IsEmpty());
    EXPECT_THAT(find("", " "), ::testing::SizeIs(5)); // blank means any extension
}

TEST_F(SearchTest, ExtensionIsLowercasedBeyondAsciiAndTrimmedOfUnicodeSpace)
{
    make_tree({}, {"Été.ÉPUB", "b.épub", "c.epub", "ΦΩΤΟ.ΣΚ"});
    // Each spelling reduces to the same extension once Unicode spaces are trimmed from both ends,
    // the dot is dropped and the letters are lowercased. An ASCII-only lowercase would leave É as
    // it is and miss one of the two files.
    for (const char* typed : {"épub", "ÉPUB", ".Épub", "\u00A0épub", "\u3000ÉPUB\u2003", "\u202F.épub\u00A0"})
        EXPECT_THAT(find("", typed), UnorderedElementsAre("Été.ÉPUB", "b.épub")) << typed;
    EXPECT_THAT(find("", "σκ"), ElementsAre("ΦΩΤΟ.ΣΚ"));
    EXPECT_THAT(find("", "\u200Bépub"), IsEmpty()) << "a zero-width space is not white space";
    EXPECT_THAT(find("\u00A0*.ÉPUB\u3000"), ElementsAre("Été.ÉPUB")) << "the pattern is trimmed, not lowercased";
}

TEST_F(SearchTest, PatternMatchesWholeNameCaseSensitively)
{
    make_tree({"deep/er"},
              {"photo.jpg", "photo.JPG", "deep/er/x.jpg", "report_01", "report_1", "report_001", ".hidden.jpg"});
    EXPECT_THAT(find("*.jpg"), UnorderedElementsAre("photo.jpg", "deep/er/x.jpg", ".hidden.jpg"));
    EXPECT_THAT(find("  report_??  "), ElementsAre("report_01"));
    EXPECT_THAT(find("deep*"), IsEmpty()); // the folder name is not a file name
    // Both filters must accept a file. The pattern is case-sensitive and leaves photo.JPG alone;
    // the extension ignores case and lets it through.
    EXPECT_THAT(find("*.JPG", "jpg"), ElementsAre("photo.JPG"));
}

TEST_F(SearchTest, SizeBoundsAreInclusive)
{
    // The sizes sit on a bound or one byte off it: 1 KiB is 1024 bytes and 1 MiB is 1048576. A
    // minimum of 1 drops k1023 and a maximum of 1 drops m1plus, while the files exactly on a bound
    // stay.
    write_file("k1023", std::string(1023, 'x'));
    write_file("k1024", std::string(1024, 'x'));
    write_file("m1", std::string(1048576, 'x'));
    write_file("m1plus", std::string(1048577, 'x'));
    EXPECT_THAT(find("", "", 1), UnorderedElementsAre("k1024", "m1", "m1plus"));
    EXPECT_THAT(find("", "", 0, 1), UnorderedElementsAre("k1023", "k1024", "m1"));
    EXPECT_THAT(find("", "", 1, 1), UnorderedElementsAre("k1024", "m1"));
    EXPECT_THAT(find("", "", 2048, 1), IsEmpty());           // lower bound above the upper bound
    EXPECT_THAT(find("", "", -5, -1), ::testing::SizeIs(4)); // negative means no bound
}

TEST_F(SearchTest, FilesThatCannotBeMeasuredAreSkipped)
{
    write_file("real.txt", "abc");
    // A link to a file is measured through its target and listed under its own name, while a
    // broken link has nothing to measure. If links to folders were entered, folder_link/in.txt
    // would appear as a fourth result.
    make_symlink("link.txt", path("real.txt"));
    make_symlink("broken.txt", path("missing.txt"));
    write_file("folder/in.txt", "x");
    make_symlink("folder_link", path("folder"));
    EXPECT_THAT(find("*.txt"), UnorderedElementsAre("real.txt", "link.txt", "folder/in.txt"));
}

TEST_F(SearchTest, MissingOrNonFolderRootGivesNothingAndNoReports)
{
    write_file("file.txt", "x");
    // The second path exists but is a file, so being present is not enough for a root to be
    // walked.
    for (const fs::path& where : {path("missing"), path("file.txt")}) {
        log.clear();
        EXPECT_THAT(engine.search(criteria(where)).files, IsEmpty());
        EXPECT_THAT(log.reports, IsEmpty());
    }
}

TEST_F(SearchTest, EmptyFolderReportsZeroFiles)
{
    EXPECT_THAT(find("*"), IsEmpty());
    EXPECT_THAT(log.reports, ElementsAre(Report{0, 0, "Buscando en 0 archivos…"}));
}

TEST_F(SearchTest, ProgressCadence)
{
    // Spreads the files over dir0 to dir3, so that the count of 60 runs across several folders.
    for (int i = 0; i < 60; ++i)
        write_file("dir" + std::to_string(i % 4) + "/f" + std::to_string(i), "");
    ASSERT_THAT(find("*"), ::testing::SizeIs(60));
    const std::vector<Report>& reports = log.reports;
    // Stops the test here if there are fewer than two reports, since the next lines index them
    // directly.
    ASSERT_GE(reports.size(), 2u);
    // While enumerating, the total is not yet known and is reported as 0. Once the walk ends, a
    // second report gives the total with current at 0, and matching starts.
    EXPECT_EQ(reports[0], (Report{1, 0, "Enumerando archivos… 1"}));
    EXPECT_EQ(reports[1], (Report{0, 60, "Buscando en 60 archivos…"}));
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 2; i < reports.size(); ++i) {
        numbers.push_back(reports[i].current);
        EXPECT_EQ(reports[i].total, 60);
        // rfind with position 0 succeeds only at the start of the text, which makes it a prefix
        // test. The message is checked up to the "f" that begins each file name, because which
        // file comes at a given number depends on the walk.
        EXPECT_EQ(reports[i].message.rfind("Buscando " + std::to_string(numbers.back()) + " de 60 · f", 0), 0u)
            << reports[i].message;
    }
    // Matching reports the first file, each multiple of 25 and the last file, hence 1, 25, 50 and
    // 60 for 60 files.
    EXPECT_THAT(numbers, ElementsAre(1, 25, 50, 60)); // and no closing report
}

TEST_F(SearchTest, CancelWhileMatchingReturnsNothing)
{
    for (int i = 0; i < 60; ++i)
        write_file("f" + std::to_string(i) + ".txt", "x");
    // Runs inside the engine's own progress report. The test on total tells matching apart from
    // enumerating, where total is still 0, and 50 is one of the numbers that get a report.
    log.then = [this](const Report& report) {
        if (report.total == 60 && report.current == 50)
            engine.cancel();
    };
    EXPECT_THAT(find("*.txt"), IsEmpty()); // 50 matches were already found
    // The next report would have been 60, so a last one of 50 shows that matching stopped early.
    EXPECT_EQ(log.last().current, 50);

    // The flag stays set: the next search ends at its first test, before any report.
    log.then = nullptr;
    EXPECT_THAT(find("*.txt"), IsEmpty());
    EXPECT_THAT(log.reports, IsEmpty());
}

TEST_F(SearchTest, CancelWhileEnumeratingReturnsNothing)
{
    for (int i = 0; i < 5; ++i)
        write_file("f" + std::to_string(i), "x");
    // The flag is shared between the test and the engine, so the test can set it during a search
    // and clear it afterwards.
    auto flag = std::make_shared<CancelFlag>();
    engine.set_cancel_event(flag);
    // The first report comes during enumeration, after file 1, and sets the flag. The search then
    // ends before the report that gives the total, which leaves exactly one report in the log.
    log.then = [&flag](const Report&) { flag->set(); };
    EXPECT_THAT(find("*"), IsEmpty());
    EXPECT_EQ(log.reports.size(), 1u);
    flag->clear(); // a cleared shared flag lets the same engine search again
    log.then = nullptr;
    EXPECT_THAT(find("*"), ::testing::SizeIs(5));
}

TEST_F(SearchTest, NamesThatAreNotUtf8AreFoundUnchanged)
{
    // The first name holds the single byte E9, which is not valid UTF-8 on its own; the second
    // spells é in its two-byte UTF-8 form. On disk they are two different files.
    const std::string bad = "caf\xE9.txt";
    const std::string accented = "caf\xC3\xA9.txt";
    write_file(bad, "x");
    write_file(accented, "x");
    // A question mark takes either one stray byte or one whole character, so both names fit.
    EXPECT_THAT(find("caf?.txt"), UnorderedElementsAre(bad, accented));
    // The raw byte in the pattern matches the same raw byte and not the character é, which leaves
    // one file. The result must keep that byte, or the path would no longer open the file.
    const auto found = engine.search(criteria(root(), "caf\xE9*")).files;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], path(bad));
    EXPECT_TRUE(fs::exists(found[0]));
}

TEST_F(SearchTest, ResultsAreTheEnumeratedPathsWhateverTheRootSpelling)
{
    write_file("a/b/x.txt", "1");
    write_file("y.txt", "2");
    for (const std::string suffix : {"", "/", "//"}) {
        // The expected paths are built with operator/, which adds a separator only when the left
        // side lacks one. A root given as "r//" must therefore yield "r//a/b/x.txt", with the
        // caller's spelling kept.
        const fs::path given = root().string() + suffix;
        // Compared as text: path equality would overlook a doubled or missing separator.
        std::vector<std::string> found;
        for (const fs::path& p : engine.search(criteria(given, "*.txt")).files)
            found.push_back(p.native());
        EXPECT_THAT(found, UnorderedElementsAre((given / "a" / "b" / "x.txt").native(), (given / "y.txt").native()))
            << suffix;
    }
}

TEST_F(SearchTest, UnreadableFolderIsSkippedAndCounted)
{
    write_file("open/a.txt", "x");
    write_file("locked/b.txt", "x");
    open_to_everyone();
    // The search happens inside the callback with an engine of its own, and its outcome comes back
    // as a single string, with the files first and then the count of unreadable folders.
    const auto text = test::run_with_unreadable_folder(path("locked"), [&]() -> std::string {
        std::string out;
        const SearchResults results = SearchEngine().search(criteria(root(), "*.txt"));
        for (const fs::path& p : results.files)
            out += p.lexically_relative(root()).string() + ";";
        return out + " unreadable " + std::to_string(results.unreadable_folders);
    });
    // Without a value there is no outcome to compare, and the next line dereferences it.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "open/a.txt; unreadable 1");
}

using DeepSearchTest = test::DeepTreeTest;

TEST_F(DeepSearchTest, FilesPastThePathLengthLimitAreFound)
{
    SearchEngine engine;
    const SearchResults deepest_only = engine.search(criteria(top(), "deepest.txt"));
    EXPECT_THAT(deepest_only.files, ElementsAre(deepest));
    EXPECT_EQ(deepest_only.unreadable_folders, 0);
    // Every file is measured, so a size bound finds the twins at the bottom only.
    SearchCriteria large = criteria(top());
    large.min_size_kb = 4;
    EXPECT_THAT(engine.search(large).files, UnorderedElementsAre(twin1, twin2));
    // With no filter the result must have as many files as the deep tree's own totals, so none is
    // lost on the way down.
    EXPECT_EQ(static_cast<std::int64_t>(engine.search(criteria(top())).files.size()), deep().totals().files);
}

// ---- Optional filters --------------------------------------------------------------------

/// A tree for the optional filters: names that differ in case, hidden files and folders,
/// nested folders to leave out, and files of known ages.
class SearchFilterTest : public SearchTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because it attaches the log and prepares the root that
        // make_tree fills.
        SearchTest::SetUp();
        make_tree({".cache", "sub", "sub/deep", "skip", "skip/inner"},
                  {"alpha.txt", "Beta.TXT", "notes_2021.md", ".hidden.txt", ".cache/inside.txt", "sub/gamma.log",
                   "sub/deep/delta.txt", "skip/epsilon.txt", "skip/inner/zeta.txt"});
        write_file("sub/big.bin", std::string(3000, 'x'));
        // All files are dated after the last write, since writing would renew the modification
        // time. The two older dates follow the loop, which would otherwise overwrite them. AT_2022
        // then parts alpha.txt and delta.txt from the rest.
        for (const std::string& name : list_files())
            set_modified(name, AT_2023);
        set_modified("alpha.txt", AT_2020);
        set_modified("sub/deep/delta.txt", AT_2020);
    }

    std::vector<std::string> list_files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root()))
            if (entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(root()).string());
        return files;
    }

    void set_modified(const std::string& rel, std::int64_t seconds) const
    {
        // utimensat takes the access time first and the modification time second. Zero nanoseconds
        // make the stored time a whole second, which the exact comparisons on modified_ns and the
        // inclusive bound rely on.
        const timespec times[2] = {{static_cast<std::time_t>(seconds), 0}, {static_cast<std::time_t>(seconds), 0}};
        // A failed ASSERT leaves only this helper; the calling test goes on, already marked as
        // failed.
        ASSERT_EQ(::utimensat(AT_FDCWD, path(rel).c_str(), times, 0), 0) << rel;
    }

    // Takes complete criteria, unlike find, and does not clear the log, so a test that checks
    // reports after several searches clears it itself.
    std::vector<std::string> found(const SearchCriteria& c)
    {
        std::vector<std::string> names;
        for (const fs::path& p : engine.search(c).files)
            names.push_back(p.lexically_relative(root()).string());
        return names;
    }

    static constexpr std::int64_t AT_2020 = 1577880000; // 2020-01-01 12:00 UTC
    static constexpr std::int64_t AT_2023 = 1685620800; // 2023-06-01 12:00 UTC
    static constexpr std::int64_t AT_2022 = 1640995200; // 2022-01-01 00:00 UTC
};

// Each row changes open criteria through its setter and lists the full expected result. To cover a
// new filter, add a row; a new file in SetUp may change the result of many rows.
TEST_F(SearchFilterTest, EachFilterAndCombinations)
{
    struct Case
    {
        const char* what;
        std::function<void(SearchCriteria&)> set;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"regex searches anywhere in the name, case-sensitively",
         [](SearchCriteria& c) {
             // The expression is ta\. and is looked for within the file name: Beta.TXT has it in
             // its middle. The capital B and TXT do not matter because the expression does not
             // touch them.
             c.name_pattern = "ta\\.";
             c.name_is_regex = true;
         },
         {"sub/deep/delta.txt", "Beta.TXT", "skip/inner/zeta.txt"}},
        {"regex anchored",
         [](SearchCriteria& c) {
             c.name_pattern = "^[a-d].*\\.txt$";
             c.name_is_regex = true;
         },
         {"alpha.txt", "sub/deep/delta.txt"}},
        {"regex ignoring case",
         [](SearchCriteria& c) {
             c.name_pattern = "^b.*\\.txt$";
             c.name_is_regex = true;
             c.ignore_case = true;
         },
         {"Beta.TXT"}},
        {"regex is not trimmed",
         [](SearchCriteria& c) {
             // Looks for a space, which no name here contains. Trimming would turn it into an
             // empty pattern and let every file through.
             c.name_pattern = " ";
             c.name_is_regex = true;
         },
         {}},
        {"wildcard ignoring case",
         [](SearchCriteria& c) {
             c.name_pattern = "*.TXT";
             c.ignore_case = true;
             c.skip_hidden = true;
         },
         {"alpha.txt", "Beta.TXT", "sub/deep/delta.txt", "skip/epsilon.txt", "skip/inner/zeta.txt"}},
        {"hidden files and hidden folders' contents left out",
         [](SearchCriteria& c) {
             // inside.txt has no leading dot itself; it is left out because its folder .cache is
             // hidden.
             c.extension = "txt";
             c.skip_hidden = true;
         },
         {"alpha.txt", "Beta.TXT", "sub/deep/delta.txt", "skip/epsilon.txt", "skip/inner/zeta.txt"}},
        {"hidden ones found by default",
         [](SearchCriteria& c) { c.name_pattern = "*id*.txt"; },
         {".hidden.txt", ".cache/inside.txt"}},
        {"excluded folder with its subfolders",
         [this](SearchCriteria& c) {
             c.extension = "txt";
             // Excluding skip also removes skip/inner/zeta.txt beneath it.
             c.excluded_folders = {path("skip"), path("sub/deep")};
         },
         {"alpha.txt", "Beta.TXT", ".hidden.txt", ".cache/inside.txt"}},
        {"excluded folder spelt another way, and one that does not exist",
         [this](SearchCriteria& c) {
             c.extension = "txt";
             // The ".." and the final separator still lead to skip, so exclusion goes by the
             // folder meant and not by its spelling. The missing folder excludes nothing and does
             // not stop the search.
             c.excluded_folders = {root() / "sub" / ".." / "skip" / "", path("missing")};
         },
         {"alpha.txt", "Beta.TXT", ".hidden.txt", ".cache/inside.txt", "sub/deep/delta.txt"}},
        {"modified before",
         [](SearchCriteria& c) { c.modified_before = AT_2022; },
         {"alpha.txt", "sub/deep/delta.txt"}},
        {"modified after, bound inclusive",
         [](SearchCriteria& c) {
             // Both files carry exactly AT_2020, so they are found only if the lower bound
             // includes its own second.
             c.modified_after = AT_2020;
             c.modified_before = AT_2020 + 1;
         },
         {"alpha.txt", "sub/deep/delta.txt"}},
        {"after later than before finds nothing",
         [](SearchCriteria& c) {
             c.modified_after = AT_2023;
             c.modified_before = AT_2020;
         },
         {}},
        {"dates far outside any file's time",
         [](SearchCriteria& c) {
             // Bounds are in seconds while results carry nanoseconds; these limits times
             // 1000000000 do not fit in 64 bits. They must still behave as bounds that every file
             // meets.
             c.modified_after = INT64_MIN;
             c.modified_before = INT64_MAX;
             c.name_pattern = "*.log";
         },
         {"sub/gamma.log"}},
        {"regex, date, size and hidden together",
         [](SearchCriteria& c) {
             // Every filter must pass: big.bin has lower-case letters, dates from 2023, is not
             // hidden, and its 3000 bytes exceed the 2 KiB minimum of 2048.
             c.name_pattern = "[a-z]";
             c.name_is_regex = true;
             c.modified_after = AT_2022;
             c.min_size_kb = 2;
             c.skip_hidden = true;
         },
         {"sub/big.bin"}},
    };
    for (const Case& test_case : cases) {
        // Fresh criteria for each row, so no setting carries over from the row before.
        SearchCriteria c = criteria(root());
        test_case.set(c);
        EXPECT_THAT(found(c), UnorderedElementsAreArray(test_case.expected)) << test_case.what;
    }
}

TEST_F(SearchFilterTest, LeftOutEntriesAreNeitherCountedNorListed)
{
    SearchCriteria c = criteria(root());
    c.skip_hidden = true;
    c.excluded_folders = {path("skip")};
    engine.search(c);
    // 10 files, less .hidden.txt, .cache/inside.txt and the two under skip/.
    EXPECT_THAT(log.reports, ::testing::Contains(Report{0, 6, "Buscando en 6 archivos…"}));

    c.excluded_folders = {root().parent_path()};
    // The engine is called directly here, so the reports of the first search must be cleared by
    // hand.
    log.clear();
    EXPECT_THAT(engine.search(c).files, IsEmpty()) << "the root lies in an excluded folder";
    EXPECT_THAT(log.reports, IsEmpty());
}

TEST_F(SearchFilterTest, ResultsCarryTheirSizesAndTimes)
{
    SearchCriteria c = criteria(root());
    c.name_pattern = "*.bin";
    SearchResults results = engine.search(c);
    ASSERT_THAT(results.files, ElementsAre(path("sub/big.bin")));
    // Sizes are in bytes and times in nanoseconds since 1970, unlike the KiB and second units of
    // the criteria.
    EXPECT_THAT(results.sizes, ElementsAre(3000));
    EXPECT_THAT(results.modified_ns, ElementsAre(AT_2023 * 1000000000));
}

TEST_F(SearchFilterTest, BadOrCostlyExpressions)
{
    SearchCriteria c = criteria(root());
    c.name_is_regex = true;
    // These are an open group, an open set, a repeat range that runs backwards, a lookbehind and a
    // lone backslash. Some regex engines accept lookbehind; here it counts as invalid like the
    // others.
    for (const char* invalid : {"(", "[a-", "a{2,1}", "(?<=a)b", "\\"}) {
        c.name_pattern = invalid;
        EXPECT_TRUE(criteria_error(c).has_value()) << invalid;
        log.clear();
        EXPECT_THAT(engine.search(c).files, IsEmpty()) << invalid;
        EXPECT_THAT(log.reports, IsEmpty()) << "an invalid expression walks nothing: " << invalid;
    }
    c.name_pattern = "(";
    c.name_is_regex = false;
    EXPECT_FALSE(criteria_error(c)) << "as a wildcard any text is valid";

    // Nested repetition that backtracking engines take exponential time on.
    const std::string long_name = std::string(200, 'a') + "!";
    // The name is 200 letters and a "!", short enough for the usual 255-byte limit on file names.
    // The first expression fits all but the last character, which makes a backtracking engine try
    // every way to split the letters before it fails. The second includes the "!" and must match.
    write_file(long_name);
    c.name_is_regex = true;
    c.name_pattern = "^(a+)+$";
    EXPECT_FALSE(criteria_error(c));
    EXPECT_THAT(found(c), IsEmpty());
    c.name_pattern = "^(a|aa)+!$";
    EXPECT_THAT(found(c), ElementsAre(long_name));
}

TEST_F(SearchFilterTest, RegexOnNamesThatAreNotUtf8)
{
    const std::string name = std::string("bad\xff") + "name.txt";
    write_file(name);
    SearchCriteria c = criteria(root());
    c.name_is_regex = true;
    // The ".*" has to step over the byte ff, which no valid UTF-8 text contains. The second
    // expression uses a single dot, so the stray byte must count as one character there.
    c.name_pattern = "^bad.*name";
    EXPECT_THAT(found(c), ElementsAre(name));
    c.name_pattern = "^BAD.NAME";
    c.ignore_case = true;
    EXPECT_THAT(found(c), ElementsAre(name));
}

} // namespace
} // namespace brisolt
