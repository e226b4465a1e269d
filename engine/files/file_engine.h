#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/core/file_categories.h"
#include "engine/core/operation_model.h"
#include "engine/files/path_digests.h"
#include "engine/files/rename_rules.h"

namespace brisolt {

/// The engine of batch renames, organize runs and batch hashing.
///
/// Nothing is ever replaced: every rename goes through rename_no_replace and every
/// organize move through move_file_no_replace, and a file that appears at a chosen
/// target makes that one file fail. One bad file never stops a batch: it ends in
/// OperationResult::errors with a short English message ("File not found", one of the
/// "Generated name ..." messages, a refusal of a path that is not valid UTF-8,
/// "Permission denied: {error}", "changed while being moved" for a file that was
/// replaced or written to while it was copied to another volume) or the system's own text.
///
/// Threads: an engine is used by one thread at a time. The previews run on the GUI
/// thread of a view that owns its own engine; the execute operations and
/// compute_hashes run on a worker thread, and only cancel() (or the shared flag) may
/// then be touched from elsewhere. The progress callback runs on the calling thread.
///
/// Cancel: the previews never test the flag and never report. The execute operations
/// test it once before each file; once set, every remaining file is counted in
/// `cancelled` and nothing more is done. compute_hashes stops at its next test, also
/// between 64 KiB chunks of a digest. No operation clears the flag.
class FileEngine : public EngineControl
{
public:
    /// The (file, new path) pairs that execute_rename would produce on the disk as it
    /// is now, in list order. Missing files, invalid names, unchanged names and paths
    /// that are not valid UTF-8 are left out. Only existence tests touch the disk.
    PathPairs preview_rename(const std::vector<std::filesystem::path>& files, const RenameOperation& operation) const;
    /// The same pairs, and, in numbering order, the files that execute_rename would fail
    /// with the message it would give each: missing files, invalid names or expressions,
    /// date tokens without a value, paths that are not valid UTF-8. Unchanged names are
    /// not listed, except those a regular expression does not match (with
    /// REGEX_MATCHES_NOTHING): a run passes over them. Notes remark on pairs whose photo
    /// date was taken from the modification time. Facts the settings need (times, photo
    /// metadata) come from `facts` when given, so later previews do not read them again.
    Preview preview_rename_with_refusals(const std::vector<std::filesystem::path>& files,
                                         const RenameOperation& operation, FileFactsCache* facts = nullptr) const;

    /// Renames each file within its folder, in the numbering order the settings ask for
    /// (reading the files' facts first when they need them). Reports (index, total, "Renombrando {n:,} de
    /// {total:,} · {name}") before each existing file and (total, total, "") at the end,
    /// also after a cancel.
    OperationResult execute_rename(const std::vector<std::filesystem::path>& files, const RenameOperation& operation);

    /// The (file, new path) pairs that execute_organize would produce; creates nothing.
    PathPairs preview_organize(const std::vector<std::filesystem::path>& files, const MoveOperation& operation) const;

    /// Moves each file into operation.target_dir (and its subfolder by extension or
    /// category), creating folders as needed; files keep their names unless a
    /// collision numbers them. Across volumes a file is copied and its source deleted.
    /// Reports (index, total, "Organizando {n:,} de {total:,} · {name}") before each
    /// existing file and (total, total, "") at the end.
    OperationResult execute_organize(const std::vector<std::filesystem::path>& files, const MoveOperation& operation);

    /// The digest of every regular file of the list (links followed). Reports (index,
    /// total, name) before each one and (total, total, "") at the end. Files that
    /// cannot be read, vanish or are interrupted are simply missing from the map.
    PathDigests compute_hashes(const std::vector<std::filesystem::path>& files,
                               const std::string& algorithm = "sha256");

    /// The same pairs, each with a note saying the rule that placed it ("Extension .jpg",
    /// "Category images (.jpg)", "Modified 2024-03", "Photo taken 2024-03", "No photo
    /// date: Modified 2024-03"); none without subfolders. Facts for the "date" mode come
    /// from `facts` when given.
    Preview preview_organize_with_rules(const std::vector<std::filesystem::path>& files, const MoveOperation& operation,
                                        FileFactsCache* facts = nullptr) const;

    /// The subfolder name `mode` gives `file` ("jpg", "no_extension", "images",
    /// "other"...), or empty for a mode without subfolders.
    static std::string subfolder_for(const std::filesystem::path& file, const std::string& mode);

    /// Where organizing puts a file, and the rule that says so.
    struct Placement
    {
        std::string subfolder; ///< relative to target_dir ("jpg", "images", "2024/03"); empty for none
        std::string rule;      ///< the rule, as the preview notes it; empty for none
    };
    /// The placement of `file` by operation.mode and its map of categories: "date" uses
    /// year/month of the photo's date (when photo_date and the photo has one) or of the
    /// modification time, and "undated" when there is neither. `facts` are read from
    /// disk when null and the mode needs them.
    static Placement placement_for(const std::filesystem::path& file, const MoveOperation& operation,
                                   const FileFacts* facts);
    /// The facts the placement of `operation` needs.
    static FactNeeds organize_fact_needs(const MoveOperation& operation);

private:
    /// Handles one file of a batch: (file, index, used targets, result).
    using BatchStep = std::function<void(const std::filesystem::path&, std::size_t, UsedTargets&, OperationResult&)>;
    /// The loop both execute operations share: every file is handed to `step` in list
    /// order until the flag is seen set, after which each remaining file only counts as
    /// cancelled; then the final (total, total, "") report.
    OperationResult _run_batch(const std::vector<std::filesystem::path>& files, const BatchStep& step);
    /// One file of execute_rename at position `index`: steps from the existence test to
    /// the rename, counted into `result`; the chosen target is reserved in `used`.
    void _rename_one(const std::filesystem::path& file, std::size_t index, std::size_t total,
                     const RenameOperation& operation, const NameContext& context, UsedTargets& used,
                     OperationResult& result) const;
    /// One file of execute_organize, in the same manner.
    void _organize_one(const std::filesystem::path& file, std::size_t index, std::size_t total,
                       const MoveOperation& operation, UsedTargets& used, OperationResult& result) const;
    /// Where organizing puts `file`: target_dir, its subfolder, and the file's own name.
    static std::filesystem::path _organize_target(const std::filesystem::path& file, const MoveOperation& operation,
                                                  const Placement& placement);
    /// placement_for() of the "date" mode.
    static Placement _date_placement(const std::filesystem::path& file, const MoveOperation& operation,
                                     const FileFacts* facts);
    /// Reports before handling file `index` of `total`: "<verb> {n:,} de {total:,} · {name}".
    void _report_item(const char* verb, std::size_t index, std::size_t total, const std::filesystem::path& file) const;
};

} // namespace brisolt
