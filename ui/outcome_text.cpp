/*
 * Turns the result records of the different batch operations into one common Outcome, then derives
 * from it the text and state that the window shows. The outcome_of overloads do the conversion,
 * filling in by subtraction any count a record does not carry itself. outcome_counts,
 * failure_names and state_of then read just the Outcome, so a new operation needs a conversion and
 * a wording, not new display rules. Nothing is kept between calls.
 */
#include "ui/outcome_text.h"

#include <algorithm>

#include <QStringList>

#include "engine/duplicates/hard_links.h"
#include "engine/history/history.h"
#include "engine/trash/trash.h"
#include "ui/i18n.h"
#include "ui/path_list.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {
namespace {

/// `singular` for one file, `plural` otherwise; both Spanish keys with "%1" for the count.
QString counted(std::int64_t count, const char* singular, const char* plural)
{
    // The key is looked up with "%1" still in it and the number goes in afterwards, so one
    // translation serves every count. Zero takes the plural: "0 movidos".
    return brisolt::tr(QString::fromUtf8(count == 1 ? singular : plural)).arg(count);
}

QString done_text(OutcomeKind kind, std::int64_t count)
{
    switch (kind) {
    case OutcomeKind::RENAME:
        return counted(count, "%1 renombrado", "%1 renombrados");
    case OutcomeKind::ORGANIZE:
        return counted(count, "%1 movido", "%1 movidos");
    case OutcomeKind::TRASH:
        return counted(count, "%1 enviado a la papelera", "%1 enviados a la papelera");
    case OutcomeKind::DELETE:
        return counted(count, "%1 eliminado de forma permanente", "%1 eliminados de forma permanente");
    case OutcomeKind::UNDO:
        return counted(count, "%1 restaurado", "%1 restaurados");
    case OutcomeKind::HARDLINK:
        return counted(count, "%1 reemplazado por enlace", "%1 reemplazados por enlaces");
    }
    // Reached only by a value outside the enumerators above; the bare number then stands in for
    // the wording.
    return QString::number(count);
}

std::vector<Failure> failures_of(const std::vector<ErrorPair>& errors)
{
    std::vector<Failure> failures;
    failures.reserve(errors.size());
    for (const auto& [file, reason] : errors)
        failures.emplace_back(std::filesystem::path(file), reason);
    return failures;
}

} // namespace

Outcome outcome_of(const OperationResult& result, OutcomeKind kind)
{
    Outcome outcome;
    outcome.kind = kind;
    outcome.done = result.successful;
    outcome.failed = result.failed;
    outcome.skipped = result.skipped;
    // `cancelled` is used here as a number of files, unlike the bool of the same name that
    // state_of takes.
    outcome.not_done = result.cancelled;
    outcome.failures = failures_of(result.errors);
    return outcome;
}

Outcome outcome_of(const DeleteResult& result)
{
    Outcome outcome;
    outcome.kind = result.permanently ? OutcomeKind::DELETE : OutcomeKind::TRASH;
    outcome.done = static_cast<std::int64_t>(result.deleted.size());
    outcome.failed = static_cast<std::int64_t>(result.errors.size());
    // What was requested but neither deleted nor failed is what a cancel left: 10 requested, 6
    // deleted and 1 failed give 3. The floor of 0 keeps a negative count out if the lists hold
    // more than was requested.
    outcome.not_done = std::max<std::int64_t>(0, result.requested - outcome.done - outcome.failed);
    outcome.failures.assign(result.errors.begin(), result.errors.end());
    return outcome;
}

Outcome outcome_of(const UndoResult& result)
{
    Outcome outcome;
    outcome.kind = OutcomeKind::UNDO;
    outcome.done = static_cast<std::int64_t>(result.restored.size());
    outcome.failed = static_cast<std::int64_t>(result.errors.size());
    outcome.not_done = result.not_attempted;
    outcome.failures = failures_of(result.errors);
    return outcome;
}

Outcome outcome_of(const HardLinkResult& result)
{
    Outcome outcome;
    outcome.kind = OutcomeKind::HARDLINK;
    outcome.done = static_cast<std::int64_t>(result.replaced.size());
    outcome.failed = static_cast<std::int64_t>(result.errors.size());
    outcome.skipped = static_cast<std::int64_t>(result.skipped.size());
    // Skipped files come off as well, or they would be counted a second time as pending: 10
    // requested, 5 replaced, 1 failed and 2 skipped leave 2.
    outcome.not_done = std::max<std::int64_t>(0, result.requested - outcome.done - outcome.failed - outcome.skipped);
    outcome.failures.assign(result.errors.begin(), result.errors.end());
    return outcome;
}

QString outcome_counts(const Outcome& outcome)
{
    QStringList parts;
    // With nothing done and nothing failed this still adds "0 movidos" or the like, so the text is
    // never empty. With 0 done and 3 failed it starts at "3 con error".
    if (outcome.done > 0 || outcome.failed == 0)
        parts << done_text(outcome.kind, outcome.done);
    if (outcome.failed > 0)
        parts << brisolt::tr(QStringLiteral("%1 con error")).arg(outcome.failed);
    if (outcome.skipped > 0)
        parts << counted(outcome.skipped, "%1 omitido", "%1 omitidos");
    if (outcome.not_done > 0)
        parts << counted(outcome.not_done, "%1 pendiente", "%1 pendientes");
    return parts.join(QStringLiteral(" · "));
}

QString failure_names(const Outcome& outcome, int shown)
{
    QStringList names;
    for (const auto& [file, reason] : outcome.failures) {
        // Tested before adding, so a `shown` of 0 or less gives an empty text. Five failures with
        // `shown` 3 give three names and no sign of the other two; the full number is in
        // outcome_counts.
        if (names.size() >= shown)
            break;
        names << file_name_display(file) + QStringLiteral(": ") + tr_message(QString::fromStdString(reason));
    }
    return names.join(QStringLiteral("; "));
}

ProgressState state_of(const Outcome& outcome, bool cancelled)
{
    // A cancel outranks the counts: a cancelled batch shows as cancelled even if files failed.
    if (cancelled)
        return ProgressState::CANCELLED;
    if (outcome.failed == 0)
        return ProgressState::COMPLETE;
    // Skipped files do not count as done here: 0 done, 5 skipped and 1 failed is FAILED, while 1
    // done and 1 failed is PARTIAL.
    return outcome.done > 0 ? ProgressState::PARTIAL : ProgressState::FAILED;
}

} // namespace brisolt
