/*
 * Checks the workers that scan for duplicates, measure storage, search and delete, mainly that
 * their arguments reach the underlying operation and that a cancel at any tested stage ends the
 * run as cancelled. Each test writes a small tree, runs a worker through run_worker or cancel_at,
 * and reads the typed result out of the outcome. A cancelled run must leave no completed value; a
 * cancelled delete also hands over a partial result, because its files have already moved.
 * Deletions go to a private trash that is registered once for the whole test program.
 */
#include "engine/workers/scan_workers.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/private_trash.h"
#include "tests/support/temp_tree.h"
#include "tests/support/worker_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace brisolt {
namespace {

using test::Report;
using test::run_worker;
using test::WorkerOutcome;

using test::PrivateTrash;

// Initialised before main, so the environment is registered by the time gtest runs the tests.
// gtest takes ownership of the object, so nothing here may delete it. The pointer itself is never
// read, hence the attribute.
[[maybe_unused]] ::testing::Environment* const PRIVATE_TRASH =
    ::testing::AddGlobalTestEnvironment(new PrivateTrash("scan-workers"));

class ScanWorkersTest : public test::TempTree
{
protected:
    /// Cancels `worker` from its first report that satisfies `when`.
    template <typename Worker>
    static WorkerOutcome cancel_at(const std::shared_ptr<Worker>& worker, std::function<bool(const Report&)> when)
    {
        // The callback holds its own copies of the worker pointer and the condition. It asks again
        // on each later report that matches, so `when` need not be true exactly once.
        return run_worker(worker, [worker, when](const Report& report) {
            if (when(report))
                worker->cancel();
        });
    }
};

// Gives a reference into `outcome`, which must stay alive while the result is used. A wrong type
// is noted as a failure and yields an empty result, so callers can go on reading fields.
const DuplicateScanResult& duplicates_of(const WorkerOutcome& outcome)
{
    static const DuplicateScanResult none;
    const auto* result = std::get_if<DuplicateScanResult>(&outcome.data);
    EXPECT_NE(result, nullptr) << "the completed value is not a DuplicateScanResult";
    return result ? *result : none;
}

// Drops the folders and keeps the order, so expected groups can be written as bare file names.
std::vector<std::string> names_of(const std::vector<fs::path>& files)
{
    std::vector<std::string> names;
    for (const fs::path& file : files)
        names.push_back(file.filename().string());
    return names;
}

TEST_F(ScanWorkersTest, DuplicateScanOfAFolderFindsTheGroups)
{
    // Five files form two groups: a.txt with b.txt and big1.jpg with big2.jpg. c.txt matches
    // nothing, and each group has one member in the subfolder.
    write_file("tree/a.txt", "same text");
    write_file("tree/sub/b.txt", "same text");
    write_file("tree/c.txt", "other text");
    write_file("tree/big1.jpg", std::string(4096, 'x'));
    write_file("tree/sub/big2.jpg", std::string(4096, 'x'));

    const WorkerOutcome all = run_worker(DuplicateScanWorker::create(path("tree")));
    ASSERT_THAT(all.finals, ElementsAre("completed"));
    const DuplicateScanResult& result = duplicates_of(all);
    ASSERT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(result.total_files_scanned, 5);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(all.reports.back().current, all.reports.back().total);

    // Not recursive, a minimum size and an extension set all reach the detector.
    const WorkerOutcome top = run_worker(DuplicateScanWorker::create(path("tree"), std::nullopt, false));
    // Without recursion just a.txt, c.txt and big1.jpg are seen, and no two of them are equal.
    EXPECT_THAT(duplicates_of(top).groups, IsEmpty());
    const WorkerOutcome large = run_worker(DuplicateScanWorker::create(path("tree"), std::nullopt, true, 100));
    // The minimum of 100 bytes drops the texts, which are 9 and 10 bytes long, and keeps the two
    // files of 4096.
    ASSERT_EQ(duplicates_of(large).groups.size(), 1u);
    EXPECT_THAT(names_of(duplicates_of(large).groups[0].files), UnorderedElementsAre("big1.jpg", "big2.jpg"));
    const WorkerOutcome texts =
        run_worker(DuplicateScanWorker::create(path("tree"), std::nullopt, true, 0, std::set<std::string>{".txt"}));
    // The extension set leaves a.txt, b.txt and c.txt, so the pair of jpg files must disappear.
    ASSERT_EQ(duplicates_of(texts).groups.size(), 1u);
    EXPECT_THAT(names_of(duplicates_of(texts).groups[0].files), UnorderedElementsAre("a.txt", "b.txt"));
}

TEST_F(ScanWorkersTest, DuplicateScanWithOptionsTakesEveryRootAndExclusion)
{
    write_file("one/a.txt", "same text");
    write_file("two/b.txt", "same text");
    write_file("two/skip/c.txt", "same text");
    DuplicateScanOptions options;
    // The last root is never created. It has to be listed in missing_roots while the other two are
    // still scanned and compared with each other.
    options.roots = {path("one"), path("two"), path("gone")};
    // Matches a folder by name below a root. Without it c.txt, which has the same text, would be a
    // third member of the group.
    options.excluded_folders = {"skip"};
    const WorkerOutcome outcome = run_worker(DuplicateScanWorker::create(options));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const DuplicateScanResult& result = duplicates_of(outcome);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_THAT(names_of(result.groups[0].files), ElementsAre("a.txt", "b.txt"));
    EXPECT_THAT(result.missing_roots, ElementsAre(path("gone")));
}

TEST_F(ScanWorkersTest, DuplicateScanOfAListComparesTheListedFiles)
{
    const fs::path one = write_file("x/one.dat", "payload");
    const fs::path two = write_file("y/two.dat", "payload");
    const fs::path three = write_file("y/three.dat", "different");
    // The folder is left empty so that the list is used; the listed files may lie in different
    // folders.
    const WorkerOutcome outcome =
        run_worker(DuplicateScanWorker::create(std::nullopt, std::vector<fs::path>{one, two, three}));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const DuplicateScanResult& result = duplicates_of(outcome);
    EXPECT_EQ(result.total_files_scanned, 3);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_THAT(result.groups[0].files, UnorderedElementsAre(one, two));
}

// When both a folder and a list are given, the folder wins. The two listed files are identical, so
// any use of the list would show up as a group.
TEST_F(ScanWorkersTest, DuplicateScanWithAFolderIgnoresTheList)
{
    write_file("tree/alone.txt", "unique");
    const fs::path one = write_file("elsewhere/one.dat", "payload");
    const fs::path two = write_file("elsewhere/two.dat", "payload");
    const WorkerOutcome outcome =
        run_worker(DuplicateScanWorker::create(path("tree"), std::vector<fs::path>{one, two}));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    EXPECT_THAT(duplicates_of(outcome).groups, IsEmpty());
    // Counts alone.txt and neither of the listed files.
    EXPECT_EQ(duplicates_of(outcome).total_files_scanned, 1);
}

// Having neither a folder nor any files is not an error: the worker completes with a zeroed result
// and sends no progress.
TEST_F(ScanWorkersTest, DuplicateScanWithNothingToScanCompletesEmptyWithoutReports)
{
    for (const auto& files : {std::optional<std::vector<fs::path>>(), std::optional<std::vector<fs::path>>({})}) {
        const WorkerOutcome outcome = run_worker(DuplicateScanWorker::create(std::nullopt, files));
        ASSERT_THAT(outcome.finals, ElementsAre("completed"));
        const DuplicateScanResult& result = duplicates_of(outcome);
        EXPECT_THAT(result.groups, IsEmpty());
        EXPECT_EQ(result.total_files_scanned, 0);
        EXPECT_EQ(result.total_size_scanned, 0);
        EXPECT_FALSE(result.cancelled);
        EXPECT_THAT(outcome.reports, IsEmpty());
    }
}

TEST_F(ScanWorkersTest, CancelledDuplicateScanEndsThroughOnCancelledAtEveryStage)
{
    // All six files have the same size, so size cannot tell them apart and their contents must be
    // compared. The fill alternates: files 0, 2 and 4 hold 'a', files 1, 3 and 5 hold 'b'.
    for (int i = 0; i < 6; ++i)
        write_file("tree/f" + std::to_string(i) + ".bin", std::string(1000, static_cast<char>('a' + i % 2)));
    // Stages are recognised by the report's numbers: the total is 0 while files are still being
    // listed, becomes positive once they are compared, and equals current at the end. The last
    // case shows that a cancel on the closing report still wins over completion.
    const std::vector<std::pair<const char*, std::function<bool(const Report&)>>> stages{
        {"enumerating", [](const Report& r) { return r.total == 0; }},
        {"comparing", [](const Report& r) { return r.total > 0 && r.current == 2; }},
        {"closing", [](const Report& r) { return r.total > 0 && r.current == r.total; }},
    };
    for (const auto& [stage, when] : stages) {
        // A new worker for each stage, so no state is carried over from the run before.
        const WorkerOutcome outcome = cancel_at(DuplicateScanWorker::create(path("tree")), when);
        EXPECT_THAT(outcome.finals, ElementsAre("cancelled")) << stage;
        EXPECT_EQ(outcome.record.state, WorkerState::CANCELLED) << stage;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.record.data)) << stage;
    }
}

