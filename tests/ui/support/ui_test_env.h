#pragma once

#include <QString>

namespace brisolt::test {

/// The temporary folder that holds this test process's settings and application data.
QString ui_test_home();

/// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at a fresh temporary folder
/// and enables QStandardPaths test mode, so no test touches a real profile. Call before
/// the QApplication exists.
void isolate_user_folders();

} // namespace brisolt::test
