/*
 * Holds the process's single set of dialog functions, built on the first call and returned by
 * reference, so replacing a member changes what every later caller opens.
 */
#include "ui/widgets/file_dialogs.h"

#include <QFileDialog>

namespace brisolt {

FileDialogs& file_dialogs()
{
    static FileDialogs dialogs{
        [](QWidget* parent, const QString& caption) { return QFileDialog::getOpenFileNames(parent, caption); },
        [](QWidget* parent, const QString& caption) { return QFileDialog::getExistingDirectory(parent, caption); },
        [](QWidget* parent, const QString& caption, const QString& filters, QString* chosen_filter) {
            return QFileDialog::getSaveFileName(parent, caption, QString(), filters, chosen_filter);
        },
    };
    return dialogs;
}

} // namespace brisolt
