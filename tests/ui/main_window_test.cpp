/*
 * Drives a real MainWindow through its widgets and signals and checks what follows: texts, current
 * page, checked buttons, geometry and what is left on disk. The fixture chooses the resource root,
 * then each test calls start(), which stores or clears the language before it builds the window,
 * because the texts, icons and undo state are checked as construction left them. Tests that need
 * keyboard input, settled layouts or a modal dialog call show_active() after that. The saved
 * language, the history file, the resource root and the application style sheet outlive a window,
 * so TearDown() and scope guards put them back for the next test.
 */
#include "ui/main_window.h"

#include <memory>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engine/core/file_categories.h"
#include "tests/support/source_tree.h"
#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/section_printer.h"
#include "ui/app_info.h"
#include "ui/dialogs/about.h"
#include "ui/i18n.h"
#include "ui/resource_files.h"
#include "ui/styles.h"
#include "ui/views/home_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/scan_page.h"
#include "ui/views/search_view.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brisolt {
namespace {

using test::app_settings;
using test::history_file;
using test::q;
using test::stored_language;

QString source_resources()
{
    return QString::fromStdString(test::source_path("resources").string());
}

/// Writes history.json where the window looks for it.
void write_history(const QByteArray& text)
{
    // QFile::open() does not create missing folders, so the path is made first. A failed ASSERT
    // returns from this helper only: the calling test goes on, already marked as failed.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(history_file()).path()));
    QFile file(history_file());
    // A second call in the same test replaces the earlier text as a whole, so a short malformed
    // text has no tail of a longer one behind it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when `file` goes out of scope, so a window built after this
    // call reads the complete text.
    file.write(text);
}

// The result of the removal is ignored, so this may be called whether or not a test left a file.
// It unlinks the name without opening it, which is why it also works on the FIFO of the last test.
void remove_history()
{
    QFile::remove(history_file());
}

/// A fresh window per test, started with the given saved language (none when empty) and
/// the resources of the source tree.
class MainWindowTest : public ::testing::Test
{
protected:
    // The root must be in place before start(), since the icons and the logo are there once the
    // window is constructed. A test that wants another root sets it between this and start().
    void SetUp() override { set_resource_root(source_resources()); }

    void TearDown() override
    {
        // The window goes first, so that none is alive while its history file, resource root and
        // language are taken away.
        window.reset();
        remove_history();
        set_resource_root(QString());
        test::forget_language();
    }

    // A null argument leaves no language stored, as on a first start. The code is stored
    // unchecked, so a test can pass one the program does not offer. A second call in a test builds
    // the new window before the old one is destroyed, so both exist for a moment.
    void start(const char* saved_language = nullptr)
    {
        QSettings settings = app_settings();
        settings.remove(q(LANGUAGE_SETTING));
        if (saved_language != nullptr)
            settings.setValue(q(LANGUAGE_SETTING), q(saved_language));
        // Writes the change out now, so that it is in place for whatever the constructor below
        // reads.
        settings.sync();
        window = std::make_unique<MainWindow>();
    }

    // Activation is asynchronous, and shortcuts reach the active window only, so keys sent before
    // the wait ends could be lost. start() has to come first, as `window` is null until then.
    void show_active()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Returns a list, in sidebar order, and not a single section: comparing it with a list of one
    // also catches the cases of no button checked and of two checked at once.
    std::vector<Section> checked_sections() const
    {
        std::vector<Section> sections;
        for (const auto& [section, button] : window->nav) {
            if (button->isChecked())
                sections.push_back(section);
        }
        return sections;
    }

