#include "ui/resource_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace brisolt {
namespace {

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
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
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
    return QIcon(file).pixmap(size);
}

} // namespace brisolt
