// What the Duplicates, Storage and Search pages share, checked on each of them.
#include "ui/views/scan_page.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/support/app_state.h"
#include "tests/ui/support/dialog_answers.h"
#include "ui/i18n.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/live_scan_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Checks three scan pages with one set of tests, each row of the table supplying a page, its
// criteria and its Spanish texts. The fixture builds the page before each test, and the tests then
// work on it through what the pages have in common: folder field, chooser, start button and busy
// state. No main window takes part, so the tests switch the busy state by hand. Language and saved
// settings outlive a page, so the language and restart tests clear what they stored when they end.
struct PageCase
{
    // Also ends the generated test names, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    // Hands over a new page that the caller owns; the callers here put it straight into a
    // unique_ptr.
    ScanPage* (*make)();
    /// The section's criteria, in the order Tab visits them.
    std::vector<QWidget*> (*criteria)(ScanPage* page);
    const char* dialog_caption;
    // This text and the busy one double as keys for translate(), which is how the language test
    // derives the other wordings.
    const char* start_text;
    const char* busy_text;
};

// GoogleTest finds this through the namespace of PageCase, so a failure names the page instead of
// dumping the bytes of the struct.
void PrintTo(const PageCase& page, std::ostream* out)
{
    *out << page.name;
}

// Rows fill the fields by position, and the lambdas capture nothing because they must convert to
// plain function pointers. Storage gives an empty criteria list, so the loops over criteria do
// nothing for it.
const PageCase PAGE_CASES[] = {
    {"duplicates", []() -> ScanPage* { return new DuplicatesView; },
     [](ScanPage* page) {
         // The cast is unchecked. It holds because a row's criteria function is only given pages
         // from the same row's make.
         auto* view = static_cast<DuplicatesView*>(page);
         return std::vector<QWidget*>{view->recursive_check, view->min_size_spin};
     },
     "Elegir carpeta", "Iniciar análisis", "Analizando…"},
    {"storage", []() -> ScanPage* { return new StorageView; }, [](ScanPage*) { return std::vector<QWidget*>{}; },
     "Elegir directorio", "Iniciar análisis de almacenamiento", "Analizando…"},
    {"search", []() -> ScanPage* { return new SearchView; },
     [](ScanPage* page) {
         auto* view = static_cast<SearchView*>(page);
         return std::vector<QWidget*>{view->name_input, view->ext_input, view->min_size, view->max_size};
     },
     "Elegir directorio", "Iniciar búsqueda", "Buscando…"},
};

class ScanPageTest : public ::testing::TestWithParam<PageCase>
{
protected:
    void SetUp() override
    {
        page.reset(GetParam().make());
        criteria = GetParam().criteria(page.get());
    }

    QString text(const char* utf8) const { return QString::fromUtf8(utf8); }

    std::unique_ptr<ScanPage> page;
    // Raw pointers into the current page: a test that replaces the page has to fetch them again
    // before using them.
    std::vector<QWidget*> criteria;
};

TEST_P(ScanPageTest, TabGoesFromTheFolderThroughTheCriteriaToTheStartButton)
{
    std::vector<QWidget*> expected{page->folder_input, page->browse_btn};
    expected.insert(expected.end(), criteria.begin(), criteria.end());
    expected.push_back(page->scan_btn);

    // The whole focus chain of the page, keeping the controls above (a spin box's own
    // line edit and the results' widgets are not among them).
    std::vector<QWidget*> visited;
    // The focus chain is a ring, so the walk starts at the page and ends on coming back to it. The
    // condition is tested last because it would already be false at the start.
    QWidget* widget = page.get();
    do {
        if (std::find(expected.begin(), expected.end(), widget) != expected.end())
            visited.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != page.get());
    // Compares order as well as content, so a control that is missing, misplaced or visited too
    // early fails here.
    EXPECT_EQ(visited, expected);
}

TEST_P(ScanPageTest, BusyLocksTheChooserAndTheCriteriaAndIdleGivesThemBack)
{
    page->set_busy(true);
    EXPECT_EQ(page->scan_btn->text(), text(GetParam().busy_text));
    EXPECT_FALSE(page->scan_btn->isEnabled());
    EXPECT_FALSE(page->browse_btn->isEnabled());
    for (QWidget* control : criteria)
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    // isHidden() reads the panel's own flag. The page is never shown in this test, so isVisible()
    // would be false in both states.
    EXPECT_FALSE(page->live_panel->isHidden());

    page->set_busy(false);
    EXPECT_EQ(page->scan_btn->text(), text(GetParam().start_text));
    EXPECT_FALSE(page->scan_btn->isEnabled()) << "still no folder to start on";
    EXPECT_TRUE(page->browse_btn->isEnabled());
    for (QWidget* control : criteria)
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(page->live_panel->isHidden());
}

