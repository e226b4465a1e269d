#pragma once

#include <functional>

#include <QUrl>

namespace brisolt {

/// How the window hands a local file or folder to the desktop's default handler:
/// QDesktopServices::openUrl unless a test has replaced it. GUI thread only.
std::function<void(const QUrl& url)>& desktop_opener();

} // namespace brisolt
