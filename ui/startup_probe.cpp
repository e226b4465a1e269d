#include "ui/startup_probe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include "ui/resource_files.h"

namespace brisolt {
namespace {

long long realtime_ns()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

bool StartupProbe::install_if_requested(QObject* window)
{
    const char* value = std::getenv("BRISOLT_STARTUP_PROBE");
    if (value == nullptr || *value == '\0')
        return false;
    char* end = nullptr;
    const long long started = std::strtoll(value, &end, 10);
    if (*end != '\0' || started <= 0)
        return false;
    window->installEventFilter(new StartupProbe(started, window));
    return true;
}

StartupProbe::StartupProbe(long long started_ns, QObject* parent) : QObject(parent), _started_ns(started_ns)
{
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !_reported) {
        _reported = true;
        const double elapsed_ms = static_cast<double>(realtime_ns() - _started_ns) / 1e6;
        std::printf("startup_ms %.1f\n", elapsed_ms);
        // Where the window found its pictures, and whether the logo could be drawn: an
        // installed copy checks its layout and its image plugins this way.
        const bool found = !render_image(logo_file(), QSize(16, 16)).isNull();
        std::printf("resource_folder %s %s\n", QFile::encodeName(resource_root()).constData(),
                    found ? "found" : "missing");
        std::fflush(stdout);
        // Quit once this paint has been flushed to the screen.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brisolt
