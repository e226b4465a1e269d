#pragma once

#include <filesystem>
#include <vector>

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace brisolt {

/// Paths as the engine takes them: bytes, which need not be UTF-8. Widgets and the
/// window pass files to each other in this form and turn them into text only to show
/// them; a path is never parsed back from displayed text.
using PathList = std::vector<std::filesystem::path>;

/// Text for showing a path: valid UTF-8 is kept, stray bytes are marked with U+FFFD.
QString path_display(const std::filesystem::path& path);

/// The file name (last component) of a path, for display.
QString file_name_display(const std::filesystem::path& path);

/// The folder that holds a path, for display in the platform's notation.
QString parent_display(const std::filesystem::path& path);

/// The engine path of a local file named by a file dialog or by a local-file text.
std::filesystem::path path_from_local_file(const QString& local_file);

/// The engine paths of the names a file dialog returned, in the dialog's order.
PathList paths_from_local_files(const QStringList& local_files);

/// The engine path named by a local-file URL, keeping percent-encoded bytes that are not
/// UTF-8 exactly; an empty path when the URL names no local file.
std::filesystem::path path_from_url(const QUrl& url);

/// A local-file URL for a path, keeping its bytes, to hand to the desktop.
QUrl url_from_path(const std::filesystem::path& path);

} // namespace brisolt

Q_DECLARE_METATYPE(std::filesystem::path)
Q_DECLARE_METATYPE(brisolt::PathList)
