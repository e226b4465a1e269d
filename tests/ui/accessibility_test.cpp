/*
 * Checks what assistive technology and keyboard users get from the main window. One part walks the
 * tree of accessible objects from the window down and gathers visible controls that lack a name or
 * a description, on empty pages as well as with files, previews and scan results on show. The
 * other part switches the language or sends shortcut keys and reads back names, descriptions, tool
 * tips and page state. The window starts in Spanish, and tests that switch to English switch back
 * before they end.
 */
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
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/scan_page.h"
#include "ui/views/search_view.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// Roles a user acts on: each needs a name that a screen reader can say.
bool is_control(QAccessible::Role role)
{
    // Roles not listed here, such as labels and plain containers, are not reported themselves, but
    // collect_without still looks at their children.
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

/// The visible controls under `node` whose accessible `text` (name or description) is
/// empty, each as "name (class 'objectName')".
void collect_without(QAccessibleInterface* node, QAccessible::Text text, QStringList& found)
{
    // Returning before the recursion leaves out everything under an invisible node too, so pages
    // that are not on show don't count. To cover a page, a test must navigate to it first.
    if (node == nullptr || node->state().invisible)
        return;
    // Text made only of spaces counts as empty, since a screen reader would have nothing to say.
    if (is_control(node->role()) && node->text(text).trimmed().isEmpty()) {
        QObject* object = node->object();
        // The name leads the entry even when it is the missing text: a nameless QPushButton called
        // `go` is listed as " (QPushButton 'go')". Items without a QObject behind them, which an
        // accessible interface may have, are listed by role number.
        found << node->text(QAccessible::Name) + QStringLiteral(" (") +
                     (object != nullptr ? QString::fromUtf8(object->metaObject()->className()) + QStringLiteral(" '") +
                                              object->objectName() + QLatin1Char('\'')
                                        : QStringLiteral("role %1").arg(node->role())) +
                     QLatin1Char(')');
    }
    // Goes on below controls too, because tables and lists hold further controls of their own.
    for (int index = 0; index < node->childCount(); ++index)
        collect_without(node->child(index), text, found);
}

// Adds nothing to the base fixture, which supplies the window, the file helpers and
// wait_until_idle; the name only groups the tests.
class AccessibilityTest : public test::WindowOnTree
{
};

TEST_F(AccessibilityTest, EveryControlOfEverySectionHasAName)
{
    // Rows of a preview too: each has a button that takes its file off the list.
    window->rename_view->add_files({write_file("a.txt", "a"), write_file("b.txt", "b")});
    // The prefix gives both files a new name to preview.
    window->rename_view->prefix_input->setText(QStringLiteral("x_"));
    // Without rows the walk would pass without having seen a single row button.
    ASSERT_EQ(window->rename_view->preview->row_count(), 2U);
    window->resize(1040, 680);
    window->show();
    // Controls of a window not yet on screen could count as invisible and be skipped, which would
    // let the check pass for nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const SectionEntry& entry : SECTIONS) {
        window->navigate(entry.section);
        QStringList unnamed;
        collect_without(QAccessible::queryAccessibleInterface(window.get()), QAccessible::Name, unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << entry.icon << ":\n" << unnamed.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(AccessibilityTest, EveryControlHasANameAndADescriptionWithFilesAndResultsOnShow)
{
    // Describes what the window lacks in its present state, with `where` as the heading. Returns a
    // null string when nothing is missing, and those are taken out at the end.
    const auto undescribed_on_show = [this](const QString& where) {
        QStringList unnamed;
        QStringList undescribed;
        collect_without(QAccessible::queryAccessibleInterface(window.get()), QAccessible::Name, unnamed);
        collect_without(QAccessible::queryAccessibleInterface(window.get()), QAccessible::Description, undescribed);
        if (unnamed.isEmpty() && undescribed.isEmpty())
            return QString();
        return where + QStringLiteral(":\n  without a name: ") + unnamed.join(QStringLiteral(", ")) +
               QStringLiteral("\n  without a description: ") + undescribed.join(QStringLiteral(", "));
    };
    window->resize(1040, 680);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Problems are gathered over all states and reported together, so one run shows the full list.
    QStringList found;
    for (const SectionEntry& entry : SECTIONS) {
        window->navigate(entry.section);
        found << undescribed_on_show(QString::fromUtf8(entry.icon) + QStringLiteral(" (empty)"));
    }

    // Every rename mode with its preview rows, and Organize with a list and a destination.
    const PathList files{write_file("tree/a.txt", "same"), write_file("tree/b.txt", "same")};
    window->navigate(Section::RENAME);
    window->rename_view->add_files(files);
    window->rename_view->prefix_input->setText(QStringLiteral("x_"));
    // Runs over whatever the combo box holds, so a mode added later is covered without a change
    // here.
    for (int mode = 0; mode < window->rename_view->mode_combo->count(); ++mode) {
        window->rename_view->mode_combo->setCurrentIndex(mode);
        found << undescribed_on_show(QStringLiteral("rename mode ") + window->rename_view->mode_combo->currentText());
    }
    window->navigate(Section::ORGANIZE);
    window->organize_view->add_files(files);
    window->organize_view->set_target_dir(path("sorted"));
    found << undescribed_on_show(QStringLiteral("organize with files"));

    // The scan pages with their results, and the progress panel's ending.
    test::DialogAnswers answers;
    // Stands in for the user's choice when browse_btn opens the folder dialog, which would
    // otherwise wait for input.
    answers.folder = QString::fromStdString(path("tree").string());
    for (Section section : {Section::DUPLICATES, Section::STORAGE, Section::SEARCH}) {
        window->navigate(section);
        window->scan_page(section)->browse_btn->click();
        window->scan_page(section)->scan_btn->click();
        // The results appear only once the scan has ended; walking the tree earlier would examine
        // a page without them.
        ASSERT_TRUE(wait_until_idle());
        found << undescribed_on_show(QStringLiteral("results of section %1").arg(static_cast<int>(section)));
    }
    // Drops the entries of states where nothing was missing, so an empty list means success.
    found.removeAll(QString());
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n\n")).toStdString();
}

TEST_F(AccessibilityTest, DescriptionsFollowTheChosenLanguage)
{
    // Asks the accessible interface on each call, so the text is the one in force at that moment.
    const auto description_of = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description).toStdString();
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const std::string spanish = description_of(window->undo_button);
    // Looks the entry up by its language code, so the order of the combo box doesn't matter.
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    const std::string english = description_of(window->undo_button);
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("es")));
    EXPECT_FALSE(spanish.empty());
    EXPECT_NE(english, spanish);
    // The Spanish text is the key that translate looks up, so the description must be exactly its
    // English entry.
    EXPECT_EQ(english, brisolt::translate(QString::fromStdString(spanish), QStringLiteral("en")).toStdString());
    // Going back must give the first text again, which shows that switching doesn't lose the
    // Spanish original.
    EXPECT_EQ(description_of(window->undo_button), spanish);
}

