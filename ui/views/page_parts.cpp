/*
 * Builds the parts that pages are put together from: scrolling frames, cards, folder fields, size
 * bars and row lists. Functions that make several parts return one and hand back the others
 * through pointer parameters, which must not be null. Row lists share one rule: the last layout
 * item is a stretch, which make_list_widget adds, append_to_list inserts before and
 * clear_list_layout spares. For folder fields, accept_typed_folders sets the error state and
 * clear_folder_error undoes it.
 */
#include "ui/views/page_parts.h"

#include <algorithm>
#include <system_error>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/storage/storage.h"
#include "ui/i18n.h"
#include "ui/path_list.h"
#include "ui/plain_text.h"
#include "ui/views/file_selection.h"

namespace brisolt {

// Gives the share in thousandths, rounded down: 300 of 1200 is 0.25, so 250, and 1 of 5000 gives
// 0. Working in double avoids the overflow that size * 1000 could cause. The result is not
// clamped, so `size` should lie between 0 and `largest`.
int size_bar_value(std::int64_t size, std::int64_t largest)
{
    if (largest <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(size) / static_cast<double>(largest) * 1000.0);
}

QProgressBar* make_size_bar(std::int64_t size, std::int64_t largest, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // The upper end must match the factor 1000 in size_bar_value.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setValue(size_bar_value(size, largest));
    return bar;
}

QString size_text(std::int64_t size_bytes)
{
    return QString::fromStdString(format_size(size_bytes));
}

QString path_text(const std::filesystem::path& path)
{
    return path_display(path);
}

// The layout returned belongs to the scrolled content, not to `page`, and already holds the
// subtitle; what the caller adds goes below it.
QVBoxLayout* make_page(QWidget* page, const QString& subtitle)
{
    // A window shorter than the page scrolls it: nothing on it is squeezed below the size
    // it needs. The section's name is the top bar's title, so the page does not repeat it.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(area);
    area->setWidget(content);
    outer->addWidget(area);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(40, 24, 40, 32);
    layout->setSpacing(16);
    auto* subtitle_label = new QLabel(subtitle, content);
    subtitle_label->setObjectName(QStringLiteral("muted"));
    subtitle_label->setWordWrap(true);
    layout->addWidget(subtitle_label);
    return layout;
}

QFrame* make_card(QWidget* parent, int spacing, QVBoxLayout** layout)
{
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    *layout = new QVBoxLayout(card);
    (*layout)->setSpacing(spacing);
    return card;
}

// The summary is the layout's first item, so the caller's widgets follow it. The card stays hidden
// until the caller shows it.
QFrame* make_results_card(QWidget* parent, QLabel** summary, QVBoxLayout** layout)
{
    QFrame* card = make_card(parent, 8, layout);
    card->hide();
    *summary = new QLabel(card);
    (*summary)->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    (*layout)->addWidget(*summary);
    return card;
}

QLabel* make_unreadable_note(QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setStyleSheet(QStringLiteral("color: #b42318; font-size: 12px;"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

void show_unreadable_folders(QLabel* note, std::int64_t count)
{
    // At zero the text is emptied as well as hidden: this replaces the recorded translation
    // source, so a change of language has no old count to bring back.
    note->setVisible(count > 0);
    if (count > 0)
        set_source_text(note, QStringLiteral("%1 carpetas no se pudieron leer"), count);
    else
        set_source_text(note, QString());
}

// The button starts disabled, and the caller enables it once there is something to start. The row
// has no parent until the caller adds it to a layout.
QHBoxLayout* make_start_row(QWidget* parent, const QString& text, QPushButton** button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *button = new QPushButton(text, parent);
    (*button)->setProperty("primary", true);
    (*button)->setEnabled(false);
    row->addWidget(*button);
    return row;
}

QHBoxLayout* make_folder_row(QWidget* parent, const QString& label, const QString& placeholder, QLineEdit** input,
                             QPushButton** browse)
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label, parent);
    row->addWidget(caption);
    *input = new QLineEdit(parent);
    (*input)->setPlaceholderText(placeholder);
    caption->setBuddy(*input); // the field's name for screen readers, in the window's language
    row->addWidget(*input, 1);
    *browse = new QPushButton(QStringLiteral("Elegir carpeta"), parent);
    row->addWidget(*browse);
    return row;
}

QLabel* make_field_error(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Returns a string literal, never null. "" means no problem and covers blank text as well as an
// existing folder, so callers must tell those two apart themselves.
const char* folder_problem(const QString& text)
{
    if (text.trimmed().isEmpty())
        return "";
    std::error_code error;
    const std::filesystem::path path = path_from_local_file(text.trimmed());
    // Neither query throws; a path that cannot be examined counts as false in both and is reported
    // as not existing.
    if (std::filesystem::is_directory(path, error))
        return "";
    return std::filesystem::exists(path, error) ? "No es una carpeta." : "La carpeta no existe.";
}

void clear_folder_error(QLineEdit* input, QLabel* error)
{
    error->hide();
    set_source_text(error, QString());
    // This runs at every keystroke, so the costly restyling is done only when the field is marked.
    if (input->property("error").toBool()) {
        input->setProperty("error", false);
        input->style()->unpolish(input);
        input->style()->polish(input);
    }
}

// Typing clears the error at once; the text is checked when editing finishes, by Return or loss of
// focus. `accept` is called after each check: with the folder, or with an empty path for blank or
// rejected text. The label is the context of both connections, so they end when it is destroyed.
void accept_typed_folders(QLineEdit* input, QLabel* error, std::function<void(const std::filesystem::path&)> accept)
{
    QObject::connect(input, &QLineEdit::textEdited, error, [input, error] { clear_folder_error(input, error); });
    QObject::connect(input, &QLineEdit::editingFinished, error, [input, error, accept = std::move(accept)] {
        const QString text = input->text().trimmed();
        const char* problem = folder_problem(text);
        if (*problem == '\0') {
            clear_folder_error(input, error);
            accept(text.isEmpty() ? std::filesystem::path() : path_from_local_file(text));
            return;
        }
        // The role is read by the sheet: the widget is polished again to take the new look.
        input->setProperty("error", true);
        input->style()->unpolish(input);
        input->style()->polish(input);
        set_source_text(error, QString::fromUtf8(problem));
        error->show();
        // Tells the caller to let go of the folder accepted before, which no longer matches the
        // field. The error is already showing, so `accept` must not clear it.
        accept({});
    });
}

// Gives the labels one minimum width that fits their texts in each language, so the column holds
// when the language changes. translate starts from the label's current text, which must therefore
// still be the source text. If the widest translation takes 95 pixels and the margin is 0, each
// label gets 97.
void align_labels(const QList<QLabel*>& labels)
{
    int widest = 0;
    for (QLabel* label : labels) {
        // Applies the style sheet's font first; otherwise the text would be measured in the wrong
        // one.
        label->ensurePolished();
        const QFontMetrics metrics(label->font());
        for (const Language& language : LANGUAGES) {
            const QString text = translate(label->text(), QString::fromLatin1(language.code));
            widest = std::max(widest, metrics.horizontalAdvance(text) + 2 * label->margin() + 2);
        }
    }
    for (QLabel* label : labels)
        label->setMinimumWidth(widest);
}

QScrollArea* make_list_area(QWidget* parent, int spacing, QWidget** container, QVBoxLayout** layout)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    *container = make_list_widget(spacing, layout);
    area->setWidget(*container);
    return area;
}

QWidget* make_list_widget(int spacing, QVBoxLayout** layout)
{
    // Without a parent until a scroll area takes it, so rows can be added before it is installed.
    // The stretch keeps a short list at the top.
    auto* container = new QWidget;
    *layout = new QVBoxLayout(container);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    (*layout)->addStretch();
    return container;
}

void install_list_widget(QScrollArea* area, QWidget* container)
{
    // setWidget would delete the old list on the spot. Taking it out and deleting it later lets a
    // signal handler of one of its rows finish first.
    if (QWidget* old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    area->setWidget(container);
}

void clear_list_layout(QVBoxLayout* layout)
{
    // Stops at the closing stretch: three rows make a count of 4, so three items are taken.
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // Out of the layout but still a child of the list, the widget would stay on screen
            // until its deletion.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller; deleting it does not delete the widget.
        delete item;
    }
}

void append_to_list(QVBoxLayout* layout, QWidget* widget)
{
    // Inserts just before the stretch: with three rows the count is 4, so the new row takes index
    // 3.
    layout->insertWidget(layout->count() - 1, widget);
}

QFrame* make_size_row(const std::filesystem::path& path, std::int64_t size, std::int64_t largest, int bar_width,
                      int size_width, QWidget* parent)
{
    auto* row = new QFrame(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 3, 4, 3);
    auto* name = plain_label(QStringLiteral("📄  ") + path_text(path.filename()), row);
    name->setToolTip(plain_tool_tip(path_text(path)));
    // A long name is cut at the row's edge rather than widening the list.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Name and bar share the free width two to one, until the bar reaches `bar_width` and the name
    // gets the rest.
    layout->addWidget(name, 2);
    auto* bar = make_size_bar(size, largest, row);
    bar->setMaximumWidth(bar_width);
    layout->addWidget(bar, 1);
    auto* size_label = new QLabel(size_text(size), row);
    // The same `size_width` in each row lines up the bars and the right-aligned sizes.
    size_label->setMinimumWidth(size_width);
    size_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(size_label);
    return row;
}

std::filesystem::path chosen_folder_path(const QString& chosen)
{
    return path_from_local_file(chosen);
}

} // namespace brisolt
