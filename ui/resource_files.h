#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace brisolt {

/// The folder that holds the logo and the section icons: "resources" beside the program
/// (a build tree), otherwise "resources" in the installed data folder found from the
/// program's own folder, unless set_resource_root chose another. GUI thread only.
QString resource_root();

/// Points resource lookups at another folder (tests use the source tree's copy, or a
/// folder that does not exist). An empty text restores the folder beside the program.
void set_resource_root(const QString& folder);

/// The absolute path of a file under the resource folder, e.g. "icons/home.svg". The file
/// need not exist.
QString resource_file(const QString& relative);

/// The logo file, resources/brisolt-logo.svg.
QString logo_file();

/// The icon file of a section, resources/icons/<icon>.svg (icon as in SECTIONS).
QString section_icon_file(const QString& icon);

/// An SVG (or any image Qt reads) rendered at `size`; a null pixmap when the file is
/// missing or unreadable.
QPixmap render_image(const QString& file, QSize size);

} // namespace brisolt
