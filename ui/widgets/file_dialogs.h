#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace brisolt {

/// The platform file dialogs the views open, behind one seam so that headless tests
/// can answer them. GUI thread only.
struct FileDialogs
{
    /// Several existing files (an empty list when the user cancels).
    std::function<QStringList(QWidget* parent, const QString& caption)> open_files;
    /// One existing folder (an empty text when the user cancels).
    std::function<QString(QWidget* parent, const QString& caption)> existing_directory;
    /// A file to write: `filters` as for QFileDialog ("CSV (*.csv);;JSON (*.json)"); the
    /// filter the user chose goes to `chosen_filter`. An empty text when the user cancels.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filters, QString* chosen_filter)>
        save_file;
};

/// The process's dialogs: QFileDialog::getOpenFileNames, getExistingDirectory and
/// getSaveFileName unless
/// a test has replaced them.
FileDialogs& file_dialogs();

} // namespace brisolt
