/*
 * Exercises how FileEngine sorts files into a destination folder, with real files in a temporary
 * tree. Most tests describe the move with into(), compare the source and target pairs of the
 * preview with expected paths, then execute the same operation and check the result, the folder
 * listing and the file contents. Where progress or cancelling matters, the log is attached to the
 * engine before the run, and its callback may cancel from inside. Other tests cover refusals,
 * permission errors, moves between volumes, and placement by date or by an edited category map.
 */
#include "engine/files/file_engine.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "tests/support/exif_jpeg.h"
#include "tests/support/move_hook.h"
#include "tests/support/operation_summary.h"
#include "tests/support/progress_log.h"
#include "tests/support/second_volume.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::Report;
using test::summary;

// Sets the three basic choices and leaves the other fields of MoveOperation at their defaults;
// tests that need photo dates or a category map set them on the returned value.
MoveOperation into(const fs::path& folder, const std::string& mode = "extension", bool subfolders = true)
{
    MoveOperation operation;
    operation.mode = mode;
    operation.target_dir = folder;
    operation.create_subfolders = subfolders;
    return operation;
}

struct SubfolderCase
{
    const char* label;
    const char* file;
    const char* by_extension;
    const char* by_category;
};

// Just the last extension counts, so "archive.tar.gz" goes to "gz". A period at the very start or
// end of the name makes no extension. The folder name is put in lower case, also for accented and
// Greek letters, while the file keeps its own spelling.
const SubfolderCase SUBFOLDER_CASES[] = {
    {"upper_case_extension", "photo.JPG", "jpg/photo.JPG", "images/photo.JPG"},
    {"double_extension", "archive.tar.gz", "gz/archive.tar.gz", "archives/archive.tar.gz"},
    {"no_extension", "README", "no_extension/README", "other/README"},
    {"lone_period", "notes.", "no_extension/notes.", "other/notes."},
    {"dotfile", ".bashrc", "no_extension/.bashrc", "other/.bashrc"},
    {"unknown_extension", "data.xyz", "xyz/data.xyz", "other/data.xyz"},
    {"accented_name", "canción.MP3", "mp3/canción.MP3", "audio/canción.MP3"},
    {"accented_extension", "Été.ÉPUB", "épub/Été.ÉPUB", "other/Été.ÉPUB"},
    {"greek_extension", "ΦΩΤΟ.ΣΚ", "σκ/ΦΩΤΟ.ΣΚ", "other/ΦΩΤΟ.ΣΚ"},
};

class OrganizeSubfolderTest : public test::TempTree, public ::testing::WithParamInterface<SubfolderCase>
{
};

TEST_P(OrganizeSubfolderTest, PreviewAndExecutionUseTheSubfolder)
{
    const SubfolderCase& c = GetParam();
    FileEngine engine;
    const fs::path file = write_file(fs::path("src") / c.file, "data");
    // A preview leaves the file where it is, so both modes can be asked about the same source. The
    // run below moves it away, which is why a single mode is executed.
    for (const auto& [mode, expected] : {std::pair{"extension", c.by_extension}, std::pair{"category", c.by_category}})
        EXPECT_EQ(engine.preview_organize({file}, into(path("D"), mode)), (PathPairs{{file, path("D") / expected}}))
            << mode;
    const OperationResult result = engine.execute_organize({file}, into(path("D"), "category"));
    EXPECT_EQ(result.operations, (PathPairs{{file, path("D") / c.by_category}}));
    EXPECT_EQ(read_all(fs::path("D") / c.by_category), "data");
}