TEST_F(ScanWorkersTest, StorageScanWithDefaultsMeasuresTheWholeTreeAndKeepsTwentyLargest)
{
    // File i holds i * 10 bytes; odd numbers go in the top folder and even ones two levels down,
    // so the totals are right only if the scan descends.
    for (int i = 1; i <= 25; ++i)
        write_file((i % 2 ? "tree/" : "tree/deep/er/") + std::to_string(i) + ".txt", std::string(i * 10, 'z'));
    const WorkerOutcome outcome = run_worker(StorageScanWorker::create(path("tree")));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto* result = std::get_if<StorageScanResult>(&outcome.data);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->info.total_files, 25);
    // The sum of 1 to 25 is 325, times 10 bytes.
    EXPECT_EQ(result->info.total_size, 3250);
    ASSERT_EQ(result->info.largest_files.size(), 20u);
    EXPECT_EQ(result->info.largest_files.front(), (SizedPath{path("tree/25.txt"), 250}));
    // The twenty largest run from 25 down to 6. File 6 is even, so it lies in the deep folder with
    // 60 bytes.
    EXPECT_EQ(result->info.largest_files.back(), (SizedPath{path("tree/deep/er/6.txt"), 60}));
    // Counts deep and er; the scanned root is not included.
    EXPECT_EQ(result->directories_scanned, 2);
    EXPECT_FALSE(result->cancelled);
    // Files and folders both count as progress: 25 + 2 = 27.
    EXPECT_EQ(outcome.reports.back(), (Report{27, 27, "Finalizando análisis…"}));
}

