#include "ui/widgets/operation_preview.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/file_row.h"

namespace brisolt {

namespace {

QString count_text(std::size_t total)
{
    const auto limit = static_cast<std::size_t>(OperationPreview::MAX_VISIBLE_ROWS);
    if (total <= limit)
        return QStringLiteral("%1 archivos").arg(total);
    return QStringLiteral("%1 archivos · mostrando %2").arg(total).arg(limit);
}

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

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_container = new QWidget();
    list_layout = new QVBoxLayout(list_container);
    list_layout->setContentsMargins(0, 0, 0, 0);
    list_layout->setSpacing(4);
    list_layout->addStretch();
    scroll->setWidget(list_container);
    column->addWidget(scroll, 1);
}

void OperationPreview::set_preview(const PathPairs& operations)
{
    clear();
    count_label->setText(count_text(operations.size()));
    const std::size_t shown = std::min(operations.size(), static_cast<std::size_t>(MAX_VISIBLE_ROWS));
    // Laying the list out once after all rows are in is far cheaper than once per row.
    list_container->setUpdatesEnabled(false);
    for (std::size_t index = 0; index < shown; ++index)
        _add_row(operations[index]);
    list_container->setUpdatesEnabled(true);
}

void OperationPreview::_add_row(const PathPair& pair)
{
    auto* row = new FileRow(pair.first, pair.second, list_container);
    connect(row, &FileRow::removeRequested, this, &OperationPreview::removeRequested);
    list_layout->insertWidget(list_layout->count() - 1, row);
    _rows.push_back(row);
}

void OperationPreview::clear()
{
    for (FileRow* row : _rows)
    {
        // Out of the layout now, deleted later: a row may be clearing itself from its
        // own click handler.
        list_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    count_label->setText(QString());
}

void OperationPreview::set_title(const QString& title)
{
    title_label->setText(title);
}

} // namespace brisolt
