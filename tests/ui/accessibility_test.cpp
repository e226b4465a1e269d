#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "tests/ui/support/app_state.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/i18n.h"
#include "ui/section.h"
#include "ui/views/rename_view.h"
#include "ui/views/search_view.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// Roles a user acts on: each needs a name that a screen reader can say.
bool is_control(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

/// The visible controls under `node` that have no accessible name, as "class 'objectName'".
void collect_unnamed(QAccessibleInterface* node, QStringList& unnamed)
{
    if (node == nullptr || node->state().invisible)
        return;
    if (is_control(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        QObject* object = node->object();
        unnamed << (object != nullptr ? QString::fromUtf8(object->metaObject()->className()) + QStringLiteral(" '") +
                                            object->objectName() + QStringLiteral("'")
                                      : QStringLiteral("role %1").arg(node->role()));
    }
    for (int index = 0; index < node->childCount(); ++index)
        collect_unnamed(node->child(index), unnamed);
}

class AccessibilityTest : public test::WindowOnTree
{
};

TEST_F(AccessibilityTest, EveryControlOfEverySectionHasAName)
{
    // Rows of a preview too: each has a button that takes its file off the list.
    window->rename_view->add_files({write_file("a.txt", "a"), write_file("b.txt", "b")});
    window->rename_view->prefix_input->setText(QStringLiteral("x_"));
    ASSERT_EQ(window->rename_view->preview->row_count(), 2U);
    window->resize(1040, 680);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const SectionEntry& entry : SECTIONS) {
        window->navigate(entry.section);
        QStringList unnamed;
        collect_unnamed(QAccessible::queryAccessibleInterface(window.get()), unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << entry.icon << ":\n" << unnamed.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(AccessibilityTest, FieldNamesFollowTheChosenLanguage)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigate(Section::SEARCH);
    const auto name_of = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(name_of(window->search_view->name_input), "Patrón de nombre:");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    EXPECT_EQ(name_of(window->search_view->name_input), "Name pattern:");
    EXPECT_EQ(name_of(window->search_view->folder_input), "Search directory:");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("es")));
}

TEST_F(AccessibilityTest, UsualKeysPressThePagesButtonsAndTheirToolTipsSaySo)
{
    write_file("tree/a.txt", "a");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::DialogAnswers answers;
    answers.folder = QString::fromStdString(path("tree").string());

    // Ctrl+O chooses the folder of the page on show, F5 starts its scan.
    window->navigate(Section::SEARCH);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(answers.captions.size(), 1);
    EXPECT_EQ(window->search_view->folder_input->text(), answers.folder);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(window->operation_active());
    ASSERT_TRUE(wait_until_idle());
    EXPECT_TRUE(window->search_view->summary_label->text().startsWith(QStringLiteral("1 ")))
        << window->search_view->summary_label->text().toStdString();

    // Ctrl+O on Home chooses files; while nothing runs, Esc does nothing.
    window->navigate(Section::HOME);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(answers.captions.size(), 2);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->operation_active());

    EXPECT_EQ(window->progress->cancel->toolTip(), "Cancelar (Esc)");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    EXPECT_EQ(window->search_view->scan_btn->toolTip(), "Start (F5)");
    EXPECT_EQ(window->search_view->browse_btn->toolTip(), "Choose folder (Ctrl+O)");
    EXPECT_EQ(window->rename_view->add_btn->toolTip(), "Choose files (Ctrl+O)");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("es")));
}

} // namespace
} // namespace brisolt
