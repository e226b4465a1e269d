/*
 * Shows the progress of a running task in a card that stays hidden between runs. start resets the
 * texts, bar and recent list and sets the spinner's timer going; each update_scan then refreshes
 * the phase and counts, and may add a recent item cut from the message. A cancelling flag shared
 * by these methods makes update_scan drop reports until start or stop clears it. The timer turns
 * the spinner on its own, whether or not reports arrive.
 */
#include "ui/widgets/live_scan_panel.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/core/name_parts.h"
#include "engine/core/text_format.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/widgets/eliding_label.h"

namespace brisolt {
namespace {

const char* const SPINNER_STYLE = "font-size: 50px; color: #0f766e; background: #e6fffb; "
                                  "border: 1px solid #99f6e4; border-radius: 36px;";
const char* const TITLE_STYLE = "font-size: 17px; font-weight: 750; color: #172033;";
const char* const PERCENT_STYLE = "font-size: 13px; font-weight: 800; color: #0f766e; background: #e6fffb; "
                                  "border: 1px solid #99f6e4; border-radius: 8px; padding: 4px 6px;";
const char* const COUNTER_STYLE = "font-size: 12px; font-weight: 600; color: #475467;";
const char* const RECENT_TITLE_STYLE = "font-size: 11px; font-weight: 700; color: #667085;";
const char* const RECENT_ITEM_STYLE = "font-size: 11px; color: #344054; background: #f8fafc; "
                                      "padding: 3px 7px; border-radius: 5px;";

// Steps of the bar when the total does not fit an int; one step is then a millionth of the work.
constexpr int BAR_SCALE = 1000000;

QString grouped(std::int64_t value)
{
    return QString::fromStdString(format_count(value));
}

/// The file name a progress message ends with: the text after its last middle dot.
QString recent_item_of(const QString& message)
{
    // A message such as "Leyendo · foto.jpg" gives "foto.jpg". Without a dot the result is empty,
    // which update_scan takes as no item to list.
    const int dot = message.lastIndexOf(QChar(0x00B7));
    if (dot < 0)
        return {};
    return message.mid(dot + 1).trimmed();
}

QString recent_icon_for(const QString& item)
{
    // Judges by the name alone and never looks at the disk: a name with an extension gets the page
    // icon, any other the folder icon.
    const QByteArray name = item.toUtf8();
    const bool has_extension =
        !split_name(std::string_view(name.constData(), static_cast<std::size_t>(name.size()))).extension.empty();
    return has_extension ? QStringLiteral("📄") : QStringLiteral("📁");
}

} // namespace

const QStringList& LiveScanPanel::frames()
{
    static const QStringList FRAMES = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"),
                                       QStringLiteral("◒")};
    return FRAMES;
}

LiveScanPanel::LiveScanPanel(const QString& title, QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    // Always as tall as its content and at least MIN_HEIGHT (a strut in _build): a page short
    // of room squeezes its result list, never the recent items here. An explicit minimum
    // height would override the content's own minimum and let the panel be squeezed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _build(title);
    _timer = new QTimer(this);
    _timer->setInterval(SPINNER_INTERVAL_MS);
    connect(_timer, &QTimer::timeout, this, &LiveScanPanel::_animate);
    // An explicit hide keeps the panel out of sight when its parent is shown, until start calls
    // show.
    hide();
}

void LiveScanPanel::_build(const QString& title)
{
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(22);
    // A strut in a horizontal layout sets its least height. The margins above and below come on
    // top, so 210 - 20 - 20 = 170 here makes the panel 210 tall.
    root->addStrut(MIN_HEIGHT - 20 - 20);

    spinner = new QLabel(frames().front(), this);
    spinner->setAlignment(Qt::AlignCenter);
    spinner->setFixedSize(72, 72);
    spinner->setStyleSheet(SPINNER_STYLE);
    root->addWidget(spinner, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    root->addLayout(column, 1);

    title_label = new QLabel(title, this);
    title_label->setStyleSheet(TITLE_STYLE);
    column->addWidget(title_label);

    // One line: a long path in a progress message is shortened with "…", not wrapped
    // over lines the panel has no room for.
    phase_label = new ElidingLabel(QStringLiteral("Preparando análisis…"), this);
    phase_label->setObjectName(QStringLiteral("muted"));
    column->addWidget(phase_label);

    column->addLayout(_build_progress_row());

    counter_label = new QLabel(QStringLiteral("Buscando elementos…"), this);
    counter_label->setStyleSheet(COUNTER_STYLE);
    column->addWidget(counter_label);

    auto* recent_title = new QLabel(QStringLiteral("Actividad reciente"), this);
    recent_title->setStyleSheet(RECENT_TITLE_STYLE);
    column->addWidget(recent_title);

    recent_container = new QWidget(this);
    recent_layout = new QVBoxLayout(recent_container);
    recent_layout->setContentsMargins(0, 0, 0, 0);
    recent_layout->setSpacing(3);
    placeholder =
        new QLabel(QStringLiteral("Los archivos y carpetas aparecerán aquí durante el análisis."), recent_container);
    placeholder->setObjectName(QStringLiteral("muted"));
    recent_layout->addWidget(placeholder);
    column->addWidget(recent_container);
    column->addStretch();
}

QLayout* LiveScanPanel::_build_progress_row()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    progress_bar = new QProgressBar(this);
    // An empty range from 0 to 0 puts QProgressBar in its busy state, with no fraction shown.
    progress_bar->setRange(0, 0);
    progress_bar->setTextVisible(false);
    row->addWidget(progress_bar, 1);
    percent_label = new QLabel(QStringLiteral("—"), this);
    percent_label->setAlignment(Qt::AlignCenter);
    percent_label->setStyleSheet(PERCENT_STYLE);
    // Room for "100%" in the font the style gives it, plus its padding and border.
    percent_label->ensurePolished();
    // Twice 6 for padding, twice 1 for the border and 6 to spare: text 40 wide gives 40 + 12 + 2 +
    // 6 = 60, and narrow fonts still get 54. The fixed width keeps the bar beside it from changing
    // length as the digits change.
    percent_label->setFixedWidth(
        std::max(54, percent_label->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 2 * 6 + 2 * 1 + 6));
    row->addWidget(percent_label);
    return row;
}

