/*
 * Drives the rename, organize, hash and undo workers to their end on files in a temporary tree and
 * checks what each run leaves behind. The fixture writes the input files, run_worker gathers the
 * final callback, the reports and the worker's record into a WorkerOutcome, and the test compares
 * these with the tree on disk and, where it matters, with the history shared with the worker.
 * Cancel tests mostly pass a callback that cancels on a chosen report, so the run stops at a known
 * file rather than after a delay. Undo tests first run a rename, then hand its history id to the
 * undo.
 */
#include "engine/workers/file_workers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/file_hash.h"
#include "engine/history/history.h"
#include "tests/support/temp_tree.h"
#include "tests/support/worker_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace brisolt {
namespace {

using test::Report;
using test::run_worker;
using test::WorkerOutcome;

class FileWorkersTest : public test::TempTree
{
protected:
    /// Files a.txt, b.txt, ... (as many as `names`) with distinct contents, in list order.
    std::vector<fs::path> make_files(const std::vector<std::string>& names)
    {
        std::vector<fs::path> files;
        for (const std::string& name : names)
            files.push_back(write_file("in/" + name, "content of " + name));
        return files;
    }

    // An empty text is a valid argument: the new name then equals the old one and the file counts
    // as skipped.
    static RenameOperation prefix(const std::string& text)
    {
        RenameOperation operation;
        operation.mode = "prefix";
        operation.prefix = text;
        return operation;
    }

    // gtest builds a new fixture object for each test, so the entry counts asserted below cover
    // the runs of that test alone. The workers share this pointer, which lets the test read the
    // entries they add.
    std::shared_ptr<HistoryManager> history = std::make_shared<HistoryManager>();
};

// Returns a reference into `outcome`, so the outcome must outlive it; a caller that passes a
// temporary has to copy what it needs in the same expression. On a wrong type the check fails
// without stopping the test, since gtest's fatal assertions cannot be used in a function that
// returns a value, and the caller gets an empty result instead of a null dereference.
const OperationResult& operation_result(const WorkerOutcome& outcome)
{
    // Static, because the fallback is returned by reference and must still exist after the call.
    static const OperationResult none;
    const auto* result = std::get_if<OperationResult>(&outcome.data);
    EXPECT_NE(result, nullptr) << "the completed value is not an OperationResult";
    return result ? *result : none;
}

TEST_F(FileWorkersTest, RenameCompletesAndRecordsItsPairs)
{
    const auto files = make_files({"a.txt", "b.txt", "c.txt"});
    const WorkerOutcome outcome = run_worker(RenameWorker::create(files, prefix("new_"), history));

    // Fatal on purpose: after any other ending the value read below would not be the one under
    // test.
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    EXPECT_EQ(outcome.state, WorkerState::COMPLETED);
    const OperationResult& result = operation_result(outcome);
    EXPECT_EQ(result.successful, 3);
    // The listing is relative to the temporary root, in sorted order, with a slash after each
    // folder.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/new_a.txt", "in/new_b.txt", "in/new_c.txt"}));

    const auto entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation_type, "rename");
    EXPECT_EQ(entries[0].description, "");
    EXPECT_EQ(entries[0].entries.size(), 3u);
    // The id is delivered with the completed value and also kept in the record. Both must name the
    // stored entry, or an undo by id would look for the wrong one.
    EXPECT_EQ(result.history_id, entries[0].id);
    EXPECT_EQ(std::get<OperationResult>(outcome.record.data).history_id, entries[0].id);

    // One report before each file, then the closing one; the record holds the last.
    ASSERT_EQ(outcome.reports.size(), 4u);
    // The number counts files already finished while the message counts from one, so the first
    // report pairs 0 with "1 de 3".
    EXPECT_EQ(outcome.reports[0], (Report{0, 3, "Renombrando 1 de 3 · a.txt"}));
    EXPECT_EQ(outcome.reports.back(), (Report{3, 3, ""}));
    EXPECT_EQ(outcome.record.progress_current, 3);
    EXPECT_EQ(outcome.record.progress_total, 3);
    EXPECT_EQ(outcome.record.progress_message, "");
}

