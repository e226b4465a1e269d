/*
 * Checks the item model that presents a scanned folder tree as rows with name, size, file count
 * and share. scan() measures real files, wraps the resulting tree in a ShownTree and gives it to
 * the model, while the fixture keeps a pointer to the same object. Tests can therefore change the
 * tree through the model and look at the outcome from both sides. The scanned folder itself is the
 * single top row, and its contents are the rows below it.
 */
#include "ui/views/storage_tree_model.h"

#include <memory>
#include <string>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include "engine/storage/storage.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/support/qt_helpers.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

namespace fs = std::filesystem;
using test::q;

class StorageTreeModelTest : public test::TempTree
{
protected:
    /// Scans the temporary tree with its folder tree kept and shows it in `model`.
    void scan()
    {
        StorageScanOptions options;
        // Without the kept tree there would be nothing to show. The check for an empty tree comes
        // before the move, which takes the tree out of the result.
        options.keep_tree = true;
        StorageAnalyzer analyzer;
        StorageScanResult result = analyzer.analyze_directory(root(), options);
        ASSERT_FALSE(result.tree.empty());
        shown = std::make_shared<ShownTree>(std::make_shared<const FolderTree>(std::move(result.tree)));
        model.set_tree(shown);
    }

    /// The texts of column `column` of the rows under `parent`, in order.
    QStringList column_texts(const QModelIndex& parent, int column = StorageTreeModel::NAME) const
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(parent); ++row)
            texts << model.index(row, column, parent).data().toString();
        return texts;
    }

    // The row of the scanned folder itself; the entries found in it are the children of this
    // index.
    QModelIndex top() const { return model.index(0, 0); }
    QModelIndex row_named(const QModelIndex& parent, const QString& name) const
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            if (model.index(row, 0, parent).data().toString() == name)
                return model.index(row, 0, parent);
        }
        // No such name gives an invalid index. Qt models read an invalid parent as the level above
        // the top row, so passing it on lists that row instead of nothing.
        return {};
    }

    // Declared before `tester`, which takes its address: members are built in this order and
    // destroyed in reverse, so the model outlives its checker.
    StorageTreeModel model;
    // Checks every answer of the model against the item-model rules as the tests use it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    // The same object the model holds, so find() here also reflects what remove_paths() took out
    // through the model.
    std::shared_ptr<ShownTree> shown;
};

TEST_F(StorageTreeModelTest, ShowsFoldersAndFilesLargestFirstWithSizesCountsAndShares)
{
    write_file("photos/a.jpg", std::string(3000, 'a'));
    write_file("photos/trip/b.jpg", std::string(2000, 'b'));
    write_file("notes.txt", std::string(2500, 'n'));
    write_file("empty/zero.txt");
    write_file("<b>bold.txt", std::string(10, 'x'));
    write_file("bad\xff.bin", std::string(20, 'y'));
    scan();

    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(top().data().toString(), q(root().c_str()));
    // 3000 + 2000 + 2500 + 10 + 20 + 0 = 7530 bytes, which is 7.35 KB and shows as 7.4 KB.
    EXPECT_EQ(model.index(0, StorageTreeModel::SIZE).data().toString(), "7.4 KB");
    EXPECT_EQ(model.index(0, StorageTreeModel::FILES).data().toString(), "6");
    EXPECT_EQ(model.index(0, StorageTreeModel::SHARE).data(StorageTreeModel::SHARE_ROLE).toDouble(), 1.0);

    // Names exactly as found: markup stays text, a stray byte is marked, not dropped.
    EXPECT_EQ(column_texts(top()), (QStringList{"photos", "notes.txt", q("bad\uFFFD.bin"), "<b>bold.txt", "empty"}));
    // Files and folders are sorted together by size. photos counts its subfolder too: 3000 + 2000
    // = 5000 bytes, or 4.9 KB.
    EXPECT_EQ(column_texts(top(), StorageTreeModel::SIZE), (QStringList{"4.9 KB", "2.4 KB", "20 B", "10 B", "0 B"}));
    EXPECT_EQ(column_texts(top(), StorageTreeModel::FILES), (QStringList{"2", "", "", "", "1"}))
        << "file counts are for folders";
    const QModelIndex photos = row_named(top(), "photos");
    EXPECT_NEAR(
        QModelIndex(photos).siblingAtColumn(StorageTreeModel::SHARE).data(StorageTreeModel::SHARE_ROLE).toDouble(),
        5000.0 / 7530.0, 1e-12);
    EXPECT_TRUE(model.hasChildren(photos));
    EXPECT_FALSE(model.hasChildren(row_named(top(), "notes.txt")));
    EXPECT_EQ(column_texts(photos), (QStringList{"a.jpg", "trip"}));
    EXPECT_EQ(row_named(top(), "notes.txt").data(Qt::ToolTipRole).toString(), q((root() / "notes.txt").c_str()));
}

