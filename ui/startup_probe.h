#pragma once

#include <QObject>

class QEvent;

namespace brisolt {

/// Start-up measurement: when the environment variable BRISOLT_STARTUP_PROBE holds a
/// CLOCK_REALTIME time in nanoseconds (`date +%s%N` just before the program starts), the
/// first paint of the watched window prints "startup_ms <elapsed>" on standard output, then
/// "resource_folder <folder> found|missing" (whether the logo was there and could be drawn), and quits the
/// application. Without the variable nothing is installed. GUI thread only.
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    /// Installs a probe on `window` when the variable is set; returns whether it did.
    static bool install_if_requested(QObject* window);

    explicit StartupProbe(long long started_ns, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long long _started_ns;
    bool _reported = false;
};

} // namespace brisolt