TEST_P(ScanPageTest, TheChooserSetsTheFolderAndACancelledOneKeepsIt)
{
    test::DialogAnswers dialogs;
    // The folder set here is the answer to the next chooser; clearing it before the second click
    // plays a cancelled one.
    dialogs.folder = QStringLiteral("/tmp/chosen");
    page->browse_btn->click();
    dialogs.folder.clear();
    page->browse_btn->click();

    // A list of two equal captions: both clicks opened a chooser, the cancelled one included.
    EXPECT_EQ(dialogs.captions, QStringList(2, text(GetParam().dialog_caption)));
    EXPECT_EQ(page->folder(), std::filesystem::path("/tmp/chosen"));
    EXPECT_EQ(page->folder_input->text(), QStringLiteral("/tmp/chosen"));
    EXPECT_TRUE(page->scan_btn->isEnabled());
}

TEST_P(ScanPageTest, TheStartButtonSpeaksTheChosenLanguageAfterAScan)
{
    save_language(QStringLiteral("en"));
    translate_tree(page.get(), QStringLiteral("en"));
    const QString start_en = translate(text(GetParam().start_text), QStringLiteral("en"));
    // If both texts were equal, the checks below would pass even for a button that had stayed in
    // Spanish.
    ASSERT_NE(start_en, text(GetParam().start_text)) << "the start text is a key";
    ASSERT_EQ(page->scan_btn->text(), start_en);

    page->set_busy(true);
    EXPECT_EQ(page->scan_btn->text(), translate(text(GetParam().busy_text), QStringLiteral("en")));
    EXPECT_NE(page->scan_btn->text(), text(GetParam().busy_text)) << "the busy text is a key";
    page->set_busy(false);
    EXPECT_EQ(page->scan_btn->text(), start_en);

    // A later change of language starts from the text on show, not from a stale one.
    page->set_busy(true);
    // The language changes while the page is busy. The button must go from the English busy text
    // to the Portuguese one, and then, once idle, to the Portuguese start text rather than the
    // English one it showed before.
    save_language(QStringLiteral("pt"));
    translate_tree(page.get(), QStringLiteral("pt"));
    EXPECT_EQ(page->scan_btn->text(), translate(text(GetParam().busy_text), QStringLiteral("pt")));
    page->set_busy(false);
    EXPECT_EQ(page->scan_btn->text(), translate(text(GetParam().start_text), QStringLiteral("pt")));
    test::forget_language();
}

/// A real folder and a plain file for the typed-folder tests, removed with the fixture.
class TypedFolder
{
public:
    TypedFolder()
    {
        file = QDir(dir.path()).filePath(QStringLiteral("nota.txt"));
        // Opening for writing is enough to create the empty file, and the temporary QFile closes
        // it at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);
    }
    QTemporaryDir dir;
    QString file;
};