    // Null until start() is called; a later start() in the same test replaces it, and with it
    // every widget pointer taken from the old window.
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, FirstStartIsSpanishOnHomeAndWritesTheSetting)
{
    start();
    EXPECT_EQ(window->language->currentText(), q("Español"));
    EXPECT_EQ(window->title->text(), q("Inicio"));
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::HOME));
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::HOME});
    // Nothing was stored before the start, so this value was written by the window itself.
    EXPECT_EQ(stored_language().toString(), q("es"));
    EXPECT_EQ(window->windowTitle(), q("Brisolt Files · Organiza tus archivos sin complicaciones."));
    EXPECT_EQ(window->minimumSize(), QSize(1040, 680));
    EXPECT_EQ(window->size(), QSize(1360, 840));
    EXPECT_FALSE(window->progress->isVisible());
    // isVisible() is false for any child of a window that was never shown, so the line above would
    // pass anyway. isHidden() tells that the panel itself is hidden and would stay so when the
    // window is shown.
    EXPECT_TRUE(window->progress->isHidden());
}

TEST_F(MainWindowTest, BuildsSixSectionsInSidebarOrder)
{
    start();
    const char* const labels[] = {"Inicio", "Renombrar", "Organizar", "Duplicados", "Almacenamiento", "Buscar"};
    ASSERT_EQ(window->nav.size(), 6u);
    ASSERT_EQ(window->views.size(), 6u);
    // Spelled out here and not taken from SECTIONS, so that a reordering of the table fails the
    // test instead of moving the expectation along with it.
    const Section sections[] = {Section::HOME,       Section::RENAME,  Section::ORGANIZE,
                                Section::DUPLICATES, Section::STORAGE, Section::SEARCH};
    // The sizes are asserted, not just expected, because the loop below indexes all these arrays
    // with the same number.
    ASSERT_EQ(SECTIONS.size(), 6u);
    // One index has to mean the same section in four places: the table, the sidebar buttons, the
    // views and the pages of the stack. Index 4, for instance, is STORAGE, "Almacenamiento" and
    // stack page 4.
    for (std::size_t index = 0; index < SECTIONS.size(); ++index) {
        const Section section = sections[index];
        QPushButton* button = window->nav[index].second;
        EXPECT_EQ(SECTIONS[index].section, section);
        EXPECT_EQ(window->nav[index].first, section);
        EXPECT_EQ(button->text(), q(labels[index]));
        EXPECT_TRUE(button->property("nav").toBool());
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->icon().isNull()) << SECTIONS[index].icon;
        EXPECT_EQ(window->views[index].first, section);
        EXPECT_EQ(window->stack->widget(static_cast<int>(index)), window->views[index].second);
    }
    EXPECT_EQ(window->undo_button->text(), q("Deshacer último"));
    EXPECT_FALSE(window->undo_button->isCheckable());
    EXPECT_EQ(window->about_button->text(), q("Acerca de"));
    EXPECT_EQ(window->language->count(), 3);
    // Each item shows the language's name and carries its code as data. The code is what gets
    // stored, and what findData() looks up in the language switch test.
    EXPECT_EQ(window->language->itemData(2).toString(), q("pt"));
    EXPECT_EQ(window->language->accessibleName(), q("Idioma / Language / Idioma"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->centralWidget()->objectName(), q("appRoot"));
}

TEST_F(MainWindowTest, SavedPortugueseStartsInPortuguese)
{
    start("pt");
    EXPECT_EQ(window->language->currentText(), q("Português"));
    EXPECT_EQ(window->title->text(), q("Início"));
    EXPECT_EQ(window->nav_button(Section::STORAGE)->text(), q("Armazenamento"));
    EXPECT_EQ(window->nav_button(Section::RENAME)->text(), q("Renomear"));
    EXPECT_EQ(window->undo_button->text(), q("Desfazer último"));
    EXPECT_EQ(window->about_button->text(), q("Sobre"));
    EXPECT_EQ(window->windowTitle(), q("Brisolt Files · Organize seus arquivos sem complicações."));
    EXPECT_EQ(stored_language().toString(), q("pt"));
}

// Texts of three kinds are compared, the selector, the page title and a sidebar button, so that a
// fallback reaching only one of them is noticed. The unknown "fr" does not survive in the settings
// either.
TEST_F(MainWindowTest, UnknownSavedLanguageFallsBackToSpanishAndIsRewritten)
{
    start("fr");
    EXPECT_EQ(window->language->currentText(), q("Español"));
    EXPECT_EQ(window->title->text(), q("Inicio"));
    EXPECT_EQ(window->nav_button(Section::STORAGE)->text(), q("Almacenamiento"));
    EXPECT_EQ(stored_language().toString(), q("es"));
}

