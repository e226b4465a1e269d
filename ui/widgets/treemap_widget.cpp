/*
 * Turns a folder's sizes into nested rectangles, paints them into a cached picture and maps mouse
 * positions back to entries. Changing the tree, folder or size only marks the layout stale; the
 * next paint or hit test rebuilds it through _lay_out, which recurses with _lay_folder. Painting,
 * hover, clicks and tool tips all share the one _cells list, whose parents-first order they rely
 * on. Nothing here watches the tree, so code that removes entries from it must call refresh. User
 * navigation goes through _drill, which also tells listeners.
 */
#include "ui/widgets/treemap_widget.h"

#include <array>

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "engine/core/text_format.h"
#include "engine/storage/treemap_layout.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/page_parts.h"

namespace brisolt {
namespace {

constexpr double MIN_CELL_AREA = 12.0; ///< px²: smaller entries join their folder's rest cell
constexpr int MAX_DEPTH = 3;           ///< folders on show nest this many levels below the first
constexpr double NEST_MIN_WIDTH = 44;  ///< a folder smaller than this is drawn whole
constexpr double NEST_MIN_HEIGHT = 34;
constexpr double HEADER = 15;         ///< room for a nested folder's name
constexpr double PADDING = 2;         ///< between a nested folder's edge and its entries
constexpr double NAME_MIN_WIDTH = 34; ///< smaller cells carry no name
constexpr double NAME_MIN_HEIGHT = 14;

/// One colour per FILE_CATEGORIES row (documents, images, audio, video, archives, code,
/// executables, fonts), then "other": the accent teal of the window and hues of the same
/// depth around it.
const std::array<QColor, 9> CATEGORY_COLORS{
    QColor(0x3b, 0x6f, 0xd4), QColor(0x08, 0x7f, 0x75), QColor(0x8b, 0x5c, 0xd6),
    QColor(0xc2, 0x41, 0x5b), QColor(0xc7, 0x7c, 0x12), QColor(0x0e, 0x8f, 0xb5),
    QColor(0x5d, 0x8f, 0x1c), QColor(0xb8, 0x4c, 0x9c), QColor(0x7b, 0x87, 0x9c),
};

const QColor INK(0x17, 0x20, 0x33);
const QColor BORDER(0xdf, 0xe4, 0xec);
const QColor NESTED_GROUND(0xf4, 0xf6, 0xfa);

QString name_of(const ShownTree& tree, const TreeEntry& entry)
{
    return QString::fromStdString(display_text(tree.name(entry)));
}

/// Black or white, whichever reads better on `ground`.
QColor text_on(const QColor& ground)
{
    // Weighted brightness from 0 to 1, with green counting most. The folder grey comes to about
    // 0.80 and gets the dark ink; the teal comes to about 0.35 and gets white.
    const double light = 0.299 * ground.redF() + 0.587 * ground.greenF() + 0.114 * ground.blueF();
    return light > 0.6 ? INK : QColor(Qt::white);
}

} // namespace

TreemapWidget::TreemapWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the hover mark would
    // not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so the picture must cover the whole
    // widget; _paint starts with a white fill for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    show_source_name(this, QStringLiteral("Mapa de la carpeta"));
    show_source_description(
        this, QStringLiteral("Cada carpeta y archivo ocupa un área según su tamaño; un clic en una carpeta entra en "
                             "ella y Retroceso sube un nivel"));
}

QColor TreemapWidget::category_color(std::uint8_t category)
{
    // An index past the table takes the last colour, "other", instead of reading out of bounds.
    return CATEGORY_COLORS[std::min<std::size_t>(category, CATEGORY_COLORS.size() - 1)];
}

QColor TreemapWidget::folder_color()
{
    return {0xc3, 0xcc, 0xda};
}

QColor TreemapWidget::rest_color()
{
    return {0xe4, 0xe9, 0xf0};
}

QSize TreemapWidget::sizeHint() const
{
    return {240, 320};
}

