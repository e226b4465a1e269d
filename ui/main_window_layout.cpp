// The window's widget tree: sidebar, top bar, section pages and progress panel.
#include "ui/main_window.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/resource_files.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/home_view.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {
namespace {

constexpr int SIDEBAR_LOGO_SIZE = 38;
constexpr int SIDEBAR_WIDTH = 220;
constexpr int SIDEBAR_MARGIN = 14;
constexpr int BRAND_SPACING = 8;

/// Makes the styled text of `label` fit in `room` pixels: a font that draws it wider
/// (the sheet's size was chosen for narrower fonts than some systems have) is scaled down.
void fit_text_to(QLabel* label, int room)
{
    // Applies the style sheet first; before that, font() could still give the default font and the
    // text would be measured at the wrong size.
    label->ensurePolished();
    const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const int pixels = label->font().pixelSize();
    // pixelSize() is -1 for a font sized in points, and such a label is left as it is, like one
    // that already fits.
    if (width <= room || pixels <= 0)
        return;
    // Multiplying before dividing keeps the integer result close: 20 pixels drawn 182 wide with
    // 146 of room give 20 * 146 / 182 = 16. The division rounds down, towards fitting, and the
    // floor of 1 keeps the size valid. The label's own sheet outranks the application's.
    label->setStyleSheet(QStringLiteral("font-size: %1px;").arg(std::max(1, pixels * room / width)));
}

QPushButton* make_nav_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("nav", true);
    return button;
}

} // namespace

void MainWindow::_build_ui()
{
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_sidebar());
    layout->addWidget(_build_content(), 1);
    setCentralWidget(root);
    // Last, because this step sets tooltips on the history button, the pages' buttons and the
    // progress panel's cancel button, which the two builders above create.
    _create_shortcuts();
}

QWidget* MainWindow::_build_sidebar()
{
    auto* sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(SIDEBAR_WIDTH);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(SIDEBAR_MARGIN, 20, SIDEBAR_MARGIN, 16);
    _add_brand_row(layout);
    auto* tagline = new QLabel(QStringLiteral("Organiza tus archivos sin complicaciones."), sidebar);
    tagline->setObjectName(QStringLiteral("sidebarMuted"));
    tagline->setWordWrap(true);
    layout->addWidget(tagline);
    layout->addSpacing(24);
    _add_section_buttons(layout);
    // Takes up the spare height, which keeps the section buttons at the top and the three action
    // buttons at the bottom.
    layout->addStretch();
    undo_button = make_nav_button(QStringLiteral("Deshacer último"), sidebar);
    history_button = make_nav_button(QStringLiteral("Historial"), sidebar);
    about_button = make_nav_button(QStringLiteral("Acerca de"), sidebar);
    show_source_description(undo_button,
                            QStringLiteral("Devuelve los archivos de la última operación a donde estaban (Ctrl+Z)."));
    show_source_description(about_button, QStringLiteral("Muestra la versión y los datos del programa."));
    layout->addWidget(undo_button);
    layout->addWidget(history_button);
    layout->addWidget(about_button);
    connect(undo_button, &QPushButton::clicked, this, [this] { _request_undo(); });
    connect(history_button, &QPushButton::clicked, this, [this] { show_history(); });
    connect(about_button, &QPushButton::clicked, this, [this] { show_about(); });
    return sidebar;
}

void MainWindow::_add_brand_row(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(BRAND_SPACING);
    // The width inside the margins: 220 - 2 * 14 = 192. With a logo, 38 + 8 more pixels go, which
    // leaves 146 for the text.
    int room = SIDEBAR_WIDTH - 2 * SIDEBAR_MARGIN;
    if (QFileInfo(logo_file()).isFile()) {
        auto* logo = new QLabel;
        logo->setPixmap(render_image(logo_file(), QSize(SIDEBAR_LOGO_SIZE, SIDEBAR_LOGO_SIZE)));
        row->addWidget(logo);
        room -= SIDEBAR_LOGO_SIZE + BRAND_SPACING;
    }
    auto* brand = new QLabel(QStringLiteral("BRISOLT FILES"));
    brand->setObjectName(QStringLiteral("brand"));
    row->addWidget(brand);
    // Measured after the object name is set, so that a sheet rule for that name counts in the
    // font.
    fit_text_to(brand, room);
    row->addStretch();
    layout->addLayout(row);
}

