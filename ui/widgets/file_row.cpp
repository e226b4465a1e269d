#include "ui/widgets/file_row.h"

#include <utility>

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/widgets/eliding_label.h"

namespace brisolt {

namespace {

/// A label measured once for all labels of the process with the same text, font and size
/// limits: the row's icon is a colour emoji, and measuring one decodes its bitmap again
/// for every new label, which was half the cost of building a row. GUI thread only.
class SharedSizeLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return _measured().first; }
    QSize minimumSizeHint() const override { return _measured().second; }

private:
    std::pair<QSize, QSize> _measured() const
    {
        static QHash<QString, std::pair<QSize, QSize>> sizes;
        const QString key = QStringLiteral("%1|%2|%3x%4|%5x%6")
                                .arg(font().key(), text())
                                .arg(minimumWidth())
                                .arg(minimumHeight())
                                .arg(maximumWidth())
                                .arg(maximumHeight());
        auto found = sizes.constFind(key);
        if (found == sizes.constEnd())
            found = sizes.insert(key, {QLabel::sizeHint(), QLabel::minimumSizeHint()});
        return *found;
    }
};

QLabel* styled_label(const QString& text, const char* style, QWidget* parent, bool muted = false)
{
    // Names and folders can be far wider than the row: they shorten instead of widening it.
    auto* label = new ElidingLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(style));
    if (muted)
        label->setObjectName(QStringLiteral("muted"));
    return label;
}

QVBoxLayout* name_column(QLabel* name, QLabel* folder)
{
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    column->addWidget(name);
    column->addWidget(folder);
    return column;
}

} // namespace

FileRow::FileRow(std::filesystem::path file_path, std::optional<std::filesystem::path> new_path, QWidget* parent)
    : QFrame(parent), _file_path(std::move(file_path)), _new_path(std::move(new_path))
{
    setProperty("card", true);
    _build();
}

void FileRow::_build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    icon_label = new SharedSizeLabel(QStringLiteral("📄"), this);
    icon_label->setStyleSheet(QStringLiteral("font-size: 20px;"));
    icon_label->setFixedWidth(30);
    row->addWidget(icon_label);

    name_label = styled_label(file_name_display(_file_path), "font-weight: 600;", this);
    path_label = styled_label(parent_display(_file_path), "font-size: 11px;", this, true);
    row->addLayout(name_column(name_label, path_label), 1);

    if (_new_path)
        _build_new_column(row);

    remove_btn = new QPushButton(QStringLiteral("✕"), this);
    remove_btn->setFixedSize(28, 28);
    remove_btn->setProperty("ghost", true);
    // The application's button padding (8 px by 14 px) leaves no room for the glyph in a
    // 28 px square.
    remove_btn->setStyleSheet(QStringLiteral("padding: 0; min-height: 0;"));
    show_source_tooltip(remove_btn, QStringLiteral("Quitar"));
    row->addWidget(remove_btn);
    connect(remove_btn, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(_file_path); });
}

void FileRow::_build_new_column(QHBoxLayout* row)
{
    auto* arrow = new QLabel(QStringLiteral("→"), this);
    arrow->setStyleSheet(QStringLiteral("font-size: 16px; color: #087f75; font-weight: 700;"));
    row->addWidget(arrow);
    new_name_label = styled_label(file_name_display(*_new_path), "font-weight: 600; color: #087f75;", this);
    new_path_label = styled_label(parent_display(*_new_path), "font-size: 11px; color: #087f75;", this, true);
    row->addLayout(name_column(new_name_label, new_path_label), 1);
}

void FileRow::show_refusal(const QString& reason)
{
    if (refusal_label == nullptr) {
        auto* row = static_cast<QHBoxLayout*>(layout());
        auto* mark = new QLabel(QStringLiteral("✕"), this);
        mark->setStyleSheet(QStringLiteral("font-size: 14px; color: #b42318; font-weight: 700;"));
        refusal_label = styled_label(QString(), "font-size: 12px; color: #b42318;", this);
        // Before the remove button, which stays last.
        row->insertWidget(row->count() - 1, mark);
        row->insertWidget(row->count() - 1, refusal_label, 1);
    }
    // The engine's reason, in the window's language; the names in it stay as they are.
    show_engine_text(refusal_label, reason);
    refusal_label->setToolTip(plain_tool_tip(refusal_label->text()));
}

void FileRow::show_note(const QString& note)
{
    if (note_label == nullptr) {
        auto* row = static_cast<QHBoxLayout*>(layout());
        note_label = styled_label(QString(), "font-size: 11px; color: #5f6b7a;", this);
        // A share of the row, as the names have: a shortening label gets no room of its own.
        row->insertWidget(row->count() - 1, note_label, 1);
    }
    show_engine_text(note_label, note);
    note_label->setToolTip(plain_tool_tip(note_label->text()));
}

void FileRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (QLabel* label : {refusal_label, note_label}) {
            if (label != nullptr)
                label->setToolTip(plain_tool_tip(label->text()));
        }
    }
    QFrame::changeEvent(event);
}

void FileRow::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(_file_path, event->globalPos());
    event->accept();
}

void FileRow::update_new_path(const std::filesystem::path& new_path)
{
    _new_path = new_path;
    if (new_name_label == nullptr)
        return;
    new_name_label->setText(file_name_display(new_path));
    new_path_label->setText(parent_display(new_path));
}

} // namespace brisolt
