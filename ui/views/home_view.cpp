/*
 * Builds the scrolling landing page and turns what happens on it into two signals. The constructor
 * puts the content in a scroll area; the content stacks the headline labels, the drop zone and the
 * cards made from TOOLS. A card click leaves as navigateRequested, dropped files leave as
 * filesSelected, and a folder is listed first so that it leaves as files too.
 */
#include "ui/views/home_view.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/views/file_selection.h"
#include "ui/widgets/file_drop_zone.h"

namespace brisolt {

// _add_cards writes cards[index] for each entry here, so the `cards` array must be at least as
// long as this table: a sixth tool means raising both sizes in the header.
const std::array<ToolCard, 5> HomeView::TOOLS{{
    {Section::RENAME, "Renombrar", "Renombra archivos en lotes con prefijos, sufijos o patrones."},
    {Section::ORGANIZE, "Organizar", "Organiza archivos por extensión o categoría."},
    {Section::DUPLICATES, "Duplicados", "Encuentra y elimina archivos duplicados."},
    {Section::STORAGE, "Almacenamiento", "Analiza el uso de almacenamiento."},
    {Section::SEARCH, "Buscar", "Busca archivos por nombre, extensión y tamaño."},
}};

namespace {

QLabel* role_label(const char* text, const char* object_name, QWidget* parent, bool wrap = false)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setWordWrap(wrap);
    return label;
}

} // namespace

HomeView::HomeView(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(_build_content());
    outer->addWidget(scroll);
}

QWidget* HomeView::_build_content()
{
    // Has no parent at first; the scroll area takes ownership when the constructor passes it to
    // setWidget.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(24);
    column->addWidget(role_label("TU ESPACIO DE ARCHIVOS", "eyebrow", content));
    column->addWidget(role_label("Organiza tus archivos sin complicaciones", "heroTitle", content, true));
    column->addWidget(role_label("Elige una herramienta o suelta archivos para comenzar.", "muted", content, true));
    column->addSpacing(8);
    drop_zone = new FileDropZone(content);
    column->addWidget(drop_zone);
    column->addSpacing(8);
    column->addWidget(role_label("Herramientas", "sectionTitle", content));
    _add_cards(column);
    column->addStretch();

    // Signal to signal: the zone's list goes out as it came, with no filtering on the way.
    connect(drop_zone, &FileDropZone::filesSelected, this, &HomeView::filesSelected);
    connect(drop_zone, &FileDropZone::folderSelected, this, &HomeView::_on_folder);
    return content;
}

void HomeView::_add_cards(QVBoxLayout* column)
{
    auto* cards_column = new QVBoxLayout();
    cards_column->setSpacing(10);
    for (std::size_t index = 0; index < TOOLS.size(); ++index) {
        const ToolCard& tool = TOOLS[index];
        auto* card =
            new QPushButton(QString::fromUtf8(tool.title) + QLatin1Char('\n') + QString::fromUtf8(tool.description));
        card->setProperty("toolCard", true);
        // Read as its title, then what it does, rather than as its two lines at once.
        show_source_name(card, QString::fromUtf8(tool.title));
        show_source_description(card, QString::fromUtf8(tool.description));
        card->setMinimumHeight(70);
        // Copied so that each lambda holds its own section after the loop has moved on.
        const Section section = tool.section;
        connect(card, &QPushButton::clicked, this, [this, section] { Q_EMIT navigateRequested(section); });
        cards_column->addWidget(card);
        cards[index] = card;
    }
    column->addLayout(cards_column);
}

void HomeView::_on_folder(const std::filesystem::path& folder)
{
    // Listed on the GUI thread, before the call returns. An empty or unlistable folder emits
    // nothing; one with two files and a subfolder emits the two files.
    const PathList files = regular_files_in(folder);
    if (!files.empty())
        Q_EMIT filesSelected(files);
}

} // namespace brisolt