TEST_F(MainWindowTest, NavigateIgnoresValuesThatAreNotSections)
{
    start("en");
    // A page other than the first one is opened beforehand; otherwise a navigate() that fell back
    // to Home on a bad value would go unnoticed.
    window->navigate(Section::STORAGE);
    // The values lie just below the first section, just past the last of the six, and far outside.
    for (int value : {-1, 6, 100})
        window->navigate(static_cast<Section>(value));
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::STORAGE));
    EXPECT_EQ(window->title->text(), q("Storage"));
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::STORAGE});
}

TEST_F(MainWindowTest, ClickingTheCheckedButtonKeepsItChecked)
{
    start();
    // Home is already checked here. A checkable button on its own toggles off when clicked again,
    // which would leave the sidebar with no section marked.
    QTest::mouseClick(window->nav_button(Section::HOME), Qt::LeftButton);
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::HOME});
    QTest::mouseClick(window->nav_button(Section::SEARCH), Qt::LeftButton);
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::SEARCH});
    EXPECT_EQ(window->title->text(), q("Buscar"));
}

TEST_F(MainWindowTest, ShortcutsSwitchSectionsEvenWithTheButtonsDisabled)
{
    start();
    show_active();
    const Section sections[] = {Section::HOME,       Section::RENAME,  Section::ORGANIZE,
                                Section::DUPLICATES, Section::STORAGE, Section::SEARCH};
    // Counts down because the window opens on Home: starting with Ctrl+1 would prove nothing,
    // while this way each press changes the page. Number 6 gives Key_6 and sections[5], which is
    // SEARCH.
    for (int number = 6; number >= 1; --number) {
        QTest::keyClick(window.get(), static_cast<Qt::Key>(Qt::Key_0 + number), Qt::ControlModifier);
        EXPECT_EQ(window->stack->currentWidget(), window->view(sections[number - 1])) << number;
    }
    // As during an operation: the section buttons are disabled, the shortcuts are not.
    for (const auto& [section, button] : window->nav)
        button->setEnabled(false);
    // The loop above ended with Ctrl+1, so the page is Home and reaching Duplicates is a real
    // change.
    QTest::keyClick(window.get(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::DUPLICATES));
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::DUPLICATES});
    EXPECT_EQ(window->title->text(), q("Duplicados"));
}

TEST_F(MainWindowTest, LanguageSwitchKeepsTheCurrentPage)
{
    start();
    window->navigate(Section::STORAGE);
    // Setting the index emits the same change signal as a pick by the user. The item is found by
    // its code, so the test does not depend on its position.
    window->language->setCurrentIndex(window->language->findData(QStringLiteral("en")));
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::STORAGE));
    EXPECT_EQ(window->title->text(), q("Storage"));
    EXPECT_EQ(checked_sections(), std::vector<Section>{Section::STORAGE});
    EXPECT_EQ(window->nav_button(Section::HOME)->text(), q("Home"));
    EXPECT_EQ(window->windowTitle(), q("Brisolt Files · Organize your files without the hassle."));
    EXPECT_EQ(stored_language().toString(), q("en"));
    EXPECT_EQ(tr(QStringLiteral("Cerrar")), q("Close")) << "texts built later follow the change";

    // Going back checks that the window can still find its Spanish texts after they were replaced
    // on screen, and not only translate once from a fresh start.
    window->language->setCurrentIndex(0);
    EXPECT_EQ(window->title->text(), q("Almacenamiento"));
    EXPECT_EQ(window->nav_button(Section::HOME)->text(), q("Inicio"));
    EXPECT_EQ(window->language->itemText(1), q("English")) << "language names stay as they are";
}

