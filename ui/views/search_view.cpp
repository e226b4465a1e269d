#include "ui/views/search_view.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/platform/entry_size.h"
#include "engine/platform/path_equality.h"
#include "ui/i18n.h"
#include "ui/views/lazy_list.h"
#include "ui/views/page_parts.h"
#include "ui/views/row_selection.h"

namespace brisolt {
namespace {

/// Rows built when results are shown, and again each time the user nears the end.
constexpr std::size_t ROW_BATCH = 40;

constexpr ScanPageTexts TEXTS{"Busca archivos por nombre, extensión y tamaño.",
                              "Directorio de búsqueda:",
                              "Selecciona un directorio",
                              "Elegir directorio",
                              "Iniciar búsqueda",
                              "Buscando…",
                              "Buscando archivos",
                              "search"};

/// The current size of a file (links followed), however long its path; 0 when it cannot be
/// measured.
std::int64_t current_size(const std::filesystem::path& path)
{
    const std::optional<EntryStat> stat = EntrySizer::measure_path(path);
    return stat ? stat->size : 0;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QHBoxLayout* labelled_row(QLabel* label, QWidget* field, int stretch)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field, stretch);
    label->setBuddy(field); // the field's name for screen readers
    return row;
}

} // namespace

SearchView::SearchView(QWidget* parent) : ScanPage(TEXTS, parent)
{
    _build_criteria();
    finish_settings({{"name", name_input}, {"extension", ext_input}, {"min_kb", min_size}, {"max_mb", max_size}});
    add_results(_build_results());
}

void SearchView::_build_criteria()
{
    QFrame* card = settings_card();
    QVBoxLayout* layout = settings_rows();
    auto* name_label = new QLabel(QStringLiteral("Patrón de nombre:"), card);
    auto* ext_label = new QLabel(QStringLiteral("Extensión:"), card);
    auto* min_label = new QLabel(QStringLiteral("Tamaño mínimo (KB):"), card);
    // The fields of every row start where the folder field does.
    align_labels({folder_label(), name_label, ext_label, min_label});
    name_input = new QLineEdit(card);
    name_input->setPlaceholderText(QStringLiteral("Ej: *.jpg, foto*, report_??"));
    layout->addLayout(labelled_row(name_label, name_input, 1));
    ext_input = new QLineEdit(card);
    ext_input->setPlaceholderText(QStringLiteral("Ej: .jpg, .png (dejar vacío para todas)"));
    layout->addLayout(labelled_row(ext_label, ext_input, 1));

    auto* sizes = new QHBoxLayout;
    min_size = new QSpinBox(card);
    min_size->setRange(0, 1000000);
    max_size = new QSpinBox(card);
    max_size->setRange(0, 100000);
    max_size->setSpecialValueText(QStringLiteral("Sin límite"));
    show_source_description(min_size, QStringLiteral("Deja fuera los archivos más pequeños"));
    show_source_description(max_size, QStringLiteral("Deja fuera los archivos más grandes"));
    auto* max_label = new QLabel(QStringLiteral("Tamaño máximo (MB):"), card);
    min_label->setBuddy(min_size);
    max_label->setBuddy(max_size);
    sizes->addWidget(min_label);
    sizes->addWidget(min_size);
    sizes->addWidget(max_label);
    sizes->addWidget(max_size);
    sizes->addStretch();
    layout->addLayout(sizes);
}

QWidget* SearchView::_build_results()
{
    QVBoxLayout* layout = nullptr;
    results_frame = make_results_card(this, &summary_label, &layout);
    unreadable_label = make_unreadable_note(results_frame);
    layout->addWidget(unreadable_label);
    _results_area = make_list_area(results_frame, 4, &results_container, &results_layout);
    _rows = new LazyList(_results_area, ROW_BATCH, this);
    layout->addWidget(_results_area, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    send_btn = offer_files(
        _results_area, [this](std::size_t index) { return _shown_paths[index]; }, results_frame);
    actions->addWidget(send_btn);
    layout->addLayout(actions);
    return results_frame;
}

SearchCriteria SearchView::criteria() const
{
    SearchCriteria criteria;
    criteria.directory = folder();
    criteria.name_pattern = utf8(name_input->text());
    criteria.extension = utf8(ext_input->text());
    criteria.min_size_kb = min_size->value();
    criteria.max_size_mb = max_size->value();
    return criteria;
}

void SearchView::request_scan()
{
    Q_EMIT searchRequested(criteria());
}

void SearchView::show_results(const PathList& results, std::int64_t unreadable_folders)
{
    _results = results;
    _unreadable_folders = unreadable_folders;
    results_frame->show();
    show_unreadable_folders(unreadable_label, unreadable_folders);
    _shown_paths.clear();
    std::vector<std::int64_t> sizes;
    if (_results.empty())
        show_source_text(summary_label, QStringLiteral("No se encontraron archivos"));
    else
        sizes = _measure_and_summarise();
    const std::int64_t largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    file_selection()->reset(_shown_paths.size());
    _rows->start(_shown_paths.size(), 4, [this, sizes, largest](std::size_t index, QWidget* list) {
        QFrame* row = make_size_row(_shown_paths[index], sizes[index], largest, 240, 75, list);
        file_selection()->attach(row, index);
        return row;
    });
    results_container = _rows->container();
    results_layout = _rows->layout();
}

std::vector<std::int64_t> SearchView::_measure_and_summarise()
{
    std::int64_t total = 0;
    std::vector<std::int64_t> shown_sizes;
    for (std::size_t i = 0; i < _results.size(); ++i) {
        const std::int64_t size = current_size(_results[i]);
        total += size;
        if (i < MAX_VISIBLE_RESULTS) {
            shown_sizes.push_back(size);
            _shown_paths.push_back(_results[i]);
        }
    }
    const QString count = QString::number(static_cast<qulonglong>(_results.size()));
    if (_results.size() > MAX_VISIBLE_RESULTS)
        show_source_text(summary_label, QStringLiteral("%1 archivos · %2 · mostrando los primeros %3"),
                         {count, size_text(total), QString::number(MAX_VISIBLE_RESULTS)});
    else
        show_source_text(summary_label, QStringLiteral("%1 archivos · %2"), {count, size_text(total)});
    return shown_sizes;
}

void SearchView::show_all_rows()
{
    _rows->build_all();
}

void SearchView::remove_files(const PathList& removed)
{
    if (results_frame->isHidden() || removed.empty())
        return;
    const PathSet gone(removed.begin(), removed.end());
    PathList remaining;
    std::copy_if(_results.begin(), _results.end(), std::back_inserter(remaining),
                 [&gone](const std::filesystem::path& file) { return gone.count(file) == 0; });
    if (remaining.size() != _results.size())
        show_results(remaining, _unreadable_folders);
}

} // namespace brisolt
