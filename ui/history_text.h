#pragma once

#include <string>

#include <QString>

namespace brisolt {

struct HistoryEntry;

/// The kind of a history entry in the saved language: "Renombrado" for "rename",
/// "Organización" for "move", "Papelera" for "trash", "Enlaces" for "hardlink"; a kind this version does not know
/// is shown as its own text, as it stands in the history. GUI thread only.
QString history_kind_text(const std::string& operation_type);

/// "2026-03-14 09:26:53" from a history time stamp ("2026-03-14T09:26:53.589793").
QString history_time_text(const std::string& timestamp);

/// The first `shown` file names of an entry, as they are ("a.txt, b.txt"), followed by
/// " y 4 más" when there are more: the names the files have now, or for files in the
/// trash the names they had; for links, the copies' names. GUI thread only.
QString history_names_text(const HistoryEntry& entry, int shown = 3);

/// The question asked before an entry is undone: what will be undone, when it was done,
/// and the first files by name as they will go back, newest first (names as they are,
/// for a box that shows plain text). GUI thread only.
QString undo_question(const HistoryEntry& entry);

/// Why an entry cannot be undone: `later`, named by kind and time, changed some of its
/// files since. GUI thread only.
QString blocked_undo_text(const HistoryEntry& later);

} // namespace brisolt
