/*
 * Drives a SearchView on its own, with no engine search behind it: tests hand it paths or finished
 * results and read back the table, labels and criteria, or fill in its fields and watch for
 * searchRequested. Files passed to show_results are measured on disk, so they are written to a
 * temporary tree first, while show_search_results takes sizes and times from the SearchResults it
 * gets. Expected texts are Spanish unless a test switches the language, and a test that saves
 * another language forgets it again.
 */
#include "ui/views/search_view.h"

#include <ctime>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/core/calendar_time.h"
#include "tests/support/deep_tree.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/shown_text.h"
#include "ui/i18n.h"
#include "ui/views/search_results_model.h"
#include "ui/widgets/live_scan_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// GoogleTest builds a new fixture for each test, so filters, sorting and selection never carry
// over from one to the next. The view is a plain member, which means a QApplication must already
// exist when the fixture is constructed.
class SearchViewTest : public test::TempTree
{
protected:
    QAbstractItemModel* model() const { return view.results_table->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // Bar length in thousandths of the largest size in the results: 1024 bytes beside a largest
    // file of 2048 gives 500.
    int bar_of(int row) const
    {
        return model()->index(row, SearchResultsModel::SIZE).data(SearchResultsModel::BAR_ROLE).toInt();
    }

    /// `count` files named f0000.txt ... with `bytes` bytes each.
    PathList make_files(int count, std::size_t bytes)
    {
        PathList files;
        // Padding to four digits keeps the order of the names equal to the order of creation up to
        // 10000 files; index 749 becomes f0749.txt.
        for (int i = 0; i < count; ++i)
            files.push_back(
                write_file(QStringLiteral("f%1.txt").arg(i, 4, 10, QChar('0')).toStdString(), std::string(bytes, 'x')));
        return files;
    }

    SearchView view;
};

TEST_F(SearchViewTest, SizeBoxesAndIdleState)
{
    // What the boxes' editors read once on screen.
    view.show();
    // The upper limit reads as words while the box holds its starting value, so an untouched box
    // does not look like a number to search by.
    EXPECT_EQ(view.max_size->findChild<QLineEdit*>()->text(), QStringLiteral("Sin límite"));
    EXPECT_EQ(view.min_size->findChild<QLineEdit*>()->text(), QStringLiteral("0"));
    // The boxes count in different units: the minimum goes into min_size_kb and the maximum into
    // max_size_mb, so their two ranges cannot be compared number by number.
    EXPECT_EQ(view.max_size->maximum(), 100000);
    EXPECT_EQ(view.min_size->maximum(), 1000000);
    EXPECT_FALSE(view.scan_btn->isEnabled());
    EXPECT_TRUE(view.results_frame->isHidden());
    // The added filters start out leaving every file in.
    EXPECT_FALSE(view.regex_check->isChecked());
    EXPECT_FALSE(view.case_check->isChecked());
    EXPECT_FALSE(view.hidden_check->isChecked());
    EXPECT_FALSE(view.live_check->isChecked());
    EXPECT_EQ(view.date_filter->currentIndex(), static_cast<int>(SearchView::DateFilter::ANY));
    EXPECT_TRUE(view.days->isHidden() && view.from_date->isHidden() && view.to_date->isHidden());
}

TEST_F(SearchViewTest, EveryResultIsARowAndTheSummaryCountsThem)
{
    // 750 files of 2 bytes make 1500 bytes; 1500 / 1024 is 1.46, shown as 1.5 KB.
    const PathList files = make_files(750, 2);
    view.show_results(files);
    EXPECT_EQ(model()->rowCount(), 750);
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("750 archivos · 1.5 KB"));
    EXPECT_EQ(view.shown_paths(), files) << "the search's order until a header is clicked";
    EXPECT_EQ(cell(749, SearchResultsModel::NAME), QStringLiteral("f0749.txt"));
    EXPECT_EQ(cell(749, SearchResultsModel::FOLDER), QString::fromStdString(root().string()));
    EXPECT_EQ(cell(0, SearchResultsModel::SIZE), QStringLiteral("2 B"));
    // All files are equally large, so the first is also the largest and its bar is full.
    EXPECT_EQ(bar_of(0), 1000);
}

