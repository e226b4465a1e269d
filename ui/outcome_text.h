#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QString>

namespace brisolt {

enum class ProgressState;

struct DeleteResult;
struct HardLinkResult;
struct OperationResult;
struct UndoResult;

/// What a batch did to each file, in the words the window uses for it.
enum class OutcomeKind
{
    RENAME,   ///< "renombrados"
    ORGANIZE, ///< "movidos"
    TRASH,    ///< "enviados a la papelera"
    DELETE,   ///< "eliminados de forma permanente" (no trash, and the user agreed)
    UNDO,     ///< "restaurados"
    HARDLINK, ///< "reemplazados por enlaces"
};

/// One file that could not be handled: its engine path and the reason exactly as the
/// engine or the system gave it (never translated).
using Failure = std::pair<std::filesystem::path, std::string>;

/// The counts of one ended batch and its failures, whatever the operation.
struct Outcome
{
    OutcomeKind kind = OutcomeKind::RENAME;
    std::int64_t done = 0;         ///< files renamed, moved, trashed, linked or restored
    std::int64_t failed = 0;       ///< files that could not be handled (one Failure each)
    std::int64_t skipped = 0;      ///< files that needed nothing (their name or place was already right)
    std::int64_t not_done = 0;     ///< files left untouched because of a cancel
    std::vector<Failure> failures; ///< in the order the batch met them
};

Outcome outcome_of(const OperationResult& result, OutcomeKind kind);
Outcome outcome_of(const DeleteResult& result);
Outcome outcome_of(const UndoResult& result);
/// Copies that were one file with their kept file already count as skipped.
Outcome outcome_of(const HardLinkResult& result);

/// How an ended batch shows: cancelled when it was; otherwise complete when nothing
/// failed, partly done when some files failed and others were done, failed when nothing
/// was done but something failed.
ProgressState state_of(const Outcome& outcome, bool cancelled = false);

/// The counts in the saved language, joined by " · ", numbers as plain digits:
/// "13 renombrados · 2 con error · 1 omitido" ("13 renamed · 2 failed · 1 skipped"),
/// with "… · 5 pendientes" for files a cancel left. The count of files done is left
/// out only when every file that was tried failed. GUI thread only (reads the language).
QString outcome_counts(const Outcome& outcome);

/// The first `shown` failures as "name: reason", joined by "; " (file names and reasons
/// as they are). Empty when there is no failure.
QString failure_names(const Outcome& outcome, int shown = 3);

} // namespace brisolt
