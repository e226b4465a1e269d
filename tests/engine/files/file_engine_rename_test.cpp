/*
 * Exercises batch renaming in FileEngine with real files in a temporary tree. A test builds a
 * RenameOperation, compares the old and new paths of the preview with the expected ones, then runs
 * the same operation and checks counts, messages and the folder listing. The two can differ on
 * purpose, since the run looks at the disk as it goes while the preview plans against the disk as
 * it stands. The later tests, on a fixture with a fixed time zone, cover ordering, numbering,
 * regular expressions, date tokens and letter case.
 */
#include "engine/files/file_engine.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/exif_jpeg.h"
#include "tests/support/operation_summary.h"
#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::Report;
using test::summary;

// The mode is left at its default, which is the one that puts the prefix in front. An empty text
// therefore gives an operation that changes no name.
RenameOperation prefix(const std::string& text)
{
    RenameOperation operation;
    operation.prefix = text;
    return operation;
}

// The extension is not added by itself in this mode: a pattern has to contain {ext} or spell the
// extension out.
RenameOperation custom(const std::string& pattern)
{
    RenameOperation operation;
    operation.mode = "custom";
    operation.custom_pattern = pattern;
    return operation;
}

class FileEngineRenameTest : public test::TempTree
{
protected:
    /// Absolute paths of `names` inside the tree.
    std::vector<fs::path> paths(const std::vector<std::string>& names) const
    {
        std::vector<fs::path> result;
        for (const auto& name : names)
            result.push_back(path(name));
        return result;
    }

    using PairNames = std::vector<std::pair<std::string, std::string>>;

    // Turns pairs of old and new names into full paths, in the order given. The order matters,
    // because the comparisons with previews and results go entry by entry.
    PathPairs pairs(const PairNames& names) const
    {
        PathPairs result;
        for (const auto& [from, to] : names)
            result.emplace_back(path(from), path(to));
        return result;
    }

    FileEngine engine;
    test::ProgressLog log;
};

TEST_F(FileEngineRenameTest, PrefixBatchPreviewsThenRenames)
{
    make_tree({}, {"a.txt", "b.jpg"});
    const auto files = paths({"a.txt", "b.jpg"});
    const auto expected = pairs({{"a.txt", "2024_a.txt"}, {"b.jpg", "2024_b.jpg"}});
    // The preview has to be asked before the run, while the files still have their old names.
    EXPECT_EQ(engine.preview_rename(files, prefix("2024_")), expected);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"a.txt", "b.jpg"})) << "the preview changes nothing";

    log.attach(engine);
    const OperationResult result = engine.execute_rename(files, prefix("2024_"));
    EXPECT_EQ(summary(result), "total=2 successful=2 failed=0 skipped=0 cancelled=0");
    EXPECT_EQ(result.operations, expected);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"2024_a.txt", "2024_b.jpg"}));
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{{0, 2, "Renombrando 1 de 2 · a.txt"}, {1, 2, "Renombrando 2 de 2 · b.jpg"}, {2, 2, ""}}));
}

TEST_F(FileEngineRenameTest, MissingFileKeepsTheNumbersOfTheOthers)
{
    make_tree({}, {"b.txt", "c.txt"});
    RenameOperation operation;
    operation.mode = "number";
    const auto files = paths({"a.txt", "b.txt", "c.txt"});
    // A number belongs to the position in the list, not to the files that succeed. b.txt is second
    // and gets 02 although a.txt does not exist, so a missing file does not shift the names of the
    // others.
    EXPECT_EQ(engine.preview_rename(files, operation), pairs({{"b.txt", "b_02.txt"}, {"c.txt", "c_03.txt"}}));

    log.attach(engine);
    const OperationResult result = engine.execute_rename(files, operation);
    EXPECT_EQ(summary(result), "total=3 successful=2 failed=1 skipped=0 cancelled=0\na.txt: File not found");
    EXPECT_EQ(result.errors.front().first, path("a.txt").native()) << "the path as it was passed in";
    // The missing file at position 0 is not announced, so the first report is already the one for
    // position 1.
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{{1, 3, "Renombrando 2 de 3 · b.txt"}, {2, 3, "Renombrando 3 de 3 · c.txt"}, {3, 3, ""}}));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"b_02.txt", "c_03.txt"}));
}