TEST_F(SearchViewTest, SizesAreMeasuredNowAndAVanishedFileCountsZero)
{
    const auto big = write_file("big.bin", std::string(2048, 'b'));
    const auto half = write_file("half.bin", std::string(1024, 'h'));
    const auto gone = write_file("gone.bin", std::string(4096, 'g'));
    // Removed before the view gets the path, so there is nothing left to measure. The row must
    // stay, but its 4096 bytes may count neither in the total nor as the largest size, which would
    // halve the bar of big.bin to 500.
    std::filesystem::remove(gone);
    // A lone E9 byte is not valid UTF-8. The table shows the replacement character for it, but the
    // path behind the row must keep the raw byte, or it would no longer name this file.
    const auto odd = write_file(std::string("caf\xe9.txt"), "abc");
    view.show_results({big, half, gone, odd});
    ASSERT_EQ(model()->rowCount(), 4);
    // 2048 + 1024 + 0 + 3 bytes are 3075, which rounds to 3.0 KB.
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("4 archivos · 3.0 KB"));
    EXPECT_EQ(bar_of(0), 1000);
    EXPECT_EQ(bar_of(1), 500);
    EXPECT_EQ(cell(2, SearchResultsModel::SIZE), QStringLiteral("0 B"));
    EXPECT_EQ(cell(2, SearchResultsModel::MODIFIED), QString()) << "no date for a file that is gone";
    EXPECT_FALSE(cell(0, SearchResultsModel::MODIFIED).isEmpty());
    EXPECT_EQ(cell(3, SearchResultsModel::NAME), QStringLiteral("caf\uFFFD.txt"));
    EXPECT_EQ(view.shown_paths()[3], odd) << "the row keeps the engine's bytes";
}

TEST_F(SearchViewTest, NamesThatLookLikeMarkupShowAsTheyAre)
{
    PathList files;
    for (const char* name : test::MARKUP_NAMES)
        files.push_back(write_file(name, "x"));
    view.show_results(files);
    ASSERT_EQ(model()->rowCount(), static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(cell(row, SearchResultsModel::NAME), test::q(test::MARKUP_NAMES[i])) << files[i];
        // Qt renders a tooltip as rich text when it looks like markup, so the comparison uses what
        // the tip reads once shown; the stored string may differ from the path.
        const QString tip = model()->index(row, SearchResultsModel::NAME).data(Qt::ToolTipRole).toString();
        EXPECT_EQ(test::text_as_shown(tip), QString::fromStdString(files[i].string()));
    }
}

using DeepSearchViewTest = test::DeepTreeTest;

TEST_F(DeepSearchViewTest, FilesPastThePathLengthLimitAreMeasured)
{
    // The deep-tree fixture takes the place of SearchViewTest here, so the view is a local.
    SearchView view;
    view.show_results({twin1, deepest});
    // A file that cannot be measured counts as zero, so this total is only reached when both deep
    // files were measured.
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("2 archivos · 4.9 KB"));
}