TEST_F(AccessibilityTest, FieldNamesFollowTheChosenLanguage)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigate(Section::SEARCH);
    const auto name_of = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
    };
    // The name of a field is its caption, colon included.
    EXPECT_EQ(name_of(window->search_view->name_input), "Patrón de nombre:");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    EXPECT_EQ(name_of(window->search_view->name_input), "Name pattern:");
    EXPECT_EQ(name_of(window->search_view->folder_input), "Search directory:");
    // Puts back the language the window started with.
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
    // The key goes to the window and not to a button, so it is the window that must find the
    // button of the page on show.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // One caption means that the folder dialog was asked for exactly once.
    ASSERT_EQ(answers.captions.size(), 1);
    EXPECT_EQ(window->search_view->folder_input->text(), answers.folder);
    QTest::keyClick(window.get(), Qt::Key_F5);
    // Checked before waiting, since the operation must be active as soon as the key has been
    // handled.
    EXPECT_TRUE(window->operation_active());
    ASSERT_TRUE(wait_until_idle());
    // `tree` holds just a.txt, so the summary must begin with a count of 1.
    EXPECT_TRUE(window->search_view->summary_label->text().startsWith(QStringLiteral("1 ")))
        << window->search_view->summary_label->text().toStdString();

    // Ctrl+O on Home chooses files; while nothing runs, Esc does nothing.
    window->navigate(Section::HOME);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    // The second caption comes from Home's file chooser.
    EXPECT_EQ(answers.captions.size(), 2);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->operation_active());

    // The tool tip ends with the key in brackets, and the words before it follow the language.
    EXPECT_EQ(window->progress->cancel->toolTip(), "Cancelar (Esc)");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    EXPECT_EQ(window->search_view->scan_btn->toolTip(), "Start (F5)");
    EXPECT_EQ(window->search_view->browse_btn->toolTip(), "Choose folder (Ctrl+O)");
    EXPECT_EQ(window->rename_view->add_btn->toolTip(), "Choose files (Ctrl+O)");
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("es")));
}

} // namespace
} // namespace brisolt
