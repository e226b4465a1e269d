/*
 * Finds the program's image files and renders them. Each lookup works out the root folder again,
 * so a root set by set_resource_root applies from the next call on.
 */
#include "ui/resource_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace brisolt {
namespace {

// Returned by reference so that the setter and resource_root share one string, built on first use.
QString& chosen_root()
{
    static QString root;
    return root;
}

} // namespace

QString resource_root()
{
    if (!chosen_root().isEmpty())
        return chosen_root();
    // A build tree keeps them beside the program; an installed program in its data folder.
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    // Last choice, returned without checking that it exists; cleanPath only resolves ".." parts in
    // the text.
    return QDir::cleanPath(program.filePath(QStringLiteral(BRISOLT_DATA_FROM_BINDIR "/resources")));
}

void set_resource_root(const QString& folder)
{
    chosen_root() = folder;
}

QString resource_file(const QString& relative)
{
    return QDir(resource_root()).filePath(relative);
}

QString logo_file()
{
    return resource_file(QStringLiteral("brisolt-logo.svg"));
}

QString section_icon_file(const QString& icon)
{
    return resource_file(QStringLiteral("icons/%1.svg").arg(icon));
}

QPixmap render_image(const QString& file, QSize size)
{
    if (!QFileInfo(file).isFile())
        return {};
    // A raster image smaller than `size` is not scaled up, so the pixmap can be smaller than asked
    // for.
    return QIcon(file).pixmap(size);
}

} // namespace brisolt