TEST_F(FileEngineRenameTest, CollisionsTakeNumberedNames)
{
    make_tree({}, {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "foto.jpg"});
    write_file("foto.jpg", "already here");
    const auto files = paths({"IMG_1.jpg", "IMG_2.jpg"});
    // foto.jpg is taken on disk, so the first file gets foto_1.jpg. The second collides with both
    // the file on disk and the name just planned, and gets foto_2.jpg.
    EXPECT_EQ(engine.preview_rename(files, custom("foto{ext}")),
              pairs({{"IMG_1.jpg", "foto_1.jpg"}, {"IMG_2.jpg", "foto_2.jpg"}}));
    const OperationResult result = engine.execute_rename(files, custom("foto{ext}"));
    EXPECT_EQ(result.successful, 2);
    EXPECT_EQ(read_all("foto.jpg"), "already here");
    // IMG_3.jpg was not in the batch and keeps its name.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"IMG_3.jpg", "foto.jpg", "foto_1.jpg", "foto_2.jpg"}));
}

TEST_F(FileEngineRenameTest, PatternWithoutPlaceholdersNumbersEveryFileInOrder)
{
    make_tree({}, {"foto.jpg", "foto_2.jpg"});
    std::vector<std::string> names;
    PairNames expected;
    for (int index = 0; index < 500; ++index) {
        names.push_back("IMG_" + std::to_string(index) + ".jpg");
        write_file(names.back());
        // foto.jpg and foto_2.jpg are on disk already.
        const int counter = index == 0 ? 1 : index + 2;
        // Index 0 gives foto_1.jpg. Index 1 would be next with foto_2.jpg, which is on disk, so it
        // moves on to foto_3.jpg, and index 499 ends at foto_501.jpg.
        expected.emplace_back(names.back(), "foto_" + std::to_string(counter) + ".jpg");
    }
    EXPECT_EQ(engine.preview_rename(paths(names), custom("foto.jpg")), pairs(expected));
}

TEST_F(FileEngineRenameTest, ExecutionSeesTargetsVacatedByEarlierRenames)
{
    write_file("1.txt", "one");
    write_file("2.txt", "two");
    const auto files = paths({"1.txt", "2.txt"});
    // {index} counts from 0, so 2.txt wants the name 1.txt. While the preview runs that file is
    // still there, and the planned name becomes 1_1.txt.
    EXPECT_EQ(engine.preview_rename(files, custom("{index}{ext}")), pairs({{"1.txt", "0.txt"}, {"2.txt", "1_1.txt"}}));
    const OperationResult result = engine.execute_rename(files, custom("{index}{ext}"));
    // In the run 1.txt has already become 0.txt when the turn of 2.txt comes, so the plain name is
    // free. The result can be simpler than the preview promised.
    EXPECT_EQ(result.operations, pairs({{"1.txt", "0.txt"}, {"2.txt", "1.txt"}}));
    EXPECT_EQ(read_all("0.txt"), "one");
    EXPECT_EQ(read_all("1.txt"), "two");
}

TEST_F(FileEngineRenameTest, FileListedTwice)
{
    write_file("a.txt");
    const auto files = paths({"a.txt", "a.txt"});
    // The preview changes nothing on disk, so it sees the file both times and numbers the second
    // name.
    EXPECT_EQ(engine.preview_rename(files, prefix("x_")), pairs({{"a.txt", "x_a.txt"}, {"a.txt", "x_a_1.txt"}}));
    // In the run the first entry renames the file and the second no longer finds it. That is a
    // failure of the second entry, not of the batch.
    const OperationResult result = engine.execute_rename(files, prefix("x_"));
    EXPECT_EQ(summary(result), "total=2 successful=1 failed=1 skipped=0 cancelled=0\na.txt: File not found");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"x_a.txt"}));
}

