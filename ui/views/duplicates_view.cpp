/*
 * Shows the groups of a duplicate scan and turns the user's checks into requests for deletion,
 * linking or hand-off, which leave as signals. A result enters through show_results, which keeps
 * the full scan in _scanned, derives the shown groups in _result, and rebuilds marks, checks and
 * order to match. Widgets are built lazily from that state and write each toggle back to _checked,
 * so requests and totals read _checked and not the boxes. _checked, _references and _widget_of are
 * indexed by group number in _result, while _order maps a position on the page to that number.
 * Removals filter _scanned and pass through show_results again.
 */
#include "ui/views/duplicates_view.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/platform/path_equality.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/views/lazy_list.h"
#include "ui/views/page_parts.h"

namespace brisolt {
namespace {

/// Groups built when a result is shown, and again each time the user nears the end.
constexpr std::size_t GROUP_BATCH = 15;

constexpr ScanPageTexts TEXTS{"Encuentra y elimina archivos duplicados.",
                              "Carpeta a analizar:",
                              "Selecciona una carpeta",
                              "Elegir carpeta",
                              "Iniciar análisis",
                              "Analizando…",
                              "Buscando archivos duplicados",
                              "duplicates"};

/// Where checked copies can be sent.
const HandOffTargets TARGETS{HandOff::RENAME, HandOff::ORGANIZE, HandOff::TRASH};

/// `text` with its spaces made unbreakable, so that "273.9 KB" never splits across lines.
QString unbroken(QString text)
{
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

// Selects by object name because QLabel is itself a QFrame: a bare QFrame selector would put the
// border around the labels inside a group as well.
const char* const GROUP_SHEET =
    "QFrame#duplicateGroup { background: #f8f9fc; border: 1px solid #dfe4ec; border-radius: 8px; }";

/// Whether a path still names an entry (a broken link counts: it is still there).
bool still_exists(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // Only these two errors prove that the name is gone. Another one, such as permission denied,
    // leaves the question open, and the file then counts as still there so that it is not dropped
    // from the list.
    if (error)
        return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    return status.type() != std::filesystem::file_type::not_found;
}

} // namespace

// The criteria come first because finish_settings is handed the pointers to the widgets they
// create.
DuplicatesView::DuplicatesView(QWidget* parent) : ScanPage(TEXTS, parent)
{
    _build_criteria();
    finish_settings({{"recursive", recursive_check}, {"min_size", min_size_spin}, {"min_size_unit", min_size_unit}});
    add_results(_build_results());
}

void DuplicatesView::_build_criteria()
{
    QFrame* card = settings_card();
    auto* options = new QHBoxLayout;
    recursive_check = new QCheckBox(QStringLiteral("Búsqueda recursiva"), card);
    recursive_check->setChecked(true);
    options->addWidget(recursive_check);
    auto* min_size_label = new QLabel(QStringLiteral("Tamaño mínimo (bytes):"), card);
    options->addWidget(min_size_label);
    min_size_spin = new QSpinBox(card);
    min_size_label->setBuddy(min_size_spin); // the field's name for screen readers
    // QSpinBox holds an int, and 1,000,000,000 fits in one; larger thresholds are reached through
    // the unit chosen beside it.
    min_size_spin->setRange(0, 1000000000);
    min_size_spin->setValue(0);
    show_source_description(recursive_check, QStringLiteral("Incluye los archivos de las subcarpetas"));
    show_source_description(min_size_spin, QStringLiteral("Los archivos más pequeños no se comparan"));
    options->addWidget(min_size_spin);
    _build_unit_combo(options, min_size_label);
    options->addStretch();
    settings_rows()->addLayout(options);
    _build_folder_rows();
}

QWidget* DuplicatesView::_build_results()
{
    QVBoxLayout* layout = nullptr;
    results_frame = make_results_card(this, &summary_label, &layout);
    // The order of the groups and the export sit at the end of the summary's line, which
    // has the room; the action row is full.
    layout->removeWidget(summary_label);
    // The label has only left the layout, not its parent, so it can be placed in the new row. That
    // row then goes in at index 0, where the label was taken from the top of the card.
    QHBoxLayout* summary_row = _build_order_row();
    summary_row->insertWidget(0, summary_label, 1);
    summary_label->setMinimumWidth(1); // cut short rather than widen the page
    export_btn = new QPushButton(QStringLiteral("Exportar…"), results_frame);
    show_source_description(export_btn, QStringLiteral("Guarda los grupos en un archivo CSV o JSON"));
    connect(export_btn, &QPushButton::clicked, this, &DuplicatesView::_choose_export_file);
    summary_row->addWidget(export_btn);
    layout->insertLayout(0, summary_row);
    unreadable_label = make_unreadable_note(results_frame);
    layout->addWidget(unreadable_label);
    notice_label = show_plain(new QLabel(results_frame));
    notice_label->setObjectName(QStringLiteral("muted"));
    notice_label->setWordWrap(true);
    notice_label->hide();
    layout->addWidget(notice_label);
    _groups_area = make_list_area(results_frame, 8, &groups_container, &groups_layout);
    // Set once on the area, the sheet cascades to the group widgets, including those built in
    // later batches.
    _groups_area->setStyleSheet(QString::fromLatin1(GROUP_SHEET));
    _groups = new LazyList(_groups_area, GROUP_BATCH, this);
    add_menu_keys(_groups_area, [this] { _menu_from_keyboard(); });
    layout->addWidget(_groups_area, 1);
    layout->addLayout(_build_actions());
    return results_frame;
}

QHBoxLayout* DuplicatesView::_build_actions()
{
    // The selection rules on the left; what acts on the checked files on the right, after
    // their count, the delete button last.
    auto* actions = new QHBoxLayout;
    select_btn = new QPushButton(QStringLiteral("Seleccionar"), results_frame);
    select_btn->setMenu(_build_select_menu());
    show_source_description(select_btn, QStringLiteral("Marca las copias según una regla"));
    actions->addWidget(select_btn);
    // The count gives way before the page scrolls sideways: it breaks onto two lines.
    checked_label = new QLabel(results_frame);
    checked_label->setWordWrap(true);
    checked_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    checked_label->setObjectName(QStringLiteral("muted"));
    QSizePolicy keep_place = checked_label->sizePolicy();
    keep_place.setRetainSizeWhenHidden(true); // the buttons keep their size without results
    checked_label->setSizePolicy(keep_place);
    actions->addWidget(checked_label, 1); // takes the free width, right-aligned
    send_btn = make_send_button(
        TARGETS, [this](HandOff target) { _send_checked(target); }, results_frame);
    actions->addWidget(send_btn);
    link_btn = new QPushButton(QStringLiteral("Reemplazar por enlaces"), results_frame);
    // Stays off until _update_delete_button finds checked files and nothing that holds the action
    // back.
    link_btn->setEnabled(false);
    show_source_description(link_btn,
                            QStringLiteral("Convierte las copias marcadas en enlaces al archivo que se conserva"));
    actions->addWidget(link_btn);
    delete_btn = new QPushButton(QStringLiteral("Eliminar seleccionados"), results_frame);
    delete_btn->setProperty("danger", true);
    delete_btn->setEnabled(false);
    show_source_description(delete_btn, QStringLiteral("Envía a la papelera las copias marcadas"));
    actions->addWidget(delete_btn);
    connect(delete_btn, &QPushButton::clicked, this, &DuplicatesView::_delete_selected);
    connect(link_btn, &QPushButton::clicked, this, &DuplicatesView::_link_selected);
    return actions;
}

void DuplicatesView::request_scan()
{
    Q_EMIT scanRequested(folder());
}

void DuplicatesView::show_results(const DuplicateScanResult& result)
{
    // The argument may be our own _scanned (the reference folders changed).
    if (!_scanned || &result != &*_scanned)
        _scanned = result;
    // A separate copy, because reference groups are dropped from _result alone. With _scanned left
    // whole, those groups can return when the reference folders change.
    _result = _scanned;
    ++_shown_count; // a rule still reading applies to what was on show before
    _set_rule_pending(false);
    if (reference_folders().empty()) {
        _references = no_marks(_result->groups);
    } else {
        // Only with reference folders: the files' locations are read from the disk.
        KeepRequest request;
        request.reference_folders = reference_folders();
        request = resolve_request(std::move(request));
        const CopyFactsMap facts = read_copy_facts(*_result);
        drop_reference_groups(*_result, request, facts);
        // Computed after the drop, so that the marks line up with the groups that remain; the
        // checks below depend on these marks in turn.
        _references = reference_marks(_result->groups, request.reference_folders, facts);
    }
    _checked = default_checks(_result->groups, _references);
    // Reset first, or a larger size from the previous result would survive and shrink the new
    // bars. Sizes 10, 40 and 25 give 40.
    _largest = 0;
    for (const DuplicateGroup& group : _result->groups)
        _largest = std::max<std::int64_t>(_largest, group.size_bytes);
    // Hidden before the check for missing folders, so that an old notice goes away and a new one
    // is not hidden again.
    notice_label->hide();
    if (!_result->missing_roots.empty()) {
        QStringList missing;
        for (const auto& root : _result->missing_roots)
            missing << path_text(root);
        _show_notice(QStringLiteral("No se encontraron estas carpetas: %1"), {missing.join(QStringLiteral("; "))});
    }
    results_frame->show();
    _show_summary();
    show_unreadable_folders(unreadable_label, _result->unreadable_folders);
    // The combo index is cast straight to the enum, so the entries must stay in the order of the
    // GroupOrder values.
    _order = group_order(_result->groups, static_cast<GroupOrder>(order_combo->currentIndex()));
    _show_groups();
}

void DuplicatesView::_show_groups()
{
    _group_widgets.clear();
    // Sized before start is called, because the build callback writes into it by group number.
    _widget_of.assign(_result->groups.size(), nullptr);
    // The callback receives a position on the page and translates it: with _order {2, 0, 1},
    // position 0 builds group 2. It reads _order and _largest through this when a batch is built,
    // so both must keep describing the shown result.
    _groups->start(_order.size(), 8, [this](std::size_t position, QWidget* list) {
        return _add_group_widget(_order[position], _largest, list);
    });
    // Read after start, so that the public pointers follow the container and layout the list is
    // using now.
    groups_container = _groups->container();
    groups_layout = _groups->layout();
    _update_delete_button();
}

void DuplicatesView::blocked_changed()
{
    _update_delete_button();
}

void DuplicatesView::_update_delete_button()
{
    const bool shown = _result && !_result->groups.empty();
    const bool can_act = !blocked() && !_rule_pending;
    // Does not look at the checks: with none set the button can still be pressed, and
    // _delete_selected then emits nothing. Selecting and exporting ignore blocked(), since they
    // change no files of the groups.
    delete_btn->setEnabled(shown && can_act);
    select_btn->setEnabled(shown && !_rule_pending);
    export_btn->setEnabled(shown && !_rule_pending);
    // Counted from _checked, which also covers groups whose widgets have not been built.
    const CheckedTotal total = _result ? checked_total(_result->groups, _checked) : CheckedTotal{};
    send_btn->setEnabled(total.files > 0 && can_act);
    link_btn->setEnabled(total.files > 0 && can_act);
    show_source_text(checked_label, QStringLiteral("%1 archivos · %2"),
                     {QString::number(static_cast<qulonglong>(total.files)), unbroken(size_text(total.bytes))});
    checked_label->setVisible(shown);
}

PathList DuplicatesView::checked_paths() const
{
    PathList files;
    if (!_result)
        return files;
    // Walks the groups in page order, while g indexes _checked, _references and the result's
    // groups alike.
    for (const std::size_t g : _order) {
        for (std::size_t f = 0; f < _checked[g].size(); ++f) {
            if (_checked[g][f] && !_references[g][f])
                files.push_back(_result->groups[g].files[f]);
        }
    }
    return files;
}

void DuplicatesView::_send_checked(HandOff target)
{
    // The trash goes through _delete_selected, which first makes sure that a fully checked group
    // keeps a file.
    if (target == HandOff::TRASH) {
        _delete_selected();
        return;
    }
    const PathList files = checked_paths();
    if (!files.empty())
        Q_EMIT handOffRequested(files, target);
}

void DuplicatesView::_show_menu(std::size_t group, std::size_t file, const QPoint& global_pos)
{
    // The checked files when this one is checked, otherwise this file alone. A reference
    // file is opened or copied but never sent anywhere.
    if (_references[group][file]) {
        // Passes true where the other two calls pass blocked(), together with a handler that does
        // nothing, so no target can act on a reference file.
        popup_file_menu(
            {_result->groups[group].files[file]}, TARGETS, true, [](HandOff) {}, this, global_pos);
        return;
    }
    if (_checked[group][file]) {
        popup_file_menu(
            checked_paths(), TARGETS, blocked(), [this](HandOff target) { _send_checked(target); }, this, global_pos);
        return;
    }
    const PathList files{_result->groups[group].files[file]};
    // This file is not checked, so the request is emitted directly; _delete_selected would act on
    // the checked files instead. The handler holds its own copy of the list.
    popup_file_menu(
        files, TARGETS, blocked(),
        [this, files](HandOff target) {
            if (target == HandOff::TRASH)
                Q_EMIT deleteRequested(files);
            else
                Q_EMIT handOffRequested(files, target);
        },
        this, global_pos);
}

void DuplicatesView::_menu_from_keyboard()
{
    // g is a group number in _result, not a position on the page, which is what _show_menu
    // expects. Groups without a widget have no box that could hold the focus. The menu opens at
    // the middle of the focused box, as there is no pointer position to use.
    for (std::size_t g = 0; g < _widget_of.size(); ++g) {
        if (!_widget_of[g])
            continue;
        const QList<QCheckBox*>& boxes = _widget_of[g]->boxes();
        for (qsizetype f = 0; f < boxes.size(); ++f) {
            if (boxes[f]->hasFocus()) {
                _show_menu(g, static_cast<std::size_t>(f), boxes[f]->mapToGlobal(boxes[f]->rect().center()));
                return;
            }
        }
    }
}

void DuplicatesView::_show_summary()
{
    if (_result->groups.empty()) {
        show_source_text(summary_label, QStringLiteral("No se encontraron duplicados"));
        return;
    }
    show_source_text(summary_label, QStringLiteral("%1 grupos · %2 duplicados · %3 recuperables"),
                     {QString::number(static_cast<qulonglong>(_result->groups.size())),
                      QString::number(static_cast<qlonglong>(_result->total_duplicates())),
                      size_text(_result->total_wasted_bytes())});
}

QWidget* DuplicatesView::_add_group_widget(std::size_t index, std::int64_t largest, QWidget* list)
{
    // Takes the current checks, so a group built late shows what a rule or an earlier action
    // recorded for it.
    auto* widget =
        new DuplicateGroupWidget(_result->groups[index], largest, _checked[index], list, &_references[index]);
    const QList<QCheckBox*>& boxes = widget->boxes();
    for (qsizetype file = 0; file < boxes.size(); ++file) {
        // Connected after the constructor has set the starting states, so building a group does
        // not run this handler. The indices are captured by value and stay right as long as this
        // result is on show.
        connect(boxes[file], &QCheckBox::toggled, this, [this, index, file](bool on) {
            const auto f = static_cast<std::size_t>(file);
            _checked[index][f] = on && !_references[index][f];
            _update_delete_button();
        });
        QCheckBox* box = boxes[file];
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QCheckBox::customContextMenuRequested, this, [this, index, file, box](const QPoint& at) {
            _show_menu(index, static_cast<std::size_t>(file), box->mapToGlobal(at));
        });
    }
    _group_widgets.append(widget);
    _widget_of[index] = widget;
    return widget;
}

void DuplicatesView::show_all_groups()
{
    _groups->build_all();
}

void DuplicatesView::_delete_selected()
{
    if (!_result)
        return;
    // Runs before the paths are collected, so that no group is requested whole. A group of three
    // with all boxes checked loses the check of its first file, and the request carries the second
    // and third. A reference file is recorded as unchecked, so its group never matches here.
    for (std::size_t g = 0; g < _checked.size(); ++g) {
        std::vector<bool>& checks = _checked[g];
        if (!checks.empty() && std::all_of(checks.begin(), checks.end(), [](bool on) { return on; })) {
            // The record is changed directly because the group may not have a widget; when it has
            // one, its box is brought into line.
            checks.front() = false;
            if (_widget_of[g])
                _widget_of[g]->boxes().front()->setChecked(false);
        }
    }
    const PathList request = checked_paths();
    if (!request.empty())
        Q_EMIT deleteRequested(request);
}

void DuplicatesView::_link_selected()
{
    if (!_result)
        return;
    PathPairs request;
    for (const std::size_t g : _order) {
        const std::vector<bool>& checks = _checked[g];
        const PathList& files = _result->groups[g].files;
        // The copies become links of the first file left unchecked; a group checked whole
        // keeps its first file, as a deletion does.
        const auto kept = std::find(checks.begin(), checks.end(), false);
        // Checks {1,0,1} keep file 1 and give the pairs (0,1) and (2,1); checks {1,1} keep file 0
        // and give (1,0). A reference file is unchecked, so it can be the one kept.
        const std::size_t keep = kept == checks.end() ? 0 : static_cast<std::size_t>(kept - checks.begin());
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (checks[f] && !_references[g][f] && f != keep)
                request.emplace_back(files[f], files[keep]);
        }
    }
    if (!request.empty())
        Q_EMIT linkRequested(request);
}

