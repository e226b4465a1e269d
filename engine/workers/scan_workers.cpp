/*
 * Runs scans, searches and deletions as workers whose inputs are settled before run() starts. The
 * scanning and searching ones own an engine that their constructor wires to the worker, and their
 * run() hands on what it returns; cancel() goes to the base worker first and then to the engine.
 * Deletion has no engine: it passes a cancel test and a progress function into the call, then
 * records what reached the trash before returning.
 */
#include "engine/workers/scan_workers.h"

#include <utility>

#include "engine/trash/trash.h"
#include "engine/workers/worker_result.h"

namespace brisolt {

DuplicateScanWorker::DuplicateScanWorker(std::optional<std::filesystem::path> directory,
                                         std::optional<std::vector<std::filesystem::path>> files, bool recursive,
                                         std::int64_t min_size, std::optional<std::set<std::string>> extensions)
    : _directory(std::move(directory)), _files(std::move(files)), _recursive(recursive), _min_size(min_size),
      _extensions(std::move(extensions))
{
    _wire_engine(_detector);
}

std::shared_ptr<DuplicateScanWorker>
DuplicateScanWorker::create(std::optional<std::filesystem::path> directory,
                            std::optional<std::vector<std::filesystem::path>> files, bool recursive,
                            std::int64_t min_size, std::optional<std::set<std::string>> extensions)
{
    return std::shared_ptr<DuplicateScanWorker>(
        new DuplicateScanWorker(std::move(directory), std::move(files), recursive, min_size, std::move(extensions)));
}

std::shared_ptr<DuplicateScanWorker> DuplicateScanWorker::create(DuplicateScanOptions options)
{
    // These arguments only satisfy the constructor: once _options is set, run() returns before
    // looking at them.
    std::shared_ptr<DuplicateScanWorker> worker(new DuplicateScanWorker(std::nullopt, std::nullopt, true, 0, {}));
    // _options is the one input that is not const, because it is filled in after construction.
    // This happens before the worker is handed out, so no run can start without it.
    worker->_options = std::move(options);
    return worker;
}

void DuplicateScanWorker::cancel()
{
    BaseWorker::cancel();
    _detector.cancel();
}

WorkerData DuplicateScanWorker::run()
{
    // The order of these tests decides which input wins: options, then the folder, then the list.
    // Given a folder and three files, the run scans the folder and never looks at the list.
    if (_options)
        return _detector.scan(*_options);
    // Absent extensions become an empty set, which likewise stands for any extension.
    if (_directory)
        return _detector.scan_directory(*_directory, _recursive, _min_size,
                                        _extensions.value_or(std::set<std::string>{}));
    // An empty list counts as no list and falls through to the empty result.
    if (_files && !_files->empty())
        return _detector.find_duplicates(*_files);
    return DuplicateScanResult{};
}

StorageScanWorker::StorageScanWorker(std::filesystem::path directory, StorageScanOptions options)
    : _directory(std::move(directory)), _options(options)
{
    _wire_engine(_analyzer);
}

std::shared_ptr<StorageScanWorker> StorageScanWorker::create(std::filesystem::path directory, bool recursive, int top_n)
{
    StorageScanOptions options;
    options.recursive = recursive;
    options.top_n = top_n;
    return create(std::move(directory), options);
}

std::shared_ptr<StorageScanWorker> StorageScanWorker::create(std::filesystem::path directory,
                                                             StorageScanOptions options)
{
    return std::shared_ptr<StorageScanWorker>(new StorageScanWorker(std::move(directory), options));
}

void StorageScanWorker::cancel()
{
    BaseWorker::cancel();
    _analyzer.cancel();
}

WorkerData StorageScanWorker::run()
{
    return _analyzer.analyze_directory(_directory, _options);
}

SearchWorker::SearchWorker(SearchCriteria criteria) : _criteria(std::move(criteria))
{
    _wire_engine(_engine);
}

std::shared_ptr<SearchWorker> SearchWorker::create(SearchCriteria criteria)
{
    return std::shared_ptr<SearchWorker>(new SearchWorker(std::move(criteria)));
}

void SearchWorker::cancel()
{
    BaseWorker::cancel();
    _engine.cancel();
}

WorkerData SearchWorker::run()
{
    return _engine.search(_criteria);
}

DeleteWorker::DeleteWorker(std::vector<std::filesystem::path> files, WhenNoTrash when_no_trash,
                           std::shared_ptr<HistoryManager> history_manager)
    : _files(std::move(files)), _when_no_trash(when_no_trash), _history_manager(std::move(history_manager))
{
}

std::shared_ptr<DeleteWorker> DeleteWorker::create(std::vector<std::filesystem::path> files, WhenNoTrash when_no_trash,
                                                   std::shared_ptr<HistoryManager> history_manager)
{
    return std::shared_ptr<DeleteWorker>(new DeleteWorker(std::move(files), when_no_trash, std::move(history_manager)));
}

WorkerData DeleteWorker::run()
{
    // The lambda asks for the cancel state anew at each call, so a cancel made after the start is
    // seen. It holds a bare this, which is valid while this run() is executing.
    DeleteResult result = delete_files(
        _files, [this] { return _is_cancelled(); }, _progress_function(), _when_no_trash);
    // Recorded before the wrapper looks at the flag: files trashed before a cancel stay undoable.
    if (_history_manager && !result.trashed.empty())
        result.history_id = _history_manager->record_trash(result.trashed).id;
    return result;
}

} // namespace brisolt
