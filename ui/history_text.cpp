/*
 * Words history entries for the panel and for the undo question. Nearly all functions branch on
 * operation_type, because it decides what the two paths of a pair mean and which of them a user
 * will recognize. Kinds without a branch of their own still get a general text. Nothing is stored
 * here: each call translates into the language saved at that moment, so callers ask again after a
 * change.
 */
#include "ui/history_text.h"

#include <algorithm>
#include <filesystem>

#include <QStringList>

#include "engine/history/history.h"
#include "engine/history/history_stamp.h"
#include "ui/i18n.h"
#include "ui/path_list.h"

namespace brisolt {
namespace {

/// Pairs of the entry named in the undo question; the others are counted.
constexpr std::size_t NAMED_PAIRS = 5;

bool is_rename(const HistoryEntry& entry)
{
    return entry.operation_type == RENAME_OPERATION;
}

bool is_trash(const HistoryEntry& entry)
{
    return entry.operation_type == TRASH_OPERATION;
}

bool is_hardlink(const HistoryEntry& entry)
{
    return entry.operation_type == HARDLINK_OPERATION;
}

/// `singular` for one file, `plural` (with "%1") otherwise; both Spanish keys.
QString counted(std::size_t count, const char* singular, const char* plural)
{
    // Only exactly 1 is singular: 0 takes the plural text, as 2 does.
    return count == 1 ? brisolt::tr(QString::fromUtf8(singular))
                      : brisolt::tr(QString::fromUtf8(plural)).arg(static_cast<qulonglong>(count));
}

QString undo_heading(const HistoryEntry& entry)
{
    const std::size_t count = entry.entries.size();
    if (is_rename(entry))
        return counted(count, "¿Deshacer el renombrado de 1 archivo?", "¿Deshacer el renombrado de %1 archivos?");
    if (entry.operation_type == MOVE_OPERATION)
        return counted(count, "¿Deshacer la organización de 1 archivo?", "¿Deshacer la organización de %1 archivos?");
    if (is_trash(entry))
        return counted(count, "¿Restaurar 1 archivo de la papelera?", "¿Restaurar %1 archivos de la papelera?");
    if (is_hardlink(entry))
        return counted(count, "¿Volver a separar 1 copia de su original?",
                       "¿Volver a separar %1 copias de sus originales?");
    // Reached by a kind that none of the tests above recognizes, so such an entry can still be
    // asked about.
    return counted(count, "¿Deshacer esta operación de 1 archivo?", "¿Deshacer esta operación de %1 archivos?");
}

/// One pair as it will be undone: a rename gives the file its old name back
/// ("new.txt → old.txt"); a move takes it back to its old folder; a file in the trash goes
/// back to its folder under the name it had there; a link becomes a copy of its own again.
QString undo_line(const HistoryPair& pair, const HistoryEntry& entry)
{
    const std::filesystem::path original(pair.first);
    const std::filesystem::path now(pair.second);
    // For a link, the first path is the copy and the second the file it is linked to, so copy.txt
    // linked to a.txt is shown as copy.txt becoming an independent copy of a.txt.
    if (is_hardlink(entry))
        return file_name_display(original) + QStringLiteral(" → ") +
               fill_args(brisolt::tr(QStringLiteral("copia independiente de %1")), {file_name_display(now)});
    if (is_rename(entry))
        return file_name_display(now) + QStringLiteral(" → ") + file_name_display(original);
    // The left side is the name the user knows. A file in the trash may have another name there,
    // so its original one is shown; a moved file is shown under its present name. The right side
    // is the original folder in both cases.
    return file_name_display(is_trash(entry) ? original : now) + QStringLiteral(" → ") + parent_display(original);
}

} // namespace

QString history_kind_text(const std::string& operation_type)
{
    if (operation_type == RENAME_OPERATION)
        return brisolt::tr(QStringLiteral("Renombrado"));
    if (operation_type == MOVE_OPERATION)
        return brisolt::tr(QStringLiteral("Organización"));
    if (operation_type == TRASH_OPERATION)
        return brisolt::tr(QStringLiteral("Papelera"));
    if (operation_type == HARDLINK_OPERATION)
        return brisolt::tr(QStringLiteral("Enlaces"));
    return QString::fromStdString(operation_type);
}

QString history_time_text(const std::string& timestamp)
{
    return QString::fromStdString(shown_history_time(timestamp));
}

QString history_names_text(const HistoryEntry& entry, int shown)
{
    QStringList names;
    // A negative number becomes 0 first, since the cast would turn it into a huge limit. With 7
    // pairs and a limit of 3, three names are followed by a remainder of 4.
    const std::size_t limit = static_cast<std::size_t>(std::max(shown, 0));
    for (std::size_t k = 0; k < entry.entries.size() && k < limit; ++k) {
        const HistoryPair& pair = entry.entries[k];
        // The second path would give the name inside the trash, or the name of the linked
        // original, instead of the file the operation was about.
        const bool by_first = is_trash(entry) || is_hardlink(entry);
        names << file_name_display(std::filesystem::path(by_first ? pair.first : pair.second));
    }
    QString text = names.join(QStringLiteral(", "));
    if (entry.entries.size() > limit)
        text += QLatin1Char(' ') +
                brisolt::tr(QStringLiteral("y %1 más")).arg(static_cast<qulonglong>(entry.entries.size() - limit));
    return text;
}

QString undo_question(const HistoryEntry& entry)
{
    QStringList lines{undo_heading(entry),
                      brisolt::tr(QStringLiteral("Realizado el %1")).arg(history_time_text(entry.timestamp)),
                      QString()};
    const std::size_t count = entry.entries.size();
    for (std::size_t k = 0; k < count && k < NAMED_PAIRS; ++k)
        lines << undo_line(entry.entries[count - 1 - k], entry);
    if (count > NAMED_PAIRS)
        lines << brisolt::tr(QStringLiteral("y %1 más")).arg(static_cast<qulonglong>(count - NAMED_PAIRS));
    return lines.join(QLatin1Char('\n'));
}

QString blocked_undo_text(const HistoryEntry& later)
{
    // Both values go in with one pass of fill_args, so a percent sign and digit in an unknown
    // kind's text is not taken for the place of the time.
    return fill_args(brisolt::tr(QStringLiteral(
                         "No se puede deshacer: una operación posterior (%1 del %2) cambió algunos de sus archivos. "
                         "Deshaz esa primero.")),
                     {history_kind_text(later.operation_type), history_time_text(later.timestamp)});
}

} // namespace brisolt