TEST_F(MainWindowTest, StartsWithoutResources)
{
    // Replaces the root chosen by SetUp(), and must do so before start(), which builds the icons.
    // A missing folder has to end in null icons, not in a failed start.
    set_resource_root(QDir::temp().filePath(QStringLiteral("brisolt-no-such-resources")));
    start();
    EXPECT_TRUE(window->windowIcon().isNull());
    for (const auto& [section, button] : window->nav)
        EXPECT_TRUE(button->icon().isNull()) << ::testing::PrintToString(section);
    // A label that shows text returns a null pixmap, so all labels can be asked without telling
    // them apart first.
    for (const QLabel* label : window->findChildren<QLabel*>())
        EXPECT_TRUE(label->pixmap().isNull()) << "no logo label expected";
    EXPECT_EQ(window->title->text(), q("Inicio"));
}

TEST_F(MainWindowTest, SidebarShowsTheLogoWhenItExists)
{
    start();
    // Looks at every label and counts those with an image, so a second picture fails the test as
    // much as a missing logo.
    int logos = 0;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            ++logos;
            EXPECT_EQ(label->pixmap().size(), QSize(38, 38));
        }
    }
    EXPECT_EQ(logos, 1);
}

TEST_F(MainWindowTest, AboutButtonOpensAModalAboutDialog)
{
    start("en");
    show_active();
    QString seen_title;
    // The click below does not return while the modal dialog is open, so the checks are queued
    // before it. The zero timer fires inside the dialog's own event loop, when the dialog is the
    // active modal widget.
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        seen_title = dialog->windowTitle();
        EXPECT_EQ(dialog->parentWidget(), window.get());
        // Ends the dialog's event loop; without it the click would never return.
        dialog->reject();
    });
    QTest::mouseClick(window->about_button, Qt::LeftButton);
    // The title is still empty if the timer did not meet an AboutDialog, so this comparison also
    // proves that the checks above ran.
    EXPECT_EQ(seen_title, q("About Brisolt Files"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, EverySidebarControlFitsAtTheMinimumSize)
{
    // With the application's sheet, whose brand size suits narrower fonts than this one.
    qApp->setStyleSheet(QString::fromUtf8(APP_QSS));
    // The sheet belongs to the application, not to the window, and would restyle the tests that
    // follow. The guard also runs when an ASSERT leaves the test early.
    const auto plain_again = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    start();
    window->resize(window->minimumSize());
    show_active();
    QWidget* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->width(), 220);
    auto* brand = window->findChild<QLabel*>(QStringLiteral("brand"));
    ASSERT_NE(brand, nullptr);
    // A label too narrow for its text keeps returning the full text, so the cut shows only by
    // measuring: the width of the text in the label's final font against the room inside its
    // margins.
    EXPECT_LE(QFontMetrics(brand->font()).horizontalAdvance(brand->text()), brand->contentsRect().width())
        << "the product name is not cut";
    EXPECT_TRUE(sidebar->rect().contains(QRect(brand->mapTo(sidebar, QPoint(0, 0)), brand->size())));
    // Starts as a null rectangle, which intersects nothing, so the first button passes. After that
    // each button is compared with the one before it in findChildren() order.
    QRect previous;
    for (QPushButton* button : sidebar->findChildren<QPushButton*>()) {
        // A widget's own position is relative to its direct parent, so it is mapped to the sidebar
        // to make all the boxes comparable.
        const QRect box(button->mapTo(sidebar, QPoint(0, 0)), button->size());
        EXPECT_TRUE(sidebar->rect().contains(box)) << button->text().toStdString();
        EXPECT_FALSE(box.intersects(previous)) << button->text().toStdString();
        previous = box;
    }
    // Contents that need more room would have pushed the window past the size asked for, and the
    // checks above would have passed at that larger size.
    EXPECT_EQ(window->size(), QSize(1040, 680));
}

