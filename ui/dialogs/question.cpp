/*
 * Runs a modal question and reports whether the yes button ended it; closing or escaping counts as
 * Cancel. The title and button are translated here, while the text is shown as given, so callers
 * pass it already translated.
 */
#include "ui/dialogs/question.h"

#include <QAbstractButton>

#include "ui/i18n.h"

namespace brisolt {

bool ask_to_go_on(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                  QMessageBox::StandardButton default_button)
{
    QMessageBox box(QMessageBox::Question, brisolt::tr(title), text, QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(brisolt::tr(yes));
    box.button(QMessageBox::Cancel)->setText(brisolt::tr(QStringLiteral("Cancelar")));
    box.setDefaultButton(default_button);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

} // namespace brisolt
