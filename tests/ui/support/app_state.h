#pragma once

// What the application keeps between runs (its settings and history.json), as widget
// tests prepare and read it. Under the isolated profile of ui_test_env.h.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include "tests/ui/support/qt_helpers.h"
#include "ui/app_info.h"
#include "ui/i18n.h"

namespace brisolt::test {

/// The settings store the window reads and writes.
inline QSettings app_settings()
{
    return QSettings(q(ORG_NAME), q(APP_NAME));
}

/// The stored interface language (invalid when none is stored).
inline QVariant stored_language()
{
    return app_settings().value(q(LANGUAGE_SETTING));
}

/// Removes the stored interface language, so the next reader sees the default.
inline void forget_language()
{
    app_settings().remove(q(LANGUAGE_SETTING));
}

/// Where the window keeps history.json.
inline QString history_file()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("history.json"));
}

} // namespace brisolt::test