/// The widgets on show that a layout places (their parent has one) and that are narrower or
/// lower than their minimum size hint, in a direction their size policy does not ignore.
QStringList squeezed_widgets(QWidget* root)
{
    QStringList squeezed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        QWidget* parent = widget->parentWidget();
        // Sizes set by hand and separate windows such as popups are left out: there no layout has
        // promised to respect the hint.
        if (!widget->isVisible() || widget->isWindow() || parent == nullptr || parent->layout() == nullptr)
            continue;
        // A widget held below its hint on purpose (the 9 px progress bars) is not squeezed.
        const QSize hint = widget->minimumSizeHint().boundedTo(widget->maximumSize());
        const QSizePolicy policy = widget->sizePolicy();
        // A hint of 20 px on a widget with a maximum height of 9 was bounded to 9 above, so a
        // height of 9 passes. A widget without a hint reports -1, which no width or height is
        // below.
        const bool narrow = policy.horizontalPolicy() != QSizePolicy::Ignored && widget->width() < hint.width();
        const bool low = policy.verticalPolicy() != QSizePolicy::Ignored && widget->height() < hint.height();
        if (narrow || low) {
            // One line per widget, with the actual size before the wanted one: a label of 50 by 10
            // that asks for 60 by 16 ends in "50x10 < 60x16".
            squeezed << QStringLiteral("%1 '%2' %3x%4 < %5x%6")
                            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                            .arg(widget->width())
                            .arg(widget->height())
                            .arg(hint.width())
                            .arg(hint.height());
        }
    }
    return squeezed;
}

TEST_F(MainWindowTest, AtTheMinimumSizeNothingIsSqueezedAndABusyPageScrolls)
{
    qApp->setStyleSheet(QString::fromUtf8(APP_QSS));
    const auto plain_again = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    start();
    window->resize(window->minimumSize());
    show_active();
    for (const SectionEntry& entry : SECTIONS) {
        SCOPED_TRACE(entry.label);
        window->navigate(entry.section);
        // May be null, for a section without a scan page; the busy state and the scroll checks are
        // then skipped, and only the squeeze check applies.
        ScanPage* page = window->scan_page(entry.section);
        if (entry.section == Section::SEARCH) {
            // The results of an earlier search stay on show under the live panel.
            PathList found;
            // Plain names, with no files created behind them; forty are there to crowd the page.
            for (int index = 0; index < 40; ++index)
                found.push_back(std::filesystem::path("/gone") / ("foto_" + std::to_string(index) + ".jpg"));
            window->search_view->show_results(found);
        }
        if (page != nullptr) {
            // A long scan: the live panel with its recent items, above the settings card.
            page->set_busy(true);
            // Six of ten items, so the scan is still unfinished when the page is measured.
            for (int item = 1; item <= 6; ++item)
                page->update_scan_progress(item, 10, QStringLiteral("Analizando · archivo_%1.txt").arg(item));
        }
        // Layouts settle over a few turns of the event loop (page, then its scroll area).
        EXPECT_TRUE(QTest::qWaitFor([this] { return squeezed_widgets(window.get()).isEmpty(); }, 2000))
            << squeezed_widgets(window.get()).join(QLatin1Char('\n')).toStdString();
        if (page != nullptr) {
            // Restricted to direct children so that it finds the page's own scroll area and not
            // one nested deeper, such as a list inside the page.
            auto* area = page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(area, nullptr);
            const QWidget* content = area->widget();
            // Contents pressed below their hint would seem to fit, and the scroll bar would then
            // have nothing to offer. The scroll check below means something only if this holds.
            EXPECT_GE(content->height(), content->minimumSizeHint().height());
            // The part of the contents that does not fit: 900 px in a viewport of 600 gives 300,
            // and 500 px gives 0 rather than -100, matching a scroll bar that has no range.
            const auto hidden_height = [area, content] {
                return std::max(0, content->height() - area->viewport()->height());
            };
            // Waits because the range is updated after the layout. A range below the hidden height
            // would leave the bottom of the page unreachable, and one above it would scroll into
            // nothing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->maximum() == hidden_height(); }, 2000))
                << "what the page cannot show is out of the scroll bar's reach: " << hidden_height() << " px, range "
                << area->verticalScrollBar()->maximum();
            // Only this page, with its forty results, is required to overflow; the others may fit.
            if (entry.section == Section::SEARCH) {
                EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the crowded page scrolls";
            }
            // squeezed_widgets() passes over what is not visible, so these labels are measured
            // here whether or not they are on show.
            for (QLabel* label : page->live_panel->recent_labels())
                EXPECT_GE(label->height(), label->minimumSizeHint().height());
            page->set_busy(false);
        }
    }
    EXPECT_EQ(window->size(), QSize(1040, 680));
}

