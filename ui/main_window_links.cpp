// Duplicate copies replaced by hard links of the file kept: confirmed by the user, run by a
// worker as an operation with the Duplicates page's live panel, recorded for undo.
#include "ui/main_window.h"

#include <QMessageBox>
#include <QPushButton>

#include "engine/platform/file_identity.h"
#include "engine/workers/link_worker.h"
#include "engine/workers/worker_result.h"
#include "ui/dialogs/question.h"
#include "ui/i18n.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {
namespace {

/// The bytes that replacing the copies of `pairs` gives back: a copy that has other names
/// besides keeps its data, so it frees nothing.
std::int64_t space_freed(const PathPairs& pairs)
{
    std::int64_t bytes = 0;
    for (const auto& [copy, kept] : pairs) {
        const std::optional<IdentifiedFile> file = identify_file(copy);
        if (file && file->is_regular && !file->through_link && file->link_count == 1)
            bytes += file->size;
    }
    return bytes;
}

/// The question before replacing `pairs`, in the saved language.
QString links_question(const PathPairs& pairs)
{
    const QString heading =
        pairs.size() == 1 ? brisolt::tr(QStringLiteral("¿Reemplazar 1 copia por un enlace al archivo que se conserva?"))
                          : brisolt::tr(QStringLiteral("¿Reemplazar %1 copias por enlaces al archivo que se conserva?"))
                                .arg(static_cast<qulonglong>(pairs.size()));
    return heading + QStringLiteral("\n\n") +
           brisolt::tr(QStringLiteral("Se liberarán %1.")).arg(size_text(space_freed(pairs))) + QLatin1Char(' ') +
           brisolt::tr(QStringLiteral("Cada copia y su original pasarán a ser el mismo archivo: un cambio en uno "
                                      "cambia todos."));
}

} // namespace

void MainWindow::_replace_with_links(const PathPairs& pairs)
{
    if (pairs.empty() || !_confirm_links(pairs) || !_begin_operation(Operation::HARDLINK))
        return;
    duplicates_view->set_busy(true);
    duplicates_view->live_panel->start(QStringLiteral("Reemplazando copias por enlaces"),
                                       QStringLiteral("Preparando enlaces…"));
    _run_worker(HardLinkWorker::create(pairs, _history));
}

bool MainWindow::_confirm_links(const PathPairs& pairs)
{
    return ask_to_go_on(this, QStringLiteral("Reemplazar por enlaces"), links_question(pairs),
                        QStringLiteral("Reemplazar"), QMessageBox::Cancel);
}

void MainWindow::_handle_link_result(const HardLinkResult& result, bool cancelled)
{
    duplicates_view->set_busy(false);
    // The copies that are now links, and those that already were, free nothing more: they
    // leave the groups, also after a cancel.
    PathList done = result.skipped;
    for (const auto& [copy, kept] : result.replaced)
        done.push_back(copy);
    duplicates_view->remove_files(done);
    _result_path.clear();
    const Outcome outcome = outcome_of(result);
    _show_outcome(outcome, state_of(outcome, cancelled));
    _show_open_buttons();
}

} // namespace brisolt
