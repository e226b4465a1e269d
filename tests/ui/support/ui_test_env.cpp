/*
 * Gives a test process a throwaway home: one unique temporary folder is made, the home and XDG
 * variables are pointed into it, and its path is kept so that the caller can delete it after the
 * run.
 */
#include "tests/ui/support/ui_test_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

namespace brisolt::test {
namespace {
// Empty until isolate_user_folders() has run.
QString g_home;
}

QString ui_test_home()
{
    return g_home;
}

void isolate_user_folders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brisolt-ui-test-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, so the lines below read the real path from
    // it.
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    g_home = QString::fromStdString(pattern);
    for (const char* name : {"config", "data", "cache", "runtime"})
        QDir(g_home).mkpath(name);
    // QStandardPaths test mode writes under $HOME/.qttest; give every process a home of its own.
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);
    ::chmod((pattern + "/runtime").c_str(), 0700);
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace brisolt::test
