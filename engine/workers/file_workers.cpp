/*
 * Carries out renaming, organising, undoing and hashing as worker runs that use the inputs kept
 * since construction. Where a run drives an engine, the constructor wires that engine to the
 * worker, so progress and cancellation pass through the worker, and cancel() reaches both. The
 * rename and organise runs then record the pairs done and put the entry's id into the result
 * before returning it. Undo works on the shared history itself, while hashing records nothing but
 * checks its algorithm name first.
 */
#include "engine/workers/file_workers.h"

#include <stdexcept>
#include <utility>

#include "engine/files/file_hash.h"
#include "engine/workers/worker_result.h"

namespace brisolt {
namespace {

/// Throws std::invalid_argument when compute_file_hash does not know `algorithm`. The
/// digest is chosen before any file is opened, so the empty path tells the two apart.
void require_known_algorithm(const std::string& algorithm)
{
    try {
        compute_file_hash(std::filesystem::path(), algorithm);
    } catch (const std::invalid_argument&) {
        // This handler has to stand before the general one: std::invalid_argument is itself a
        // std::exception, so in the other order an unknown name would be swallowed and pass for a
        // known one.
        throw;
    } catch (const std::exception&) { // a known digest that could not open the empty path
    }
}

} // namespace

RenameWorker::RenameWorker(std::vector<std::filesystem::path> files, RenameOperation operation,
                           std::shared_ptr<HistoryManager> history_manager)
    : _files(std::move(files)), _operation(std::move(operation)), _history_manager(std::move(history_manager))
{
    _wire_engine(_engine);
}

std::shared_ptr<RenameWorker> RenameWorker::create(std::vector<std::filesystem::path> files, RenameOperation operation,
                                                   std::shared_ptr<HistoryManager> history_manager)
{
    // std::make_shared cannot reach the private constructor, hence the plain new, whose pointer
    // the shared_ptr owns at once.
    return std::shared_ptr<RenameWorker>(
        new RenameWorker(std::move(files), std::move(operation), std::move(history_manager)));
}

void RenameWorker::cancel()
{
    BaseWorker::cancel();
    _engine.cancel();
}

WorkerData RenameWorker::run()
{
    OperationResult result = _engine.execute_rename(_files, _operation);
    // Recorded before the wrapper looks at the flag: pairs done before a cancel stay undoable.
    if (_history_manager && !result.operations.empty())
        result.history_id = _history_manager->record_rename(result.operations).id;
    return result;
}

OrganizeWorker::OrganizeWorker(std::vector<std::filesystem::path> files, MoveOperation operation,
                               std::shared_ptr<HistoryManager> history_manager)
    : _files(std::move(files)), _operation(std::move(operation)), _history_manager(std::move(history_manager))
{
    _wire_engine(_engine);
}

std::shared_ptr<OrganizeWorker> OrganizeWorker::create(std::vector<std::filesystem::path> files,
                                                       MoveOperation operation,
                                                       std::shared_ptr<HistoryManager> history_manager)
{
    return std::shared_ptr<OrganizeWorker>(
        new OrganizeWorker(std::move(files), std::move(operation), std::move(history_manager)));
}

void OrganizeWorker::cancel()
{
    BaseWorker::cancel();
    _engine.cancel();
}

WorkerData OrganizeWorker::run()
{
    OperationResult result = _engine.execute_organize(_files, _operation);
    // With three files asked for and two moved before a cancel, operations holds two pairs and one
    // entry covers both; with none moved, no entry is made and history_id is left alone.
    if (_history_manager && !result.operations.empty())
        result.history_id = _history_manager->record_move(result.operations).id;
    return result;
}

UndoWorker::UndoWorker(std::shared_ptr<HistoryManager> history_manager, std::string entry_id)
    : _history_manager(std::move(history_manager)), _entry_id(std::move(entry_id))
{
}

std::shared_ptr<UndoWorker> UndoWorker::create(std::shared_ptr<HistoryManager> history_manager, std::string entry_id)
{
    return std::shared_ptr<UndoWorker>(new UndoWorker(std::move(history_manager), std::move(entry_id)));
}

WorkerData UndoWorker::run()
{
    // The pointer is used without a test, so create() must be given a manager. Undo receives the
    // flag itself, not a value read once, so a cancel during the run is seen.
    return _history_manager->undo(_entry_id, UndoControl{_cancel_flag(), _progress_function()});
}

HashComputeWorker::HashComputeWorker(std::vector<std::filesystem::path> files, std::string algorithm)
    : _files(std::move(files)), _algorithm(std::move(algorithm))
{
    _wire_engine(_engine);
}

std::shared_ptr<HashComputeWorker> HashComputeWorker::create(std::vector<std::filesystem::path> files,
                                                             std::string algorithm)
{
    return std::shared_ptr<HashComputeWorker>(new HashComputeWorker(std::move(files), std::move(algorithm)));
}

void HashComputeWorker::cancel()
{
    BaseWorker::cancel();
    _engine.cancel();
}

WorkerData HashComputeWorker::run()
{
    // The engine leaves every file out for an unknown digest name; that is the caller's
    // error, not an empty result.
    require_known_algorithm(_algorithm);
    // Reached only with a known name, since the check above otherwise throws out of run() before
    // any hashing starts.
    return _engine.compute_hashes(_files, _algorithm);
}

} // namespace brisolt
