/*
 * Runs the common frame of a scan section: its folder, its remembered criteria, its start button
 * and the sending of result files elsewhere. The constructor makes the folder row and
 * finish_settings() the start button, which has to exist before set_folder(), set_blocked() or
 * set_busy() is called, because they use it unchecked. Those three each store their state first
 * and then refresh the buttons from it. A start saves the criteria and calls request_scan(); the
 * busy state changes only when set_busy() is called.
 */
#include "ui/views/scan_page.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/section_memory.h"
#include "ui/views/file_selection.h"
#include "ui/views/page_parts.h"
#include "ui/views/row_selection.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/live_scan_panel.h"

namespace brisolt {
namespace {

/// Where the files of a scan's results can go.
const HandOffTargets TARGETS{HandOff::RENAME, HandOff::ORGANIZE, HandOff::TRASH};

} // namespace

// Copying the texts copies pointers, not characters, so the strings must live as long as the page:
// set_busy() and _choose_folder() read them later.
ScanPage::ScanPage(const ScanPageTexts& texts, QWidget* parent) : QWidget(parent), _texts(texts)
{
    _page = make_page(this, QString::fromUtf8(texts.subtitle));
    live_panel = new LiveScanPanel(QStringLiteral("Analizando archivos"), this);
    _page->addWidget(live_panel);
    _settings_card = make_card(this, 10, &_settings_rows);
    QHBoxLayout* folder_row = make_folder_row(_settings_card, QString::fromUtf8(texts.folder_label),
                                              QString::fromUtf8(texts.folder_placeholder), &folder_input, &browse_btn);
    _folder_label = qobject_cast<QLabel*>(folder_row->itemAt(0)->widget());
    _settings_rows->addLayout(folder_row);
    folder_error = make_field_error(_settings_card);
    _settings_rows->addWidget(folder_error);
    _page->addWidget(_settings_card);
}

void ScanPage::finish_settings(std::initializer_list<ScanCriterion> criteria)
{
    // Copied because the array behind an initializer_list does not outlive the call.
    _criteria.assign(criteria.begin(), criteria.end());
    _settings_rows->addLayout(make_start_row(_settings_card, QString::fromUtf8(_texts.start), &scan_btn));
    connect(browse_btn, &QPushButton::clicked, this, &ScanPage::_choose_folder);
    connect(scan_btn, &QPushButton::clicked, this, &ScanPage::_start_scan);
    // Stores the typed folder directly instead of through set_folder(), which would rewrite the
    // field the user is typing in. An empty path disables the start button but leaves the
    // remembered folder alone.
    accept_typed_folders(folder_input, folder_error, [this](const std::filesystem::path& folder) {
        _folder = folder;
        if (!folder.empty())
            remember_folder(QString::fromLatin1(_texts.settings_group), QStringLiteral("folder"), folder);
        _update_start_button();
    });
    for (const ScanCriterion& criterion : _criteria) {
        if (auto* field = qobject_cast<QLineEdit*>(criterion.widget))
            connect(field, &QLineEdit::returnPressed, this, &ScanPage::_start_scan);
    }
    _restore_criteria();
    // Has to follow make_start_row(), since set_folder() ends by updating scan_btn.
    if (const auto folder = recall_folder(QString::fromLatin1(_texts.settings_group), QStringLiteral("folder"));
        !folder.empty())
        set_folder(folder);
}

void ScanPage::_restore_criteria()
{
    const QString group = QString::fromLatin1(_texts.settings_group);
    for (const auto& [key, widget] : _criteria) {
        const QVariant value = recall(group, QString::fromLatin1(key));
        // Nothing is remembered under this key, so the widget keeps the value the section gave it.
        if (!value.isValid())
            continue;
        // A combo box index is checked against the present entries: with 3 entries, 0 to 2 are
        // taken, and -1 or 3 leave the box as it is. A spin box needs no such check, because
        // setValue() clamps to its range.
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            field->setText(value.toString());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(value.toInt());
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(value.toBool());
        else if (auto* combo = qobject_cast<QComboBox*>(widget);
                 combo && value.toInt() >= 0 && value.toInt() < combo->count())
            combo->setCurrentIndex(value.toInt());
    }
}

void ScanPage::_remember_criteria() const
{
    const QString group = QString::fromLatin1(_texts.settings_group);
    // The widget classes tested here must match those in _restore_criteria(), so that each value
    // is read back as the type it was written as.
    for (const auto& [key, widget] : _criteria) {
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            remember(group, QString::fromLatin1(key), field->text());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            remember(group, QString::fromLatin1(key), spin->value());
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            remember(group, QString::fromLatin1(key), check->isChecked());
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            remember(group, QString::fromLatin1(key), combo->currentIndex());
    }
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
    clear_folder_error(folder_input, folder_error);
    if (!folder.empty())
        remember_folder(QString::fromLatin1(_texts.settings_group), QStringLiteral("folder"), folder);
    _update_start_button();
}

void ScanPage::set_blocked(bool blocked)
{
    // Stored before the updates, which read it; blocked_changed() comes last, so an override finds
    // both buttons up to date.
    _blocked = blocked;
    _update_start_button();
    _update_send_button();
    blocked_changed();
}

QPushButton* ScanPage::offer_files(QScrollArea* area, std::function<std::filesystem::path(std::size_t)> path_at,
                                   QWidget* button_parent)
{
    // Row indexes of the selection are passed to `path_at` unchanged, so both must count the rows
    // of the list in the same way.
    _files_area = area;
    _path_at = std::move(path_at);
    _file_selection = new RowSelection(area, this);
    connect(_file_selection, &RowSelection::selectionChanged, this, &ScanPage::_update_send_button);
    connect(_file_selection, &RowSelection::menuRequested, this, &ScanPage::_show_file_menu);
    add_menu_keys(area, [this] { _file_menu_from_keyboard(); });
    _send_btn = make_send_button(
        TARGETS,
        [this](HandOff target) {
            // The selection is read when a target is picked, not when the button is made. An empty
            // one emits nothing, which keeps the signal's promise of a non-empty list.
            if (const PathList files = selected_files(); !files.empty())
                Q_EMIT handOffRequested(files, target);
        },
        button_parent);
    return _send_btn;
}

PathList ScanPage::selected_files() const
{
    PathList files;
    if (_file_selection != nullptr) {
        for (const std::size_t index : _file_selection->selected())
            files.push_back(_path_at(index));
    }
    return files;
}

void ScanPage::_update_send_button()
{
    // set_blocked() also comes here on a page that did not call offer_files(), where the button is
    // null. When the button is set, the selection is too, since offer_files() makes it first.
    if (_send_btn != nullptr)
        _send_btn->setEnabled(!_file_selection->empty() && !_blocked);
}

void ScanPage::_show_file_menu(std::size_t index, const QPoint& global_pos)
{
    // With rows 2 and 5 selected, a menu on 5 covers both files and a menu on 3 covers that file
    // alone, without changing the selection. The action holds its own copy of the list, so it
    // sends the files the menu was opened for.
    const PathList files = _file_selection->is_selected(index) ? selected_files() : PathList{_path_at(index)};
    popup_file_menu(
        files, TARGETS, _blocked, [this, files](HandOff target) { Q_EMIT handOffRequested(files, target); }, this,
        global_pos);
}

void ScanPage::_file_menu_from_keyboard()
{
    // The row chosen last when it is selected, otherwise the first selected row.
    if (_file_selection->empty())
        return;
    // A Ctrl+click that takes a row out still makes it the current one, so being current does not
    // prove it is selected.
    const std::optional<std::size_t> current = _file_selection->current();
    const std::size_t index =
        current && _file_selection->is_selected(*current) ? *current : _file_selection->selected().front();
    // The row's widget may not be built; the menu then opens at the centre of the list area.
    QWidget* row = _file_selection->row(index);
    _show_file_menu(index, row != nullptr ? row->mapToGlobal(row->rect().center())
                                          : _files_area->mapToGlobal(_files_area->rect().center()));
}

void ScanPage::_update_start_button()
{
    scan_btn->setEnabled(!_busy && !_blocked && !_folder.empty());
}

void ScanPage::_choose_folder()
{
    const QString chosen =
        file_dialogs().existing_directory(this, brisolt::tr(QString::fromUtf8(_texts.folder_dialog)));
    // An empty answer, as from a cancelled dialog, keeps the present folder.
    if (!chosen.isEmpty())
        set_folder(chosen_folder_path(chosen));
}

void ScanPage::_start_scan()
{
    // Repeats the start button's conditions, because Enter in a criterion's text field gets here
    // without the button.
    if (_folder.empty() || _blocked || _busy)
        return;
    _remember_criteria();
    request_scan();
}

void ScanPage::set_busy(bool busy)
{
    _busy = busy;
    _update_start_button();
    set_source_text(scan_btn, QString::fromUtf8(busy ? _texts.busy : _texts.start));
    // These follow the busy state alone: while another operation blocks the page, the folder and
    // the criteria can still be edited.
    browse_btn->setEnabled(!busy);
    folder_input->setEnabled(!busy);
    for (const ScanCriterion& criterion : _criteria)
        criterion.widget->setEnabled(!busy);
    if (busy)
        live_panel->start(QString::fromUtf8(_texts.live_title), QStringLiteral("Enumerando archivos y carpetas…"));
    else
        live_panel->stop();
    // Comes last so that an override can set its controls differently from the loop above.
    busy_changed();
}

const HandOffTargets& ScanPage::hand_off_targets()
{
    return TARGETS;
}

void ScanPage::update_scan_progress(std::int64_t current, std::int64_t total, const QString& message)
{
    live_panel->update_scan(current, total, message);
}

} // namespace brisolt
