#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cancel_flag.h"
#include "engine/core/engine_control.h"
#include "engine/core/operation_model.h"

namespace brisolt {

/// The outcome of one run that replaces duplicate copies by hard links of the file kept.
/// Each requested pair ends in at most one of `replaced`, `skipped` and `errors`; pairs
/// left untouched because of a cancel end in none.
struct HardLinkResult
{
    std::int64_t requested = 0; ///< number of (copy, kept) pairs asked for
    /// (copy, kept) of each copy that is now another name of its kept file, request order.
    PathPairs replaced;
    /// Copies that were their kept file already (one file under two names): nothing to do.
    std::vector<std::filesystem::path> skipped;
    /// (copy, reason) of each copy left as it was: the reason as the engine or the system
    /// gives it, the copy named by the path.
    std::vector<std::pair<std::filesystem::path, std::string>> errors;
    std::string history_id; ///< the history entry that records `replaced`; empty when none was recorded
};

/// Replaces each copy of `pairs` (copy, kept), in order, by a hard link of its kept file,
/// so that the bytes they share are stored once (link_over_copy): only two regular files
/// on one volume whose contents are still equal, compared in full right before; the copy's
/// path names a file at every moment and the kept file is never written. A refused or
/// failed copy is that pair's error and the run goes on.
///
/// Before each pair `cancel` is tested (a set flag stops the run; it is also tested while
/// a pair's contents are compared, and that pair is then left as it was and not counted),
/// then (number - 1, total, "Enlazando {number:,} de {total:,} · {name}") is reported,
/// with the copy's name; at the end (done, total, "") once. Runs on the calling thread.
HardLinkResult replace_with_hard_links(const PathPairs& pairs, const CancelFlag& cancel,
                                       const ProgressCallback& report_progress);

} // namespace brisolt
