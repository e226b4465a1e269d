/*
 * Builds the rename editor, turns its widgets into a RenameOperation and shows what that operation
 * would do to the listed files. Each edit leads to recompute_preview(), which checks the regular
 * expression, renews the cache of file facts if the list was replaced and builds the operation
 * afresh. Short lists are previewed at once; long ones, and operations that need photo data, go
 * through the PreviewRunner, and both ways end in _show_preview(). Combo box items, stack pages
 * and the constant arrays are tied together only by position, so they must change together.
 */
#include "ui/views/rename_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/files/rename_order.h"
#include "engine/files/rename_rules.h"
#include "engine/text/regex.h"
#include "ui/i18n.h"
#include "ui/views/page_parts.h"
#include "ui/views/preview_runner.h"
#include "ui/widgets/operation_preview.h"

namespace brisolt {

// Indexed by mode_combo's current item. The same positions pick the page of options_stack, and
// _show_regex_error() and build_operation() test them as plain numbers (0 prefix, 1 suffix, 2
// replace), so a reordering has to reach all of these places.
const char* const RenameView::MODES[5] = {"prefix", "suffix", "replace", "number", "custom"};
const char* const RenameView::ORDERS[4] = {"listed", "name", "modified", "size"};
const char* const RenameView::CASES[5] = {"keep", "lower", "upper", "title", "sentence"};
const char* const RenameView::TARGETS[3] = {"name", "extension", "both"};
const char* const RenameView::NO_CHANGE_TEXT =
    "Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.";

namespace {

/// Between a label and its field, in the mode row and on every option page alike (a nested
/// row would otherwise take the editor's spacing and a page's row the style's).
constexpr int OPTION_SPACING = 10;

// Like the other helpers here, returns a widget without a parent; it gets one when it is added to
// a layout that is installed on a widget.
QLabel* text_label(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

QSpinBox* spin_box(int minimum, int maximum, int value)
{
    auto* spin = new QSpinBox();
    // The range goes first because setValue() clamps to the range in force, and a new QSpinBox
    // only reaches from 0 to 99: a larger start value would be cut if the order were swapped.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QComboBox* combo_box(std::initializer_list<const char*> items, const char* description)
{
    auto* combo = new QComboBox();
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    // These share a row with other settings: at the smallest window the longest item is
    // cut rather than the row pushed out of the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    show_source_description(combo, QString::fromUtf8(description));
    return combo;
}

QCheckBox* check_box(const char* text, const char* description)
{
    auto* check = new QCheckBox(QString::fromUtf8(text));
    show_source_description(check, QString::fromUtf8(description));
    return check;
}

/// The item of `values` that `combo` shows.
const char* value_of(const QComboBox* combo, const char* const* values, int count)
{
    const int index = combo->currentIndex();
    // A combo without a selection reports -1; that, like an index past the array, falls back to
    // the first value. The caller passes the array's length, since it is not known here.
    return values[index >= 0 && index < count ? index : 0];
}

std::string text_of(const QLineEdit* input)
{
    // toStdString() gives UTF-8. Nothing is trimmed, so a blank typed at either end of a prefix
    // reaches the operation.
    return input->text().toStdString();
}

} // namespace

RenameView::RenameView(QWidget* parent)
    : FileBatchPage(QStringLiteral("Renombra archivos en lotes con prefijos, sufijos o patrones."),
                    {HandOff::ORGANIZE, HandOff::TRASH}, parent)
{
    // The order matters: _build_options() aligns its labels with _mode_label, which this call
    // sets, and _connect_editor() has to come last because it dereferences the widgets and the
    // runner made before it.
    _add_mode_row();
    editor_rows()->addWidget(_build_options());
    editor_rows()->addWidget(regex_error = make_field_error(nullptr));
    editor_rows()->addWidget(_build_extras());
    finish_editor(QStringLiteral("Aplicar renombrado"));
    show_source_description(clear_btn, QStringLiteral("Vacía la lista de archivos"));
    show_source_description(apply_btn,
                            QStringLiteral("Renombra los archivos como muestra la vista previa (Ctrl+Intro)"));
    // As a child object the runner is destroyed in the QObject base destructor, after this page's
    // own members, and then waits for a job still running. That works because a job holds its own
    // shared pointers to the list and the facts and does not reach into the page.
    _previews = new PreviewRunner(this);
    _connect_editor();
}

void RenameView::_add_mode_row()
{
    auto* mode_row = new QHBoxLayout();
    mode_row->setSpacing(OPTION_SPACING);
    auto* mode_label = text_label("Modo de renombrado:");
    mode_label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    mode_combo = new QComboBox();
    for (const char* item : {"Prefijo", "Sufijo", "Reemplazar texto", "Numeración", "Patrón personalizado"})
        mode_combo->addItem(QString::fromUtf8(item));
    mode_label->setBuddy(mode_combo); // the field's name for screen readers
    show_source_description(mode_combo, QStringLiteral("Cómo se forman los nombres nuevos"));
    mode_row->addWidget(mode_label);
    mode_row->addWidget(mode_combo, 1);
    editor_rows()->addLayout(mode_row);
    _mode_label = mode_label;
}

QWidget* RenameView::_build_options()
{
    options_stack = new QStackedWidget();
    prefix_input = _line_edit("Ej: foto_");
    suffix_input = _line_edit("Ej: _editada");
    find_input = _line_edit("Texto a buscar");
    replace_input = _line_edit("Texto de reemplazo");
    start_number = spin_box(0, 99999, 1);
    padding_spin = spin_box(1, 10, 2);
    show_source_description(start_number, QStringLiteral("Número del primer archivo de la lista"));
    show_source_description(padding_spin,
                            QStringLiteral("Cifras de cada número, completadas con ceros a la izquierda"));
    pattern_input = _line_edit("{name}_{number}{ext}");
    regex_check =
        check_box("Expresión regular", "Busca con una expresión regular; $1 en el reemplazo es el primer grupo");
    applies_combo = combo_box({"Nombre", "Extensión", "Nombre y extensión"}, "Parte del nombre donde se busca");
    prefix_applies_combo =
        combo_box({"Nombre", "Extensión", "Nombre y extensión"}, "Parte del nombre que recibe el prefijo");
    suffix_applies_combo =
        combo_box({"Nombre", "Extensión", "Nombre y extensión"}, "Parte del nombre que recibe el sufijo");
    step_spin = spin_box(1, 9999, 1);
    show_source_description(step_spin, QStringLiteral("Cuánto aumenta el número de un archivo al siguiente"));
    per_folder_check = check_box("Por carpeta", "La numeración empieza de nuevo en cada carpeta");
    date_tokens_check = check_box("Fechas", "El patrón también acepta {date} y {photo}");
    show_source_tooltip(
        pattern_input,
        QStringLiteral(
            "{name}: nombre · {ext}: extensión · {number}: número · {index}: posición. "
            "Con «Fechas»: {date} fecha de modificación, {photo} fecha de la foto (o de modificación); "
            "formato opcional: {date:%Y-%m-%d_%H%M%S} (%Y año, %m mes, %d día, %H hora, %M minuto, %S segundo)"));
    auto* hint = text_label("{name}, {number}, {ext}, {index}");
    hint->setObjectName(QStringLiteral("muted"));
    hint->setStyleSheet(QStringLiteral("font-size: 11px;"));

    // The first label of every page lines up with the mode's label, so that the fields
    // start at the same place whichever mode is chosen.
    QList<QLabel*> first_labels{_mode_label,           text_label("Prefijo:"),        text_label("Sufijo:"),
                                text_label("Buscar:"), text_label("Número inicial:"), text_label("Patrón:")};
    // Has to run before the minimum width of first_labels[3] is read for replace_gap below, or the
    // second row of the replace page would not line up with the first.
    align_labels(first_labels);
    // The replace page's second row has no label of its own: an empty one keeps its place.
    auto* replace_gap = new QLabel();
    replace_gap->setMinimumWidth(first_labels[3]->minimumWidth());
    // Overrides the policy set in combo_box(): these three are sized to their items instead of
    // being cut to eight characters.
    for (QComboBox* combo : {applies_combo, prefix_applies_combo, suffix_applies_combo})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Pages are added in the order of mode_combo's items, because the mode's index is passed
    // straight to setCurrentIndex(). Item 3, for example, must find the numbering page as the
    // fourth one added.
    options_stack->addWidget(_option_page({first_labels[1], prefix_input, text_label("En:"), prefix_applies_combo}));
    options_stack->addWidget(_option_page({first_labels[2], suffix_input, text_label("En:"), suffix_applies_combo}));
    // Two rows, so that both texts get room at the smallest window.
    auto* replace_page = new QWidget();
    auto* replace_rows = new QVBoxLayout(replace_page);
    replace_rows->setContentsMargins(0, 0, 0, 0);
    replace_rows->setSpacing(OPTION_SPACING);
    replace_rows->addWidget(_option_page({first_labels[3], find_input, text_label("Reemplazar:"), replace_input}));
    replace_rows->addWidget(_option_page({replace_gap, regex_check, text_label("En:"), applies_combo}, true));
    options_stack->addWidget(replace_page);
    options_stack->addWidget(_option_page({first_labels[4], start_number, text_label("Relleno:"), padding_spin,
                                           text_label("Paso:"), step_spin, per_folder_check},
                                          true));
    options_stack->addWidget(_option_page({first_labels[5], pattern_input, hint, date_tokens_check}));
    // Only the page shown counts for the height: the numbering page is shorter than the
    // text pages, and the stack must not jump when the mode changes.
    options_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return options_stack;
}

// These settings sit outside options_stack, so they stay visible and keep their values whichever
// mode is chosen.
QWidget* RenameView::_build_extras()
{
    order_combo = combo_box({"Como en la lista", "Nombre", "Fecha de modificación", "Tamaño"},
                            "Orden de los archivos antes de numerarlos");
    descending_check = check_box("Descendente", "Invierte el orden de numeración");
    case_combo = combo_box({"Sin cambios", "minúsculas", "MAYÚSCULAS", "Tipo Título", "Tipo oración"},
                           "Mayúsculas y minúsculas del nombre nuevo");
    case_target_combo = combo_box({"Nombre", "Extensión", "Nombre y extensión"}, "Parte del nombre que cambia");
    // Two rows, each as wide as its items: in one row the longer items of some languages
    // were cut at the smallest window.
    for (QComboBox* combo : {order_combo, case_combo, case_target_combo})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* page = new QWidget();
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(OPTION_SPACING);
    rows->addWidget(_option_page({text_label("Orden:"), order_combo, descending_check}, true));
    rows->addWidget(_option_page({text_label("Mayúsculas:"), case_combo, text_label("En:"), case_target_combo}, true));
    return page;
}

// Lays the widgets out in one row, in the order given. Rows without a line edit ask for the
// trailing stretch, which takes up the spare width so that their fields stay packed at the left.
QWidget* RenameView::_option_page(std::initializer_list<QWidget*> widgets, bool trailing_stretch)
{
    auto* page = new QWidget();
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(OPTION_SPACING);
    QLabel* caption = nullptr;
    for (QWidget* widget : widgets) {
        // Line edits alone get a stretch factor, so they share the width left over by labels,
        // combos and check boxes.
        row->addWidget(widget, qobject_cast<QLineEdit*>(widget) != nullptr ? 1 : 0);
        // A label names the field after it, also for screen readers.
        if (caption != nullptr && qobject_cast<QLabel*>(widget) == nullptr)
            caption->setBuddy(widget);
        // Becomes null after anything that is not a label, so a label is tied only to the widget
        // right behind it. In the numbering row, \"Paso:\" names step_spin, and per_folder_check
        // after it gets no label.
        caption = qobject_cast<QLabel*>(widget);
    }
    if (trailing_stretch)
        row->addStretch();
    return page;
}

QLineEdit* RenameView::_line_edit(const char* placeholder)
{
    auto* input = new QLineEdit();
    input->setPlaceholderText(QString::fromUtf8(placeholder));
    return input;
}

void RenameView::_connect_editor()
{
    connect(mode_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The page is switched here and not in recompute_preview(), which returns early when there
        // are no files; the options must follow the mode even then.
        options_stack->setCurrentIndex(index);
        recompute_preview();
    });
    // textChanged fires at each keystroke and also when code sets the text, so a programmatic
    // change refreshes the preview too.
    for (QLineEdit* input : {prefix_input, suffix_input, find_input, replace_input, pattern_input})
        connect(input, &QLineEdit::textChanged, this, &RenameView::recompute_preview);
    for (QSpinBox* spin : {start_number, padding_spin, step_spin})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &RenameView::recompute_preview);
    for (QComboBox* combo :
         {applies_combo, prefix_applies_combo, suffix_applies_combo, order_combo, case_combo, case_target_combo})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &RenameView::recompute_preview);
    for (QCheckBox* check : {regex_check, per_folder_check, date_tokens_check, descending_check})
        connect(check, &QCheckBox::toggled, this, &RenameView::recompute_preview);
    // The operation is built at the click, from the settings as they stand then, and not taken
    // from the last preview shown.
    connect(apply_btn, &QPushButton::clicked, this, [this] { Q_EMIT renameRequested(files(), build_operation()); });
    connect(_previews, &PreviewRunner::previewReady, this, [this](const Preview& computed) {
        // A list emptied meanwhile ("Limpiar", its last row removed) shows the drop page.
        if (!files().empty())
            _show_preview(computed);
    });
}