TEST_F(SearchViewTest, EmptyResultShowsOnlyTheNoFilesText)
{
    // Rows are shown first so that the empty result has something to take away.
    view.show_results(make_files(3, 1));
    view.show_results({});
    // isHidden reads the widget's own flag. isVisible would be false for every child here, because
    // the view itself is never shown.
    EXPECT_FALSE(view.results_frame->isHidden());
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("No se encontraron archivos"));
    EXPECT_TRUE(view.results_table->isHidden());
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(SearchViewTest, SortingByEachColumnKeepsTiesInTheSearchsOrderAndTheSelectionOnItsFiles)
{
    // None of these files exists on disk. The vectors belong together by index: c/alpha.txt is
    // third, so it has 300 bytes and the third time.
    SearchResults found;
    found.files = {root() / "b" / "same.txt", root() / "a" / "zeta.txt", root() / "c" / "alpha.txt",
                   root() / "a" / "same.txt"};
    found.sizes = {300, 100, 300, 200};
    found.modified_ns = {4'000'000'000'000'000'000, 1'000'000'000'000'000'000, 3'000'000'000'000'000'000,
                         2'000'000'000'000'000'000};
    view.show_search_results(found);
    const auto names = [this] {
        QStringList order;
        for (const auto& file : view.shown_paths())
            order << QString::fromStdString(file.lexically_relative(root()).string());
        return order;
    };
    // Taken before any sorting, so row 1 is still the second file found. The first sort below
    // moves it to row 3, and the selection has to go with it.
    view.results_table->selectRow(1); // a/zeta.txt
    struct Case
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    };
    const Case cases[] = {
        {SearchResultsModel::NAME, Qt::AscendingOrder, {"c/alpha.txt", "b/same.txt", "a/same.txt", "a/zeta.txt"}},
        {SearchResultsModel::NAME, Qt::DescendingOrder, {"a/zeta.txt", "b/same.txt", "a/same.txt", "c/alpha.txt"}},
        {SearchResultsModel::FOLDER, Qt::AscendingOrder, {"a/same.txt", "a/zeta.txt", "b/same.txt", "c/alpha.txt"}},
        {SearchResultsModel::SIZE, Qt::AscendingOrder, {"a/zeta.txt", "a/same.txt", "b/same.txt", "c/alpha.txt"}},
        {SearchResultsModel::SIZE, Qt::DescendingOrder, {"b/same.txt", "c/alpha.txt", "a/same.txt", "a/zeta.txt"}},
        {SearchResultsModel::MODIFIED, Qt::AscendingOrder, {"a/zeta.txt", "a/same.txt", "c/alpha.txt", "b/same.txt"}},
    };
    // The cases run on one view, so each sort starts from the order the previous one left.
    for (const Case& c : cases) {
        view.results_table->sortByColumn(c.column, c.order);
        EXPECT_EQ(names(), c.expected) << c.column << " " << c.order;
        EXPECT_EQ(view.selected_paths(), PathList{root() / "a" / "zeta.txt"}) << "the selection follows its file";
    }
    // New results keep the sort the user chose.
    view.results_table->sortByColumn(SearchResultsModel::SIZE, Qt::AscendingOrder);
    found.sizes = {4, 3, 2, 1};
    view.show_search_results(found);
    EXPECT_EQ(names(), (QStringList{"a/same.txt", "c/alpha.txt", "a/zeta.txt", "b/same.txt"}));
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("4 archivos · 10 B"));
}

TEST_F(SearchViewTest, HeadersFollowTheLanguage)
{
    view.show_results(make_files(1, 1));
    // The same model is asked again after each switch, so the headers must change without new
    // results being shown.
    QAbstractItemModel* table = model();
    for (const auto& [code, expected] : {std::pair{"en", QStringList{"Name", "Folder", "Size", "Modified"}},
                                         std::pair{"pt", QStringList{"Nome", "Pasta", "Tamanho", "Modificado"}},
                                         std::pair{"es", QStringList{"Nombre", "Carpeta", "Tamaño", "Modificado"}}}) {
        save_language(QString::fromLatin1(code));
        apply_language(QString::fromLatin1(code));
        QStringList headers;
        for (int column = 0; column < table->columnCount(); ++column)
            headers << table->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(headers, expected) << code;
    }
    // Ends the saved choice, which would otherwise reach the texts other tests expect. The loop
    // uses EXPECT rather than ASSERT, so this line runs even after a mismatch.
    test::forget_language();
}

TEST_F(SearchViewTest, CriteriaTravelExactlyAsTyped)
{
    view.set_folder(root());
    view.name_input->setText(QStringLiteral("  foto*  "));
    view.ext_input->setText(QStringLiteral(" JPG "));
    view.min_size->setValue(3);
    view.max_size->setValue(7);
    QSignalSpy requested(&view, &SearchView::searchRequested);
    // click() does nothing on a disabled button, so the folder has to be set first.
    view.scan_btn->click();
    ASSERT_EQ(requested.size(), 1);
    const auto criteria = requested.at(0).at(0).value<SearchCriteria>();
    EXPECT_EQ(criteria.directory, root());
    // The view neither trims spaces nor changes case; whoever receives the criteria gets the text
    // as it stands in the field.
    EXPECT_EQ(criteria.name_pattern, "  foto*  ");
    EXPECT_EQ(criteria.extension, " JPG ");
    EXPECT_EQ(criteria.min_size_kb, 3);
    EXPECT_EQ(criteria.max_size_mb, 7);
}

