#include "ui/views/scan_page.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/views/file_selection.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/live_scan_panel.h"

namespace brisolt {

ScanPage::ScanPage(const ScanPageTexts& texts, QWidget* parent) : QWidget(parent), _texts(texts)
{
    _page = make_page(this, QString::fromUtf8(texts.title), QString::fromUtf8(texts.subtitle));
    live_panel = new LiveScanPanel(QStringLiteral("Analizando archivos"), this);
    _page->addWidget(live_panel);
    _settings_card = make_card(this, 10, &_settings_rows);
    _settings_rows->addLayout(make_folder_row(_settings_card, QString::fromUtf8(texts.folder_label),
                                              QString::fromUtf8(texts.folder_placeholder), &folder_input, &browse_btn));
    _page->addWidget(_settings_card);
}

void ScanPage::finish_settings(std::initializer_list<QWidget*> criteria)
{
    _criteria = QList<QWidget*>(criteria);
    _settings_rows->addLayout(make_start_row(_settings_card, QString::fromUtf8(_texts.start), &scan_btn));
    connect(browse_btn, &QPushButton::clicked, this, &ScanPage::_choose_folder);
    connect(scan_btn, &QPushButton::clicked, this, &ScanPage::_start_scan);
}

void ScanPage::add_results(QWidget* results)
{
    _page->addWidget(results, 1);
    // Takes the free height while there are no results, instead of the title and subtitle.
    _page->addStretch();
}

void ScanPage::set_folder(const std::filesystem::path& folder)
{
    _folder = folder;
    folder_input->setText(path_text(folder));
    _update_start_button();
}

void ScanPage::set_blocked(bool blocked)
{
    _blocked = blocked;
    _update_start_button();
    blocked_changed();
}

void ScanPage::_update_start_button()
{
    scan_btn->setEnabled(!_busy && !_blocked && !_folder.empty());
}

void ScanPage::_choose_folder()
{
    const QString chosen =
        file_dialogs().existing_directory(this, brisolt::tr(QString::fromUtf8(_texts.folder_dialog)));
    if (!chosen.isEmpty())
        set_folder(chosen_folder_path(chosen));
}

void ScanPage::_start_scan()
{
    if (!_folder.empty() && !_blocked)
        request_scan();
}

void ScanPage::set_busy(bool busy)
{
    _busy = busy;
    _update_start_button();
    set_source_text(scan_btn, QString::fromUtf8(busy ? _texts.busy : _texts.start));
    browse_btn->setEnabled(!busy);
    for (QWidget* control : _criteria)
        control->setEnabled(!busy);
    if (busy)
        live_panel->start(QString::fromUtf8(_texts.live_title), QStringLiteral("Enumerando archivos y carpetas…"));
    else
        live_panel->stop();
}

void ScanPage::update_scan_progress(std::int64_t current, std::int64_t total, const QString& message)
{
    live_panel->update_scan(current, total, message);
}

} // namespace brisolt