void MainWindow::_add_section_buttons(QVBoxLayout* layout)
{
    for (const SectionEntry& entry : SECTIONS) {
        const Section section = entry.section;
        QPushButton* button = make_nav_button(QString::fromUtf8(entry.label), nullptr);
        button->setCheckable(true);
        const QString icon = section_icon_file(QString::fromLatin1(entry.icon));
        if (QFileInfo(icon).isFile())
            button->setIcon(QIcon(icon));
        show_source_description(button, QString::fromUtf8(entry.description));
        connect(button, &QPushButton::clicked, this, [this, section] { navigate(section); });
        layout->addWidget(button);
        // nav_button(), navigate() and _change_language() find the button through this list, so a
        // section missing from it would give a null button.
        nav.emplace_back(section, button);
    }
}

void MainWindow::_create_shortcuts()
{
    for (std::size_t index = 0; index < SECTIONS.size(); ++index) {
        const Section section = SECTIONS[index].section;
        // Numbered from one: index 0 gives Ctrl+1, so the keys follow SECTIONS order when it
        // changes.
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(index + 1)), this);
        connect(shortcut, &QShortcut::activated, this, [this, section] { navigate(section); });
    }
    // A text field keeps Ctrl+Z for its own undo: the field takes the key before the window.
    _undo_shortcut = new QShortcut(QKeySequence::Undo, this);
    connect(_undo_shortcut, &QShortcut::activated, this, [this] { _request_undo(); });
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this), &QShortcut::activated, this,
            [this] { show_history(); });
    history_button->setToolTip(QStringLiteral("Historial (Ctrl+H)"));
    // The usual keys do what the page's own button does, and only when that button could
    // be pressed: a hidden or disabled one (during an operation) ignores its key too.
    const auto press = [](QPushButton* button) {
        // isVisible() is also false for a button on a page that is not on show or in a hidden
        // panel, so Esc does nothing until the progress panel appears.
        if (button != nullptr && button->isVisible() && button->isEnabled())
            button->click();
    };
    // The button is looked up at each key press, because the answer depends on the page on show
    // and on which of its buttons is visible.
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this,
            [this, press] { press(_choose_button()); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this, press] {
        // Null on Home, Rename and Organize, where F5 therefore does nothing.
        if (ScanPage* page = scan_page(current_section()))
            press(page->scan_btn);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this, press] { press(progress->cancel); });
    for (QPushButton* button : {home_view->drop_zone->choose_btn, rename_view->drop_zone->choose_btn,
                                rename_view->add_btn, organize_view->drop_zone->choose_btn, organize_view->add_btn})
        button->setToolTip(QStringLiteral("Elegir archivos (Ctrl+O)"));
    // Used without a null test: the page of each section listed here must derive from ScanPage.
    for (Section section : {Section::DUPLICATES, Section::STORAGE, Section::SEARCH}) {
        scan_page(section)->browse_btn->setToolTip(QStringLiteral("Elegir carpeta (Ctrl+O)"));
        scan_page(section)->scan_btn->setToolTip(QStringLiteral("Iniciar (F5)"));
    }
    progress->cancel->setToolTip(QStringLiteral("Cancelar (Esc)"));
}

QPushButton* MainWindow::_choose_button() const
{
    switch (current_section()) {
    case Section::HOME:
        return home_view->drop_zone->choose_btn;
    case Section::RENAME:
        // Rename has two buttons for choosing files; the add button wins while it can be seen,
        // otherwise the drop zone's is used. Organize follows the same rule.
        return rename_view->add_btn->isVisible() ? rename_view->add_btn : rename_view->drop_zone->choose_btn;
    case Section::ORGANIZE:
        return organize_view->add_btn->isVisible() ? organize_view->add_btn : organize_view->drop_zone->choose_btn;
    case Section::DUPLICATES:
    case Section::STORAGE:
    case Section::SEARCH:
        return scan_page(current_section())->browse_btn;
    }
    // Reached only by a value outside the cases above; leaving out a default case lets the
    // compiler warn when a new section is not handled.
    return nullptr;
}