void LiveScanPanel::start(const QString& title, const QString& phase)
{
    // Must be cleared here, or a run started after a cancelled one would have all its reports
    // dropped by update_scan.
    _cancelling = false;
    show_source_text(title_label, title);
    show_source_text(phase_label, phase);
    progress_bar->setRange(0, 0);
    percent_label->setText(QStringLiteral("—"));
    show_source_text(counter_label, QStringLiteral("Buscando elementos…"));
    _clear_recent();
    show();
    _timer->start();
}

void LiveScanPanel::stop()
{
    _timer->stop();
    _cancelling = false;
    hide();
}

void LiveScanPanel::set_cancelling()
{
    // From here update_scan returns at once, so the texts set below stay. The timer is left alone
    // and the spinner goes on turning.
    _cancelling = true;
    show_source_text(phase_label, QStringLiteral("Cancelando de forma segura…"));
    show_source_text(counter_label, QStringLiteral("Esperando a que termine la tarea actual"));
    progress_bar->setRange(0, 0);
    percent_label->setText(QStringLiteral("…"));
}

void LiveScanPanel::update_scan(std::int64_t current, std::int64_t total, const QString& message)
{
    if (_cancelling)
        return;
    if (message.isEmpty())
        show_source_text(phase_label, QStringLiteral("Procesando…"));
    else
        show_engine_text(phase_label, message);
    _show_counts(current, total);
    const QString item = recent_item_of(message);
    // Only the item just before is compared: reports of A, A, B, A list A, B and A again, while
    // several reports about one file add a single line.
    if (!item.isEmpty() && item != _last_item)
        _add_recent(item);
}

void LiveScanPanel::_show_counts(std::int64_t current, std::int64_t total)
{
    // Without a total there is no fraction to show, and the division further down would have a
    // zero divisor. The count so far is shown instead.
    if (total <= 0) {
        progress_bar->setRange(0, 0);
        percent_label->setText(QStringLiteral("…"));
        show_source_text(counter_label, QStringLiteral("%1 archivos encontrados"), {grouped(current)});
        return;
    }
    // QProgressBar ignores a value outside its range, so a current of 5 with a total of 3 is
    // brought down to 3 and the bar still moves.
    const std::int64_t clamped = std::max<std::int64_t>(0, std::min(current, total));
    if (total <= std::numeric_limits<int>::max()) {
        progress_bar->setRange(0, static_cast<int>(total));
        progress_bar->setValue(static_cast<int>(clamped));
    } else {
        // QProgressBar holds an int: scale both ends alike for totals beyond its range.
        progress_bar->setRange(0, BAR_SCALE);
        // For example 1,000,000,000 of 4,000,000,000 is 0.25, which becomes step 250,000 of
        // 1,000,000.
        progress_bar->setValue(static_cast<int>(static_cast<double>(clamped) / static_cast<double>(total) * BAR_SCALE));
    }
    // The cast cuts the fraction off: 199 of 200 is 99.5 and reads 99%, so rounding does not
    // announce 100% early.
    const auto percent = static_cast<std::int64_t>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
    percent_label->setText(QStringLiteral("%1%").arg(percent));
    show_source_text(counter_label, QStringLiteral("%1 de %2 elementos"), {grouped(current), grouped(total)});
}

void LiveScanPanel::_add_recent(const QString& item)
{
    _last_item = item;
    placeholder->hide();
    // A long name is shortened with "…" at the panel's edge instead of widening the page;
    // the whole name shows on hover, as plain text.
    auto* label = new ElidingLabel(recent_icon_for(item) + QStringLiteral("  ") + item, recent_container);
    label->setStyleSheet(RECENT_ITEM_STYLE);
    label->setToolTip(Qt::convertFromPlainText(item, Qt::WhiteSpaceNoWrap));
    // Position 0 puts the newest on top. The hidden placeholder stays in the layout below the
    // items, and prepending to the list keeps it in the same order as the screen.
    recent_layout->insertWidget(0, label);
    _recent_labels.prepend(label);
    // With four labels on show, a fifth pushes out the last in the list, the oldest. It leaves the
    // list before its deferred deletion, so recent_labels() does not hand out a label about to go.
    while (_recent_labels.size() > MAX_RECENT) {
        QLabel* oldest = _recent_labels.takeLast();
        recent_layout->removeWidget(oldest);
        oldest->hide();
        oldest->deleteLater();
    }
}

void LiveScanPanel::_clear_recent()
{
    // The const view keeps the loop from detaching the implicitly shared list, which would copy it
    // for nothing.
    for (QLabel* label : std::as_const(_recent_labels)) {
        recent_layout->removeWidget(label);
        label->hide();
        label->deleteLater();
    }
    _recent_labels.clear();
    // Forgotten too, so that a new run starting with the file the last one ended on still lists
    // it.
    _last_item.clear();
    placeholder->show();
}

void LiveScanPanel::_animate()
{
    // The remainder wraps the index: after frame 3 of the four comes frame 0.
    _frame_index = (_frame_index + 1) % static_cast<int>(frames().size());
    spinner->setText(frames().at(_frame_index));
}

} // namespace brisolt
