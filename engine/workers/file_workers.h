#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/operation_model.h"
#include "engine/files/file_engine.h"
#include "engine/history/history.h"
#include "engine/workers/worker_base.h"

namespace brisolt {

/// Runs FileEngine::execute_rename on a background thread, then records the renamed
/// pairs in the history.
///
/// The worker owns a FileEngine of its own that tests the worker's cancel flag and
/// reports through the worker. The history manager is shared with its owner (the window)
/// and may be null. Its recording happens inside the run, so a batch cancelled part-way
/// still records the pairs done before the cancel; the run is then reported as cancelled,
/// and on_cancelled receives that partial result, history id included.
///
/// The completed value is an OperationResult whose history_id names the recorded entry,
/// empty when nothing was recorded (no history manager, or no file renamed).
class RenameWorker final : public BaseWorker
{
public:
    static std::shared_ptr<RenameWorker> create(std::vector<std::filesystem::path> files, RenameOperation operation,
                                                std::shared_ptr<HistoryManager> history_manager = nullptr);

    /// The base cancel, then the engine's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    RenameWorker(std::vector<std::filesystem::path> files, RenameOperation operation,
                 std::shared_ptr<HistoryManager> history_manager);

    const std::vector<std::filesystem::path> _files;
    const RenameOperation _operation;
    const std::shared_ptr<HistoryManager> _history_manager; ///< shared with the window; may be null
    FileEngine _engine;
};

/// Runs FileEngine::execute_organize on a background thread, then records the moved
/// pairs in the history (record_move). Otherwise exactly as RenameWorker.
class OrganizeWorker final : public BaseWorker
{
public:
    static std::shared_ptr<OrganizeWorker> create(std::vector<std::filesystem::path> files, MoveOperation operation,
                                                  std::shared_ptr<HistoryManager> history_manager = nullptr);

    /// The base cancel, then the engine's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    OrganizeWorker(std::vector<std::filesystem::path> files, MoveOperation operation,
                   std::shared_ptr<HistoryManager> history_manager);

    const std::vector<std::filesystem::path> _files;
    const MoveOperation _operation;
    const std::shared_ptr<HistoryManager> _history_manager; ///< shared with the window; may be null
    FileEngine _engine;
};

/// Undoes one history entry (HistoryManager::undo) on a background thread; the completed
/// value is its UndoResult. The entry is named by id when the worker is made, so that it
/// undoes what the user was shown, even if something was recorded since. Progress comes
/// per pair; a cancel stops the undo before the next pair (the pairs restored stay
/// restored and leave the entry), and on_cancelled receives the partial UndoResult.
///
/// The history manager is shared with the window: the window does not use it while this
/// worker runs (the manager is thread-safe, but an undo holds its lock for as long as it
/// moves files, and a call from the GUI thread would wait that long).
class UndoWorker final : public BaseWorker
{
public:
    static std::shared_ptr<UndoWorker> create(std::shared_ptr<HistoryManager> history_manager, std::string entry_id);

protected:
    WorkerData run() override;

private:
    UndoWorker(std::shared_ptr<HistoryManager> history_manager, std::string entry_id);

    const std::shared_ptr<HistoryManager> _history_manager; ///< shared with the window; never null
    const std::string _entry_id;
};

/// Runs FileEngine::compute_hashes on a background thread; the completed value is the
/// PathDigests map (files that cannot be read are missing from it). Records nothing. An
/// algorithm name that compute_file_hash does not know ends the run in ERROR.
class HashComputeWorker final : public BaseWorker
{
public:
    static std::shared_ptr<HashComputeWorker> create(std::vector<std::filesystem::path> files,
                                                     std::string algorithm = "sha256");

    /// The base cancel, then the engine's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    HashComputeWorker(std::vector<std::filesystem::path> files, std::string algorithm);

    const std::vector<std::filesystem::path> _files;
    const std::string _algorithm;
    FileEngine _engine;
};

} // namespace brisolt