INSTANTIATE_TEST_SUITE_P(Files, OrganizeSubfolderTest, ::testing::ValuesIn(SUBFOLDER_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

class FileEngineOrganizeTest : public test::TempTree
{
protected:
    FileEngine engine;
    test::ProgressLog log;
};

TEST_F(FileEngineOrganizeTest, WithoutSubfoldersEverythingGoesStraightIn)
{
    const fs::path a = write_file("src/a.jpg");
    const fs::path b = write_file("src/b.txt");
    const PathPairs straight{{a, path("D/a.jpg")}, {b, path("D/b.txt")}};
    EXPECT_EQ(engine.preview_organize({a, b}, into(path("D"), "extension", false)), straight);
    // "by-date" is not a mode that yields a subfolder (the date mode is spelled "date"), so the
    // files go straight in even though subfolders are switched on.
    EXPECT_EQ(engine.preview_organize({a, b}, into(path("D"), "by-date")), straight);
    EXPECT_FALSE(fs::exists(path("D"))) << "the preview creates nothing";
    EXPECT_EQ(engine.execute_organize({a, b}, into(path("D"), "by-date")).operations, straight);
    // The source folder stays behind after its last file has left.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"D/", "D/a.jpg", "D/b.txt", "src/"}));
}

TEST_F(FileEngineOrganizeTest, SameNamesFromTwoFoldersAreNumbered)
{
    const fs::path a = write_file("a/foto.jpg", "from a");
    const fs::path b = write_file("b/foto.jpg", "from b");
    // Nothing exists under D yet, so the second name collides with the target planned for the
    // first file, not with one on disk. The preview has to remember the targets it has handed out.
    EXPECT_EQ(engine.preview_organize({a, b}, into(path("D"))),
              (PathPairs{{a, path("D/jpg/foto.jpg")}, {b, path("D/jpg/foto_1.jpg")}}));

    // With foto.jpg on disk the numbering moves up by one: the first file takes foto_1.jpg and the
    // second finds both names taken and gets foto_2.jpg.
    write_file("D/jpg/foto.jpg", "already there");
    const PathPairs expected{{a, path("D/jpg/foto_1.jpg")}, {b, path("D/jpg/foto_2.jpg")}};
    EXPECT_EQ(engine.preview_organize({a, b}, into(path("D"))), expected);
    const OperationResult result = engine.execute_organize({a, b}, into(path("D")));
    EXPECT_EQ(result.operations, expected);
    EXPECT_EQ(read_all("D/jpg/foto.jpg"), "already there");
    EXPECT_EQ(read_all("D/jpg/foto_1.jpg"), "from a");
    EXPECT_EQ(read_all("D/jpg/foto_2.jpg"), "from b");
}

TEST_F(FileEngineOrganizeTest, ExtensionsDifferingOnlyInLetterCaseShareOneFolder)
{
    const fs::path upper = write_file("src/Été.ÉPUB", "upper");
    const fs::path lower = write_file("src/b.épub", "lower");
    // Both "ÉPUB" and "épub" become the folder "épub". Changing the case of ASCII letters alone
    // would leave "É" as it is and split the files over two folders.
    const OperationResult result = engine.execute_organize({upper, lower}, into(path("D")));
    EXPECT_EQ(result.operations, (PathPairs{{upper, path("D/épub/Été.ÉPUB")}, {lower, path("D/épub/b.épub")}}));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"D/", "D/épub/", "D/épub/b.épub", "D/épub/Été.ÉPUB", "src/"}));
    EXPECT_EQ(read_all("D/épub/Été.ÉPUB"), "upper");
    EXPECT_EQ(read_all("D/épub/b.épub"), "lower");
}

TEST_F(FileEngineOrganizeTest, FilesAlreadyInPlaceAreSkipped)
{
    const fs::path here = write_file("D/a.txt");
    const fs::path sorted = write_file("D/jpg/b.jpg");
    EXPECT_TRUE(engine.preview_organize({here}, into(path("D"), "none")).empty());
    EXPECT_TRUE(engine.preview_organize({sorted}, into(path("D"))).empty());
    // Without subfolders the target of D/a.txt is its own path, which counts as skipped, while
    // D/jpg/b.jpg has the target D/b.jpg and is moved.
    EXPECT_EQ(summary(engine.execute_organize({here, sorted}, into(path("D"), "extension", false))),
              "total=2 successful=1 failed=0 skipped=1 cancelled=0")
        << "b.jpg leaves its subfolder";
    // After the run above b.jpg lives directly in D, so a second run finds both files in place and
    // does nothing.
    EXPECT_EQ(summary(engine.execute_organize({here, path("D/b.jpg")}, into(path("D"), "none"))),
              "total=2 successful=0 failed=0 skipped=2 cancelled=0");
}

