#include <cstdio>
#include <string>

#include <QApplication>

#include "app/command_line.h"
#include "ui/app_info.h"
#include "ui/main_window.h"
#include "ui/startup_probe.h"
#include "ui/styles.h"

namespace {

/// Prints what --help and --version ask for; false when the request is to open the window.
bool answered_on_terminal(const brisolt::LaunchRequest& request, int& status)
{
    using Action = brisolt::LaunchRequest::Action;
    switch (request.action) {
    case Action::PRINT_HELP:
        std::fputs(brisolt::help_text("brisolt-files").c_str(), stdout);
        status = 0;
        return true;
    case Action::PRINT_VERSION:
        std::printf("brisolt-files %s\n", brisolt::APP_VERSION);
        status = 0;
        return true;
    case Action::REFUSE:
        std::fprintf(stderr, "brisolt-files: %s\nTry 'brisolt-files --help'.\n", request.error.c_str());
        status = 2;
        return true;
    case Action::OPEN_WINDOW:
        break;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before QApplication: help, version and a wrong option need no display.
    const brisolt::LaunchRequest request = brisolt::parse_command_line(argc, argv);
    if (int status = 0; answered_on_terminal(request, status))
        return status;

    QApplication app(argc, argv);
    brisolt::install_app_style(app);
    QApplication::setApplicationName(QString::fromUtf8(brisolt::APP_NAME));
    QApplication::setApplicationVersion(QString::fromUtf8(brisolt::APP_VERSION));
    QApplication::setOrganizationName(QString::fromUtf8(brisolt::ORG_NAME));
    // The desktop matches the window to its menu entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(brisolt::APP_ID));

    brisolt::MainWindow window;
    brisolt::StartupProbe::install_if_requested(&window);
    window.show();
    if (!request.paths.empty())
        window.open_files(brisolt::handed_over_files(request.paths));
    return app.exec();
}
