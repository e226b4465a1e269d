/*
 * Checks the list that previews file moves and the single row it is built from. Pairs of old and
 * new paths go in through set_preview, and the tests read back rows, the count text and the signal
 * of a removed row. The list gives rows to 200 pairs at most and builds their widgets on demand,
 * so row_count, built_row_count and the FileRow children found in the container are three
 * different numbers. Rows are also tested alone, without a list around them.
 */
#include "ui/widgets/operation_preview.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/shown_text.h"
#include "ui/widgets/file_row.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::flush_deferred_deletes;

// Index 2 gives "/data/in/f2.txt" paired with "/data/out/new_f2.txt". Only the source side follows
// folder, so two calls with different folders differ in their old paths alone. No file is created,
// so what is tested with these pairs cannot depend on the disk.
PathPairs numbered_pairs(int count, const std::string& folder = "/data/in")
{
    PathPairs pairs;
    for (int index = 0; index < count; ++index) {
        const std::string name = "f" + std::to_string(index) + ".txt";
        pairs.emplace_back(folder + "/" + name, "/data/out/new_" + name);
    }
    return pairs;
}

// One input size with the rows and the label expected for it. The rows stop at 200 while the text
// goes on counting, so 201 pairs must give 200 rows and a label that names both numbers.
struct CapCase
{
    int pairs;
    std::size_t rows;
    const char* count_text;
};

class OperationPreviewCapTest : public ::testing::TestWithParam<CapCase>
{
};

TEST_P(OperationPreviewCapTest, ListsAtMostTwoHundredRowsAndCountsAll)
{
    OperationPreview preview;
    preview.set_preview(numbered_pairs(GetParam().pairs));
    EXPECT_EQ(preview.row_count(), GetParam().rows);
    EXPECT_EQ(preview.count_label->text(), QString::fromUtf8(GetParam().count_text));
    // The preview is never shown here, yet row() must return a usable row for each index below the
    // cap. ASSERT stops at the first mismatch instead of reporting up to 200 of them.
    for (std::size_t index = 0; index < preview.row_count(); ++index)
        ASSERT_EQ(preview.row(index)->file_path(), numbered_pairs(GetParam().pairs)[index].first);
    // For 201 pairs this asks for index 200, which is a real pair without a row; for 0 pairs it
    // asks an empty list for index 0. Both must give null.
    EXPECT_EQ(preview.row(GetParam().rows), nullptr) << "pairs beyond the cap have no row";
    flush_deferred_deletes();
    // A widget waiting for a deferred delete is still a child of its parent, so the flush has to
    // come before this count.
    EXPECT_EQ(preview.list_container->findChildren<FileRow*>().size(), static_cast<qsizetype>(GetParam().rows));
}

INSTANTIATE_TEST_SUITE_P(Counts, OperationPreviewCapTest,
                         ::testing::Values(CapCase{0, 0, "0 archivos"}, CapCase{1, 1, "1 archivos"},
                                           CapCase{200, 200, "200 archivos"},
                                           CapCase{201, 200, "201 archivos · mostrando 200"},
                                           CapCase{250, 200, "250 archivos · mostrando 200"}));

TEST(OperationPreviewTest, BuildsOnlyTheRowsInViewAndTheRestWhenScrolled)
{
    OperationPreview preview;
    // Size and visibility are settled before the fill, because the height of the view decides how
    // many rows are built.
    preview.resize(800, 400);
    preview.show();
    preview.set_preview(numbered_pairs(250));
    QCoreApplication::processEvents();
    // Taken after the events have run and before row() is called, so it counts what the list built
    // by itself.
    const std::size_t first_built = preview.built_row_count();
    EXPECT_GT(first_built, 0U);
    EXPECT_LT(first_built, 40U) << "a refill builds a handful of rows, not 200";
    // The container must have the height of all 200 rows although few exist, or the scroll bar
    // could not reach the rest.
    EXPECT_GE(preview.list_container->height(), 200 * preview.row(0)->height()) << "the list scrolls through all 200";

    preview.scroll_area->verticalScrollBar()->setValue(preview.scroll_area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // With 250 pairs capped at 200 rows, the last index is 199. The events after the scroll give
    // the list the chance to build and place that row.
    FileRow* last = preview.row(199);
    EXPECT_TRUE(preview.built_row_count() > first_built);
    EXPECT_TRUE(last->isVisible());
    EXPECT_GT(last->y(), preview.row(0)->y());
    EXPECT_EQ(last->width(), preview.list_container->width());
    EXPECT_LE(preview.built_row_count(), 200U);
}

TEST(OperationPreviewTest, ARefillReplacesTheRowsInOrder)
{
    OperationPreview preview;
    preview.set_preview(numbered_pairs(3));
    // A QPointer turns null when its object is destroyed, so the old row can be checked after the
    // refill without touching freed memory.
    const QPointer<FileRow> old_row = preview.row(0);
    preview.set_preview(numbered_pairs(2, "/elsewhere"));
    flush_deferred_deletes();
    EXPECT_TRUE(old_row.isNull()) << "old rows are deleted";
    ASSERT_EQ(preview.row_count(), 2U);
    EXPECT_EQ(preview.row(0)->file_path(), std::filesystem::path("/elsewhere/f0.txt"));
    EXPECT_EQ(preview.row(1)->file_path(), std::filesystem::path("/elsewhere/f1.txt"));
    // Comparing positions shows that the order on screen follows the order of the pairs, which the
    // two path checks alone would not prove.
    EXPECT_LT(preview.row(0)->y(), preview.row(1)->y());
}

TEST(OperationPreviewTest, ClearEmptiesRowsAndCountButKeepsTheTitle)
{
    OperationPreview preview;
    preview.set_preview(numbered_pairs(5));
    // A title other than the initial one is set first, so that a clear which reset the title would
    // be noticed.
    preview.set_title(QStringLiteral("Otra"));
    preview.clear();
    flush_deferred_deletes();
    EXPECT_EQ(preview.row_count(), 0U);
    EXPECT_TRUE(preview.list_container->findChildren<FileRow*>().isEmpty());
    EXPECT_TRUE(preview.count_label->text().isEmpty());
    EXPECT_EQ(preview.title_label->text(), QStringLiteral("Otra"));
}

TEST(OperationPreviewTest, ForwardsARowsRemoveRequest)
{
    OperationPreview preview;
    preview.set_preview(numbered_pairs(3));
    // The spy records only signals sent after it is connected, so it is made before the click. The
    // signal must carry the source path of row 1, not its new path.
    QSignalSpy removed(&preview, &OperationPreview::removeRequested);
    preview.row(1)->remove_btn->click();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<std::filesystem::path>(), std::filesystem::path("/data/in/f1.txt"));
}

