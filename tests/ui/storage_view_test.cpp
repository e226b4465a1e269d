/*
 * Checks what the storage view shows for a scan result and how its controls behave around a scan.
 * Most tests hand show_results() a result built by hand, so that the expected figures are exact;
 * others run the analyzer on a small temporary tree. The fixture's helpers read the cards, the
 * category table and the largest-files list back from the widgets. Choosing a folder enables the
 * scan button, which only emits a request; the tests then set the busy state and the progress
 * themselves.
 */
#include "ui/views/storage_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/shown_text.h"
#include "ui/i18n.h"
#include "ui/widgets/live_scan_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Builds a result from rows of category name, bytes and file count, adding up the totals on the
// way. Names must differ: a repeated one would overwrite its category's figures while the totals
// counted both rows. The largest-files list and the folder count are left untouched.
StorageScanResult
result_with_categories(std::initializer_list<std::tuple<const char*, std::int64_t, std::int64_t>> rows)
{
    StorageScanResult result;
    for (const auto& [name, bytes, files] : rows) {
        result.info.by_category[name] = bytes;
        result.info.by_category_count[name] = files;
        result.info.total_size += bytes;
        result.info.total_files += files;
    }
    return result;
}

class StorageViewTest : public test::TempTree
{
protected:
    QString stat(QFrame* card) const { return StorageView::stat_value(card)->text(); }
    QString cell(int row, int column) const { return view.category_table->item(row, column)->text(); }
    // Column 3 holds a cell widget with a bar and a label inside, so its contents are found as
    // children and not through item().
    QProgressBar* usage_bar(int row) const
    {
        return view.category_table->cellWidget(row, 3)->findChild<QProgressBar*>();
    }
    QString usage_percent(int row) const
    {
        return view.category_table->cellWidget(row, 3)->findChild<QLabel*>()->text();
    }
    /// The rows of the largest-files list, in order (the closing stretch is not a row).
    std::vector<QFrame*> largest_rows() const { return test::frames_in(view.large_layout); }

    StorageView view;
};

TEST_F(StorageViewTest, StartsIdleWithDashesAndNoResults)
{
    // The view is not shown in these tests, so they ask isHidden(), the widget's own flag;
    // isVisible() would be false for whatever is inside it.
    EXPECT_TRUE(view.results_frame->isHidden());
    EXPECT_TRUE(view.live_panel->isHidden());
    // There is no folder to scan yet; choosing one enables the button.
    EXPECT_FALSE(view.scan_btn->isEnabled());
    EXPECT_EQ(stat(view.files_card), QStringLiteral("—"));
    EXPECT_EQ(view.category_table->columnCount(), 4);
    EXPECT_EQ(view.category_table->horizontalHeaderItem(3)->text(), QStringLiteral("Uso relativo"));
}

TEST_F(StorageViewTest, FiguresUseGroupedCountsAndSizeText)
{
    StorageScanResult result;
    result.info.total_files = 12345;
    result.info.total_size = 1536;
    result.directories_scanned = 1002;
    view.show_results(result);
    EXPECT_FALSE(view.results_frame->isHidden());
    EXPECT_EQ(stat(view.files_card), QStringLiteral("12,345"));
    // 1536 / 1024 = 1.5, so sizes are in units of 1024 bytes.
    EXPECT_EQ(stat(view.size_card), QStringLiteral("1.5 KB"));
    EXPECT_EQ(stat(view.dirs_card), QStringLiteral("1,002"));
}