TEST_F(FileEngineRenameTest, InvalidAndUnchangedNamesChangeNothing)
{
    make_tree({}, {"a.txt", "b.txt"});
    const auto files = paths({"a.txt", "b.txt"});
    struct Case
    {
        RenameOperation operation;
        const char* expected;
    };
    RenameOperation unknown_mode;
    unknown_mode.mode = "shout";
    // The first four names are refused and count as failed. An unknown mode and an empty prefix
    // leave the names as they were, which counts as skipped. With 260 letters in front, "a.txt"
    // comes to 265 bytes, over the limit of 255.
    const Case cases[] = {
        {custom(""), "total=2 successful=0 failed=2 skipped=0 cancelled=0\na.txt: Generated name is empty\n"
                     "b.txt: Generated name is empty"},
        {custom("{name}."), "total=2 successful=0 failed=2 skipped=0 cancelled=0\n"
                            "a.txt: Generated name cannot end with a space or period\n"
                            "b.txt: Generated name cannot end with a space or period"},
        {prefix("12:30 "), "total=2 successful=0 failed=2 skipped=0 cancelled=0\n"
                           "a.txt: Generated name contains invalid characters\n"
                           "b.txt: Generated name contains invalid characters"},
        {prefix(std::string(260, 'p')), "total=2 successful=0 failed=2 skipped=0 cancelled=0\n"
                                        "a.txt: Generated name is longer than 255 bytes\n"
                                        "b.txt: Generated name is longer than 255 bytes"},
        {unknown_mode, "total=2 successful=0 failed=0 skipped=2 cancelled=0"},
        {prefix(""), "total=2 successful=0 failed=0 skipped=2 cancelled=0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(engine.preview_rename(files, c.operation).empty()) << c.expected;
        EXPECT_EQ(summary(engine.execute_rename(files, c.operation)), c.expected);
        // The cases share one pair of files, so a case that renamed something would also spoil the
        // ones after it.
        EXPECT_EQ(list_tree(), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

TEST_F(FileEngineRenameTest, ChangeOfCaseOnlyIsARealRenameHere)
{
    write_file("Foto.jpg");
    RenameOperation operation;
    operation.mode = "replace";
    operation.find_text = "F";
    operation.replace_text = "f";
    // Where letter case counts, Foto.jpg and foto.jpg are two different names, so the file must
    // not be taken for unchanged or for a collision with itself.
    EXPECT_EQ(engine.execute_rename(paths({"Foto.jpg"}), operation).successful, 1);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"foto.jpg"}));
}

TEST_F(FileEngineRenameTest, ItemAtTheTargetSurvivesAndTheFileFails)
{
    // A broken link is absent for the free-target test, yet it is an entry that the
    // rename must not replace: the same road as a file that appears meanwhile.
    write_file("a.txt", "A");
    make_symlink("x_a.txt", "nowhere");
    EXPECT_EQ(engine.preview_rename(paths({"a.txt"}), prefix("x_")), pairs({{"a.txt", "x_a.txt"}}));
    const OperationResult result = engine.execute_rename(paths({"a.txt"}), prefix("x_"));
    EXPECT_EQ(summary(result), "total=1 successful=0 failed=1 skipped=0 cancelled=0\na.txt: File exists");
    EXPECT_EQ(read_all("a.txt"), "A");
    // Reads the link itself without following it, which shows that it was neither replaced nor
    // redirected.
    EXPECT_EQ(fs::read_symlink(path("x_a.txt")), "nowhere");
}

TEST_F(FileEngineRenameTest, NamesThatAreNotUtf8AreRefusedAndLeftAlone)
{
    // The byte E9 followed by a period is not valid UTF-8, though the file system accepts it as
    // part of a name.
    const std::string latin1 = "caf\xE9.txt";
    write_file(latin1, "bytes");
    write_file("ok.txt");
    const auto files = paths({latin1, "ok.txt"});
    // This form of the preview has no place for refusals, so the odd name is just absent.
    EXPECT_EQ(engine.preview_rename(files, prefix("x_")), pairs({{"ok.txt", "x_ok.txt"}}));

    log.attach(engine);
    const OperationResult result = engine.execute_rename(files, prefix("x_"));
    EXPECT_EQ(summary(result), "total=2 successful=1 failed=1 skipped=0 cancelled=0\n" + latin1 +
                                   ": Path is not valid UTF-8 and cannot be recorded in the history");
    EXPECT_EQ(read_all(latin1), "bytes") << "the file keeps its exact bytes";
    // The three bytes are the replacement character U+FFFD, standing in for the byte that cannot
    // be shown. This affects the message alone; the error entry above keeps the raw name.
    EXPECT_EQ(log.reports.front().message, "Renombrando 1 de 2 · caf\xEF\xBF\xBD.txt") << "shown, never raw";

    // Here the old name is valid and the new one is not: the byte FF from the prefix would end up
    // in the recorded target.
    EXPECT_EQ(summary(engine.execute_rename(paths({"x_ok.txt"}), prefix("\xFF"))),
              "total=1 successful=0 failed=1 skipped=0 cancelled=0\n"
              "x_ok.txt: Path is not valid UTF-8 and cannot be recorded in the history");
}

TEST_F(FileEngineRenameTest, ThePreviewNamesEveryFileTheRunWouldFailWithItsMessage)
{
    const std::string latin1 = "caf\xE9.txt";
    struct Case
    {
        RenameOperation operation;
        std::vector<std::string> names;
    };
    // Mixes good names with missing, unrecordable and invalid ones, in an order where refusals
    // stand between good files, because the refusals are compared with the errors of the run entry
    // by entry.
    const Case cases[] = {
        {prefix("x_"), {"a.txt", latin1, "gone.txt", "b.txt"}},
        {prefix("12:30 "), {"a.txt", latin1}},
        {prefix(""), {"a.txt", "gone.txt"}},
        {custom("same{ext}"), {"a.txt", "b.txt", latin1}},
    };
    for (const Case& c : cases) {
        // The run of a case renames files, so the tree is built afresh for the next one and
        // emptied again at the end of the loop.
        make_tree({}, {"a.txt", "b.txt"});
        write_file(latin1);
        const auto files = paths(c.names);

        // Has to come before the run, as it would otherwise look at the names that the run leaves
        // behind.
        const Preview preview = engine.preview_rename_with_refusals(files, c.operation);
        EXPECT_EQ(preview.pairs, engine.preview_rename(files, c.operation)) << c.names.size();
        const OperationResult result = engine.execute_rename(files, c.operation);

        std::vector<ErrorPair> refused;
        for (const auto& [file, reason] : preview.refused)
            refused.emplace_back(file.string(), reason);
        EXPECT_EQ(refused, result.errors) << "every file the run fails is named first, with the same message";
        // In the first case a.txt and b.txt are pairs, while the odd name and gone.txt are
        // refused: 2 + 2 + 0 makes the 4 files. No file may be lost or counted twice.
        EXPECT_EQ(preview.pairs.size() + preview.refused.size() + static_cast<std::size_t>(result.skipped),
                  files.size())
            << "each file is a pair, a refusal or unchanged";
        fs::remove_all(root());
        fs::create_directory(root());
    }
}

TEST_F(FileEngineRenameTest, PermissionFailureIsReportedPerFile)
{
    // The child needs to pass through the root folder to reach the locked one.
    fs::permissions(root(), fs::perms(0755));
    write_file("locked/a.txt", "A");
    fs::permissions(path("locked"), fs::perms(0755));
    fs::permissions(path("locked/a.txt"), fs::perms(0644));
    const auto files = paths({"locked/a.txt"});

    const auto report = test::run_unprivileged([&]() -> std::string {
        // Renaming needs write permission on the folder, not on the file, so the probe tries to
        // create an entry there. If it does not fail with EACCES, the run below would prove
        // nothing and the returned sentence makes the comparison fail.
        const int fd = ::open(path("locked/probe").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0 || errno != EACCES)
            return "the child can change the locked folder";
        FileEngine child_engine;
        return summary(child_engine.execute_rename(files, prefix("x_")));
    });

    ASSERT_TRUE(report.has_value()) << "the child could not run";
    EXPECT_EQ(*report, "total=1 successful=0 failed=1 skipped=0 cancelled=0\n"
                       "a.txt: Permission denied");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"locked/", "locked/a.txt"}));
}