void DuplicatesView::remove_files(const PathList& removed)
{
    const PathSet gone(removed.begin(), removed.end());
    // Passing true shows the result again even if no path matched, which also resets the checks.
    _keep_files([&gone](const std::filesystem::path& file) { return gone.count(file) == 0; }, true);
}

void DuplicatesView::remove_missing_files()
{
    // Passing false leaves the page and its checks untouched when no file has vanished.
    _keep_files(still_exists, false);
}

void DuplicatesView::_keep_files(const std::function<bool(const std::filesystem::path&)>& keep, bool always_reshow)
{
    if (!_scanned)
        return;
    // Starts from the full scan, so groups hidden by reference folders are filtered as well. The
    // copy carries over the other fields of the result, and only the groups are rebuilt.
    DuplicateScanResult remaining = *_scanned;
    bool changed = false;
    remaining.groups.clear();
    // Each group is taken by value: the partition reorders the copy, and _scanned stays intact
    // until show_results replaces it.
    for (DuplicateGroup group : _scanned->groups) {
        // Stable, so the remaining files keep their order, on which the choice of the first file
        // as the one to keep depends.
        const auto end = std::stable_partition(group.files.begin(), group.files.end(), keep);
        changed = changed || end != group.files.end();
        group.files.erase(end, group.files.end());
        // A single file is no longer a duplicate: a group of three that loses two files
        // disappears, one that loses a single file stays with two.
        if (group.files.size() > 1)
            remaining.groups.push_back(std::move(group));
    }
    if (changed || always_reshow)
        show_results(remaining);
}

} // namespace brisolt