QWidget* MainWindow::_build_content()
{
    auto* column_widget = new QWidget(this);
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_top_bar());
    stack = new QStackedWidget(column_widget);
    _create_views();
    // With the only stretch in the column, the pages take whatever height the top bar and the
    // progress panel leave, and give some up when the panel is shown.
    column->addWidget(stack, 1);

    progress = new ProgressPanel(column_widget);
    progress->hide();
    connect(progress, &ProgressPanel::cancelRequested, this, [this] { _cancel_operation(); });
    connect(progress, &ProgressPanel::openRequested, this, [this] { _open_result(); });
    connect(progress, &ProgressPanel::openFolderRequested, this, [this] { _open_result_folder(); });
    connect(progress, &ProgressPanel::newRequested, this, [this] { _new_operation(); });
    connect(progress, &ProgressPanel::detailsRequested, this, [this] { _show_details(); });
    column->addWidget(progress);
    return column_widget;
}

QWidget* MainWindow::_build_top_bar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("topbar"));
    bar->setFixedHeight(70);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(28, 0, 28, 0);
    // A first text only; the constructor's navigate() call replaces it with the translated label
    // of the section.
    title = new QLabel(QStringLiteral("Inicio"), bar);
    title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(title);
    layout->addStretch();
    language = new QComboBox(bar);
    show_source_description(language, QStringLiteral("Idioma de la interfaz"));
    language->setAccessibleName(QStringLiteral("Idioma / Language / Idioma"));
    language->setMinimumWidth(125);
    _fill_language_selector();
    layout->addWidget(language);
    return bar;
}

void MainWindow::_style_combo_arrows()
{
    // The application sheet rounds the fields, and the platform's arrow parts would draw
    // square boxes inside each drop-down list and number box; plain chevrons replace them
    // in every one of the window when their drawings are there.
    const QString down = resource_file(QStringLiteral("icons/chevron-down.svg"));
    const QString up = resource_file(QStringLiteral("icons/chevron-up.svg"));
    // Each drawing is tested by itself, so a missing one leaves out only its own rules.
    QString sheet;
    if (QFileInfo(down).isFile()) {
        sheet += QStringLiteral("QComboBox::drop-down { border: 0; width: 28px; }"
                                "QComboBox::down-arrow { image: url(\"%1\"); width: 12px; height: 12px; }"
                                "QSpinBox::down-arrow { image: url(\"%1\"); width: 10px; height: 10px; }")
                     .arg(down);
    }
    if (QFileInfo(up).isFile())
        sheet += QStringLiteral("QSpinBox::up-arrow { image: url(\"%1\"); width: 10px; height: 10px; }").arg(up);
    // Set on the window, the sheet reaches its descendants, those added later included; it also
    // replaces any sheet set on the window before.
    setStyleSheet(sheet);
}

void MainWindow::_fill_language_selector()
{
    const QString saved = current_language();
    // The code travels as item data, which _language_code() reads back; the name is only what is
    // displayed.
    for (const Language& entry : LANGUAGES)
        language->addItem(QString::fromUtf8(entry.name), QString::fromLatin1(entry.code));
    // findData() gives -1 for a saved code that no entry has, which would leave nothing selected;
    // max turns it into 0, the first language. The constructor then calls _change_language(),
    // which saves that choice.
    language->setCurrentIndex(std::max(0, language->findData(saved)));
}

// ---- The six section pages, in SECTIONS order ---------------------------------------
void MainWindow::_create_views()
{
    // Created without a parent; the stack takes ownership when each page is added below.
    home_view = new HomeView;
    rename_view = new RenameView;
    organize_view = new OrganizeView;
    duplicates_view = new DuplicatesView;
    storage_view = new StorageView;
    search_view = new SearchView;

    // This order decides the stack's: the first page added, Home, becomes the current one. view()
    // and current_section() search this list, so a page left out of it could not be navigated to.
    views = {{Section::HOME, home_view},         {Section::RENAME, rename_view},
             {Section::ORGANIZE, organize_view}, {Section::DUPLICATES, duplicates_view},
             {Section::STORAGE, storage_view},   {Section::SEARCH, search_view}};
    for (const auto& [section, page] : views)
        stack->addWidget(page);
}

} // namespace brisolt