TEST_F(StorageViewTest, CategoriesByBytesWithTiesInScanOrder)
{
    view.show_results(
        result_with_categories({{"images", 250, 1}, {"audio", 500, 2}, {"documents", 250, 3}, {"other", 0, 4}}));
    ASSERT_EQ(view.category_table->rowCount(), 4);
    EXPECT_EQ(cell(0, 0), QStringLiteral("audio"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("images"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("documents"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("other"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("3"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("500 B"));
    // The bar and the percentage have different bases. Bars run to 1000 and compare with the
    // largest category: 250 of 500 gives 500. Percentages compare with the total: 250 of 1000
    // gives 25.0%.
    EXPECT_EQ(usage_bar(0)->value(), 1000);
    EXPECT_EQ(usage_bar(1)->value(), 500);
    EXPECT_EQ(usage_bar(3)->value(), 0);
    EXPECT_EQ(usage_percent(0), QStringLiteral("50.0%"));
    EXPECT_EQ(usage_percent(1), QStringLiteral("25.0%"));
    EXPECT_FALSE(view.category_table->item(0, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(StorageViewTest, EmptyFilesGiveEmptyBarsAndZeroPercent)
{
    // Both the largest category and the total are 0 here, so neither can serve as a divisor; the
    // rows must still appear, with plain zeros.
    view.show_results(result_with_categories({{"documents", 0, 2}, {"images", 0, 1}}));
    EXPECT_EQ(stat(view.size_card), QStringLiteral("0 B"));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(usage_bar(row)->value(), 0);
        EXPECT_EQ(usage_percent(row), QStringLiteral("0.0%"));
    }
}

TEST_F(StorageViewTest, LargestFilesRowsKeepTheirPathsAndScaleTheirBars)
{
    StorageScanResult result;
    // The byte E9 followed by a dot is not valid UTF-8. The path keeps it, while the label and the
    // tool tip show the replacement character in its place.
    const std::filesystem::path odd = path(std::string("caf\xe9.bin"));
    result.info.largest_files = {{path("big.iso"), 2048}, {odd, 1024}, {path("none"), 0}};
    view.show_results(result);
    const std::vector<QFrame*> rows = largest_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->findChild<QProgressBar*>()->value(), 1000);
    // Bars are scaled to the largest file in the list: 1024 of 2048 bytes gives 500 of 1000.
    EXPECT_EQ(rows[1]->findChild<QProgressBar*>()->value(), 500);
    EXPECT_EQ(rows[2]->findChild<QProgressBar*>()->value(), 0);
    const QList<QLabel*> labels = rows[1]->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("📄  caf\uFFFD.bin"));
    EXPECT_TRUE(labels[0]->toolTip().endsWith(QStringLiteral("/caf\uFFFD.bin")));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("1.0 KB"));

    // A new result replaces the list.
    result.info.largest_files = {{path("only"), 5}};
    view.show_results(result);
    // The rows are read from the layout again, since the frames in `rows` belong to the result
    // that was replaced.
    EXPECT_EQ(largest_rows().size(), 1u);
}

TEST_F(StorageViewTest, SmallKnownTreeMeasuredByTheAnalyzer)
{
    write_file("docs/a.txt", std::string(750, 'd'));
    write_file("pics/b.png", std::string(250, 'p'));
    make_tree({"empty"});
    StorageAnalyzer analyzer;
    view.show_results(analyzer.analyze_directory(root()));
    EXPECT_EQ(stat(view.files_card), QStringLiteral("2"));
    // 750 + 250 = 1000 bytes, which is below 1024 and so stays in bytes.
    EXPECT_EQ(stat(view.size_card), QStringLiteral("1000 B"));
    // docs, pics and empty: a folder without files counts, the scanned folder itself does not.
    EXPECT_EQ(stat(view.dirs_card), QStringLiteral("3"));
    ASSERT_EQ(view.category_table->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("documents"));
    EXPECT_EQ(usage_percent(0), QStringLiteral("75.0%"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("images"));
    EXPECT_EQ(usage_percent(1), QStringLiteral("25.0%"));
    EXPECT_EQ(largest_rows().size(), 2u);
}

TEST_F(StorageViewTest, LargestFileNamesThatLookLikeMarkupShowAsTheyAre)
{
    QStringList expected;
    std::size_t size = 1;
    for (const char* name : test::MARKUP_NAMES) {
        // The growing size makes the files differ in length and leaves none empty.
        write_file(name, std::string(size++, 'x'));
        expected << QStringLiteral("📄  ") + test::q(name) + QStringLiteral(" | ") +
                        QString::fromStdString(path(name).string());
    }
    view.show_results(StorageAnalyzer().analyze_directory(root()));
    QStringList shown;
    for (QFrame* row : largest_rows()) {
        const QLabel* name = row->findChildren<QLabel*>().at(0);
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        // The tool tip is checked apart from the label because Qt guesses from the text whether a
        // tool tip is rich text, whereas a label can be set to plain text.
        shown << test::label_as_shown(name) + QStringLiteral(" | ") + test::text_as_shown(name->toolTip());
    }
    // The list runs from the largest file down, while `expected` was filled from the smallest up;
    // sorting both leaves only the texts to compare.
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(StorageViewTest, FolderWithoutFilesShowsZerosAndEmptyLists)
{
    make_tree({"a", "a/b"});
    // A result with contents is shown first, so the empty one has to clear the old rows and
    // figures rather than start from a blank view.
    view.show_results(result_with_categories({{"images", 10, 1}}));
    StorageAnalyzer analyzer;
    view.show_results(analyzer.analyze_directory(root()));
    EXPECT_EQ(stat(view.files_card), QStringLiteral("0"));
    EXPECT_EQ(stat(view.size_card), QStringLiteral("0 B"));
    EXPECT_EQ(stat(view.dirs_card), QStringLiteral("2"));
    EXPECT_EQ(view.category_table->rowCount(), 0);
    EXPECT_TRUE(largest_rows().empty());
}

TEST_F(StorageViewTest, FolderChooserAndBusyState)
{
    test::DialogAnswers dialogs;
    dialogs.folder = QString::fromStdString(root().string());
    view.browse_btn->click();
    dialogs.folder.clear();
    view.browse_btn->click(); // cancelled: keeps the first folder
    // Two captions show that both clicks opened the chooser, including the cancelled one.
    EXPECT_EQ(dialogs.captions, QStringList(2, QStringLiteral("Elegir directorio")));
    EXPECT_EQ(view.folder(), root());
    EXPECT_EQ(view.folder_input->text(), QString::fromStdString(root().string()));
    ASSERT_TRUE(view.scan_btn->isEnabled());

    // The spy records only signals emitted after it is connected, so it is made before the click.
    QSignalSpy requested(&view, &StorageView::scanRequested);
    view.scan_btn->click();
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).value<std::filesystem::path>(), root());

    // The click did not start a scan by itself; the busy state is switched from outside, and
    // leaving it must bring back both the button and its text.
    view.set_busy(true);
    EXPECT_FALSE(view.scan_btn->isEnabled());
    EXPECT_FALSE(view.browse_btn->isEnabled());
    EXPECT_EQ(view.scan_btn->text(), QStringLiteral("Analizando…"));
    EXPECT_FALSE(view.live_panel->isHidden());
    EXPECT_EQ(view.live_panel->title_label->text(), QStringLiteral("Midiendo el almacenamiento"));
    view.update_scan_progress(1, 4, QStringLiteral("Analizando 1 de 4 · x.txt"));
    // 1 of 4 steps is 25%.
    EXPECT_EQ(view.live_panel->percent_label->text(), QStringLiteral("25%"));
    view.set_busy(false);
    EXPECT_TRUE(view.live_panel->isHidden());
    EXPECT_TRUE(view.scan_btn->isEnabled());
    EXPECT_EQ(view.scan_btn->text(), QStringLiteral("Iniciar análisis de almacenamiento"));
}

TEST_F(StorageViewTest, FoldersThatCouldNotBeReadAreCountedUnderTheFigures)
{
    StorageScanResult result = result_with_categories({{"documents", 10, 1}});
    result.unreadable_folders = 12;
    view.show_results(result);
    EXPECT_FALSE(view.unreadable_label->isHidden());
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("12 carpetas no se pudieron leer"));
    // The label is translated after the result was shown, so the count of 12 must survive a change
    // of language without another show_results().
    translate_tree(&view, QStringLiteral("pt"));
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("12 pastas não puderam ser lidas"));
    translate_tree(&view, QStringLiteral("es"));

    // The label is showing at this point, so a count of zero has to hide it again.
    result.unreadable_folders = 0;
    view.show_results(result);
    EXPECT_TRUE(view.unreadable_label->isHidden());
}

} // namespace
} // namespace brisolt