TEST_F(StorageTreeModelTest, EveryFolderHasARowWhoseParentChainLeadsToTheTop)
{
    write_file("a/b/c/deep.txt", "deep");
    write_file("a/side.txt", "s");
    scan();
    const FolderTree& tree = shown->tree();
    // The folders are the top, a, a/b and a/b/c. From a/b/c the parents are b, a and the top, so
    // three steps match depth 3; the top has no valid parent and takes none.
    for (FolderIndex folder = 0; folder < tree.folder_count(); ++folder) {
        const QModelIndex index = model.index_of(folder);
        ASSERT_TRUE(index.isValid()) << folder;
        EXPECT_EQ(model.entry(index)->folder, folder);
        std::size_t steps = 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++steps;
        EXPECT_EQ(steps, tree.depth(folder)) << tree.path(folder);
    }
}

TEST_F(StorageTreeModelTest, EntriesTakenOutLeaveEveryFolderAboveAndTheOrderFollows)
{
    write_file("photos/a.jpg", std::string(3000, 'a'));
    write_file("photos/trip/b.jpg", std::string(2000, 'b'));
    write_file("photos/trip/c.jpg", std::string(100, 'c'));
    write_file("notes.txt", std::string(2500, 'n'));
    scan();
    // A persistent index, because removing entries reorders the rows and a plain QModelIndex must
    // not be kept across such a change.
    const QPersistentModelIndex photos(row_named(top(), "photos"));
    ASSERT_EQ(photos.row(), 0);

    // A file: its folder and the top lose its bytes and its count; photos drops below notes.
    EXPECT_EQ(model.remove_paths({path("photos/a.jpg"), path("not/there.txt")}), 1U);
    EXPECT_EQ(column_texts(top()), (QStringList{"notes.txt", "photos"}));
    EXPECT_EQ(photos.row(), 1) << "a held row follows its folder";
    EXPECT_EQ(QModelIndex(photos).siblingAtColumn(StorageTreeModel::SIZE).data().toString(), "2.1 KB");
    EXPECT_EQ(QModelIndex(photos).siblingAtColumn(StorageTreeModel::FILES).data().toString(), "2");
    EXPECT_EQ(model.index(0, StorageTreeModel::SIZE).data().toString(), "4.5 KB");

    // A folder: it leaves with everything below it.
    EXPECT_EQ(model.remove_paths({path("photos/trip")}), 1U);
    EXPECT_EQ(column_texts(QModelIndex(photos)), QStringList{});
    EXPECT_EQ(model.index(0, StorageTreeModel::FILES).data().toString(), "1");
    EXPECT_EQ(model.index(0, StorageTreeModel::SIZE).data().toString(), "2.4 KB");
    EXPECT_FALSE(shown->find(path("photos/trip/b.jpg"))) << "nothing below a folder taken out is found";
    EXPECT_EQ(model.remove_paths({path("photos/trip/c.jpg")}), 0U) << "taken out once";
}

TEST_F(StorageTreeModelTest, FindsEntriesByExactPathOnly)
{
    write_file("ab/x.txt", "x");
    write_file("a/y.txt", "y");
    scan();
    EXPECT_TRUE(shown->find(path("a/y.txt")));
    // The empty last part adds a trailing separator, which must still find the folder.
    EXPECT_TRUE(shown->find(root() / "a" / ""));
    // x.txt exists in `ab`, whose name begins with `a`; a match on leading characters would
    // confuse the two folders.
    EXPECT_FALSE(shown->find(path("a/x.txt")));
    // The root's own path with one more letter is a sibling, not something below the root.
    EXPECT_FALSE(shown->find(fs::path(root().native() + "b")));
    EXPECT_FALSE(shown->find(path("a/y.txt/z")));
    EXPECT_EQ(shown->find(root())->folder, FolderTree::ROOT);
}

} // namespace
} // namespace brisolt