TEST_F(ScanWorkersTest, StorageScanPassesRecursionAndCount)
{
    // The larger file is in the subfolder, so a scan that descended by mistake would change both
    // the count and the largest file.
    write_file("tree/top.txt", "1234");
    write_file("tree/sub/low.txt", "12345678");
    const WorkerOutcome outcome = run_worker(StorageScanWorker::create(path("tree"), false, 1));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto& info = std::get<StorageScanResult>(outcome.data).info;
    EXPECT_EQ(info.total_files, 1);
    EXPECT_EQ(info.largest_files, (std::vector<SizedPath>{{path("tree/top.txt"), 4}}));
}

TEST_F(ScanWorkersTest, CancelledStorageScanEndsThroughOnCancelled)
{
    for (int i = 0; i < 30; ++i)
        write_file("tree/d" + std::to_string(i % 3) + "/f" + std::to_string(i), "x");
    // Cancels before the total is known, part way, and on the last report. The middle case needs a
    // report with current at exactly 25; without one the run would complete and the check would
    // fail.
    for (const auto& when : std::vector<std::function<bool(const Report&)>>{
             [](const Report& r) { return r.total == 0; }, [](const Report& r) { return r.current == 25; },
             [](const Report& r) { return r.current > 0 && r.current == r.total; }}) {
        const WorkerOutcome outcome = cancel_at(StorageScanWorker::create(path("tree")), when);
        EXPECT_THAT(outcome.finals, ElementsAre("cancelled"));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.data));
    }
}

