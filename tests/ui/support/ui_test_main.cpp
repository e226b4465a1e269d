// The one main() of the widget tests: headless platform, isolated user folders, then
// the QApplication that every test of the process shares.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QSettings>

#include "tests/ui/support/ui_test_env.h"
#include "ui/app_info.h"

#include <gtest/gtest.h>

namespace {

/// What one test leaves in the settings store (a section's remembered folder and
/// criteria) must not become the next test's starting state in the same process.
class ForgetSectionSettings : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& /*test*/) override
    {
        QSettings settings(QString::fromUtf8(brisolt::ORG_NAME), QString::fromUtf8(brisolt::APP_NAME));
        for (const QString& group : settings.childGroups())
            settings.remove(group);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    brisolt::test::isolate_user_folders();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(brisolt::APP_NAME);
    QApplication::setApplicationVersion(brisolt::APP_VERSION);
    QApplication::setOrganizationName(brisolt::ORG_NAME);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetSectionSettings);
    const int status = RUN_ALL_TESTS();
    QDir(brisolt::test::ui_test_home()).removeRecursively();
    return status;
}
