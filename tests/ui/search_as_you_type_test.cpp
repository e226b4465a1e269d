// The Search page in the real window: results that follow the criteria as they change.
#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "tests/ui/support/app_state.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/views/search_results_model.h"
#include "ui/views/search_view.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Drives the Search page in the real window with its live check on, so that edits to the criteria
// ask for searches as well as Return and the start button. The tests type into the name field,
// count the requests the view signals, wait for the window to go idle and compare the names on
// show. The base SetUp has to run first, because the view is borrowed from the window it provides.
class SearchAsYouTypeTest : public test::WindowOnTree
{
protected:
    void SetUp() override
    {
        WindowOnTree::SetUp();
        view = window->search_view;
        window->navigate(Section::SEARCH);
        view->live_check->setChecked(true);
    }

    /// The names of the results on show, sorted.
    std::vector<std::string> shown_names() const
    {
        // Sorted so that the order of the directory walk does not matter. Folders are dropped, so
        // equal names in different folders would appear twice.
        std::vector<std::string> names;
        for (const fs::path& file : view->shown_paths())
            names.push_back(file.filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    SearchView* view = nullptr;
};

TEST_F(SearchAsYouTypeTest, TypingAgainBeforeASearchEndsShowsOnlyTheLastSearch)
{
    // Enough files that the first search is still walking when the second is asked for.
    for (int i = 0; i < 4000; ++i)
        write_file("tree/d" + std::to_string(i % 40) + "/alpha_" + std::to_string(i) + ".txt");
    // Five bytes each, which gives the 10 B of the summary below.
    for (const char* name : {"tree/beta_1.txt", "tree/d3/beta_2.txt"})
        write_file(name, "12345");
    view->set_folder(path("tree"));
    // A reset marks new results being put on show, so counting resets tells how many searches
    // reached the table.
    QSignalSpy shown(view->results_model, &QAbstractItemModel::modelReset);
    QSignalSpy requested(view, &SearchView::searchRequested);

    view->name_input->setText(QStringLiteral("alpha*"));
    // Return starts the search at once, without the typing pause, as the next line requires.
    QTest::keyClick(view->name_input, Qt::Key_Return);
    ASSERT_TRUE(window->operation_active());
    EXPECT_TRUE(view->name_input->isEnabled()) << "the criteria stay editable while it runs";
    // Typed and confirmed before the first search can have reported back.
    view->name_input->setText(QStringLiteral("beta*"));
    QTest::keyClick(view->name_input, Qt::Key_Return);
    ASSERT_EQ(requested.count(), 2);
    ASSERT_TRUE(wait_until_idle());

    EXPECT_EQ(shown.count(), 1) << "the first search's results were never shown";
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"beta_1.txt", "beta_2.txt"}));
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("2 archivos · 10 B"));
    // A timer left running would start a third search after the test had looked at the results.
    EXPECT_FALSE(view->typing_timer->isActive());
    // The notice may not exist at all, so null is accepted as well as hidden.
    EXPECT_TRUE(window->busy_notice() == nullptr || !window->busy_notice()->isVisible())
        << "a newer search is no second operation";
    EXPECT_TRUE(view->scan_btn->isEnabled());
}

TEST_F(SearchAsYouTypeTest, TypingSearchesOnceItPausesAndOnlyWithAFolder)
{
    write_file("tree/report_01.txt", "a");
    write_file("tree/report_1.txt", "b");
    QSignalSpy requested(view, &SearchView::searchRequested);
    QTest::keyClicks(view->name_input, QStringLiteral("rep"));
    EXPECT_FALSE(view->typing_timer->isActive()) << "no folder chosen";
    // Waits past the typing pause, so a timer started by mistake would have fired before the count
    // is read.
    QTest::qWait(SearchView::TYPING_PAUSE_MS + 100);
    EXPECT_EQ(requested.count(), 0);

    view->set_folder(path("tree"));
    view->name_input->clear();
    // Each ? stands for exactly one character, so report_01.txt matches and report_1.txt does not.
    QTest::keyClicks(view->name_input, QStringLiteral("report_??.txt"));
    EXPECT_TRUE(view->typing_timer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&requested] { return requested.count() > 0; }, 5000));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(requested.count(), 1) << "one search for the whole burst of typing";
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"report_01.txt"}));

    // Each added criterion asks again; an expression that does not compile asks nothing.
    view->regex_check->setChecked(true);
    // The parenthesis is never closed. The timer must be idle after this edit even though ticking
    // the box was a change of criteria too.
    view->name_input->setText(QStringLiteral("report_(0"));
    EXPECT_FALSE(view->typing_timer->isActive());
    EXPECT_FALSE(view->pattern_error->isHidden());
    view->scan_btn->click();
    EXPECT_FALSE(window->operation_active()) << "the start button does not run it either";
    // Exactly one digit is allowed, so the match is the reverse of the wildcard's: report_1.txt
    // and not report_01.txt. Results left over from the first search would fail below.
    view->name_input->setText(QStringLiteral("^report_[0-9]\\.txt$"));
    EXPECT_TRUE(view->pattern_error->isHidden());
    // Exactly two requests in all: neither the broken expression nor the start button added one.
    ASSERT_TRUE(QTest::qWaitFor([&requested] { return requested.count() == 2; }, 5000));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"report_1.txt"}));
}

TEST_F(SearchAsYouTypeTest, AFolderThatVanishesWhileTypingFindsNothingAndAsksNothing)
{
    write_file("tree/a.txt", "a");
    view->set_folder(path("tree"));
    fs::remove_all(path("tree"));
    QTest::keyClicks(view->name_input, QStringLiteral("a"));
    // Waits for the results frame first: until the typing pause ends nothing is running, and
    // waiting for idle alone could return before the search had begun.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->results_frame->isHidden(); }, 5000));
    ASSERT_TRUE(wait_until_idle());
    EXPECT_EQ(view->summary_label->text(), QStringLiteral("No se encontraron archivos"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace brisolt
