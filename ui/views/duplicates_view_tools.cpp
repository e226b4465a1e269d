// The tools of the Duplicates page around its groups: the minimum size's unit, the
// reference folders, the order of the groups, the selection rules and the export.
#include "ui/views/duplicates_view.h"

#include <array>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

#include "engine/duplicates/digest_cache.h"
#include "engine/duplicates/duplicate_export.h"
#include "engine/duplicates/scan_exclusions.h"
#include "engine/platform/atomic_file.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/section_memory.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/eliding_label.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/folder_list_row.h"

namespace brisolt {
namespace {

/// The units of the minimum size, in the order of their combo box.
struct SizeUnit
{
    const char* name;
    std::int64_t bytes;
};
// The row chosen in the combo box is used directly as an index here, so entries and rows must stay
// in step. Bytes has to stay first, because the label's handler takes index 0 to mean bytes.
constexpr std::array<SizeUnit, 3> SIZE_UNITS{{{"bytes", 1}, {"KB", 1024}, {"MB", 1024 * 1024}}};

/// The orders of the groups, in the order of their combo box (and of GroupOrder).
constexpr std::array<const char*, 4> ORDERS{
    {"Orden del análisis", "Espacio recuperable", "Tamaño de cada archivo", "Número de copias"}};

const FolderListTexts REFERENCES{"Carpetas de referencia:",      "Sus archivos nunca se marcan ni se eliminan",
                                 "Quitar carpeta de referencia", "Quita la carpeta de referencia elegida",
                                 "Añadir carpeta de referencia", "reference_folders"};
const FolderListTexts MORE_FOLDERS{"Más carpetas:",
                                   "Se analizan junto con la carpeta elegida",
                                   "Quitar carpeta a analizar",
                                   "Quita la carpeta elegida del análisis",
                                   "Añadir carpeta a analizar",
                                   "more_folders"};
const char* const CSV_FILTER = "CSV (*.csv)";
// _choose_export_file() recognises this filter by the lower-case "json" in its pattern. The search
// is case-sensitive, so the capitals in front would not match, and a translation has to keep the
// pattern.
const char* const JSON_FILTER = "JSON (*.json)";

} // namespace

// The signal is connected after the units are added, because adding the first one selects row 0
// and would already run the handler. The handler keeps a plain pointer to the label, which must
// therefore live as long as the connection.
void DuplicatesView::_build_unit_combo(QHBoxLayout* options, QLabel* min_size_label)
{
    min_size_unit = new QComboBox(settings_card());
    for (const SizeUnit& unit : SIZE_UNITS)
        min_size_unit->addItem(QString::fromUtf8(unit.name));
    show_source_name(min_size_unit, QStringLiteral("Unidad del tamaño mínimo"));
    show_source_description(min_size_unit, QStringLiteral("Bytes, KB o MB"));
    // The label names the unit while it is bytes, as it always did; with another unit the
    // combo box beside it says which.
    connect(min_size_unit, qOverload<int>(&QComboBox::currentIndexChanged), this, [min_size_label](int index) {
        show_source_text(min_size_label,
                         index == 0 ? QStringLiteral("Tamaño mínimo (bytes):") : QStringLiteral("Tamaño mínimo:"));
    });
    options->addWidget(min_size_unit);
}

// Turns the number and its unit into bytes: 5 with KB chosen gives 5 * 1024 = 5120.
std::int64_t DuplicatesView::min_size_bytes() const
{
    // A combo box without a selection reports -1, which counts as bytes here instead of turning
    // into a huge index.
    const int index = std::max(0, min_size_unit->currentIndex());
    // The cast comes before the multiplication so that large values fit: 3000 MB is 3,145,728,000
    // bytes, more than a 32-bit int can hold.
    return static_cast<std::int64_t>(min_size_spin->value()) * SIZE_UNITS.at(static_cast<std::size_t>(index)).bytes;
}

void DuplicatesView::_build_folder_rows()
{
    // One line each, so the groups keep the height.
    QFrame* card = settings_card();
    auto* more = new QHBoxLayout;
    more_folders_row = new FolderListRow(QStringLiteral("duplicates"), MORE_FOLDERS, card, more);
    settings_rows()->addLayout(more);

    auto* exclude = new QHBoxLayout;
    auto* exclude_label = new QLabel(QStringLiteral("Excluir:"), card);
    exclude->addWidget(exclude_label);
    exclude_input = new QLineEdit(card);
    exclude_input->setPlaceholderText(QStringLiteral("Patrones separados por «;», p. ej. *.tmp; node_modules/"));
    exclude_label->setBuddy(exclude_input);
    show_source_description(
        exclude_input, QStringLiteral("Nombres de archivo que no se comparan; con «/», carpetas que no se recorren"));
    // Restored before the signal is connected, so loading the remembered text does not store it
    // again. Later edits are remembered at once, without waiting for a scan.
    exclude_input->setText(recall(QStringLiteral("duplicates"), QStringLiteral("exclude")).toString());
    connect(exclude_input, &QLineEdit::textChanged, this,
            [](const QString& text) { remember(QStringLiteral("duplicates"), QStringLiteral("exclude"), text); });
    exclude->addWidget(exclude_input, 1);
    settings_rows()->addLayout(exclude);

    auto* references = new QHBoxLayout;
    reference_row = new FolderListRow(QStringLiteral("duplicates"), REFERENCES, card, references);
    settings_rows()->addLayout(references);
    // A change of the reference folders passes the kept scan to show_results() again instead of
    // starting a new one.
    connect(reference_row, &FolderListRow::foldersChanged, this, [this] {
        if (_scanned)
            show_results(*_scanned);
    });
}

const PathList& DuplicatesView::reference_folders() const
{
    return reference_row->folders();
}

void DuplicatesView::set_reference_folders(const PathList& folders)
{
    reference_row->set_folders(folders);
}

DuplicateScanOptions DuplicatesView::scan_options() const
{
    DuplicateScanOptions options;
    options.roots.push_back(folder());
    for (const auto& root : more_folders_row->folders())
        options.roots.push_back(root);
    options.recursive = recursive_check->isChecked();
    options.min_size = min_size_bytes();
    // The text "*.tmp; node_modules/ ; ;" gives two patterns, "*.tmp" and "node_modules/". The
    // split drops the empty last part, but the part holding a single space survives it and is
    // dropped by the test after trimming.
    for (const QString& pattern : exclude_input->text().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QByteArray bytes = pattern.trimmed().toUtf8();
        if (!bytes.isEmpty())
            add_exclusion(options, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    options.cache_file = default_digest_cache_file();
    return options;
}

QHBoxLayout* DuplicatesView::_build_order_row()
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Ordenar:"), results_frame);
    row->addWidget(label);
    order_combo = new QComboBox(results_frame);
    for (const char* order : ORDERS)
        order_combo->addItem(QString::fromUtf8(order));
    label->setBuddy(order_combo);
    show_source_description(order_combo, QStringLiteral("El orden en que se listan los grupos"));
    row->addWidget(order_combo);
    connect(order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { set_group_order(static_cast<GroupOrder>(index)); });
    return row;
}

// Works in two passes so that the box and the groups agree whoever calls. With the box on row 0, a
// call for row 2 just moves the box; its signal calls back with 2, the indexes now match, and the
// groups are ordered once. A choice made in the box starts at the second pass.
void DuplicatesView::set_group_order(GroupOrder order)
{
    const int index = static_cast<int>(order);
    if (order_combo->currentIndex() != index) {
        order_combo->setCurrentIndex(index); // comes back here through the signal
        return;
    }
    if (!_result)
        return;
    // _order lists positions in _result->groups, and the groups themselves do not move. _checked
    // is indexed by the same positions, so the marks stay valid when the order changes.
    _order = group_order(_result->groups, order);
    _show_groups();
}

QMenu* DuplicatesView::_build_select_menu()
{
    auto* menu = new QMenu(this);
    // Built as it opens, in the language of that moment.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // Without this, the actions of earlier openings would pile up. Clearing also deletes the
        // actions the menu owns, and their connections with them.
        menu->clear();
        const std::pair<const char*, KeepRule> rules[] = {
            {"Conservar el más reciente", KeepRule::NEWEST},
            {"Conservar el más antiguo", KeepRule::OLDEST},
            {"Conservar la ruta más corta", KeepRule::SHORTEST_PATH},
            {"Conservar la ruta más larga", KeepRule::LONGEST_PATH},
        };
        for (const auto& [text, rule] : rules) {
            // A C++17 lambda cannot capture a structured binding by name, so the rule is copied
            // into a plain variable first.
            const KeepRule chosen = rule;
            connect(menu->addAction(brisolt::tr(QString::fromUtf8(text))), &QAction::triggered, this,
                    [this, chosen] { apply_rule(chosen); });
        }
        connect(menu->addAction(brisolt::tr(QStringLiteral("Conservar la copia de una carpeta…"))), &QAction::triggered,
                this, &DuplicatesView::_choose_keep_folder);
        menu->addSeparator();
        connect(menu->addAction(brisolt::tr(QStringLiteral("Desmarcar todo"))), &QAction::triggered, this,
                &DuplicatesView::uncheck_all);
        connect(menu->addAction(brisolt::tr(QStringLiteral("Invertir selección"))), &QAction::triggered, this,
                &DuplicatesView::invert_checks);
    });
    return menu;
}