TEST_F(FileEngineRenameTest, CancelFromTheCallbackStopsAfterTheCurrentFile)
{
    make_tree({}, {"a", "b", "c", "d", "e"});
    log.attach(engine);
    log.then = [this](const Report& report) {
        // Position 2 is the third file. It has been announced and is still renamed, so three
        // succeed, and the two after it count as cancelled rather than failed.
        if (report.current == 2 && report.total == 5)
            engine.cancel();
    };
    const OperationResult result = engine.execute_rename(paths({"a", "b", "c", "d", "e"}), prefix("x_"));
    EXPECT_EQ(summary(result), "total=5 successful=3 failed=0 skipped=0 cancelled=2");
    EXPECT_EQ(result.operations.size(), 3u);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"d", "e", "x_a", "x_b", "x_c"}));
    // Three announced files and the closing report, which carries the full total although two
    // files were not reached.
    ASSERT_EQ(log.reports.size(), 4u);
    EXPECT_EQ(log.reports.back(), (Report{5, 5, ""}));
}

TEST_F(FileEngineRenameTest, FlagSetBeforehandCancelsEverything)
{
    make_tree({}, {"a", "b"});
    log.attach(engine);
    // The flag is set before the run and must not be cleared at its start. No file is announced,
    // and the closing report is the one sign of the run.
    engine.cancel();
    const OperationResult result = engine.execute_rename(paths({"a", "b"}), prefix("x_"));
    EXPECT_EQ(summary(result), "total=2 successful=0 failed=0 skipped=0 cancelled=2");
    EXPECT_TRUE(result.operations.empty());
    EXPECT_EQ(log.reports, (std::vector<Report>{{2, 2, ""}}));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileEngineRenameTest, CountsAreGroupedByThousands)
{
    // Missing files are not announced, so one real file at position 999 is enough.
    std::vector<fs::path> files = paths(std::vector<std::string>(1234, "missing"));
    // Index 999 is the thousandth file. The report holds the plain 999, while the message counts
    // from 1 and writes 1,000.
    files[999] = write_file("foto.jpg");
    log.attach(engine);
    const OperationResult result = engine.execute_rename(files, prefix("x_"));
    EXPECT_EQ(result.failed, 1233);
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{999, 1234, "Renombrando 1,000 de 1,234 · foto.jpg"}, {1234, 1234, ""}}));
}

