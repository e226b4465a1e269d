/*
 * Builds the main window and keeps its page, title, checked button and language in step. The
 * constructor creates the widgets, connects them, then applies the language and shows Home, so the
 * later steps can count on the widgets existing. The `views` and `nav` lists map a section to its
 * page and its button. A navigation request looks up the page there, and a change of language goes
 * back through the same navigation so that the title is translated with the rest.
 */
#include "ui/main_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

#include "engine/history/history.h"
#include "ui/app_info.h"
#include "ui/dialogs/about.h"
#include "ui/dialogs/outcome_details.h"
#include "ui/i18n.h"
#include "ui/resource_files.h"
#include "ui/views/rename_view.h"
#include "ui/views/scan_page.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {

MainWindow::MainWindow()
{
    setWindowTitle(QString::fromUtf8(APP_NAME) + QStringLiteral(" · ") + QString::fromUtf8(APP_SLOGAN));
    if (QFileInfo(logo_file()).isFile())
        setWindowIcon(QIcon(logo_file()));
    resize(1360, 840);
    setMinimumSize(1040, 680);

    _build_ui();
    _style_combo_arrows();
    _refresh_undo_button();
    _connect_signals();
    // Connected only after _build_ui has filled the selector, since adding items and setting the
    // index emit this signal. The first pass is therefore the explicit call below, when the
    // widgets it touches exist.
    connect(language, &QComboBox::currentIndexChanged, this, [this] { _change_language(); });

    _change_language();
    navigate(Section::HOME);
    _report_unsaved_history();
}

MainWindow::~MainWindow() = default;

OutcomeDetailsDialog* MainWindow::details_dialog() const
{
    return _details;
}

QMessageBox* MainWindow::busy_notice() const
{
    return _busy_notice;
}

QMessageBox* MainWindow::missing_notice() const
{
    return _missing_notice;
}

QPushButton* MainWindow::nav_button(Section section) const
{
    for (const auto& [entry, button] : nav) {
        if (entry == section)
            return button;
    }
    return nullptr;
}

QWidget* MainWindow::view(Section section) const
{
    for (const auto& [entry, page] : views) {
        if (entry == section)
            return page;
    }
    return nullptr;
}

ScanPage* MainWindow::scan_page(Section section) const
{
    // The cast gives null both for a section without a page and for a page that is not a ScanPage,
    // so callers test one value.
    return qobject_cast<ScanPage*>(view(section));
}

Section MainWindow::current_section() const
{
    for (const auto& [entry, page] : views) {
        if (page == stack->currentWidget())
            return entry;
    }
    return Section::HOME;
}

void MainWindow::navigate(Section section)
{
    QWidget* page = view(section);
    if (page == nullptr)
        return;
    stack->setCurrentWidget(page);
    for (const SectionEntry& entry : SECTIONS) {
        if (entry.section == section)
            title->setText(translate(QString::fromUtf8(entry.label), _language_code()));
    }
    // Checked by hand: a click on the checked button has just unchecked it.
    for (const auto& [entry, button] : nav)
        button->setChecked(entry == section);
}

QString MainWindow::_language_code() const
{
    const QString code = language->currentData().toString();
    // A selector with no current item has no data, which falls back to Spanish.
    return code.isEmpty() ? QStringLiteral("es") : code;
}

void MainWindow::_change_language()
{
    const QString code = _language_code();
    save_language(code);
    translate_tree(this, code);
    // The result needs no null test because _add_section_buttons makes one button per SECTIONS
    // entry.
    for (const SectionEntry& entry : SECTIONS)
        nav_button(entry.section)->setText(translate(QString::fromUtf8(entry.label), code));
    navigate(current_section());
    // Texts built from results and reports render themselves again on this notice.
    apply_language(code);
    _show_progress_texts();
}

void MainWindow::open_files(const PathList& files)
{
    if (files.empty())
        return;
    navigate(Section::RENAME);
    rename_view->add_files(files);
}

void MainWindow::show_about()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::_refresh_undo_button()
{
    // While an operation runs the history is not read (its worker may hold it), and
    // nothing can be undone.
    _refresh_history();
    undo_button->setEnabled(!_operation && !_history_seen.empty());
}

} // namespace brisolt
