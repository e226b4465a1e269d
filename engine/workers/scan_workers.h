#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/duplicates/duplicates.h"
#include "engine/history/history.h"
#include "engine/search/search.h"
#include "engine/storage/storage.h"
#include "engine/trash/trash.h"
#include "engine/workers/worker_base.h"

namespace brisolt {

/// Runs a DuplicateDetector on a background thread; the completed value is a
/// DuplicateScanResult. With scan options it runs DuplicateDetector::scan with them; with a
/// folder it scans the folder (any file list is ignored); otherwise, with a non-empty file
/// list, it compares those files; with neither it completes at once with an empty result
/// and reports nothing.
///
/// The detector belongs to the worker, tests the worker's cancel flag and reports
/// through it. A cancelled scan always ends through on_cancelled, which receives its
/// partial result (`cancelled` mark included).
class DuplicateScanWorker final : public BaseWorker
{
public:
    /// `min_size` in bytes; `extensions` lowercase with their period (".jpg"), absent or
    /// empty for any extension.
    static std::shared_ptr<DuplicateScanWorker> create(std::optional<std::filesystem::path> directory,
                                                       std::optional<std::vector<std::filesystem::path>> files = {},
                                                       bool recursive = true, std::int64_t min_size = 0,
                                                       std::optional<std::set<std::string>> extensions = {});

    /// A worker that runs DuplicateDetector::scan with `options` (roots, filters,
    /// exclusions, digest cache).
    static std::shared_ptr<DuplicateScanWorker> create(DuplicateScanOptions options);

    /// The base cancel, then the detector's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    DuplicateScanWorker(std::optional<std::filesystem::path> directory,
                        std::optional<std::vector<std::filesystem::path>> files, bool recursive, std::int64_t min_size,
                        std::optional<std::set<std::string>> extensions);

    const std::optional<std::filesystem::path> _directory;
    const std::optional<std::vector<std::filesystem::path>> _files;
    const bool _recursive;
    const std::int64_t _min_size;
    const std::optional<std::set<std::string>> _extensions;
    std::optional<DuplicateScanOptions> _options; // set only by the options factory; then the rest is unused
    DuplicateDetector _detector;
};

/// Runs StorageAnalyzer::analyze_directory on a background thread; the completed value
/// is a StorageScanResult. A cancelled scan ends through on_cancelled.
class StorageScanWorker final : public BaseWorker
{
public:
    static std::shared_ptr<StorageScanWorker> create(std::filesystem::path directory, bool recursive = true,
                                                     int top_n = 20);
    /// A scan as `options` say (the folder tree kept, sizes as disk usage…).
    static std::shared_ptr<StorageScanWorker> create(std::filesystem::path directory, StorageScanOptions options);

    /// The base cancel, then the analyzer's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    StorageScanWorker(std::filesystem::path directory, StorageScanOptions options);

    const std::filesystem::path _directory;
    const StorageScanOptions _options;
    StorageAnalyzer _analyzer;
};

/// Runs SearchEngine::search on a background thread; the completed value is its
/// SearchResults. A cancelled search ends through on_cancelled.
class SearchWorker final : public BaseWorker
{
public:
    static std::shared_ptr<SearchWorker> create(SearchCriteria criteria);

    /// The base cancel, then the engine's (the same shared flag).
    void cancel() override;

protected:
    WorkerData run() override;

private:
    explicit SearchWorker(SearchCriteria criteria);

    const SearchCriteria _criteria;
    SearchEngine _engine;
};

/// Sends files to the recycle bin (delete_files) on a background thread; the completed
/// value is a DeleteResult. Without any recycle bin, `when_no_trash` is passed on as it
/// is: the files fail unless the caller, once the user agreed, asks for DELETE_PERMANENTLY.
/// delete_files tests the worker's flag before each file, so a cancel stops the run before
/// the next file: files already sent stay in the recycle bin, and the run ends through
/// on_cancelled with the DeleteResult of the files handled before the cancel (the window
/// takes exactly those out of its lists). Owns no engine: the base cancel is enough.
///
/// With a history manager (shared with the window; may be null), the files that went to
/// the trash and were found there (DeleteResult::trashed) are recorded as one "trash"
/// entry inside the run, also when it was cancelled part-way, and history_id names it.
/// Files deleted for good are never recorded: nothing could bring them back.
class DeleteWorker final : public BaseWorker
{
public:
    static std::shared_ptr<DeleteWorker> create(std::vector<std::filesystem::path> files,
                                                WhenNoTrash when_no_trash = WhenNoTrash::FAIL,
                                                std::shared_ptr<HistoryManager> history_manager = nullptr);

protected:
    WorkerData run() override;

private:
    DeleteWorker(std::vector<std::filesystem::path> files, WhenNoTrash when_no_trash,
                 std::shared_ptr<HistoryManager> history_manager);

    const std::vector<std::filesystem::path> _files;
    const WhenNoTrash _when_no_trash;
    const std::shared_ptr<HistoryManager> _history_manager; ///< shared with the window; may be null
};

} // namespace brisolt
