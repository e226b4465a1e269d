#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include "ui/views/shown_tree.h"

namespace brisolt {

/// A map of where the bytes of one folder go: each subfolder and file is a rectangle whose
/// area is its share of the folder (squarified), files coloured by their category,
/// subfolders nested a few levels deep as room allows. Names sit on the rectangles that
/// can hold them (plain text, elided); the tool tip of a rectangle gives its size and
/// path. A click on a folder drills into it (folderActivated); Backspace goes up.
///
/// Only what is big enough to see is laid out: the entries of a folder too small for a
/// few pixels share one "small items" rectangle, so a folder of a million files costs what
/// the widget's pixels allow. The layout and the painted picture are kept until the size,
/// the folder or the tree changes. GUI thread only.
class TreemapWidget : public QWidget
{
    Q_OBJECT

public:
    /// One laid-out rectangle. Cells come parents first, so the last cell holding a point
    /// is the deepest one there.
    struct Cell
    {
        TreeEntry entry;     ///< what it stands for (meaningless for a rest cell)
        QRectF rect;         ///< in widget coordinates
        int depth = 0;       ///< 0 for the entries of the folder on show
        bool nested = false; ///< a folder drawn with its own entries inside
        bool rest = false;   ///< the entries of a folder too small to draw one by one
        std::int64_t bytes = 0;
    };

    explicit TreemapWidget(QWidget* parent = nullptr);

    /// Shows the root folder of `tree`; none clears the map.
    void set_tree(std::shared_ptr<ShownTree> tree);
    /// Shows `folder` (of the tree on show); nothing happens for the folder already shown
    /// or one taken out of the tree.
    void set_folder(FolderIndex folder);
    FolderIndex folder() const { return _folder; }
    /// Lays the map out again, as after entries left the tree.
    void refresh();

    /// The cells for the current size, laid out now when they are not yet.
    const std::vector<Cell>& cells();
    /// The deepest cell at `pos`, if any.
    const Cell* cell_at(const QPointF& pos);

    /// The colour of a file category index (FolderFile::category); every view of
    /// categories uses these.
    static QColor category_color(std::uint8_t category);
    /// The colour of a folder drawn without its entries, and of a rest cell.
    static QColor folder_color();
    static QColor rest_color();

    /// Lays out and paints the map of `size` into `image` as the widget would (for the
    /// benchmark, and for tests that look at the picture).
    void render_to(QImage& image);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// The user chose to drill into (or, with Backspace, up to) this folder; the map shows
    /// it already.
    void folderActivated(brisolt::FolderIndex folder);
    /// The user asked for the actions of an entry (right click or the menu keys).
    void entryMenuRequested(const brisolt::TreeEntry& entry, const QPoint& global_pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _lay_out(const QSizeF& size);
    void _lay_folder(FolderIndex folder, const QRectF& rect, int depth);
    void _paint(QPainter& painter);
    void _paint_cell(QPainter& painter, const Cell& cell) const;
    void _invalidate();
    void _drill(FolderIndex folder);

    std::shared_ptr<ShownTree> _tree;
    FolderIndex _folder = FolderTree::ROOT;
    std::vector<Cell> _cells;
    QSizeF _laid_for;  ///< the size _cells were laid out for; empty when they are stale
    QImage _picture;   ///< the painted cells, without the hover mark
    int _hovered = -1; ///< index in _cells of the cell under the mouse
};

} // namespace brisolt
