/*
 * Tests the treemap widget against small folder trees built in memory. The fixture hands a
 * ShownTree to a widget of fixed size; the tests then click, press keys, change the tree or swap
 * it, and read the outcome from the widget's cells, its current folder and its signal. File sizes
 * are chosen so that the expected areas follow from plain proportions of the widget's area.
 */
#include "ui/widgets/treemap_widget.h"

#include <memory>
#include <string>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// A tree made in memory: root holds "big" (600 bytes: "inner" 400 and "side" 200),
/// "mid" (300 bytes in one file) and a file of 100 bytes.
std::shared_ptr<ShownTree> small_tree()
{
    // The sizes add up to 1000 bytes, so a folder's bytes read directly as thousandths of the map:
    // big 600, mid 300, loose.txt 100.
    FolderTreeBuilder builder("/data", SizeKind::apparent);
    builder.add_file(FolderTree::ROOT, "loose.txt", 100, 0);
    const FolderIndex big = builder.add_folder(FolderTree::ROOT, "big");
    const FolderIndex inner = builder.add_folder(big, "inner");
    builder.add_file(inner, "movie.mkv", 400, 3);
    const FolderIndex side = builder.add_folder(big, "side");
    builder.add_file(side, "song.mp3", 200, 2);
    const FolderIndex mid = builder.add_folder(FolderTree::ROOT, "mid");
    builder.add_file(mid, "doc.pdf", 300, 0);
    return std::make_shared<ShownTree>(std::make_shared<const FolderTree>(builder.take()));
}

class TreemapWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree = small_tree();
        map.resize(400, 300);
        map.set_tree(tree);
    }

    // Searches the fixture's own tree, not one handed to the map later. The first match wins,
    // which is enough because the names in small_tree() are unique.
    FolderIndex folder_named(std::string_view name) const
    {
        const FolderTree& t = tree->tree();
        for (FolderIndex f = 0; f < t.folder_count(); ++f) {
            if (t.name(f) == name)
                return f;
        }
        return NO_FOLDER;
    }

    // The pointer leads into map.cells(), so look the cell up again after a click, key press or
    // refresh that may lay the map out anew. Cells marked as rest are passed over; null means that
    // the entry has no cell of its own.
    const TreemapWidget::Cell* cell_of(std::string_view name)
    {
        for (const TreemapWidget::Cell& cell : map.cells()) {
            if (!cell.rest && tree->name(cell.entry) == name)
                return &cell;
        }
        return nullptr;
    }

    void click(const QPointF& at) { QTest::mouseClick(&map, Qt::LeftButton, {}, at.toPoint()); }

    std::shared_ptr<ShownTree> tree;
    TreemapWidget map;
};

TEST_F(TreemapWidgetTest, CellsTakeTheirShareOfTheWidgetAndNestWhereThereIsRoom)
{
    const TreemapWidget::Cell* big = cell_of("big");
    ASSERT_NE(big, nullptr);
    // The widget has 400 * 300 = 120000 square pixels, and 600 of 1000 bytes give big 72000 of
    // them.
    EXPECT_NEAR(big->rect.width() * big->rect.height(), 400 * 300 * 0.6, 1e-6);
    EXPECT_TRUE(big->nested);
    const TreemapWidget::Cell* inner = cell_of("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->depth, 1);
    EXPECT_TRUE(big->rect.contains(inner->rect)) << "a nested folder's entries sit inside it";
    ASSERT_NE(cell_of("movie.mkv"), nullptr);
    EXPECT_TRUE(inner->rect.contains(cell_of("movie.mkv")->rect));
}

TEST_F(TreemapWidgetTest, AClickOnAFolderDrillsIntoTheDeepestFolderThere)
{
    QSignalSpy activated(&map, &TreemapWidget::folderActivated);
    // A file of the folder on show leads nowhere.
    click(cell_of("loose.txt")->rect.center());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(map.folder(), FolderTree::ROOT);

    // The file inside big/inner: the deepest folder there is inner.
    click(cell_of("movie.mkv")->rect.center());
    ASSERT_EQ(activated.count(), 1);
    // takeFirst() empties the spy, so the count of 2 checked further down comes from Backspace
    // alone: inner to big, big to the root, and nothing for the third press.
    EXPECT_EQ(activated.takeFirst().at(0).value<FolderIndex>(), folder_named("inner"));
    EXPECT_EQ(map.folder(), folder_named("inner"));
    ASSERT_NE(cell_of("movie.mkv"), nullptr);
    EXPECT_EQ(cell_of("movie.mkv")->depth, 0) << "now the folder on show";

    // Backspace goes up a level, and again; at the top it stays.
    QTest::keyClick(&map, Qt::Key_Backspace);
    EXPECT_EQ(map.folder(), folder_named("big"));
    QTest::keyClick(&map, Qt::Key_Backspace);
    QTest::keyClick(&map, Qt::Key_Backspace);
    EXPECT_EQ(map.folder(), FolderTree::ROOT);
    EXPECT_EQ(activated.count(), 2);

    // A click on the name strip of a nested folder drills into it.
    const TreemapWidget::Cell* big = cell_of("big");
    // Five pixels below the top edge, to hit the strip and not an entry nested beneath it.
    click(big->rect.topLeft() + QPointF(big->rect.width() / 2, 5));
    EXPECT_EQ(map.folder(), folder_named("big"));
}

TEST_F(TreemapWidgetTest, EntriesTooSmallToSeeShareOneCellAndTheSumStays)
{
    FolderTreeBuilder builder("/many", SizeKind::apparent);
    const FolderIndex crowd = builder.add_folder(FolderTree::ROOT, "crowd");
    // With huge.iso the tree holds 80000 bytes, so crowd is due a quarter of the map, 30000 square
    // pixels, and a one-byte file at most 1.5 of them.
    for (int i = 0; i < 20000; ++i)
        builder.add_file(crowd, "f" + std::to_string(100000 + i), 1, 0);
    builder.add_file(FolderTree::ROOT, "huge.iso", 60000, 4);
    map.set_tree(std::make_shared<ShownTree>(std::make_shared<const FolderTree>(builder.take())));

    const auto& cells = map.cells();
    EXPECT_LT(cells.size(), 50U) << "twenty thousand tiny files are not laid out one by one";
    double area = 0;
    std::int64_t rest_bytes = 0;
    for (const TreemapWidget::Cell& cell : cells) {
        // Deeper cells lie inside those of depth 0 and would be counted twice.
        if (cell.depth == 0)
            area += cell.rect.width() * cell.rect.height();
        // Summed at whatever depth they appear, since the tiny files sit one level down, in crowd.
        if (cell.rest)
            rest_bytes += cell.bytes;
    }
    EXPECT_NEAR(area, 400 * 300, 1e-6) << "the first level covers the widget";
    EXPECT_EQ(rest_bytes, 20000) << "the small files keep their area, together";
}

TEST_F(TreemapWidgetTest, EntriesTakenOutLeaveTheMapAndAFolderThatLeftIsLeft)
{
    map.set_folder(folder_named("inner"));
    tree->remove({"/data/big/inner"});
    map.refresh();
    EXPECT_EQ(map.folder(), folder_named("big")) << "the nearest folder still there";
    EXPECT_EQ(cell_of("inner"), nullptr);
    ASSERT_NE(cell_of("side"), nullptr);
    // With inner gone, the 200 bytes of side are all that big holds, so side fills the whole
    // widget.
    EXPECT_NEAR(cell_of("side")->rect.width() * cell_of("side")->rect.height(), 400 * 300, 1e-6);
}

} // namespace
} // namespace brisolt