void DuplicatesView::_choose_keep_folder()
{
    const QString chosen =
        file_dialogs().existing_directory(this, brisolt::tr(QStringLiteral("Elegir carpeta a conservar")));
    if (!chosen.isEmpty())
        apply_rule(KeepRule::IN_FOLDER, chosen_folder_path(chosen));
}

// Returns before the marks change; _finish_rule() sets them later. A call made while another rule
// is pending is dropped, not queued.
void DuplicatesView::apply_rule(KeepRule rule, const std::filesystem::path& keep_folder)
{
    if (!_result || _rule_pending)
        return;
    KeepRequest request;
    request.rule = rule;
    request.keep_folder = keep_folder;
    request.reference_folders = reference_folders();
    // Reading every file's times can take seconds on large results: it runs on a pool
    // thread with a copy of the groups, and the outcome comes back through the event loop.
    auto groups = std::make_shared<const DuplicateScanResult>(*_result);
    // Identifies the results the rule was started for. The selection is computed from a copy of
    // those groups and fits no others, so it is dropped if the number has changed by the time it
    // arrives.
    const std::uint64_t shown = _shown_count;
    _set_rule_pending(true);
    // The view may be destroyed while the thread works, so the thread just carries the QPointer
    // along, and it is tested back on the GUI thread. The groups and the selection travel as
    // shared pointers, so copying the lambdas does not copy them.
    QThreadPool::globalInstance()->start([groups, request, shown, view = QPointer<DuplicatesView>(this)] {
        auto selection = std::make_shared<const KeepSelection>(
            select_copies(*groups, resolve_request(request), read_copy_facts(*groups)));
        // qApp is the receiver so that the call does not need the view to exist. It lives in the
        // GUI thread, so a call from the pool thread is queued there.
        QMetaObject::invokeMethod(qApp, [selection, shown, view] {
            if (view && view->_shown_count == shown)
                view->_finish_rule(*selection);
        });
    });
}