void type_into(QLineEdit* field, const QString& text)
{
    // With everything selected, the first key replaces the old text instead of adding to it.
    // Return then confirms the entry.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST_P(ScanPageTest, ATypedFolderIsTakenAndOneThatIsNoneIsSaidPlainly)
{
    TypedFolder place;
    EXPECT_FALSE(page->folder_input->isReadOnly());
    struct Typed
    {
        QString text;
        const char* problem; ///< nullptr when the folder is taken
    };
    // The order matters: bad and good entries alternate on the same page. Each good one must clear
    // the error left before it, and the plain file must drop the folder taken just before. The
    // last entry shows that blanks around a path are ignored.
    const Typed typed[] = {
        {place.dir.path() + QStringLiteral("/no-existe"), "La carpeta no existe."},
        {place.dir.path(), nullptr},
        {place.file, "No es una carpeta."},
        {QStringLiteral("  ") + place.dir.path() + QStringLiteral("  "), nullptr},
    };
    for (const Typed& entry : typed) {
        SCOPED_TRACE(entry.text.toStdString());
        type_into(page->folder_input, entry.text);
        if (entry.problem == nullptr) {
            EXPECT_EQ(page->folder(), std::filesystem::path(place.dir.path().toStdString()));
            EXPECT_TRUE(page->scan_btn->isEnabled());
            EXPECT_TRUE(page->folder_error->isHidden());
            EXPECT_FALSE(page->folder_input->property("error").toBool());
        } else {
            EXPECT_TRUE(page->folder().empty()) << "a start on a folder the field does not show";
            EXPECT_FALSE(page->scan_btn->isEnabled());
            EXPECT_FALSE(page->folder_error->isHidden());
            EXPECT_EQ(page->folder_error->text(), text(entry.problem));
            EXPECT_TRUE(page->folder_input->property("error").toBool());
        }
    }
    // Typing again takes the error away at once.
    type_into(page->folder_input, place.file);
    // Leaves a path ending in "nota.tx" with no Return after it, so the error has to go on the
    // edit itself.
    QTest::keyClick(page->folder_input, Qt::Key_Backspace);
    EXPECT_TRUE(page->folder_error->isHidden());
}

/// Gives each criterion a value other than its default.
void change(QWidget* criterion)
{
    // A value equal to the default would make a restored criterion look the same as an untouched
    // one. Widgets of other kinds are left alone.
    if (auto* field = qobject_cast<QLineEdit*>(criterion))
        field->setText(QStringLiteral("*.png"));
    else if (auto* spin = qobject_cast<QSpinBox*>(criterion))
        spin->setValue(7);
    else if (auto* check = qobject_cast<QCheckBox*>(criterion))
        check->setChecked(!check->isChecked());
}

QString value_of(QWidget* criterion)
{
    if (auto* field = qobject_cast<QLineEdit*>(criterion))
        return field->text();
    if (auto* spin = qobject_cast<QSpinBox*>(criterion))
        return QString::number(spin->value());
    if (auto* check = qobject_cast<QCheckBox*>(criterion))
        return check->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    // An unknown kind reads as empty, so a new kind of criterion needs a branch here and in
    // change() to be compared at all.
    return {};
}

TEST_P(ScanPageTest, TheLastFolderAndCriteriaComeBackAfterARestart)
{
    const auto forget = [] {
        for (const char* group : {"duplicates", "storage", "search"})
            test::app_settings().remove(QString::fromLatin1(group));
    };
    // Values saved earlier would otherwise pass for the defaults read below.
    forget();
    // Clears the groups on every way out, including an ASSERT that returns early.
    const auto cleanup = qScopeGuard(forget);
    TypedFolder place;
    std::unique_ptr<ScanPage> fresh(GetParam().make());
    QStringList defaults;
    for (QWidget* criterion : GetParam().criteria(fresh.get()))
        defaults << value_of(criterion);
    fresh.reset();

    // The page from SetUp was built before the settings were cleared, so it is replaced by one
    // that starts from the defaults.
    page.reset(GetParam().make());
    criteria = GetParam().criteria(page.get());
    QStringList chosen;
    for (QWidget* criterion : criteria) {
        change(criterion);
        chosen << value_of(criterion);
    }
    // Storage has no criteria: both lists are empty there and would compare equal.
    if (!criteria.empty()) {
        EXPECT_NE(chosen, defaults);
    }
    page->set_folder(std::filesystem::path(place.dir.path().toStdString()));
    // click() does nothing on a disabled button, so the folder has to be set first.
    page->scan_btn->click();

    // The argument is evaluated before reset() deletes the old page, so the new page is built
    // while the old one is alive. The values must therefore be stored by now; saving them in the
    // destructor would be too late. Afterwards the criteria member points into a deleted page,
    // which is why the loop below asks for new ones.
    page.reset(GetParam().make()); // the next start of the program
    QStringList restored;
    for (QWidget* criterion : GetParam().criteria(page.get()))
        restored << value_of(criterion);
    EXPECT_EQ(restored, chosen);
    EXPECT_EQ(page->folder(), std::filesystem::path(place.dir.path().toStdString()));
    EXPECT_EQ(page->folder_input->text(), place.dir.path());
    EXPECT_TRUE(page->scan_btn->isEnabled());

    // A remembered folder that has gone since is not offered again.
    place.dir.remove();
    page.reset(GetParam().make());
    EXPECT_TRUE(page->folder().empty());
    EXPECT_TRUE(page->folder_input->text().isEmpty());
}

// The row's name replaces the index, giving names such as Pages/ScanPageTest.<test>/storage.
INSTANTIATE_TEST_SUITE_P(Pages, ScanPageTest, ::testing::ValuesIn(PAGE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