TEST_F(MainWindowTest, EveryDropDownListShowsAllItsItemsWhole)
{
    qApp->setStyleSheet(QString::fromUtf8(APP_QSS));
    const auto plain_again = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    start();
    window->resize(window->minimumSize());
    show_active();
    window->rename_view->add_files({});
    // mode_combo belongs to this page, and its list can open in place only while the page is the
    // current one.
    window->navigate(Section::RENAME);
    for (QComboBox* combo : {window->language, window->rename_view->mode_combo}) {
        SCOPED_TRACE(combo->itemText(0).toStdString());
        combo->window()->activateWindow();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
        // Lets pending layout and scroll events run, so that the positions read below are final.
        QApplication::processEvents();
        // A popup drawn as a menu shows scroll arrows over its first and last items when it
        // believes they do not fit.
        for (QWidget* part : list->parentWidget()->findChildren<QWidget*>()) {
            // Compared by class name because the scroll arrows are a private class of Qt, which
            // cannot be cast to.
            EXPECT_FALSE(part->isVisible() && QByteArray(part->metaObject()->className()).contains("Scroller"))
                << "the list shows scroll arrows";
        }
        // visualRect() uses viewport coordinates, so the two can be compared directly. bottom() is
        // the last pixel inside: in a viewport 60 px high it is 59, and an item 20 px high that
        // starts at 40 also ends at 59 and fits.
        const QRect shown = list->viewport()->rect();
        for (int row = 0; row < combo->count(); ++row) {
            const QRect item = list->visualRect(list->model()->index(row, 0));
            EXPECT_TRUE(item.top() >= shown.top() && item.bottom() <= shown.bottom())
                << combo->itemText(row).toStdString() << " is cut: item " << item.y() << "+" << item.height() << " in "
                << shown.height();
        }
        combo->hidePopup();
    }
}

