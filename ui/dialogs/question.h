#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace brisolt {

/// Asks `text` (shown as plain text) under the title `title`, with a button `yes` and
/// "Cancelar", both source texts translated here; Escape cancels. `default_button` is the
/// one Enter presses: Cancel where going on cannot be taken back easily. True for yes.
bool ask_to_go_on(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                  QMessageBox::StandardButton default_button);

} // namespace brisolt
