#include "ui/widgets/file_dialogs.h"

#include <QFileDialog>

namespace brisolt {

FileDialogs& file_dialogs()
{
    static FileDialogs dialogs{
        [](QWidget* parent, const QString& caption) { return QFileDialog::getOpenFileNames(parent, caption); },
        [](QWidget* parent, const QString& caption) { return QFileDialog::getExistingDirectory(parent, caption); },
    };
    return dialogs;
}

} // namespace brisolt