TEST_F(FileWorkersTest, RenameCancelledAfterTheSecondFileStillRecordsTheDonePairs)
{
    const auto files = make_files({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    // Kept in a variable because the callback must cancel the same worker that is running.
    std::shared_ptr<RenameWorker> worker = RenameWorker::create(files, prefix("x_"), history);
    // The report for the second file comes after the engine's flag test for it, so the
    // second file is still renamed and the remaining three are not.
    const WorkerOutcome outcome = run_worker(worker, [&](const Report& report) {
        // A current of 1 means one file is finished and the second is under way.
        if (report.current == 1 && report.total == 5)
            worker->cancel();
    });

    EXPECT_THAT(outcome.finals, ElementsAre("cancelled"));
    EXPECT_EQ(outcome.state, WorkerState::CANCELLED);
    EXPECT_EQ(outcome.record.state, WorkerState::CANCELLED);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.record.data)); // the record keeps completed values
    EXPECT_EQ(list_tree(),
              (std::vector<std::string>{"in/", "in/c.txt", "in/d.txt", "in/e.txt", "in/x_a.txt", "in/x_b.txt"}));

    const auto entries = history->get_history();
    // Fatal, because entries[0] is read below and would be out of range in an empty list.
    ASSERT_EQ(entries.size(), 1u);
    // The partial result goes to on_cancelled: what was done, what was left, the entry.
    const auto* partial = std::get_if<OperationResult>(&outcome.partial);
    ASSERT_NE(partial, nullptr);
    // The two counts add up to the five files asked for: 2 renamed and 3 never reached.
    EXPECT_EQ(partial->successful, 2);
    EXPECT_EQ(partial->cancelled, 3);
    EXPECT_EQ(partial->operations, (PathPairs{{files[0], path("in/x_a.txt")}, {files[1], path("in/x_b.txt")}}));
    EXPECT_EQ(partial->history_id, entries[0].id);
    // The history keeps each pair as strings, old path first, in the order the files were renamed.
    EXPECT_EQ(entries[0].entries, (std::vector<HistoryPair>{{files[0].string(), path("in/x_a.txt").string()},
                                                            {files[1].string(), path("in/x_b.txt").string()}}));
    // The recorded pairs can be undone.
    EXPECT_TRUE(history->undo_last().success);
    EXPECT_EQ(list_tree(),
              (std::vector<std::string>{"in/", "in/a.txt", "in/b.txt", "in/c.txt", "in/d.txt", "in/e.txt"}));
}

TEST_F(FileWorkersTest, RenameThatDoesNothingRecordsNothing)
{
    const auto files = make_files({"a.txt"});
    // These paths are never created, so each rename fails on its own. Such failures are counted in
    // the result and do not turn the run into an error.
    const std::vector<fs::path> missing{path("in/gone1.txt"), path("in/gone2.txt")};
    // Every file fails (missing) or is skipped (empty prefix leaves the name as it is).
    const WorkerOutcome failed = run_worker(RenameWorker::create(missing, prefix("z_"), history));
    const WorkerOutcome skipped = run_worker(RenameWorker::create(files, prefix(""), history));

    ASSERT_THAT(failed.finals, ElementsAre("completed"));
    EXPECT_EQ(operation_result(failed).failed, 2);
    EXPECT_EQ(operation_result(failed).history_id, "");
    ASSERT_THAT(skipped.finals, ElementsAre("completed"));
    EXPECT_EQ(operation_result(skipped).skipped, 1);
    EXPECT_EQ(operation_result(skipped).history_id, "");
    // Both runs were given the same manager, so this one check covers the failed run and the
    // skipped one.
    EXPECT_THAT(history->get_history(), IsEmpty());
}

TEST_F(FileWorkersTest, RenameWithoutHistoryManagerRenamesAndLeavesTheIdEmpty)
{
    const auto files = make_files({"a.txt"});
    // The manager argument is left out here: a rename does not depend on having a history, it just
    // has no entry id to return.
    const WorkerOutcome outcome = run_worker(RenameWorker::create(files, prefix("p_")));
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    EXPECT_EQ(operation_result(outcome).successful, 1);
    EXPECT_EQ(operation_result(outcome).history_id, "");
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/p_a.txt"}));
}

// A cancel on a worker that has not started shows in its state at once, but the request does not
// carry over into the next run. Both files are therefore renamed, and the run ends as completed.
TEST_F(FileWorkersTest, CancelBeforeStartIsClearedByStart)
{
    const auto files = make_files({"a.txt", "b.txt"});
    auto worker = RenameWorker::create(files, prefix("n_"), history);
    worker->cancel();
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    const WorkerOutcome outcome = run_worker(worker);
    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    EXPECT_EQ(operation_result(outcome).successful, 2);
}

// Sorts files into subfolders of `target` named after the extension without its dot, so b.jpg goes
// to out/jpg/. The target need not exist beforehand.
MoveOperation by_extension(const fs::path& target)
{
    MoveOperation operation;
    operation.mode = "extension";
    operation.target_dir = target;
    return operation;
}

