/*
 * Converts between the engine's byte paths and Qt's strings and URLs. Text for display goes
 * through display_text and may lose bytes, so it has no way back; the conversions to and from URLs
 * work on percent-encoded bytes instead.
 */
#include "ui/path_list.h"

#include <QByteArray>
#include <QFile>

#include "engine/core/text_format.h"

namespace brisolt {

QString path_display(const std::filesystem::path& path)
{
    return QString::fromStdString(display_text(path.native()));
}

QString file_name_display(const std::filesystem::path& path)
{
    return path_display(path.filename());
}

QString parent_display(const std::filesystem::path& path)
{
    return path_display(path.parent_path().make_preferred());
}

std::filesystem::path path_from_local_file(const QString& local_file)
{
    // encodeName gives the bytes Qt itself uses for this file name on the platform.
    const QByteArray bytes = QFile::encodeName(local_file);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

PathList paths_from_local_files(const QStringList& local_files)
{
    PathList paths;
    paths.reserve(static_cast<std::size_t>(local_files.size()));
    for (const QString& file : local_files)
        paths.push_back(path_from_local_file(file));
    return paths;
}

std::filesystem::path path_from_url(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    // For a URL naming another host, toLocalFile keeps the host as "//server/share"; the path
    // alone, used below, would drop it.
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
        return path_from_local_file(url.toLocalFile());
    // The encoded path keeps every byte of a name that is not UTF-8 as %XX.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty())
        return {};
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QUrl url_from_path(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // Each byte outside the unreserved set becomes %XX, except "/", which must go on separating
    // folders. A "%" in a name becomes "%25", so TolerantMode, which reads the text as already
    // encoded, does not mistake it for an escape.
    url.setPath(
        QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/")),
        QUrl::TolerantMode);
    return url;
}

} // namespace brisolt
