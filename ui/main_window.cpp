#include "ui/main_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "engine/history/history.h"
#include "ui/app_info.h"
#include "ui/dialogs/about.h"
#include "ui/i18n.h"
#include "ui/resource_files.h"
#include "ui/views/rename_view.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {

MainWindow::MainWindow()
{
    setWindowTitle(QString::fromUtf8(APP_NAME) + QStringLiteral(" · ")
                   + QString::fromUtf8(APP_SLOGAN));
    if (QFileInfo(logo_file()).isFile())
        setWindowIcon(QIcon(logo_file()));
    resize(1360, 840);
    setMinimumSize(1040, 680);

    _build_ui();
    _style_combo_arrows();
    _refresh_undo_button();
    _connect_signals();
    connect(language, &QComboBox::currentIndexChanged, this, [this] { _change_language(); });

    _change_language();
    navigate(QStringLiteral("home"));
    _report_unsaved_history();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::nav_button(const QString& key) const
{
    for (const auto& [section, button] : nav) {
        if (section == key)
            return button;
    }
    return nullptr;
}

QWidget* MainWindow::view(const QString& key) const
{
    for (const auto& [section, page] : views) {
        if (section == key)
            return page;
    }
    return nullptr;
}

QString MainWindow::current_key() const
{
    for (const auto& [section, page] : views) {
        if (page == stack->currentWidget())
            return section;
    }
    return QStringLiteral("home");
}

void MainWindow::navigate(const QString& key)
{
    QWidget* page = view(key);
    if (page == nullptr)
        return;
    stack->setCurrentWidget(page);
    for (const Section& section : SECTIONS) {
        if (key == QLatin1String(section.key))
            title->setText(translate(QString::fromUtf8(section.label), _language_code()));
    }
    // Checked by hand: a click on the checked button has just unchecked it.
    for (const auto& [section, button] : nav)
        button->setChecked(section == key);
}

QString MainWindow::_language_code() const
{
    const QString code = language->currentData().toString();
    return code.isEmpty() ? QStringLiteral("es") : code;
}

void MainWindow::_change_language()
{
    const QString code = _language_code();
    save_language(code);
    translate_tree(this, code);
    for (const Section& section : SECTIONS)
        nav_button(QLatin1String(section.key))->setText(translate(QString::fromUtf8(section.label), code));
    navigate(current_key());
}

void MainWindow::_on_home_files(const PathList& files)
{
    if (files.empty())
        return;
    navigate(QStringLiteral("rename"));
    rename_view->add_files(files);
}

void MainWindow::show_about()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::_refresh_undo_button()
{
    undo_button->setEnabled(_history_can_undo());
}

bool MainWindow::_history_can_undo() const
{
    return _history->can_undo();
}

} // namespace brisolt