TEST_F(FileEngineOrganizeTest, DestinationReachedThroughALinkToTheFilesFolderIsInPlace)
{
    const fs::path a = write_file("S/a.jpg", "A");
    const fs::path b = write_file("S/jpg/b.jpg", "B");
    make_symlink("L", "S");
    // The target L/a.jpg and the source S/a.jpg are different spellings of one file. Comparing the
    // paths as text would take the file for a stranger at its own target, so links have to be
    // resolved first.
    EXPECT_TRUE(engine.preview_organize({a}, into(path("L"), "none")).empty());
    EXPECT_TRUE(engine.preview_organize({b}, into(path("L"))).empty());
    const std::string skipped = "total=1 successful=0 failed=0 skipped=1 cancelled=0";
    EXPECT_EQ(summary(engine.execute_organize({a}, into(path("L"), "none"))), skipped);
    EXPECT_EQ(summary(engine.execute_organize({b}, into(path("L")))), skipped) << "L/jpg is S/jpg";
    // The same the other way round: here the source goes through the link and the destination is
    // the real folder.
    EXPECT_EQ(summary(engine.execute_organize({path("L/a.jpg")}, into(path("S"), "none"))), skipped)
        << "the file named through the link";
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"L", "S/", "S/a.jpg", "S/jpg/", "S/jpg/b.jpg"}));
    EXPECT_EQ(read_all("S/a.jpg"), "A");
}

TEST_F(FileEngineOrganizeTest, SkippedFileStillGetsItsFolder)
{
    // With a destination spelled differently ("D/./") the file is still recognised as in place.
    const fs::path file = write_file("D/README");
    const OperationResult result = engine.execute_organize({file}, into(path("D/./"), "extension", false));
    EXPECT_EQ(summary(result), "total=1 successful=0 failed=0 skipped=1 cancelled=0");
    // A missing file moves nothing and creates no subfolder either: the listing below has no
    // D/no_extension/.
    EXPECT_TRUE(engine.execute_organize({path("missing")}, into(path("D"))).operations.empty());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"D/", "D/README"}));
}

TEST_F(FileEngineOrganizeTest, MissingFileIsNotAnnounced)
{
    const fs::path first = write_file("src/one.txt");
    const fs::path third = write_file("src/three.png");
    log.attach(engine);
    const OperationResult result = engine.execute_organize({first, path("src/two.txt"), third}, into(path("D")));
    EXPECT_EQ(summary(result), "total=3 successful=2 failed=1 skipped=0 cancelled=0\ntwo.txt: File not found");
    // The number is the position counted from 0, while the message counts from 1. The missing file
    // at position 1 fails before it would be announced, so the reports go from 0 to 2, and the
    // total still includes it.
    EXPECT_EQ(log.reports,
              (std::vector<Report>{
                  {0, 3, "Organizando 1 de 3 · one.txt"}, {2, 3, "Organizando 3 de 3 · three.png"}, {3, 3, ""}}));
    EXPECT_EQ(list_tree(),
              (std::vector<std::string>{"D/", "D/png/", "D/png/three.png", "D/txt/", "D/txt/one.txt", "src/"}));
}

TEST_F(FileEngineOrganizeTest, FolderBlockedByAFileFailsOnlyItsFiles)
{
    // Creating the folder D/jpg must fail because a file has that name. b.txt stands between the
    // two blocked files to show that a failure does not end the batch.
    write_file("D/jpg", "a file where the folder should be");
    const fs::path a = write_file("src/a.jpg");
    const fs::path b = write_file("src/b.txt");
    const fs::path c = write_file("src/c.jpg");
    const OperationResult result = engine.execute_organize({a, b, c}, into(path("D")));
    EXPECT_EQ(summary(result), "total=3 successful=1 failed=2 skipped=0 cancelled=0\n"
                               "a.jpg: Not a directory\nc.jpg: Not a directory");
    EXPECT_EQ(result.operations, (PathPairs{{b, path("D/txt/b.txt")}}));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(c));
}