TEST_F(FileWorkersTest, OrganizeCompletesAndRecordsAMove)
{
    // One file for each kind of destination; README has no extension and tests the fallback folder
    // no_extension.
    const std::vector<fs::path> files{write_file("in/a.txt", "a"), write_file("in/b.jpg", "b"),
                                      write_file("in/README", "r")};
    const WorkerOutcome outcome = run_worker(OrganizeWorker::create(files, by_extension(path("out")), history));

    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const OperationResult& result = operation_result(outcome);
    EXPECT_EQ(result.successful, 3);
    // The source folder stays in the listing although it is now empty: the move takes the files
    // and leaves their folder.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "out/", "out/jpg/", "out/jpg/b.jpg", "out/no_extension/",
                                                     "out/no_extension/README", "out/txt/", "out/txt/a.txt"}));
    const auto entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation_type, "move");
    EXPECT_EQ(result.history_id, entries[0].id);
    EXPECT_EQ(outcome.reports.back(), (Report{3, 3, ""}));
}

TEST_F(FileWorkersTest, OrganizeCancelledPartWayRecordsTheMovesDone)
{
    const auto files = make_files({"a.txt", "b.txt", "c.txt", "d.txt"});
    std::shared_ptr<OrganizeWorker> worker = OrganizeWorker::create(files, by_extension(path("out")), history);
    const WorkerOutcome outcome = run_worker(worker, [&](const Report& report) {
        // The first report comes when a.txt is already under way, so that file is still moved and
        // the other three stay in place.
        if (report.current == 0 && report.total == 4)
            worker->cancel();
    });

    EXPECT_THAT(outcome.finals, ElementsAre("cancelled"));
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/b.txt", "in/c.txt", "in/d.txt", "out/", "out/txt/",
                                                     "out/txt/a.txt"}));
    const auto entries = history->get_history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation_type, "move");
    // The entry must hold the finished move and nothing else, since an undo works from these
    // pairs.
    EXPECT_EQ(entries[0].entries, (std::vector<HistoryPair>{{files[0].string(), path("out/txt/a.txt").string()}}));
}

// A file that cannot be read is left out of the map and does not fail the run. It still counts
// towards the progress, which is why the last report says 3 of 3 while the map holds two digests.
TEST_F(FileWorkersTest, HashWorkerCompletesWithTheDigestOfEveryFile)
{
    const auto files = make_files({"a.bin", "b.bin"});
    const fs::path missing = path("in/missing.bin");
    const WorkerOutcome outcome = run_worker(HashComputeWorker::create({files[0], files[1], missing}));

    ASSERT_THAT(outcome.finals, ElementsAre("completed"));
    const auto* digests = std::get_if<PathDigests>(&outcome.data);
    ASSERT_NE(digests, nullptr);
    EXPECT_EQ(digests->size(), 2u);
    // Neither side names an algorithm, so this also checks that the worker and compute_file_hash
    // share the same default.
    EXPECT_EQ(digests->at(files[0]), compute_file_hash(files[0]));
    EXPECT_EQ(digests->at(files[1]), compute_file_hash(files[1]));
    EXPECT_EQ(digests->count(missing), 0u);
    EXPECT_EQ(outcome.reports.back(), (Report{3, 3, ""}));
    EXPECT_THAT(list_tree(), ElementsAre("in/", "in/a.bin", "in/b.bin")); // nothing touched
}

TEST_F(FileWorkersTest, HashWorkerHonoursItsAlgorithmAndItsCancel)
{
    const auto files = make_files({"a.bin", "b.bin", "c.bin"});
    const WorkerOutcome md5 = run_worker(HashComputeWorker::create({files[0]}, "md5"));
    ASSERT_THAT(md5.finals, ElementsAre("completed"));
    EXPECT_EQ(std::get<PathDigests>(md5.data).at(files[0]), compute_file_hash(files[0], "md5"));

    // An unknown algorithm ends the whole run as an error, unlike a missing file, which costs just
    // its own digest. The message has to repeat the rejected name.
    const WorkerOutcome unknown = run_worker(HashComputeWorker::create({files[0]}, "crc-nonsense"));
    ASSERT_EQ(unknown.finals.size(), 1u);
    EXPECT_THAT(unknown.finals[0], ::testing::StartsWith("error:"));
    EXPECT_THAT(unknown.finals[0], ::testing::HasSubstr("crc-nonsense"));
    EXPECT_EQ(unknown.state, WorkerState::ERROR);

    std::shared_ptr<HashComputeWorker> worker = HashComputeWorker::create(files);
    const WorkerOutcome cancelled = run_worker(worker, [&](const Report& report) {
        // One file of three is counted at this point, so there is still work left for the request
        // to stop.
        if (report.current == 1)
            worker->cancel();
    });
    EXPECT_THAT(cancelled.finals, ElementsAre("cancelled"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cancelled.record.data));
}