TEST_F(ScanWorkersTest, SearchCompletesWithTheMatchingFiles)
{
    write_file("tree/report_01.txt", "a");
    write_file("tree/sub/report_02.TXT", "b");
    write_file("tree/report_1.txt", "c");
    write_file("tree/notes.md", "d");
    SearchCriteria criteria;
    criteria.directory = path("tree");
    // Each question mark stands for exactly one character, so report_01 fits and report_1 does
    // not.
    criteria.name_pattern = "report_??.*";
    // Given with spaces, in capitals and without a dot, to show that the extension is normalised.
    // It must match both .txt and .TXT.
    criteria.extension = " TXT ";
    const WorkerOutcome outcome = run_worker(SearchWorker::create(criteria));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto* found = std::get_if<SearchResults>(&outcome.data);
    ASSERT_NE(found, nullptr);
    EXPECT_THAT(found->files, UnorderedElementsAre(path("tree/report_01.txt"), path("tree/sub/report_02.TXT")));
    // Progress counts the files examined, not the matches: four files, of which two are found.
    EXPECT_EQ(outcome.reports.back().current, 4);
    EXPECT_EQ(outcome.reports.back().total, 4);
}

TEST_F(ScanWorkersTest, CancelledSearchEndsThroughOnCancelledEvenWithMatchesFound)
{
    // Sixty files leave room for a report at 50 and a last one at 60, the two later points at
    // which the loop below cancels.
    for (int i = 0; i < 60; ++i)
        write_file("tree/m" + std::to_string(i) + ".txt", "x");
    SearchCriteria criteria;
    criteria.directory = path("tree");
    for (const auto& when : std::vector<std::function<bool(const Report&)>>{
             [](const Report& r) { return r.total == 0; }, [](const Report& r) { return r.current == 50; },
             [](const Report& r) { return r.current == 60; }}) {
        const WorkerOutcome outcome = cancel_at(SearchWorker::create(criteria), when);
        EXPECT_THAT(outcome.finals, ElementsAre("cancelled"));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.data));
    }
}

// Derives from the scan fixture to reuse cancel_at.
class DeleteWorkerTest : public ScanWorkersTest
{
protected:
    // The trash is shared by all tests of the program, so `tag` keeps the file names of one test
    // apart from those of another.
    std::vector<fs::path> make_files(const std::string& tag, int count)
    {
        std::vector<fs::path> files;
        for (int i = 0; i < count; ++i)
            files.push_back(
                write_file("files/" + tag + "-" + std::to_string(i) + ".txt", "bytes " + std::to_string(i)));
        return files;
    }
};

