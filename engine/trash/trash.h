#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/core/operation_model.h"

namespace brisolt {

/// What a deletion run does when this user has no recycle bin at all here
/// (RecycleBin::is_available() says no).
enum class WhenNoTrash
{
    FAIL,               ///< every file fails with TRASH_NOT_AVAILABLE and stays where it is
    DELETE_PERMANENTLY, ///< every file is deleted for good: only once the user said yes to that
};

/// The error of each file of a run that found no recycle bin and was not allowed to
/// delete permanently.
inline constexpr const char* TRASH_NOT_AVAILABLE = "La papelera no está disponible aquí";

/// The outcome of one deletion run. Each requested path ends in at most one of `deleted`
/// and `errors`; paths left untouched because of a cancel end in neither.
struct DeleteResult
{
    std::int64_t requested = 0;                 ///< number of paths asked for
    std::vector<std::filesystem::path> deleted; ///< sent to the trash (or deleted), request order
    std::vector<std::pair<std::filesystem::path, std::string>> errors; ///< path and the platform's text
    bool permanently = false; ///< `deleted` were deleted for good (no recycle bin, and allowed)
    /// (original path, path inside the trash) of the files of `deleted` whose trash record
    /// was found right after the run, request order: what an undo can take back. Empty when
    /// they were deleted for good. A file sent whose record cannot be found (a trash that
    /// another program manages differently) is in `deleted` but not here.
    PathPairs trashed;
    std::string history_id; ///< the history entry that records `trashed`; empty when none was recorded
};

/// Sends `files` to the recycle bin one by one, in order. Whether a recycle bin exists is
/// decided once, before the first file. When there is none at all, `when_no_trash` says
/// what happens: by default every file fails with TRASH_NOT_AVAILABLE; only
/// DELETE_PERMANENTLY, which the caller passes once the user agreed, deletes them for good.
/// A file the recycle bin refuses (a volume without a trash, no permission, gone) is that
/// file's error and is never deleted permanently.
///
/// Before each file, `is_cancelled()` is asked (a true answer stops the run; a removal once
/// begun is never interrupted), then (number - 1, total, "Enviando a la papelera {number:,}
/// de {total:,} · {name}") is reported, "Eliminando {number:,} de {total:,} · {name}" when
/// deleting for good. At the end, also after a cancel, (deleted, total, "Finalizando
/// eliminación…") is reported. Both functions are required and are called on the calling
/// thread. Failures other than file-system errors propagate; files removed before them stay
/// removed.
///
/// Right after the last file (before the closing report) the trash is read once to find
/// where each file sent now lies (locate_in_trash), which fills `trashed`.
DeleteResult delete_files(const std::vector<std::filesystem::path>& files, const std::function<bool()>& is_cancelled,
                          const ProgressCallback& report_progress, WhenNoTrash when_no_trash = WhenNoTrash::FAIL);

} // namespace brisolt
