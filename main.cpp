#include <QApplication>
#include <QTextStream>

#include "ui/app_info.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(brisolt::APP_NAME);
    QApplication::setApplicationVersion(brisolt::APP_VERSION);
    QApplication::setOrganizationName(brisolt::ORG_NAME);
    QTextStream(stdout) << "Brisolt Files is built; the main window is not there yet.\n";
    return 0;
}