TEST_F(DeleteWorkerTest, SendsTheFilesToTheTrash)
{
    const auto files = make_files("complete", 3);
    const fs::path missing = path("files/complete-missing.txt");
    // The missing file stands between existing ones, which shows that the worker goes on after a
    // failure.
    const WorkerOutcome outcome = run_worker(DeleteWorker::create({files[0], files[1], missing, files[2]}));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto* result = std::get_if<DeleteResult>(&outcome.data);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->requested, 4);
    // Keeps the order of the request and leaves out the file that failed.
    EXPECT_EQ(result->deleted, files);
    ASSERT_EQ(result->errors.size(), 1u);
    EXPECT_EQ(result->errors[0].first, missing);
    for (const fs::path& file : files) {
        EXPECT_FALSE(fs::exists(file)) << file;
        // The prefix "complete-" is 9 characters long, so the rest of the stem is the file's
        // index: "complete-2" gives "2" and the expected content "bytes 2". Changing the tag means
        // changing this offset.
        EXPECT_EQ(read_all(PrivateTrash::trashed(file)), "bytes " + file.stem().string().substr(9)) << file;
    }
    // The closing report counts the files deleted, 3 of the 4 requested, so it stays below the
    // total after a failure.
    EXPECT_EQ(outcome.reports.back(), (Report{3, 4, "Finalizando eliminación…"}));
}

TEST_F(DeleteWorkerTest, CancelAfterThreeOfTenLeavesThoseThreeInTheTrash)
{
    const auto files = make_files("cancel", 10);
    std::shared_ptr<DeleteWorker> worker = DeleteWorker::create(files);
    // The report for the fourth file comes after its flag test: cancel on the third's report.
    const WorkerOutcome outcome = cancel_at(worker, [](const Report& r) { return r.current == 2 && r.total == 10; });
    EXPECT_THAT(outcome.finals, ElementsAre("cancelled"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.record.data));
    const auto* partial = std::get_if<DeleteResult>(&outcome.partial);
    ASSERT_NE(partial, nullptr) << "the files already in the trash are handed over";
    EXPECT_EQ(partial->requested, 10);
    EXPECT_EQ(partial->deleted, (std::vector<fs::path>{files[0], files[1], files[2]}));
    EXPECT_TRUE(partial->errors.empty());
    // Each file must be in exactly one place: indexes 0 to 2 in the trash, 3 to 9 still in their
    // folder.
    for (int i = 0; i < 10; ++i) {
        const bool sent = i < 3;
        EXPECT_EQ(fs::exists(files[i]), !sent) << i;
        EXPECT_EQ(fs::exists(PrivateTrash::trashed(files[i])), sent) << i;
    }
}

TEST_F(DeleteWorkerTest, WithoutAnyTrashDeletesPermanentlyOnlyWhenAskedTo)
{
    // Stays in scope for both runs, so they differ just in the policy passed to the worker.
    const test::BlockedTrash blocked(PrivateTrash::home());
    const auto files = make_files("no-trash", 2);

    // With the default policy the lack of a trash is an error for each file and nothing is
    // removed, yet the run itself completes.
    const WorkerOutcome refused = run_worker(DeleteWorker::create(files));
    ASSERT_THAT(refused.finals, ElementsAre("completed"));
    const auto* kept = std::get_if<DeleteResult>(&refused.data);
    ASSERT_NE(kept, nullptr);
    EXPECT_THAT(kept->deleted, IsEmpty());
    EXPECT_THAT(kept->errors, ElementsAre(std::pair(files[0], std::string(TRASH_NOT_AVAILABLE)),
                                          std::pair(files[1], std::string(TRASH_NOT_AVAILABLE))));
    for (const fs::path& file : files)
        EXPECT_TRUE(fs::exists(file)) << file;

    // The same files can be used again because the refused run left them in place.
    const WorkerOutcome allowed = run_worker(DeleteWorker::create(files, WhenNoTrash::DELETE_PERMANENTLY));
    ASSERT_THAT(allowed.finals, ElementsAre("completed"));
    const auto* deleted = std::get_if<DeleteResult>(&allowed.data);
    ASSERT_NE(deleted, nullptr);
    // Tells the caller that these files cannot be brought back from a trash.
    EXPECT_TRUE(deleted->permanently);
    EXPECT_EQ(deleted->deleted, files);
    for (const fs::path& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
}

} // namespace
} // namespace brisolt