TEST_F(SearchViewTest, AddedFiltersTravelInTheCriteria)
{
    view.set_folder(root());
    view.regex_check->setChecked(true);
    view.case_check->setChecked(true);
    view.hidden_check->setChecked(true);
    view.name_input->setText(QStringLiteral(" ^a"));
    view.exclude_folder(root() / "build");
    view.exclude_folder(root() / "build"); // once only
    // Day limits are midnights in local time, not UTC, so they match the calendar days the user
    // picks.
    const auto midnight = [](int year, int month, int day) {
        return local_seconds(CalendarTime{year, month, day, 0, 0, 0});
    };
    // A range ending on a leap day: its upper limit has to roll over into March, not to a 30
    // February.
    view.from_date->setDate(QDate(2024, 2, 28));
    view.to_date->setDate(QDate(2024, 2, 29));

    view.date_filter->setCurrentIndex(static_cast<int>(SearchView::DateFilter::BETWEEN));
    EXPECT_FALSE(view.from_date->isHidden());
    EXPECT_FALSE(view.to_date->isHidden());
    SearchCriteria c = view.criteria();
    EXPECT_EQ(c.name_pattern, " ^a") << "an expression is taken as typed";
    EXPECT_TRUE(c.name_is_regex && c.ignore_case && c.skip_hidden);
    EXPECT_EQ(c.excluded_folders, std::vector<std::filesystem::path>{root() / "build"});
    EXPECT_EQ(c.modified_after, midnight(2024, 2, 28));
    EXPECT_EQ(c.modified_before, midnight(2024, 3, 1)) << "the last day counts whole";

    // BEFORE sets no lower limit and stops where 29 February begins, a day sooner than BETWEEN did
    // with the same two dates.
    view.date_filter->setCurrentIndex(static_cast<int>(SearchView::DateFilter::BEFORE));
    c = view.criteria();
    EXPECT_FALSE(c.modified_after);
    EXPECT_EQ(c.modified_before, midnight(2024, 2, 29));

    view.date_filter->setCurrentIndex(static_cast<int>(SearchView::DateFilter::LAST_DAYS));
    view.days->setValue(3);
    c = view.criteria();
    // The last days are counted back from the current second, not from midnight: 3 days are 259200
    // seconds. The clock may tick between the two readings, hence the 5 second tolerance.
    EXPECT_NEAR(static_cast<double>(*c.modified_after), static_cast<double>(std::time(nullptr) - 3 * 86400), 5.0);
    EXPECT_TRUE(view.from_date->isHidden());

    // The date fields cannot hold a day outside 1970 to 2100.
    view.from_date->setDate(QDate(1969, 12, 31));
    EXPECT_EQ(view.from_date->date(), QDate(1970, 1, 1)) << "a date out of range is held at the edge";
    view.to_date->setDate(QDate(2101, 1, 1));
    EXPECT_EQ(view.to_date->date(), QDate(2100, 12, 31));
    EXPECT_EQ(view.from_date->minimumDate(), QDate(1970, 1, 1));
    EXPECT_EQ(view.to_date->maximumDate(), QDate(2100, 12, 31));

    view.clear_excluded_btn->click();
    EXPECT_TRUE(view.criteria().excluded_folders.empty());
    EXPECT_TRUE(view.excluded_label->isHidden());
}