/// Sets the modification time of `file` to `seconds` since 1970 (negative before).
void set_modified(const fs::path& file, std::time_t seconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed assertion leaves this helper but not the test that called it, so the test would go
    // on with the wrong time.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

/// The rename tests below read local times: a fixed zone keeps their names the same on
/// every machine.
class RenameOptionsTest : public FileEngineRenameTest
{
protected:
    void SetUp() override
    {
        // An override replaces the SetUp of the base class, so that one has to be called by hand.
        FileEngineRenameTest::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    /// The new names of a preview, in its order ("a.txt>b.txt").
    std::vector<std::string> preview_names(const std::vector<std::string>& names, const RenameOperation& operation)
    {
        // Just the pairs are listed, so a file that is refused or unchanged shows up as a missing
        // entry. Folders are dropped, and a/x.txt appears as x.txt.
        std::vector<std::string> shown;
        for (const auto& [from, to] : engine.preview_rename_with_refusals(paths(names), operation).pairs)
            shown.push_back(from.filename().string() + ">" + to.filename().string());
        return shown;
    }
};

TEST_F(RenameOptionsTest, NumbersFollowTheChosenOrderInPreviewAndRun)
{
    make_tree({}, {"img10.jpg", "img2.jpg", "img1.jpg"});
    RenameOperation operation;
    operation.mode = "custom";
    operation.custom_pattern = "foto_{number}{ext}";
    operation.order = "name";
    const std::vector<std::string> names = {"img10.jpg", "img2.jpg", "img1.jpg"};
    // Digits are compared as numbers, so img2 comes before img10; plain text order would put img10
    // first. The pairs come in the chosen order, not in the order of the list.
    EXPECT_EQ(preview_names(names, operation),
              (std::vector<std::string>{"img1.jpg>foto_01.jpg", "img2.jpg>foto_02.jpg", "img10.jpg>foto_03.jpg"}));
    operation.descending = true;
    EXPECT_EQ(preview_names(names, operation),
              (std::vector<std::string>{"img10.jpg>foto_01.jpg", "img2.jpg>foto_02.jpg", "img1.jpg>foto_03.jpg"}));

    // Descending is still set, so the largest file gets number 1: img2 with 300 bytes, then img1
    // with 20, and img10 last.
    operation.order = "size";
    write_file("img2.jpg", std::string(300, 'x'));
    write_file("img1.jpg", std::string(20, 'x'));
    log.attach(engine);
    const OperationResult result = engine.execute_rename(paths(names), operation);
    EXPECT_EQ(result.operations,
              pairs({{"img2.jpg", "foto_01.jpg"}, {"img1.jpg", "foto_02.jpg"}, {"img10.jpg", "foto_03.jpg"}}));
    // The run also works through the files in sorted order, so the first one announced is
    // img2.jpg, which is second in the list.
    EXPECT_EQ(log.reports.front(), (Report{0, 3, "Renombrando 1 de 3 · img2.jpg"}));
}

TEST_F(RenameOptionsTest, StepAndNumberingPerFolder)
{
    make_tree({"a", "b"}, {"a/x.txt", "b/y.txt", "a/z.txt"});
    RenameOperation operation;
    operation.mode = "number";
    operation.start_number = 10;
    operation.step = 5;
    const std::vector<std::string> names = {"a/x.txt", "b/y.txt", "a/z.txt"};
    // One count runs through the whole list: 10, 15, 20, whatever the folder.
    EXPECT_EQ(preview_names(names, operation),
              (std::vector<std::string>{"x.txt>x_10.txt", "y.txt>y_15.txt", "z.txt>z_20.txt"}));
    // Now each folder has its own count. x.txt and z.txt in "a" get 10 and 15, although y.txt from
    // "b" stands between them and starts its own count at 10.
    operation.number_per_folder = true;
    EXPECT_EQ(preview_names(names, operation),
              (std::vector<std::string>{"x.txt>x_10.txt", "y.txt>y_10.txt", "z.txt>z_15.txt"}));
}

TEST_F(RenameOptionsTest, RegularExpressionReplaceWithGroupsAndItsStatuses)
{
    make_tree({}, {"IMG_2024_0001.jpg", "notes.txt"});
    RenameOperation operation;
    operation.mode = "replace";
    operation.use_regex = true;
    // The final $ matches right after the digits, so the expression is tried on the name without
    // ".jpg". The backslashes are doubled for the string literal.
    operation.find_text = "^IMG_(\\d{4})_(\\d+)$";
    operation.replace_text = "$1-$2";
    const Preview preview = engine.preview_rename_with_refusals(paths({"IMG_2024_0001.jpg", "notes.txt"}), operation);
    EXPECT_EQ(preview.pairs, pairs({{"IMG_2024_0001.jpg", "2024-0001.jpg"}}));
    // The preview names a file that the expression does not match as refused, with a reason. The
    // run below counts the same file as skipped, so here the refusals and the errors of the run
    // differ.
    EXPECT_EQ(preview.refused, (std::vector<RefusedFile>{{path("notes.txt"), "Regular expression matches nothing"}}));

    // A run passes over the file the expression does not match.
    const OperationResult result = engine.execute_rename(paths({"IMG_2024_0001.jpg", "notes.txt"}), operation);
    EXPECT_EQ(summary(result), "total=2 successful=1 failed=0 skipped=1 cancelled=0");

    operation.find_text = "(unclosed";
    const Preview invalid = engine.preview_rename_with_refusals(paths({"notes.txt"}), operation);
    ASSERT_EQ(invalid.refused.size(), 1u);
    // rfind with position 0 checks that the message starts with this text. What follows describes
    // the mistake in the expression and is left open.
    EXPECT_EQ(invalid.refused[0].second.rfind("Invalid regular expression: ", 0), 0u) << invalid.refused[0].second;
    const OperationResult refused = engine.execute_rename(paths({"notes.txt"}), operation);
    EXPECT_EQ(refused.failed, 1);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"2024-0001.jpg", "notes.txt"}));
}

