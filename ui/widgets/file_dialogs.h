#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace brisolt {

/// The two platform file dialogs the views open, behind one seam so that headless tests
/// can answer them. GUI thread only.
struct FileDialogs
{
    /// Several existing files (an empty list when the user cancels).
    std::function<QStringList(QWidget* parent, const QString& caption)> open_files;
    /// One existing folder (an empty text when the user cancels).
    std::function<QString(QWidget* parent, const QString& caption)> existing_directory;
};

/// The process's dialogs: QFileDialog::getOpenFileNames and getExistingDirectory unless
/// a test has replaced them.
FileDialogs& file_dialogs();

} // namespace brisolt