QSize TreemapWidget::minimumSizeHint() const
{
    return {160, 120};
}

void TreemapWidget::set_tree(std::shared_ptr<ShownTree> tree)
{
    _tree = std::move(tree);
    // A folder index belongs to one tree, so the old one must not be carried over to the new tree.
    _folder = FolderTree::ROOT;
    _invalidate();
}

void TreemapWidget::set_folder(FolderIndex folder)
{
    // The range check comes before removed(), so that call only gets an index the tree has.
    if (!_tree || folder == _folder || folder >= _tree->tree().folder_count() || _tree->removed(folder))
        return;
    _folder = folder;
    _invalidate();
}

void TreemapWidget::refresh()
{
    if (_tree && _tree->removed(_folder)) {
        // The folder on show left: the nearest folder above it that is still there.
        FolderIndex at = _folder;
        // The root ends the climb even if it was removed itself; _lay_out then leaves the map
        // empty.
        while (at != FolderTree::ROOT && _tree->removed(at))
            at = _tree->tree().parent(at);
        _folder = at;
    }
    _invalidate();
}

void TreemapWidget::_invalidate()
{
    // A default QSizeF is -1 by -1, which no widget size equals, so the next cells() call or paint
    // lays out again.
    _laid_for = QSizeF();
    _hovered = -1;
    update();
}

const std::vector<TreemapWidget::Cell>& TreemapWidget::cells()
{
    if (_laid_for != QSizeF(size()))
        _lay_out(QSizeF(size()));
    return _cells;
}

// The pointer leads into _cells and holds only until the next layout, so use it at once and do not
// store it.
const TreemapWidget::Cell* TreemapWidget::cell_at(const QPointF& pos)
{
    const std::vector<Cell>& all = cells();
    for (auto cell = all.rbegin(); cell != all.rend(); ++cell) {
        if (cell->rect.contains(pos))
            return &*cell;
    }
    return nullptr;
}

void TreemapWidget::_lay_out(const QSizeF& size)
{
    _cells.clear();
    _hovered = -1;
    _laid_for = size;
    if (!_tree || _tree->tree().empty() || _tree->removed(_folder))
        return;
    _lay_folder(_folder, QRectF(QPointF(0, 0), size), 0);
}