// Two renames are recorded and the older one is undone by its id. One of its files is deleted
// first, to show that a pair that cannot be restored does not keep the others from being restored.
TEST_F(FileWorkersTest, UndoWorkerUndoesTheNamedEntryAndHandsOverWhatItRestored)
{
    const auto files = make_files({"a.txt", "b.txt", "c.txt", "d.txt"});
    const WorkerOutcome renamed =
        run_worker(RenameWorker::create({files[0], files[1], files[2]}, prefix("u_"), history));
    const std::string first = operation_result(renamed).history_id;
    run_worker(RenameWorker::create({files[3]}, prefix("v_"), history)); // touches none of the first's files
    // With a single entry, an undo that ignored the id and took the newest would pass unnoticed.
    ASSERT_EQ(history->get_history().size(), 2U);
    fs::remove(path("in/u_a.txt"));

    // The older entry, named by id, not the newest one.
    const WorkerOutcome undone = run_worker(UndoWorker::create(history, first));
    ASSERT_THAT(undone.finals, ElementsAre("completed"));
    const auto* result = std::get_if<UndoResult>(&undone.data);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->success) << "u_a.txt was removed since";
    // Pairs are undone in reverse order of the rename: u_c.txt, then u_b.txt, then u_a.txt, which
    // fails. The first report below names u_c.txt for the same reason.
    EXPECT_EQ(result->restored, (PathPairs{{path("in/u_c.txt"), files[2]}, {path("in/u_b.txt"), files[1]}}));
    EXPECT_EQ(result->errors, (std::vector<ErrorPair>{{path("in/u_a.txt").string(), "File not found"}}));
    EXPECT_EQ(undone.reports.front(), (Report{0, 3, "Restaurando 1 de 3 · u_c.txt"}));
    // The failed pair is counted too, so the progress still reaches 3 of 3.
    EXPECT_EQ(undone.reports.back(), (Report{3, 3, ""}));
    // a.txt is gone for good, and v_d.txt keeps its new name because it belongs to the other
    // entry.
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/b.txt", "in/c.txt", "in/v_d.txt"}));
}

// a.txt becomes u_a.txt and then v_u_a.txt, so the first entry can no longer find the name it
// gave. The undo refuses as a whole: u_b.txt is not restored either, although the later rename
// never touched it.
TEST_F(FileWorkersTest, UndoWorkerOfAnEntryALaterOneTouchedMovesNothing)
{
    const auto files = make_files({"a.txt", "b.txt"});
    // The outcome is a temporary, so the id is copied out before the end of the statement destroys
    // it.
    const std::string first =
        operation_result(run_worker(RenameWorker::create(files, prefix("u_"), history))).history_id;
    run_worker(RenameWorker::create({path("in/u_a.txt")}, prefix("v_"), history));

    const WorkerOutcome undone = run_worker(UndoWorker::create(history, first));
    ASSERT_THAT(undone.finals, ElementsAre("completed"));
    const auto* result = std::get_if<UndoResult>(&undone.data);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->success);
    ASSERT_TRUE(result->blocked_by.has_value());
    // The newest entry stands at the front of the history, and here that is the second rename, the
    // one in the way.
    EXPECT_EQ(result->blocked_by->id, history->get_history().front().id);
    EXPECT_TRUE(result->restored.empty());
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/u_b.txt", "in/v_u_a.txt"}));
    // A blocked undo leaves both entries in the history.
    EXPECT_EQ(history->get_history().size(), 2U);
}

// Undo runs from the last pair back, so a cancel on the first report leaves k_d.txt restored and
// the other three files under their new names.
TEST_F(FileWorkersTest, UndoWorkerCancelledHandsOverThePartialResult)
{
    const auto files = make_files({"a.txt", "b.txt", "c.txt", "d.txt"});
    const std::string id = operation_result(run_worker(RenameWorker::create(files, prefix("k_"), history))).history_id;
    std::shared_ptr<UndoWorker> worker = UndoWorker::create(history, id);
    const WorkerOutcome outcome = run_worker(worker, [&](const Report& report) {
        if (report.current == 0 && report.total == 4)
            worker->cancel(); // the first pair is under way: it is still restored
    });
    ASSERT_THAT(outcome.finals, ElementsAre("cancelled"));
    const auto* partial = std::get_if<UndoResult>(&outcome.partial);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->restored, (PathPairs{{path("in/k_d.txt"), files[3]}}));
    // One pair restored and three not attempted account for the four in the entry.
    EXPECT_EQ(partial->not_attempted, 3);
    EXPECT_EQ(list_tree(), (std::vector<std::string>{"in/", "in/d.txt", "in/k_a.txt", "in/k_b.txt", "in/k_c.txt"}));
    ASSERT_EQ(history->get_history().size(), 1U);
    // The entry shrinks to the pairs still in effect, so it keeps matching the names on disk.
    EXPECT_EQ(history->get_history()[0].entries.size(), 3U) << "the restored pair left the entry";
}

} // namespace
} // namespace brisolt
