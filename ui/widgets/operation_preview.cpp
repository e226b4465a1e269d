/*
 * Lists planned file changes in a scrolling card, creating row widgets only near the visible part.
 * set_preview clears the old rows, copies the entries that fit the limit, measures a row and fixes
 * the list's full height; scrolling and resizing then fill the empty slots through row(). The row
 * slots follow one numbering, pairs first and refused files after them, on which placing, notes
 * and lookup all depend. The row height has to be measured before a row is placed, because placing
 * reads the cached value.
 */
#include "ui/widgets/operation_preview.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/widgets/file_context_menu.h"
#include "ui/widgets/file_row.h"

namespace brisolt {

namespace {

QString count_text(std::size_t total)
{
    const auto limit = static_cast<std::size_t>(OperationPreview::MAX_VISIBLE_ROWS);
    // A total of 200 reads "200 archivos"; 201 adds that 200 are being shown.
    if (total <= limit)
        return brisolt::tr(QStringLiteral("%1 archivos")).arg(total);
    return brisolt::tr(QStringLiteral("%1 archivos · mostrando %2")).arg(total).arg(limit);
}

/// Rows built beyond the visible part on each side, so that scrolling shows built rows.
constexpr int PRELOAD_ROWS = 4;

} // namespace

OperationPreview::OperationPreview(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    _build();
}

void OperationPreview::_build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    title_label = new QLabel(QStringLiteral("Vista previa"), this);
    title_label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    count_label = new QLabel(this);
    count_label->setObjectName(QStringLiteral("muted"));
    header->addWidget(title_label);
    header->addStretch();
    header->addWidget(count_label);
    column->addLayout(header);

    scroll_area = new QScrollArea(this);
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows are placed by hand: the list's height is known from the row count, and
    // only the rows in view are built.
    list_container = new QWidget();
    scroll_area->setWidget(list_container);
    column->addWidget(scroll_area, 1);

    // The two resizes matter differently: a new list width means stretching the built rows, while
    // a taller viewport may uncover rows not built yet. eventFilter tells them apart.
    list_container->installEventFilter(this);
    scroll_area->viewport()->installEventFilter(this);
    connect(scroll_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &OperationPreview::_build_rows_in_view);
    add_menu_keys(scroll_area, [this] { _menu_from_keyboard(); });
}

void OperationPreview::_menu_from_keyboard()
{
    if (_rows.empty())
        return;
    FileRow* target = nullptr;
    // The focus may sit on a child inside a row, so the search climbs the parents until it meets a
    // FileRow. If there is none, the first row is used, and built if needed.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr && target == nullptr;
         widget = widget->parentWidget())
        target = qobject_cast<FileRow*>(widget);
    if (target == nullptr)
        target = row(0);
    scroll_area->ensureWidgetVisible(target);
    Q_EMIT menuRequested(target->file_path(), target->mapToGlobal(target->rect().center()));
}

void OperationPreview::set_preview(const PathPairs& operations)
{
    set_preview(Preview{operations, {}, {}});
}

void OperationPreview::set_preview(const Preview& preview)
{
    // Comes first because it resets _has_preview and empties the count text, both of which are set
    // anew below.
    clear();
    const PathPairs& operations = preview.pairs;
    _total_pairs = operations.size();
    _total_refused = preview.refused.size();
    _has_preview = true;
    _show_counts();
    const auto limit = static_cast<std::size_t>(MAX_VISIBLE_ROWS);
    const std::size_t shown = std::min(operations.size(), limit);
    _shown.assign(operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(shown));
    // Refused files get only the places the pairs leave: 150 pairs and 80 refused files give 150 +
    // 50 rows. With 200 pairs no refused file gets a row, yet the count text still gives their
    // number.
    const std::size_t refused = std::min(preview.refused.size(), limit - shown);
    _refused.assign(preview.refused.begin(), preview.refused.begin() + static_cast<std::ptrdiff_t>(refused));
    _notes.clear();
    for (const PairNote& note : preview.notes)
        if (note.first < shown)
            _notes.push_back(note);
    const std::size_t rows = shown + refused;
    _rows.assign(rows, nullptr);
    // The last row has no gap after it: three rows 40 high take 3 * 44 - 4 = 128. Calling
    // _row_height() here also fills the cache that _place and _build_rows_in_view read.
    const int height = rows == 0 ? 0 : static_cast<int>(rows) * (_row_height() + ROW_SPACING) - ROW_SPACING;
    // Equal minimum and maximum pin the height, since the resizable scroll area would otherwise
    // stretch the container to fill the viewport.
    list_container->setMinimumHeight(height);
    list_container->setMaximumHeight(std::max(height, 0));
    scroll_area->verticalScrollBar()->setValue(0);
    // Called outright because the scroll bar emits valueChanged only when its value changes, and
    // it may have been at 0 already.
    _build_rows_in_view();
}