void DuplicatesView::_set_rule_pending(bool pending)
{
    // Qt keeps override cursors on a stack, so sets and restores must pair up. Two calls with true
    // would otherwise push two busy cursors, and one call with false would leave one showing.
    if (pending == _rule_pending)
        return;
    _rule_pending = pending;
    // Marks changed by hand meanwhile would be lost, since _finish_rule() replaces them all.
    _groups_area->setEnabled(!pending);
    if (pending)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    _update_delete_button();
}

// Replaces all earlier marks, also those set by hand. The notice counts the unmatched groups and
// the vanished files, and is hidden when there are none.
void DuplicatesView::_finish_rule(const KeepSelection& selection)
{
    _set_rule_pending(false);
    _checked = checks_from_selection(_result->groups, selection);
    _show_checks();
    const auto unmatched = QString::number(static_cast<qulonglong>(selection.unmatched_groups.size()));
    const auto vanished = QString::number(static_cast<qulonglong>(selection.vanished.size()));
    // The combined case comes first because either single test would also hold for it and leave
    // out the other number. With 2 unmatched groups and 0 vanished files, the second branch
    // reports just the 2.
    if (!selection.unmatched_groups.empty() && !selection.vanished.empty())
        _show_notice(QStringLiteral("%1 grupos sin copia en la carpeta elegida y %2 archivos que ya no existen quedan "
                                    "sin marcar."),
                     {unmatched, vanished});
    else if (!selection.unmatched_groups.empty())
        _show_notice(QStringLiteral("%1 grupos sin copia en la carpeta elegida quedan sin marcar."), {unmatched});
    else if (!selection.vanished.empty())
        _show_notice(QStringLiteral("%1 archivos que ya no existen quedan sin marcar."), {vanished});
    else
        notice_label->hide();
}

