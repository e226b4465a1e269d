#include "engine/search/search.h"

#include <algorithm>
#include <filesystem>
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

namespace brisolt {
namespace {

using test::Report;

SearchCriteria criteria(const fs::path& directory, const std::string& pattern = {})
{
    SearchCriteria c;
    c.directory = directory;
    c.name_pattern = pattern;
    return c;
}

class SearchTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        log.attach(engine);
    }

    /// Runs a search from the tree root; results relative to the root.
    std::vector<std::string> find(const std::string& pattern, const std::string& extension = {},
                                  std::int64_t min_kb = 0, std::int64_t max_mb = 0)
    {
        log.clear();
        std::vector<std::string> found;
        for (const fs::path& p : engine.search({root(), pattern, extension, min_kb, max_mb}).files)
            found.push_back(p.lexically_relative(root()).string());
        return found;
    }

    SearchEngine engine;
    test::ProgressLog log;
};

TEST_F(SearchTest, ExtensionIsNormalised)
{
    make_tree({"sub"}, {"photo.jpg", "sub/photo.JPG", "photo.jpeg", "archive.tar.gz", "jpg"});
    EXPECT_THAT(find("", "  JPG  "), UnorderedElementsAre("photo.jpg", "sub/photo.JPG"));
    EXPECT_THAT(find("", ".jpg"), UnorderedElementsAre("photo.jpg", "sub/photo.JPG"));
    EXPECT_THAT(find("", ".gz"), ElementsAre("archive.tar.gz"));
    EXPECT_THAT(find("", ".tar.gz"), IsEmpty());
    EXPECT_THAT(find("", " "), ::testing::SizeIs(5)); // blank means any extension
}

TEST_F(SearchTest, ExtensionIsLowercasedBeyondAsciiAndTrimmedOfUnicodeSpace)
{
    make_tree({}, {"Été.ÉPUB", "b.épub", "c.epub", "ΦΩΤΟ.ΣΚ"});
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
    EXPECT_THAT(find("*.JPG", "jpg"), ElementsAre("photo.JPG"));
}

TEST_F(SearchTest, SizeBoundsAreInclusive)
{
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
    make_symlink("link.txt", path("real.txt"));
    make_symlink("broken.txt", path("missing.txt"));
    write_file("folder/in.txt", "x");
    make_symlink("folder_link", path("folder"));
    EXPECT_THAT(find("*.txt"), UnorderedElementsAre("real.txt", "link.txt", "folder/in.txt"));
}

TEST_F(SearchTest, MissingOrNonFolderRootGivesNothingAndNoReports)
{
    write_file("file.txt", "x");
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
    for (int i = 0; i < 60; ++i)
        write_file("dir" + std::to_string(i % 4) + "/f" + std::to_string(i), "");
    ASSERT_THAT(find("*"), ::testing::SizeIs(60));
    const std::vector<Report>& reports = log.reports;
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0], (Report{1, 0, "Enumerando archivos… 1"}));
    EXPECT_EQ(reports[1], (Report{0, 60, "Buscando en 60 archivos…"}));
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 2; i < reports.size(); ++i) {
        numbers.push_back(reports[i].current);
        EXPECT_EQ(reports[i].total, 60);
        EXPECT_EQ(reports[i].message.rfind("Buscando " + std::to_string(numbers.back()) + " de 60 · f", 0), 0u)
            << reports[i].message;
    }
    EXPECT_THAT(numbers, ElementsAre(1, 25, 50, 60)); // and no closing report
}

TEST_F(SearchTest, CancelWhileMatchingReturnsNothing)
{
    for (int i = 0; i < 60; ++i)
        write_file("f" + std::to_string(i) + ".txt", "x");
    log.then = [this](const Report& report) {
        if (report.total == 60 && report.current == 50)
            engine.cancel();
    };
    EXPECT_THAT(find("*.txt"), IsEmpty()); // 50 matches were already found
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
    auto flag = std::make_shared<CancelFlag>();
    engine.set_cancel_event(flag);
    log.then = [&flag](const Report&) { flag->set(); };
    EXPECT_THAT(find("*"), IsEmpty());
    EXPECT_EQ(log.reports.size(), 1u);
    flag->clear(); // a cleared shared flag lets the same engine search again
    log.then = nullptr;
    EXPECT_THAT(find("*"), ::testing::SizeIs(5));
}

TEST_F(SearchTest, NamesThatAreNotUtf8AreFoundUnchanged)
{
    const std::string bad = "caf\xE9.txt";
    const std::string accented = "caf\xC3\xA9.txt";
    write_file(bad, "x");
    write_file(accented, "x");
    EXPECT_THAT(find("caf?.txt"), UnorderedElementsAre(bad, accented));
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
    const auto text = test::run_with_unreadable_folder(path("locked"), [&]() -> std::string {
        std::string out;
        const SearchResults results = SearchEngine().search(criteria(root(), "*.txt"));
        for (const fs::path& p : results.files)
            out += p.lexically_relative(root()).string() + ";";
        return out + " unreadable " + std::to_string(results.unreadable_folders);
    });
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
    EXPECT_EQ(static_cast<std::int64_t>(engine.search(criteria(top())).files.size()), deep().totals().files);
}

} // namespace
} // namespace brisolt
