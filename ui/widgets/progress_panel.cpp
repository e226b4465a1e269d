#include "ui/widgets/progress_panel.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/widgets/eliding_label.h"

namespace brisolt {
namespace {

QPushButton* make_button(const QString& text, int width, const char* role, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // The given width, or more when a translation or a wider fallback font needs it:
    // a clipped label is worse than a wider button.
    button->setMinimumWidth(width);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (role != nullptr)
        button->setProperty(role, true);
    return button;
}

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    setFixedHeight(90);
    _build();
}

void ProgressPanel::_build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(16);

    auto* info = new QVBoxLayout;
    info->setSpacing(4);
    operation_label = new QLabel(QStringLiteral("Operación"), this);
    operation_label->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    // A long file name in the status must not widen the window: the label shortens it.
    _status = new ElidingLabel(QStringLiteral("Preparando…"), this);
    status_label = _status;
    status_label->setObjectName(QStringLiteral("muted"));
    progress_bar = new QProgressBar(this);
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedHeight(9);
    info->addWidget(operation_label);
    info->addWidget(status_label);
    info->addWidget(progress_bar);
    row->addLayout(info, 1);

    // The buttons stand side by side: stacked, the three follow-ups of a finished
    // operation would need twice the panel's height.
    auto* buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignCenter);
    buttons->setSpacing(6);
    cancel = make_button(QStringLiteral("Cancelar"), 120, "danger", this);
    open_btn = make_button(QStringLiteral("Abrir resultado"), 140, "primary", this);
    open_folder_btn = make_button(QStringLiteral("Abrir carpeta"), 140, nullptr, this);
    new_btn = make_button(QStringLiteral("Nueva operación"), 140, nullptr, this);
    details_btn = make_button(QStringLiteral("Ver detalles"), 120, nullptr, this);
    show_source_description(open_btn, QStringLiteral("Abre lo que dejó la operación"));
    show_source_description(open_folder_btn, QStringLiteral("Abre la carpeta del resultado en el gestor de archivos"));
    show_source_description(new_btn, QStringLiteral("Cierra este resumen y vuelve al inicio"));
    show_source_description(details_btn, QStringLiteral("Muestra la lista completa de archivos y motivos"));
    for (QPushButton* button : {cancel, details_btn, open_btn, open_folder_btn, new_btn})
        buttons->addWidget(button);
    open_btn->hide();
    open_folder_btn->hide();
    new_btn->hide();
    details_btn->hide();
    row->addLayout(buttons, 0);

    connect(cancel, &QPushButton::clicked, this, &ProgressPanel::cancelRequested);
    connect(open_btn, &QPushButton::clicked, this, &ProgressPanel::openRequested);
    connect(open_folder_btn, &QPushButton::clicked, this, &ProgressPanel::openFolderRequested);
    connect(new_btn, &QPushButton::clicked, this, &ProgressPanel::newRequested);
    connect(details_btn, &QPushButton::clicked, this, &ProgressPanel::detailsRequested);
}

void ProgressPanel::set_operation(const QString& operation, const QString& status)
{
    operation_label->setText(operation);
    if (!status.isEmpty())
        status_label->setText(status);
}

void ProgressPanel::set_cancelling()
{
    show_source_text(status_label, QStringLiteral("Cancelando de forma segura…"));
    show_source_text(cancel, QStringLiteral("Cancelando…"));
    cancel->setEnabled(false);
    progress_bar->setRange(0, 0);
}

void ProgressPanel::update_progress(std::optional<double> value, const QString& file, ProgressState state)
{
    _set_bar(value);
    details_btn->hide();
    switch (state) {
    case ProgressState::PREPARING:
    case ProgressState::PROCESSING:
        _show_running(file, state == ProgressState::PREPARING);
        break;
    case ProgressState::COMPLETE:
        _show_ended(brisolt::tr(QStringLiteral("Completado")) + QStringLiteral(" · ") + file, true);
        progress_bar->setRange(0, 100);
        progress_bar->setValue(100);
        break;
    case ProgressState::FAILED:
        progress_bar->setRange(0, 100);
        _show_ended(brisolt::tr(QStringLiteral("Error")) + QStringLiteral(": ") + file, false);
        break;
    case ProgressState::CANCELLED:
        progress_bar->setRange(0, 100);
        _reset_cancel_button();
        _show_ended(brisolt::tr(QStringLiteral("Cancelado")) +
                        (file.isEmpty() ? QString() : QStringLiteral(" · ") + file),
                    false);
        break;
    case ProgressState::PARTIAL:
        _show_ended(file, true);
        progress_bar->setRange(0, 100);
        progress_bar->setValue(100);
        break;
    }
}

void ProgressPanel::show_details_button(bool shown)
{
    details_btn->setVisible(shown);
}

void ProgressPanel::_set_bar(std::optional<double> value)
{
    if (!value) {
        progress_bar->setRange(0, 0);
        return;
    }
    progress_bar->setRange(0, 100);
    // Outside 0..100 (or not a number) QProgressBar would keep its value anyway; the
    // conversion must not overflow first.
    const double whole = std::trunc(*value);
    if (whole >= 0.0 && whole <= 100.0)
        progress_bar->setValue(static_cast<int>(whole));
}

void ProgressPanel::_show_running(const QString& file, bool preparing)
{
    // A running status ends with a file name: its end matters.
    _status->set_elide_mode(Qt::ElideMiddle);
    status_label->setToolTip(QString());
    if (!file.isEmpty())
        status_label->setText(file);
    else if (preparing)
        show_source_text(status_label, QStringLiteral("Preparando…"));
    _reset_cancel_button();
    cancel->show();
    open_btn->hide();
    open_folder_btn->hide();
    new_btn->hide();
}

void ProgressPanel::_show_ended(const QString& status, bool complete)
{
    // The counts come first: at the window's narrowest they must stay readable.
    _status->set_elide_mode(Qt::ElideRight);
    status_label->setText(status);
    status_label->setToolTip(plain_tool_tip(status));
    cancel->hide();
    open_btn->setVisible(complete);
    open_folder_btn->setVisible(complete);
    new_btn->show();
}

void ProgressPanel::_reset_cancel_button()
{
    // Only set_cancelling changes the button, and it disables it: the common progress
    // report skips the settings read that the translated text needs.
    if (cancel->isEnabled())
        return;
    show_source_text(cancel, QStringLiteral("Cancelar"));
    cancel->setEnabled(true);
}

} // namespace brisolt