QWidget* RenameView::first_setting() const
{
    const QWidget* page = options_stack->currentWidget();
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if ((child->focusPolicy() & Qt::TabFocus) != 0)
            return child;
    return mode_combo;
}

// Copies the settings of every mode, including those on pages not shown; the mode field tells
// which of them count. With item 1 chosen, mode is \"suffix\" and applies_to comes from
// suffix_applies_combo, while the text typed for the prefix is still carried along. Only reads
// widgets, so it belongs on the GUI thread.
RenameOperation RenameView::build_operation() const
{
    RenameOperation operation;
    const int index = mode_combo->currentIndex();
    operation.mode = (index >= 0 && index < 5) ? MODES[index] : "prefix";
    operation.prefix = text_of(prefix_input);
    operation.suffix = text_of(suffix_input);
    operation.find_text = text_of(find_input);
    operation.replace_text = text_of(replace_input);
    operation.start_number = start_number->value();
    operation.padding = padding_spin->value();
    operation.custom_pattern = text_of(pattern_input);
    operation.use_regex = regex_check->isChecked();
    // Each text mode has its own choice of the part it changes.
    const QComboBox* target = index == 0 ? prefix_applies_combo : index == 1 ? suffix_applies_combo : applies_combo;
    operation.applies_to = value_of(target, TARGETS, 3);
    operation.step = step_spin->value();
    operation.number_per_folder = per_folder_check->isChecked();
    operation.date_tokens = date_tokens_check->isChecked();
    operation.order = value_of(order_combo, ORDERS, 4);
    operation.descending = descending_check->isChecked();
    operation.letter_case = value_of(case_combo, CASES, 5);
    operation.case_applies_to = value_of(case_target_combo, TARGETS, 3);
    return operation;
}