void TreemapWidget::_lay_folder(FolderIndex folder, const QRectF& rect, int depth)
{
    const std::int64_t total = _tree->size(folder);
    if (total <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    const std::vector<TreeEntry>& rows = _tree->entries(folder);
    // Pixels of area per byte. A folder of 1,000,000 bytes in 400 x 300 px gets 0.12 px² per byte,
    // so an entry needs 100 bytes to reach the 12 px² minimum and be drawn alone.
    const double per_byte = rect.width() * rect.height() / static_cast<double>(total);
    // Rows come largest first: the first one too small to see ends the ones drawn alone.
    std::vector<std::int64_t> weights;
    std::int64_t drawn = 0;
    for (const TreeEntry& entry : rows) {
        const std::int64_t bytes = _tree->size(entry);
        if (static_cast<double>(bytes) * per_byte < MIN_CELL_AREA)
            break;
        weights.push_back(bytes);
        drawn += bytes;
    }
    // Weights before this index match rows one to one; a weight at this index is the remainder.
    // With entries of 600,000, 399,920, 50 and 30 bytes at the scale above, alone is 2 and the
    // rest cell gets 80 bytes. When nothing is left over, no weight has this index and no cell is
    // marked as rest.
    const std::size_t alone = weights.size();
    if (total > drawn)
        weights.push_back(total - drawn);
    const std::vector<TreemapCell> laid =
        squarify(weights, TreemapRect{rect.x(), rect.y(), rect.width(), rect.height()});
    for (const TreemapCell& item : laid) {
        Cell cell;
        cell.rect = QRectF(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
        cell.depth = depth;
        cell.bytes = weights[item.index];
        cell.rest = item.index == alone;
        if (!cell.rest)
            cell.entry = rows[item.index];
        // Depths 0 to 2 may nest, so the deepest cells have depth 3. The smallest nesting folder,
        // 44 x 34 px, still leaves 40 x 17 px inside once header and padding are taken off.
        cell.nested = !cell.rest && cell.entry.is_folder() && depth < MAX_DEPTH &&
                      cell.rect.width() >= NEST_MIN_WIDTH && cell.rect.height() >= NEST_MIN_HEIGHT &&
                      _tree->has_entries(cell.entry.folder);
        // The parent must go in before its entries: painting runs forward, so children cover it,
        // and hit tests run backward, so they meet the children first. The recursion may
        // reallocate _cells, which is why the work goes on with the local cell and not with a
        // reference into the vector.
        _cells.push_back(cell);
        if (cell.nested)
            _lay_folder(cell.entry.folder, cell.rect.adjusted(PADDING, HEADER, -PADDING, -PADDING), depth + 1);
    }
}

void TreemapWidget::render_to(QImage& image)
{
    // Cells are in logical pixels, so the image's device size is divided by its ratio. This
    // replaces the widget's own layout; after an image of another size, the next cells() call lays
    // out again.
    _lay_out(QSizeF(image.size()) / image.devicePixelRatio());
    QPainter painter(&image);
    _paint(painter);
}

void TreemapWidget::_paint(QPainter& painter)
{
    // Uses the size recorded by _lay_out, which must therefore have run first.
    painter.fillRect(QRectF(QPointF(0, 0), _laid_for), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (const Cell& cell : _cells)
        _paint_cell(painter, cell);
}

void TreemapWidget::_paint_cell(QPainter& painter, const Cell& cell) const
{
    // The order of these tests matters: a rest cell has no valid entry, so its file or folder must
    // not be looked up.
    QColor ground = rest_color();
    if (cell.nested)
        ground = NESTED_GROUND;
    else if (!cell.rest)
        ground = cell.entry.is_folder()
                     ? folder_color()
                     : category_color(_tree->tree().file(cell.entry.folder, cell.entry.file).category);
    // Thin light seams between neighbours; a rectangle too small for one is drawn flat.
    const bool seams = cell.rect.width() >= 3 && cell.rect.height() >= 3;
    // Leaving out the last pixel at the right and bottom lets the ground underneath show through
    // as the seam.
    painter.fillRect(seams ? cell.rect.adjusted(0, 0, -1, -1) : cell.rect, ground);
    if (cell.rest && seams)
        painter.fillRect(cell.rect.adjusted(0, 0, -1, -1), QBrush(BORDER, Qt::BDiagPattern));
    if (cell.nested) {
        painter.setPen(BORDER);
        painter.drawRect(cell.rect.adjusted(0, 0, -1, -1));
    }
    // Rest cells must leave here, before name_of reads their entry.
    if (cell.rest || cell.rect.width() < NAME_MIN_WIDTH || cell.rect.height() < NAME_MIN_HEIGHT)
        return;
    const QRectF text_rect = cell.nested ? QRectF(cell.rect.x() + 4, cell.rect.y(), cell.rect.width() - 8, HEADER)
                                         : cell.rect.adjusted(4, 2, -4, -2);
    QString text = name_of(*_tree, cell.entry);
    if (cell.nested)
        text += QStringLiteral(" · ") + size_text(cell.bytes);
    painter.setPen(cell.nested ? INK : text_on(ground));
    const QString shown = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, text_rect.width());
    // drawText with a QString never reads markup: names show exactly as they are.
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void TreemapWidget::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The picture is held in device pixels: a 300 x 200 widget at ratio 2 needs 600 x 400.
    // Comparing that size also catches a move to a screen with another ratio, where the logical
    // size stays the same.
    if (_laid_for != QSizeF(size()) || _picture.size() != size() * ratio) {
        _picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        _picture.setDevicePixelRatio(ratio);
        render_to(_picture);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, _picture);
    // The mark is drawn over the stored picture, so moving the mouse does not repaint the cells. A
    // fresh layout has reset the index to -1, and no mark shows until the mouse moves again.
    if (_hovered >= 0 && static_cast<std::size_t>(_hovered) < _cells.size()) {
        painter.setPen(QPen(INK, 2));
        painter.drawRect(_cells[static_cast<std::size_t>(_hovered)].rect.adjusted(1, 1, -1, -1));
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x08, 0x7f, 0x75), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TreemapWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _invalidate();
}

void TreemapWidget::_drill(FolderIndex folder)
{
    if (!_tree || folder == _folder)
        return;
    // The folder changes first, so a listener that calls folder() gets the new one. set_folder
    // emits nothing, so a listener may call it without starting a loop.
    set_folder(folder);
    Q_EMIT folderActivated(folder);
}

void TreemapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The deepest folder under the click: a folder drawn whole, or the nested folder whose
    // file, small items or name was clicked. A file of the folder on show leads nowhere.
    const std::vector<Cell>& all = cells();
    // Unlike cell_at, this skips files and rest cells, so the search goes on outward to the folder
    // that encloses them.
    for (auto cell = all.rbegin(); cell != all.rend(); ++cell) {
        if (!cell->rest && cell->entry.is_folder() && cell->rect.contains(event->position())) {
            // Leave right after drilling: a listener may have caused a new layout, and the
            // iterator would no longer be valid.
            _drill(cell->entry.folder);
            return;
        }
    }
}

void TreemapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const Cell* cell = cell_at(event->position());
    // cell_at may lay out again and reset _hovered, so it has to run before the comparison below.
    const int hovered = cell == nullptr ? -1 : static_cast<int>(cell - _cells.data());
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TreemapWidget::leaveEvent(QEvent* event)
{
    _hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void TreemapWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click on empty ground or a rest cell asks for nothing. The keyboard has no position,
    // so it stands for the folder on show, with the menu at the widget's centre.
    const Cell* cell = event->reason() == QContextMenuEvent::Mouse ? cell_at(event->pos()) : nullptr;
    if (cell != nullptr && !cell->rest)
        Q_EMIT entryMenuRequested(cell->entry, event->globalPos());
    else if (_tree && !_tree->tree().empty() && event->reason() != QContextMenuEvent::Mouse)
        Q_EMIT entryMenuRequested(TreeEntry{_folder, TreeEntry::NO_FILE}, mapToGlobal(rect().center()));
}

void TreemapWidget::keyPressEvent(QKeyEvent* event)
{
    if (_tree && (event->key() == Qt::Key_Backspace ||
                  (event->key() == Qt::Key_Up && event->modifiers().testFlag(Qt::AltModifier)))) {
        // The root has no parent; the key is still consumed there and does not reach the parent
        // widget.
        const FolderIndex parent = _tree->tree().parent(_folder);
        if (parent != NO_FOLDER)
            _drill(parent);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TreemapWidget::event(QEvent* event)
{
    // Only tool tip requests are handled here; all other events must reach the base class, which
    // passes them to the handlers above.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Cell* cell = cell_at(help->pos());
    if (cell == nullptr) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QString text;
    if (cell->rest)
        text = brisolt::tr(QStringLiteral("Elementos pequeños")) + QStringLiteral("\n") + size_text(cell->bytes);
    else {
        text = name_of(*_tree, cell->entry) + QStringLiteral("\n") + size_text(cell->bytes);
        if (cell->entry.is_folder())
            text += QStringLiteral(" · ") +
                    fill_args(brisolt::tr(QStringLiteral("%1 archivos")),
                              {QString::fromStdString(format_count(_tree->file_count(cell->entry.folder)))});
        text += QStringLiteral("\n") + path_text(_tree->path(cell->entry));
    }
    // Qt hides the tip once the mouse leaves the given rectangle, so each cell gets its own;
    // rounding outward keeps the cell's edge pixels inside.
    QToolTip::showText(help->globalPos(), plain_tool_tip(text), this, cell->rect.toAlignedRect());
    return true;
}

} // namespace brisolt