TEST_F(FileEngineOrganizeTest, ItemAtTheTargetSurvivesAndTheFileFails)
{
    const fs::path file = write_file("src/a.txt", "A");
    fs::create_directory(path("D"));
    make_symlink("D/a.txt", "nowhere"); // absent for the free-target test, yet never replaced
    // An existence test follows the link, finds no target and takes the name for free, so a.txt is
    // not turned into a_1.txt. The move itself then meets the entry and has to fail instead of
    // overwriting it.
    const OperationResult result = engine.execute_organize({file}, into(path("D"), "none"));
    EXPECT_EQ(summary(result), "total=1 successful=0 failed=1 skipped=0 cancelled=0\na.txt: File exists");
    EXPECT_EQ(read_all("src/a.txt"), "A");
    EXPECT_TRUE(fs::is_symlink(path("D/a.txt")));
}

TEST_F(FileEngineOrganizeTest, PathsThatAreNotUtf8AreRefused)
{
    // The byte E9 followed by a period is not valid UTF-8. The escape ends at the period because
    // that is no hexadecimal digit; a letter from a to f in its place would be read as part of the
    // escape.
    const fs::path odd = write_file("src/caf\xE9.txt", "bytes");
    const fs::path fine = write_file("src/ok.txt");
    // The plain preview leaves the refused file out without a word; the run below counts it as
    // failed and gives the reason.
    EXPECT_EQ(engine.preview_organize({odd, fine}, into(path("D"))), (PathPairs{{fine, path("D/txt/ok.txt")}}));
    const OperationResult result = engine.execute_organize({odd, fine}, into(path("D")));
    EXPECT_EQ(summary(result), "total=2 successful=1 failed=1 skipped=0 cancelled=0\n"
                               "caf\xE9.txt: Path is not valid UTF-8 and cannot be recorded in the history");
    EXPECT_EQ(read_all("src/caf\xE9.txt"), "bytes");

    const fs::path other = write_file("src/other.txt");
    // The source is fine here, but the target path would contain the byte FF, which cannot occur
    // in UTF-8, and both ends of a move are recorded.
    EXPECT_TRUE(engine.preview_organize({other}, into(path("\xFF"))).empty());
    EXPECT_EQ(engine.execute_organize({other}, into(path("\xFF"))).failed, 1) << "a destination counts as well";
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(FileEngineOrganizeTest, PermissionFailureIsReportedPerFile)
{
    // The child must be able to walk through the root folder to reach src and D. The modes below
    // open src and the file to everyone, so that D alone can stand in the way.
    fs::permissions(root(), fs::perms(0755));
    const fs::path file = write_file("src/a.txt", "A");
    fs::create_directories(path("D"));
    fs::permissions(path("src"), fs::perms(0777));
    fs::permissions(file, fs::perms(0666));
    fs::permissions(path("D"), fs::perms(0755)); // the child may not add to D

    const auto report = test::run_unprivileged([&]() -> std::string {
        // The probe must fail with EACCES, otherwise the run below would prove nothing. A returned
        // sentence does not match the expected summary and so shows up as the reason of the
        // failure.
        if (::mkdir(path("D/probe").c_str(), 0700) == 0 || errno != EACCES)
            return "the child can change the destination";
        FileEngine child_engine;
        // The files are sorted by extension, so the first thing denied is the creation of D/txt,
        // before the file itself is touched.
        return summary(child_engine.execute_organize({file}, into(path("D"))));
    });

    ASSERT_TRUE(report.has_value()) << "the child could not run";
    EXPECT_EQ(*report, "total=1 successful=0 failed=1 skipped=0 cancelled=0\n"
                       "a.txt: Permission denied");
    EXPECT_EQ(read_all("src/a.txt"), "A");
}

TEST_F(FileEngineOrganizeTest, CancelFromTheCallbackStopsAfterTheCurrentFile)
{
    std::vector<fs::path> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        files.push_back(write_file(fs::path("src") / name));
    log.attach(engine);
    log.then = [this](const Report& report) {
        // Position 1 is the second file. It was announced before the flag was set and is still
        // moved; the flag takes effect before the third, so c.txt and d.txt count as cancelled.
        if (report.current == 1 && report.total == 4)
            engine.cancel();
    };
    const OperationResult result = engine.execute_organize(files, into(path("D")));
    EXPECT_EQ(summary(result), "total=4 successful=2 failed=0 skipped=0 cancelled=2");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"D/", "D/txt/", "D/txt/a.txt", "D/txt/b.txt", "src/", "src/c.txt",
                                                     "src/d.txt"}));
    // Two announced files and the closing report, which gives the full total even after a cancel.
    EXPECT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports.back(), (Report{4, 4, ""}));
}

