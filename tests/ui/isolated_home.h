#pragma once

#include <QByteArray>

#include "tests/ui/support/ui_test_env.h"

#include <gtest/gtest.h>

namespace brisolt::test {

/// Qt's test mode puts settings and application data under $HOME/.qttest, which the
/// XDG variables do not move: without this, test processes running side by side would
/// share one settings file and one history.json. Registered before any test runs, so
/// before the first QSettings fixes its folder.
class IsolatedHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("HOME", ui_test_home().toUtf8());
        qputenv("XDG_CACHE_HOME", (ui_test_home() + QStringLiteral("/.cache")).toUtf8()); // the digest cache
    }
};

inline ::testing::Environment* const ISOLATED_HOME = ::testing::AddGlobalTestEnvironment(new IsolatedHome);

} // namespace brisolt::test
