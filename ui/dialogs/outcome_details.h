#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "ui/outcome_text.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brisolt {

/// The failures of one ended batch, one line per file: its path, a tab, the reason, both
/// exactly as they are (never translated, never rich text). The lines are read-only but
/// selectable, and "Copiar" puts all of them on the clipboard as plain text. Built whole
/// in the constructor in the language saved at that moment; the window shows it without
/// waiting for it. GUI thread only.
class OutcomeDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    /// `operation` is the translated name of the batch ("Renombrar"), for the title line.
    OutcomeDetailsDialog(const QString& operation, const std::vector<Failure>& failures, QWidget* parent = nullptr);

    /// The lines the dialog lists: "path<TAB>reason" for each failure, in order.
    static QString failure_lines(const std::vector<Failure>& failures);

    // Children, owned through the Qt parent chain.
    QLabel* heading = nullptr;
    QPlainTextEdit* list = nullptr;
    QPushButton* copy_btn = nullptr;
    QPushButton* close_btn = nullptr;
};

} // namespace brisolt