void DuplicatesView::uncheck_all()
{
    if (!_result)
        return;
    _checked = no_marks(_result->groups);
    _show_checks();
}

void DuplicatesView::invert_checks()
{
    if (!_result)
        return;
    // Qualified to reach the free function: inside the class, the plain name finds this member
    // first, and it takes no arguments.
    brisolt::invert_checks(_checked, _references);
    _show_checks();
}

// Copies the marks from _checked to the boxes. Box f of group g shows _checked[g][f], so a
// widget's boxes must be in file order and must not outnumber the group's marks.
void DuplicatesView::_show_checks()
{
    for (std::size_t g = 0; g < _widget_of.size(); ++g) {
        // A group can be without a widget. Its marks still stand in _checked, and the export reads
        // them from there.
        if (!_widget_of[g])
            continue;
        const QList<QCheckBox*>& boxes = _widget_of[g]->boxes();
        for (qsizetype f = 0; f < boxes.size(); ++f) {
            // One count at the end, not one per box.
            const QSignalBlocker quiet(boxes[f]);
            boxes[f]->setChecked(_checked[g][static_cast<std::size_t>(f)]);
        }
    }
    _update_delete_button();
}

void DuplicatesView::_show_notice(const QString& source, const QStringList& args)
{
    show_source_text(notice_label, source, args);
    notice_label->show();
}

// The chosen filter matters when the name ends in neither known extension: "grupos" with the JSON
// filter becomes "grupos.json", and "grupos.txt" with the CSV filter becomes "grupos.txt.csv". A
// typed .csv or .json wins over the filter.
void DuplicatesView::_choose_export_file()
{
    const QString filters =
        brisolt::tr(QString::fromUtf8(CSV_FILTER)) + QStringLiteral(";;") + brisolt::tr(QString::fromUtf8(JSON_FILTER));
    QString chosen_filter;
    QString chosen =
        file_dialogs().save_file(this, brisolt::tr(QStringLiteral("Exportar grupos")), filters, &chosen_filter);
    if (chosen.isEmpty())
        return;
    // A name typed without an extension takes the chosen filter's.
    if (!chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
        !chosen.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        chosen += chosen_filter.contains(QStringLiteral("json")) ? QStringLiteral(".json") : QStringLiteral(".csv");
    export_groups(chosen_folder_path(chosen));
}

// Returns true only after a successful write. Without a result it returns false and shows no
// notice, while a failed write shows the system's message.
bool DuplicatesView::export_groups(const std::filesystem::path& file)
{
    if (!_result)
        return false;
    std::vector<ExportedGroup> groups;
    groups.reserve(_order.size());
    // Follows the order of the groups on the page, not that of the scan. The entries point into
    // _result, which must stay unchanged until the bytes are built.
    for (const std::size_t g : _order)
        groups.push_back({&_result->groups[g], _checked[g]});
    // The extension alone picks the format: .json in upper or lower case gives JSON, and anything
    // else, even no extension, gives CSV.
    const bool json =
        QString::fromStdString(file.extension().string()).compare(QStringLiteral(".json"), Qt::CaseInsensitive) == 0;
    const std::string bytes = json ? duplicates_json(groups) : duplicates_csv(groups);
    const std::error_code error = write_file_atomically(file, bytes);
    if (error) {
        _show_notice(QStringLiteral("No se pudo exportar a %1: %2"),
                     {path_text(file), QString::fromLocal8Bit(error.message().c_str())});
        return false;
    }
    _show_notice(QStringLiteral("Grupos exportados a %1"), {path_text(file)});
    return true;
}

} // namespace brisolt