TEST_F(FileEngineOrganizeTest, MovesAcrossVolumesKeepingTheModificationTime)
{
    // A plain rename cannot cross from one file system to another, so the contents have to be
    // copied and the source removed. Without a second volume this route cannot be reached and the
    // test is skipped.
    const test::SecondVolumeFolder other;
    if (!other.available())
        GTEST_SKIP() << other.reason();
    const fs::path file = write_file("src/song.mp3", std::string(200'000, 's'));
    // The first entry is the access time, the second the modification time. The quarter of a
    // second shows that the part below whole seconds survives the copy too.
    const struct timespec times[2] = {{1'400'000'000, 0}, {1'500'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const OperationResult result = engine.execute_organize({file}, into(other.root(), "category"));
    EXPECT_EQ(result.operations, (PathPairs{{file, other.path("audio/song.mp3")}}));
    EXPECT_FALSE(fs::exists(file));
    struct stat moved
    {
    };
    ASSERT_EQ(::stat(other.path("audio/song.mp3").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_size, 200'000);
    EXPECT_EQ(moved.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(moved.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(FileEngineOrganizeTest, FileSavedOverWhileMovingAcrossVolumesFailsAndKeepsTheNewerVersion)
{
    const test::SecondVolumeFolder other;
    if (!other.available())
        GTEST_SKIP() << other.reason();
    const fs::path file = other.path("notes.txt");
    std::ofstream(file) << std::string(300'000, 'o');
    // The hook has to be in place before the run starts, because the source is saved over while
    // the move is under way.
    const test::MoveHookScope hook(test::save_newer_version);

    const OperationResult result = engine.execute_organize({file}, into(path("D"), "none"));
    EXPECT_EQ(summary(result),
              "total=1 successful=0 failed=1 skipped=0 cancelled=0\nnotes.txt: changed while being moved");
    EXPECT_TRUE(result.operations.empty()) << "nothing for the history";
    std::ifstream saved(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), test::NEWER_VERSION);
    // D was created for the move but holds no partial copy, and no leftover lies next to the
    // source either.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"D/"}));
    EXPECT_EQ(names_in(other.root()), (std::vector<std::string>{"notes.txt"}));
}

// The month of a timestamp depends on the time zone, so the zone is fixed before the folders are
// worked out. tzset makes the C library take up the changed variable.
TEST_F(FileEngineOrganizeTest, ByDateIntoYearAndMonthWithTheRuleOfEachFile)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const fs::path old = write_file("src/old.txt");
    const fs::path far = write_file("src/far.txt");
    const fs::path photo = write_file("src/photo.jpg", test::jpeg_taken_at("2019:07:14 10:20:30"));
    const fs::path plain = write_file("src/plain.jpg", "no metadata");
    // 200 days before 1970-01-01 is 1969-06-15, a negative time. The next value, 4,200,000,000, is
    // beyond the 2,147,483,647 of a signed 32-bit number, so a narrower type on the way would give
    // a wrong year.
    const struct timespec before_1970[2] = {{-86'400 * 200, 0}, {-86'400 * 200, 0}}; // 1969-06
    const struct timespec after_2100[2] = {{4'200'000'000, 0}, {4'200'000'000, 0}};  // 2103-02
    const struct timespec march_2024[2] = {{1'710'000'000, 0}, {1'710'000'000, 0}};  // 2024-03
    // std::pair deduces its types by value, so each array of two times becomes a pointer to its
    // first element, the form utimensat expects.
    for (const auto& [file, times] :
         {std::pair{old, before_1970}, {far, after_2100}, {photo, march_2024}, {plain, march_2024}})
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    MoveOperation operation = into(path("dest"), "date");
    const std::vector<fs::path> files = {old, far, photo, plain};
    Preview preview = engine.preview_organize_with_rules(files, operation);
    // photo_date is not set yet, so photo.jpg goes by its modification time to 2024/03 although
    // its metadata says 2019.
    EXPECT_EQ(preview.pairs, (PathPairs{{old, path("dest/1969/06/old.txt")},
                                        {far, path("dest/2103/02/far.txt")},
                                        {photo, path("dest/2024/03/photo.jpg")},
                                        {plain, path("dest/2024/03/plain.jpg")}}));
    // The first part of a note is the index of its pair in the preview, not a file name.
    EXPECT_EQ(preview.notes,
              (std::vector<PairNote>{
                  {0, "Modified 1969-06"}, {1, "Modified 2103-02"}, {2, "Modified 2024-03"}, {3, "Modified 2024-03"}}));

    operation.photo_date = true;
    FileFactsCache facts;
    preview = engine.preview_organize_with_rules({photo, plain}, operation, &facts);
    // The photo now follows its metadata to 2019/07. plain.jpg has none and falls back to its
    // modification time, and its note says so.
    EXPECT_EQ(preview.pairs,
              (PathPairs{{photo, path("dest/2019/07/photo.jpg")}, {plain, path("dest/2024/03/plain.jpg")}}));
    EXPECT_EQ(preview.notes,
              (std::vector<PairNote>{{0, "Photo taken 2019-07"}, {1, "No photo date: Modified 2024-03"}}));

    // The run is not given the facts cache of the preview, yet it must arrive at the same targets.
    const OperationResult result = engine.execute_organize({photo, plain}, operation);
    EXPECT_EQ(result.operations, preview.pairs);
    EXPECT_TRUE(fs::exists(path("dest/2019/07/photo.jpg")));
}

TEST_F(FileEngineOrganizeTest, AnEditedCategoryMapPlacesFilesAndNamesTheRule)
{
    // Starts from the built-in table and edits a copy, so extensions that are not touched, such as
    // .ods, keep their category.
    auto map = std::make_shared<CategoryMap>(CategoryMap::defaults());
    ASSERT_TRUE(map->add_category("ebooks"));
    // The extension may come in capitals and without a period, or with one as in the next line.
    // Both forms match files whatever the case of their own extension.
    ASSERT_TRUE(map->add_extension("ebooks", "EPUB"));
    ASSERT_TRUE(map->add_extension("ebooks", ".pdf")); // taken out of "documents"
    const fs::path book = write_file("src/libro.epub");
    const fs::path paper = write_file("src/paper.PDF");
    const fs::path sheet = write_file("src/cuentas.ods");
    MoveOperation operation = into(path("dest"), "category");
    operation.categories = map;
    const Preview preview = engine.preview_organize_with_rules({book, paper, sheet}, operation);
    EXPECT_EQ(preview.pairs, (PathPairs{{book, path("dest/ebooks/libro.epub")},
                                        {paper, path("dest/ebooks/paper.PDF")},
                                        {sheet, path("dest/documents/cuentas.ods")}}));
    // The note gives the extension in lower case with its period, so paper.PDF is explained by
    // ".pdf".
    EXPECT_EQ(preview.notes,
              (std::vector<PairNote>{
                  {0, "Category ebooks (.epub)"}, {1, "Category ebooks (.pdf)"}, {2, "Category documents (.ods)"}}));
    const OperationResult result = engine.execute_organize({book, paper, sheet}, operation);
    EXPECT_EQ(result.operations, preview.pairs);
    // Without a map the built-in table decides.
    operation.categories = nullptr;
    // Placement by category needs nothing but the name: the file does not exist and no facts are
    // passed.
    EXPECT_EQ(FileEngine::placement_for("x/paper.pdf", operation, nullptr).subfolder, "documents");
}

} // namespace
} // namespace brisolt
