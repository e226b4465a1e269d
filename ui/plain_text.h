#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace brisolt {

// Qt guesses from the content whether a label's text or a tool tip is rich text, and a
// button takes "&" as the mark of its shortcut letter. A file named "<b>big.bin" would
// then show in bold, "<font color=#ffffff>x" not at all, and "a&b" as "ab". Every label,
// tool tip or button that shows a name, a path or a system message goes through one of
// these, so that it shows the text exactly as it stands. GUI thread only.

/// Sets `label` to show its text as plain text, now and after any later setText; returns
/// `label`.
QLabel* show_plain(QLabel* label);

/// A new label showing `text` as plain text, owned by `parent`.
QLabel* plain_label(const QString& text, QWidget* parent);

/// `text` as a tool tip that shows it exactly: unchanged when Qt would take it for plain
/// text, otherwise escaped into a paragraph that keeps every space and line break.
QString plain_tool_tip(const QString& text);

/// `text` as a button's label that shows every "&" instead of making a shortcut of it.
QString plain_button_text(const QString& text);

} // namespace brisolt
