/*
 * Holds the one shared, replaceable function that hands URLs to the desktop.
 */
#include "ui/desktop_open.h"

#include <QDesktopServices>

namespace brisolt {

std::function<void(const QUrl& url)>& desktop_opener()
{
    static std::function<void(const QUrl& url)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace brisolt