bool RenameView::preview_pending() const
{
    // Previews made on the spot leave this false, because recompute_preview() first drops any
    // outstanding request.
    return _previews->pending();
}

void RenameView::recompute_preview()
{
    // Comes before the check for an empty list, so that a bad expression is reported even when no
    // file has been added yet.
    _show_regex_error();
    if (files().empty())
        return;
    // Compares the pointers, not the paths. Since _facts_files keeps the old list alive, a new
    // list cannot turn up at the same address and be mistaken for it. The cache is replaced rather
    // than emptied, because a job on the runner's thread may still hold the old one.
    if (_facts_files != shared_files()) {
        // Another list, or the same files after a run: times read before may be stale.
        _facts = std::make_shared<FileFactsCache>();
        _facts_files = shared_files();
    }
    const RenameOperation operation = build_operation();
    // Photo metadata takes far longer to read than a listing: never on this thread.
    if (files().size() <= INLINE_PREVIEW_FILES && !rename_fact_needs(operation).photo) {
        _previews->drop(); // a longer list's preview still running is out of date
        _show_preview(engine().preview_rename_with_refusals(files(), operation, _facts.get()));
        return;
    }
    // Everything is captured by value: the list and the cache as shared pointers, the operation as
    // a copy. Capturing this and reading the widgets inside the job would touch them from the
    // wrong thread.
    _previews->request([files = shared_files(), operation, facts = _facts] {
        // An engine of the runner's thread; previews keep no state in it.
        return FileEngine().preview_rename_with_refusals(*files, operation, facts.get());
    });
}

void RenameView::_show_regex_error()
{
    QString error;
    // Item 2 is the replace mode. An expression left on its page while another mode is chosen
    // raises no message, and neither does an empty search text.
    if (mode_combo->currentIndex() == 2 && regex_check->isChecked() && !find_input->text().isEmpty()) {
        const Regex regex(text_of(find_input));
        if (!regex.ok())
            error = QString::fromStdString(regex_refusal(regex.error()));
        else if (const auto refused = regex.check_replacement(text_of(replace_input)))
            error = QString::fromStdString(replacement_refusal(*refused));
    }
    if (error.isEmpty()) {
        regex_error->hide();
        return;
    }
    show_engine_text(regex_error, error);
    regex_error->show();
}

// The common end of both preview paths. An empty list of pairs means that there is nothing to
// rename: Apply is disabled and the notice explains why. A single pair is enough to enable the
// button and hide the notice.
void RenameView::_show_preview(const Preview& shown)
{
    const PathPairs& pairs = shown.pairs;
    preview->set_preview(shown);
    set_apply_ready(!pairs.empty());
    if (pairs.empty())
        show_validation(NO_CHANGE_TEXT);
    else
        hide_validation();
}

} // namespace brisolt