TEST(FileRowTest, ShowsNamesAndFoldersOfBothPaths)
{
    FileRow row("/data/in/photo.jpg", std::filesystem::path("/data/out/img_photo.jpg"));
    EXPECT_EQ(row.name_label->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(row.path_label->text(), QStringLiteral("/data/in"));
    ASSERT_NE(row.new_name_label, nullptr);
    EXPECT_EQ(row.new_name_label->text(), QStringLiteral("img_photo.jpg"));
    EXPECT_EQ(row.new_path_label->text(), QStringLiteral("/data/out"));
    EXPECT_EQ(row.remove_btn->text(), QStringLiteral("✕"));
    EXPECT_EQ(row.remove_btn->toolTip(), QStringLiteral("Quitar"));
    EXPECT_EQ(row.remove_btn->size(), QSize(28, 28));

    // The same two labels are updated in place: name and folder are split again from the new path.
    row.update_new_path("/data/other/x.jpg");
    EXPECT_EQ(row.new_name_label->text(), QStringLiteral("x.jpg"));
    EXPECT_EQ(row.new_path_label->text(), QStringLiteral("/data/other"));
}

TEST(FileRowTest, ARefusalOfANameThatLooksLikeMarkupShowsAsItIs)
{
    for (const char* name : test::MARKUP_NAMES) {
        FileRow row(std::filesystem::path("/data/in") / name);
        const QString reason = test::q(name) + QStringLiteral(": El nombre contiene caracteres no válidos");
        row.show_refusal(reason);
        // QLabel::text() returns the string it was given even when the label renders it as markup,
        // so the comparison uses the text as shown. Qt also detects rich text in tooltips, hence
        // the same check there.
        EXPECT_EQ(test::label_as_shown(row.name_label), test::q(name));
        EXPECT_EQ(test::label_as_shown(row.refusal_label), reason);
        EXPECT_EQ(test::text_as_shown(row.refusal_label->toolTip()), reason);
    }
}

// The labels for the new path are made only at construction. A later update_new_path stores the
// path, which new_path() returns, but the label count must stay at 3.
TEST(FileRowTest, WithoutANewPathHasNoArrowAndNeverGrowsOne)
{
    FileRow row("/data/in/a.txt");
    EXPECT_EQ(row.new_name_label, nullptr);
    EXPECT_EQ(row.new_path_label, nullptr);
    EXPECT_EQ(row.findChildren<QLabel*>().size(), 3) << "icon, name and folder only";
    row.update_new_path("/data/out/a.txt");
    EXPECT_EQ(row.new_path(), std::optional<std::filesystem::path>("/data/out/a.txt"));
    EXPECT_EQ(row.findChildren<QLabel*>().size(), 3);
}

int row_icon_width()
{
    // The temporary row lives until the end of this statement; only its width is returned.
    return FileRow("/data/in/a.txt").icon_label->width();
}

TEST(FileRowTest, TheIconIsMeasuredLikeAPlainLabelOfItsFont)
{
    // Rows share the measurement of their icon; each font keeps its own.
    for (const char* style : {"font-size: 20px;", "font-size: 31px;"}) {
        QLabel plain(QStringLiteral("📄"));
        plain.setStyleSheet(QString::fromLatin1(style));
        plain.setFixedWidth(row_icon_width());
        // Neither widget is shown, so the style sheet would not have reached the font yet.
        // Polishing both by hand makes the size hints depend on the styled font.
        plain.ensurePolished();
        // The second round meets a measurement the first may have stored, and the second style
        // must not get the size measured for 20px.
        for (int round = 0; round < 2; ++round) {
            FileRow row("/data/in/a.txt");
            row.icon_label->setStyleSheet(QString::fromLatin1(style));
            row.icon_label->ensurePolished();
            EXPECT_EQ(row.icon_label->text(), QStringLiteral("📄"));
            EXPECT_EQ(row.icon_label->sizeHint(), plain.sizeHint()) << style;
            EXPECT_EQ(row.icon_label->minimumSizeHint(), plain.minimumSizeHint()) << style;
        }
    }
}

TEST(FileRowTest, MarksBytesThatAreNotUtf8)
{
    // The byte E9 followed by a dot is not valid UTF-8. The name must still be shown, with U+FFFD
    // in place of that one byte.
    FileRow row(std::string("/data/caf\xe9.txt"));
    EXPECT_EQ(row.name_label->text(), QStringLiteral("caf\uFFFD.txt"));
}

} // namespace
} // namespace brisolt