TEST_F(RenameOptionsTest, ANestedRepetitionOnALongNameStaysQuick)
{
    // The "!" after 200 letters keeps $ from matching. An engine that tries the ways of splitting
    // the letters between the two plus signs would double its work with each letter and not come
    // to an end.
    const std::string stem(200, 'a');
    make_tree({}, {stem + "!.txt"});
    RenameOperation operation;
    operation.mode = "replace";
    operation.use_regex = true;
    operation.find_text = "(a+)+$";
    const Preview preview = engine.preview_rename_with_refusals(paths({stem + "!.txt"}), operation);
    EXPECT_TRUE(preview.pairs.empty());
    // The file has to be named as refused rather than dropped in silence.
    EXPECT_EQ(preview.refused.size(), 1u);
}

TEST_F(RenameOptionsTest, DateTokensAndWhatTheValidationRefuses)
{
    make_tree({}, {"old.txt", "far.txt", "photo.jpg", "plain.jpg"});
    set_modified(path("old.txt"), -86'400 * 365);               // 1969
    set_modified(path("far.txt"), 4'102'444'800 + 86'400 * 40); // 2100-02-10
    // Writing a file changes its modification time, so the contents come first and the time is set
    // afterwards.
    write_file("photo.jpg", test::jpeg_taken_at("2019:07:14 10:20:30"));
    set_modified(path("photo.jpg"), 0);
    set_modified(path("plain.jpg"), 86'400);
    RenameOperation operation;
    operation.mode = "custom";
    operation.custom_pattern = "{date}_{name}{ext}";
    EXPECT_EQ(preview_names({"old.txt"}, operation), (std::vector<std::string>{"old.txt>{date}_old.txt"}))
        << "braces are copied as they are unless date tokens are asked for";
    operation.date_tokens = true;
    // Both dates lie outside the range of a signed 32-bit time that starts at 0: one is negative
    // and the other is past 2038.
    EXPECT_EQ(preview_names({"old.txt", "far.txt"}, operation),
              (std::vector<std::string>{"old.txt>1969-01-01_old.txt", "far.txt>2100-02-10_far.txt"}));

    operation.custom_pattern = "{photo:%Y%m%d_%H%M%S} {date:%y}{ext}";
    const Preview preview = engine.preview_rename_with_refusals(paths({"photo.jpg", "plain.jpg"}), operation);
    // {photo} takes the time from the metadata, while {date} in the same name takes the
    // modification time, whose year is 1970 and gives 70. plain.jpg has no metadata, so both
    // tokens use its modification time, 1970-01-02.
    EXPECT_EQ(preview.pairs, pairs({{"photo.jpg", "20190714_102030 70.jpg"}, {"plain.jpg", "19700102_000000 70.jpg"}}));
    EXPECT_EQ(preview.notes, (std::vector<PairNote>{{1, "No photo date: modification date used"}}));

    // A format that writes a colon gives a name the validation refuses; braces that are no
    // token stay as they are.
    operation.custom_pattern = "{date:%H:%M}{ext}";
    // old.txt was set to midnight, so the format writes "00:00", and the colon is what gets
    // refused.
    EXPECT_EQ(engine.preview_rename_with_refusals(paths({"old.txt"}), operation).refused,
              (std::vector<RefusedFile>{{path("old.txt"), "Generated name contains invalid characters"}}));
    // "{dated}" merely begins like a token and is copied. "{date" has no closing brace before the
    // next token, so it is copied too, and {ext} after it still becomes ".txt".
    operation.custom_pattern = "{dated}{date{ext}";
    EXPECT_EQ(preview_names({"old.txt"}, operation), (std::vector<std::string>{"old.txt>{dated}{date.txt"}));

    // Without a format the token writes year, month and day, joined by hyphens.
    operation.custom_pattern = "{photo}{ext}";
    const OperationResult result = engine.execute_rename(paths({"photo.jpg"}), operation);
    EXPECT_EQ(result.operations, pairs({{"photo.jpg", "2019-07-14.jpg"}}));
}

TEST_F(RenameOptionsTest, ATokenWithoutAValueRefusesTheFile)
{
    // The time of a file that vanished between the listing and its turn cannot be read.
    const fs::path gone = path("gone.txt");
    RenameOperation operation = custom("{date}{ext}");
    operation.date_tokens = true;
    NameContext context;
    // Facts that have not been read hold no time. The context keeps a pointer to them, so they
    // must outlive the call below.
    FileFacts unreadable;
    context.facts = &unreadable;
    // Called directly, because the engine would report a missing file as not found before it came
    // to the name.
    const GeneratedName name = generate_name(gone, operation, context);
    EXPECT_EQ(name.refusal, "Token {date} has no value");
}

TEST_F(RenameOptionsTest, LetterCaseAndWhatAModeAppliesTo)
{
    make_tree({}, {"Mi Foto.JPEG", "README"});
    RenameOperation operation;
    operation.mode = "replace";
    // "JPEG" becomes "JPG" first and "jpg" after that. With the case changed first, "JPEG" would
    // no longer be found. README has no extension to work on, stays unchanged and is absent from
    // the list.
    operation.find_text = "JPEG"; // the case is changed after the replace
    operation.replace_text = "JPG";
    operation.applies_to = "extension";
    operation.letter_case = "lower";
    operation.case_applies_to = "extension";
    EXPECT_EQ(preview_names({"Mi Foto.JPEG", "README"}, operation),
              (std::vector<std::string>{"Mi Foto.JPEG>Mi Foto.jpg"}));

    operation.mode = "suffix";
    operation.suffix = ".bak";
    operation.applies_to = "both";
    operation.letter_case = "upper";
    operation.case_applies_to = "name";
    // ".bak" has become the extension when the case is applied to the name.
    EXPECT_EQ(preview_names({"README"}, operation), (std::vector<std::string>{"README>README.bak"}));

    // An empty prefix adds nothing, so from here on the letter case alone changes the name.
    operation.mode = "prefix";
    operation.prefix = "";
    operation.applies_to = "name";
    operation.letter_case = "title";
    operation.case_applies_to = "both";
    // With "both" the extension is treated as a word of its own, and JPEG turns into Jpeg.
    EXPECT_EQ(preview_names({"Mi Foto.JPEG"}, operation), (std::vector<std::string>{"Mi Foto.JPEG>Mi Foto.Jpeg"}));
    // "sentence" keeps the first capital and lowers the rest of the name, so "Foto" becomes
    // "foto"; the extension is outside its reach this time.
    operation.letter_case = "sentence";
    operation.case_applies_to = "name";
    EXPECT_EQ(preview_names({"Mi Foto.JPEG"}, operation), (std::vector<std::string>{"Mi Foto.JPEG>Mi foto.JPEG"}));
}

} // namespace
} // namespace brisolt
