#include "ui/styles.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

QStringList rules()
{
    return QString::fromUtf8(APP_QSS).split(QLatin1Char('\n'));
}

TEST(AppStyleSheet, HoldsThirtyNineRulesOnePerLineInOrder)
{
    const char* const selectors[] = {
        "*", "QMainWindow, QWidget#appRoot", "QFrame#sidebar", "QFrame#topbar", "QLabel#brand",
        "QLabel#sidebarMuted", "QLabel#pageTitle", "QLabel#heroTitle", "QLabel#sectionTitle",
        "QLabel#muted", "QLabel#eyebrow", "QFrame[card=\"true\"]", "QFrame[soft=\"true\"]",
        "QPushButton", "QPushButton:hover", "QPushButton:pressed", "QPushButton:disabled",
        "QPushButton[primary=\"true\"]", "QPushButton[primary=\"true\"]:hover",
        "QPushButton[primary=\"true\"]:disabled", "QPushButton[danger=\"true\"]",
        "QPushButton[ghost=\"true\"]", "QPushButton[nav=\"true\"]", "QPushButton[nav=\"true\"]:hover",
        "QPushButton[nav=\"true\"]:checked", "QPushButton[toolCard=\"true\"]",
        "QPushButton[toolCard=\"true\"]:hover", "QLineEdit, QComboBox",
        "QLineEdit:focus, QComboBox:focus", "QLineEdit[error=\"true\"]", "QRadioButton, QCheckBox",
        "QListWidget", "QListWidget::item", "QListWidget::item:selected", "QScrollArea",
        "QScrollArea > QWidget > QWidget", "QProgressBar", "QProgressBar::chunk", "QToolTip",
    };
    const QStringList lines = rules();
    ASSERT_EQ(lines.size(), static_cast<int>(std::size(selectors)));
    const QRegularExpression rule(QStringLiteral("^(.+) \\{ ([^{}]+;) \\}$"));
    for (int index = 0; index < lines.size(); ++index) {
        const auto match = rule.match(lines[index]);
        ASSERT_TRUE(match.hasMatch()) << "rule " << index + 1 << ": " << lines[index].toStdString();
        EXPECT_EQ(match.captured(1).toStdString(), selectors[index]) << "rule " << index + 1;
    }
    EXPECT_TRUE(lines[4].contains(QStringLiteral("font-weight: 750;")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("font-family: \"Segoe UI\"; font-size: 13px; color: #172033;")));
    EXPECT_TRUE(lines[36].contains(QStringLiteral("min-height: 9px; max-height: 9px;")));
}

/// Installs the sheet for one test and takes it away again.
class StyledTest : public ::testing::Test
{
protected:
    void SetUp() override { qApp->setStyleSheet(QString::fromUtf8(APP_QSS)); }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    static QColor centre_colour(QWidget* widget)
    {
        widget->ensurePolished();
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() / 2, 3);
    }
};

TEST_F(StyledTest, CheckedNavButtonStaysTealUnderTheMouse)
{
    QWidget holder;
    auto* button = new QPushButton(QStringLiteral("      "), &holder);
    button->setProperty("nav", true);
    button->setCheckable(true);
    button->setChecked(true);
    button->resize(180, 40);
    button->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(centre_colour(button), QColor(0x08, 0x7f, 0x75));
}

TEST_F(StyledTest, DisabledPrimaryButtonTakesItsOwnGrey)
{
    QWidget holder;
    auto* button = new QPushButton(QStringLiteral("      "), &holder);
    button->setProperty("primary", true);
    button->setEnabled(false);
    button->resize(180, 40);
    EXPECT_EQ(centre_colour(button), QColor(0xdf, 0xe4, 0xea));
}

TEST_F(StyledTest, ProgressBarsAreNinePixelsHigh)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* bar = new QProgressBar(&holder);
    layout->addWidget(bar);
    holder.resize(300, 200);
    holder.show();
    layout->activate();
    EXPECT_EQ(bar->height(), 9);
}

TEST_F(StyledTest, RoleNamesApplyOnlyToTheirWidgetType)
{
    QWidget holder;
    auto* muted_button = new QPushButton(QStringLiteral("Aplicar"), &holder);
    muted_button->setObjectName(QStringLiteral("muted"));
    auto* muted_label = new QLabel(QStringLiteral("Aplicar"), &holder);
    muted_label->setObjectName(QStringLiteral("muted"));
    muted_button->ensurePolished();
    muted_label->ensurePolished();
    EXPECT_EQ(muted_label->palette().color(QPalette::WindowText), QColor(0x68, 0x75, 0x8d));
    EXPECT_EQ(muted_button->palette().color(QPalette::ButtonText), QColor(0x25, 0x30, 0x47));
}

TEST_F(StyledTest, FocusedFieldKeepsItsTextInPlace)
{
    // 1 px border + 9/11 px padding unfocused, 2 px border + 8/10 px padding focused.
    QWidget holder;
    auto* edit = new QLineEdit(&holder);
    auto* other = new QLineEdit(&holder);
    other->move(0, 60);
    holder.show();
    QApplication::setActiveWindow(&holder);
    other->setFocus();
    const QSize before = edit->sizeHint();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->sizeHint(), before);
}

} // namespace
} // namespace brisolt