void OperationPreview::clear()
{
    for (FileRow* row : _rows) {
        if (row == nullptr)
            continue;
        // Hidden now, deleted later: a row may be clearing itself from its own click.
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    _shown.clear();
    _refused.clear();
    _notes.clear();
    list_container->setMinimumHeight(0);
    list_container->setMaximumHeight(0);
    _has_preview = false;
    count_label->setText(QString());
}

void OperationPreview::_show_counts() const
{
    // After clear() the count stays empty, even when a language change asks for it again.
    if (!_has_preview)
        return;
    QString count = count_text(_total_pairs);
    if (_total_refused > 0)
        count += QStringLiteral(" · ") + brisolt::tr(QStringLiteral("%1 no se pueden cambiar")).arg(_total_refused);
    count_label->setText(count);
}

void OperationPreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _show_counts();
    QFrame::changeEvent(event);
}

void OperationPreview::set_title(const QString& title)
{
    show_source_text(title_label, title);
}

FileRow* OperationPreview::row(std::size_t index)
{
    if (index >= _rows.size())
        return nullptr;
    // A slot is filled once and then gives the same widget until the next clear(), so callers must
    // not keep the pointer across a refill.
    if (_rows[index] == nullptr)
        _rows[index] = _build_row(index);
    return _rows[index];
}

std::size_t OperationPreview::built_row_count() const
{
    return static_cast<std::size_t>(
        std::count_if(_rows.begin(), _rows.end(), [](FileRow* row) { return row != nullptr; }));
}

FileRow* OperationPreview::_build_row(std::size_t index)
{
    FileRow* built = nullptr;
    if (index < _shown.size()) {
        built = new FileRow(_shown[index].first, _shown[index].second, list_container);
        // The search needs the notes sorted by position. It stops at the first note at or after
        // this index, so the equality test below is what keeps a later pair's note off this row.
        const auto note = std::lower_bound(_notes.begin(), _notes.end(), index,
                                           [](const PairNote& held, std::size_t at) { return held.first < at; });
        if (note != _notes.end() && note->first == index)
            built->show_note(QString::fromStdString(note->second));
    } else {
        // Refused files are numbered after the pairs: with 150 pairs, row 152 is refused file 2,
        // counting from 0.
        const RefusedFile& refused = _refused[index - _shown.size()];
        built = new FileRow(refused.first, std::nullopt, list_container);
        built->show_refusal(QString::fromStdString(refused.second));
    }
    connect(built, &FileRow::removeRequested, this, &OperationPreview::removeRequested);
    connect(built, &FileRow::menuRequested, this, &OperationPreview::menuRequested);
    _place(built, index);
    // Qt does not show a child added to a parent that is already visible, so the row must be shown
    // explicitly.
    built->show();
    return built;
}

int OperationPreview::_row_height()
{
    // Every row has the same two-line shape, so one measured row gives them all.
    if (_row_height_cache == 0) {
        // Parented to the container so that it is measured under the style sheets real rows get.
        // As a local object it is destroyed, and leaves the container, at the end of this block.
        FileRow sample(std::filesystem::path("/sample/name.txt"), std::filesystem::path("/sample/new.txt"),
                       list_container);
        sample.ensurePolished();
        _row_height_cache = sample.sizeHint().height();
    }
    return _row_height_cache;
}

void OperationPreview::_place(FileRow* row, std::size_t index) const
{
    // With rows 40 high and gaps of 4, row 3 starts at 3 * 44 = 132.
    const int top = static_cast<int>(index) * (_row_height_cache + ROW_SPACING);
    row->setGeometry(0, top, list_container->width(), _row_height_cache);
}

void OperationPreview::_build_rows_in_view()
{
    // set_preview fills _rows before it measures the height, so a call arriving in between would
    // have no height to place rows by.
    if (_rows.empty() || _row_height_cache == 0)
        return;
    const int pitch = _row_height_cache + ROW_SPACING;
    const int top = scroll_area->verticalScrollBar()->value();
    // Counts at least one row's height as visible, even while the viewport has next to no height
    // of its own.
    const int bottom = top + std::max(scroll_area->viewport()->height(), pitch);
    // With a pitch of 44, a scroll position of 880 and a viewport 300 high, rows 20 to 26 are in
    // view and rows 16 to 30 are built. Both ends are held within the list.
    const int first = std::max(0, top / pitch - PRELOAD_ROWS);
    const int last = std::min(static_cast<int>(_rows.size()) - 1, bottom / pitch + PRELOAD_ROWS);
    for (int index = first; index <= last; ++index)
        row(static_cast<std::size_t>(index));
}

bool OperationPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == list_container) {
            for (std::size_t index = 0; index < _rows.size(); ++index)
                if (_rows[index] != nullptr)
                    _place(_rows[index], index);
        } else
            _build_rows_in_view();
    }
    // The event is only observed: the base class's answer is passed on, so the watched widget
    // still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

} // namespace brisolt
