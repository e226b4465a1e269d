/*
 * Starts the Qt application: QApplication must exist before any widget, style and application
 * names are set before the window is built, and the event loop's result becomes the exit code.
 */
#include <QApplication>

#include "ui/app_info.h"
#include "ui/main_window.h"
#include "ui/startup_probe.h"
#include "ui/styles.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    brisolt::install_app_style(app);
    QApplication::setApplicationName(QString::fromUtf8(brisolt::APP_NAME));
    QApplication::setApplicationVersion(QString::fromUtf8(brisolt::APP_VERSION));
    QApplication::setOrganizationName(QString::fromUtf8(brisolt::ORG_NAME));

    brisolt::MainWindow window;
    brisolt::StartupProbe::install_if_requested(&window);
    window.show();
    return app.exec();
}