/// Whether a line of widget text has an English entry (field labels by their colon-less
/// key), or needs none: the product name, the language names, placeholder tokens and
/// lines without a letter.
bool covered(const QString& line)
{
    static const QStringList untranslated{QStringLiteral("BRISOLT FILES"),
                                          QStringLiteral("Español"),
                                          QStringLiteral("English"),
                                          QStringLiteral("Português"),
                                          QStringLiteral("{name}_{number}{ext}"),
                                          QStringLiteral("{name}, {number}, {ext}, {index}")};
    // Text such as "12 %" has no letter in any script and passes here. The placeholder tokens do
    // contain letters, which is why they are listed by name.
    if (line.isEmpty() || untranslated.contains(line) || !line.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
        return true;
    // Category names are the engine's, the same in every language (the category table and
    // the map's legend show them so).
    if (line.toStdString() == OTHER_CATEGORY)
        return true;
    for (const FileCategory& category : FILE_CATEGORIES) {
        if (line.toStdString() == category.name)
            return true;
    }
    // A label "Nombre:" passes if EN has either "Nombre:" or "Nombre"; chopped(1) drops just the
    // colon.
    return EN.contains(line) || (line.endsWith(QLatin1Char(':')) && EN.contains(line.chopped(1)));
}

TEST_F(MainWindowTest, EveryTextOfTheWindowHasATranslation)
{
    // No language is given, so the window shows its Spanish texts, and those are the keys of EN.
    // Started in English it would show the values, and the lookup would fail.
    start();
    QStringList missing;
    // Judges each line by itself, so a multi-line text needs an entry per line. Failures are
    // collected without duplicates, and one run reports them all. An empty text is a single empty
    // line, which counts as covered.
    auto check = [&](const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!covered(line) && !missing.contains(line))
                missing << line;
        }
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        check(widget->toolTip());
        // The tool tip is checked for all widgets, but the text on show sits in a different
        // property for each class. For a line edit it is the placeholder, since its text is the
        // user's. A class outside this chain is checked by its tool tip only.
        if (auto* label = qobject_cast<QLabel*>(widget))
            check(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            check(button->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            check(edit->placeholderText());
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            check(spin->specialValueText());
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int index = 0; index < combo->count(); ++index)
                check(combo->itemText(index));
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                check(list->item(row)->text());
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            // horizontalHeaderItem() is null for a column that was never given a header; it then
            // counts as an empty text.
            for (int column = 0; column < table->columnCount(); ++column)
                check(table->horizontalHeaderItem(column) ? table->horizontalHeaderItem(column)->text() : QString());
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "texts without an English entry: "
                                   << missing.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(MainWindowTest, UndoButtonFollowsTheHistoryOnDisk)
{
    remove_history();
    start();
    EXPECT_FALSE(window->undo_button->isEnabled()) << "empty history";

    // The two paths are not created: a recorded operation is enough to enable the button, before
    // anything is known about its files. A new window is started after each change because the
    // state is checked as built, not as updated.
    write_history(R"({"entries": [{"id": "0b8f6a52-4e0c-4c1e-9d0a-3f2b1c5d7e90", "operation_type": "rename",
        "timestamp": "2026-03-14T09:26:53", "entries": [["/tmp/a.txt", "/tmp/b.txt"]],
        "description": ""}], "max_entries": 100})");
    start();
    EXPECT_TRUE(window->undo_button->isEnabled()) << "one recorded operation";

    write_history("{ not json");
    start();
    EXPECT_FALSE(window->undo_button->isEnabled()) << "a malformed file reads as empty";
}

TEST_F(MainWindowTest, FilesFromHomeOpenRenameWithThem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    start();

    // The signal is emitted directly, in place of a real drop or file dialog. The empty list goes
    // first, while the page is still Home, so a switch caused by it would show.
    Q_EMIT window->home_view->filesSelected(PathList{});
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::HOME)) << "an empty drop does nothing";

    const PathList files{std::filesystem::path(file.fileName().toStdString())};
    Q_EMIT window->home_view->filesSelected(files);
    EXPECT_EQ(window->stack->currentWidget(), window->view(Section::RENAME));
    EXPECT_EQ(window->title->text(), q("Renombrar"));
    // The whole list is compared, so the path must arrive in Rename unchanged.
    EXPECT_EQ(window->rename_view->files(), files);
}

TEST_F(MainWindowTest, SaysAtStartWhenTheHistoryCannotBeSaved)
{
    // A FIFO where history.json belongs: the window starts, keeps the history in memory
    // and says so, in the chosen language.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray fifo = QFile::encodeName(QDir(folder).filePath(QStringLiteral("history.json")));
    // mkfifo() fails if anything already has that name, so a leftover history has to go first.
    remove_history();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    start("en");
    // Asked with isHidden() because the window is never shown in this test.
    EXPECT_FALSE(window->progress->isHidden());
    EXPECT_EQ(window->progress->operation_label->text(), q("History"));
    EXPECT_EQ(window->progress->status_label->text(),
              q("Error: The history cannot be saved: it is kept only while the program is open."));
    EXPECT_FALSE(window->undo_button->isEnabled());
    struct stat info
    {
    };
    // lstat() looks at the name without opening it; opening a FIFO to read would block until
    // someone writes. It shows that the window did not replace the FIFO with a file of its own.
    EXPECT_TRUE(::lstat(fifo.constData(), &info) == 0 && S_ISFIFO(info.st_mode)) << "left as it is";

    // The same start with the path free again shows that the message came from the FIFO and not
    // from the language or the empty history.
    remove_history();
    start("en");
    EXPECT_TRUE(window->progress->isHidden()) << "nothing to say about a history that is saved";
}

} // namespace
} // namespace brisolt