TEST_F(SearchViewTest, AnInvalidExpressionSaysWhyUnderTheFieldAndStartsNothing)
{
    // With a folder set, only the bad expression can hold the search back.
    view.set_folder(root());
    QSignalSpy requested(&view, &SearchView::searchRequested);
    view.name_input->setText(QStringLiteral("(a"));
    EXPECT_TRUE(view.pattern_error->isHidden()) << "as a wildcard any text is fine";
    // The text was typed while it was still a wildcard, so ticking the box must check it again
    // without another keystroke.
    view.regex_check->setChecked(true);
    EXPECT_FALSE(view.pattern_error->isHidden());
    EXPECT_EQ(view.pattern_error->text(), QStringLiteral("Expresión regular no válida: missing ): (a"));
    // Both ways to start a search, the button and Enter, must be closed.
    view.scan_btn->click();
    QTest::keyClick(view.name_input, Qt::Key_Return);
    EXPECT_EQ(requested.count(), 0);
    view.name_input->setText(QStringLiteral("(a)"));
    EXPECT_TRUE(view.pattern_error->isHidden());
    view.scan_btn->click();
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(SearchViewTest, BusyStateLocksTheCriteriaAndRunsThePanel)
{
    view.set_folder(root());
    view.set_busy(true);
    EXPECT_EQ(view.scan_btn->text(), QStringLiteral("Buscando…"));
    for (QWidget* control : std::initializer_list<QWidget*>{view.scan_btn, view.browse_btn, view.name_input,
                                                            view.ext_input, view.min_size, view.max_size})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_EQ(view.live_panel->title_label->text(), QStringLiteral("Buscando archivos"));
    // The counter is built from the two numbers, not cut out of the message.
    view.update_scan_progress(25, 60, QStringLiteral("Buscando 25 de 60 · a.txt"));
    EXPECT_EQ(view.live_panel->counter_label->text(), QStringLiteral("25 de 60 elementos"));
    view.set_busy(false);
    // The folder is still set, so the button becomes usable again.
    EXPECT_TRUE(view.scan_btn->isEnabled());
    EXPECT_TRUE(view.name_input->isEnabled());
    EXPECT_TRUE(view.live_panel->isHidden());
}

TEST_F(SearchViewTest, FoldersThatCouldNotBeReadAreCountedUnderTheSummary)
{
    // The language is saved but not applied to the view, so the label can only be in English if
    // show_results reads the saved setting.
    save_language(QStringLiteral("en"));
    view.show_results(make_files(2, 1), 1);
    test::forget_language();
    EXPECT_FALSE(view.unreadable_label->isHidden());
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("1 folders could not be read")) << "the saved language";
    // The count must survive the translation: the label is worded again in Spanish and still says
    // 1.
    translate_tree(&view, QStringLiteral("es"));
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("1 carpetas no se pudieron leer"));

    view.show_results({}, 0);
    EXPECT_TRUE(view.unreadable_label->isHidden());
}

TEST_F(SearchViewTest, EnterInATextFieldStartsTheSearchOnceThereIsAFolder)
{
    QSignalSpy requests(&view, &SearchView::searchRequested);
    for (QLineEdit* field : {view.name_input, view.ext_input}) {
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(requests.count(), 0) << "no folder yet";
    }
    view.set_folder(root());
    view.name_input->setText(QStringLiteral("*.jpg"));
    QTest::keyClick(view.name_input, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them separately
    // and both must work. Two requests in a row also show that asking for a search does not lock
    // the view; set_busy does.
    QTest::keyClick(view.ext_input, Qt::Key_Enter);
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(0).at(0).value<SearchCriteria>().name_pattern, "*.jpg");
    EXPECT_EQ(requests.at(0).at(0).value<SearchCriteria>().directory, root());

    view.set_busy(true);
    QTest::keyClick(view.name_input, Qt::Key_Return);
    EXPECT_EQ(requests.count(), 2) << "no second search while one runs";
    view.set_busy(false);
}

TEST_F(SearchViewTest, TheFieldsOfEveryRowStartAtTheSamePlaceInEveryLanguage)
{
    view.resize(1000, 700);
    view.show();
    for (const char* code : {"es", "en", "pt"}) {
        SCOPED_TRACE(code);
        translate_tree(&view, QString::fromLatin1(code));
        // Translated labels change width. Pending events are handled and the layout is activated
        // so that the positions read below belong to the new texts.
        QApplication::processEvents();
        view.layout()->activate();
        // Positions are mapped to the view because x() alone is relative to each field's own
        // parent.
        const int left = view.folder_input->mapTo(&view, QPoint(0, 0)).x();
        for (QWidget* field : std::initializer_list<QWidget*>{view.name_input, view.ext_input, view.min_size})
            EXPECT_EQ(field->mapTo(&view, QPoint(0, 0)).x(), left) << field->metaObject()->className();
    }
    translate_tree(&view, QStringLiteral("es"));
}

} // namespace
} // namespace brisolt
