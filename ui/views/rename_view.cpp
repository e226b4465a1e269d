#include "ui/views/rename_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/views/file_selection.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/operation_preview.h"

namespace brisolt {

const char* const RenameView::MODES[5] = {"prefix", "suffix", "replace", "number", "custom"};
const char* const RenameView::NO_CHANGE_TEXT =
    "Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.";

namespace {

QLabel* text_label(const char* text, QWidget* parent = nullptr)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

QSpinBox* spin_box(int minimum, int maximum, int value)
{
    auto* spin = new QSpinBox();
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

std::string text_of(const QLineEdit* input)
{
    return input->text().toStdString();
}

} // namespace

RenameView::RenameView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(16);
    auto* title = text_label("Renombrar", this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* subtitle = text_label("Renombra archivos en lotes con prefijos, sufijos o patrones.", this);
    subtitle->setObjectName(QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(subtitle);

    stack = new QStackedWidget(this);
    stack->addWidget(_build_drop_page());
    stack->addWidget(_build_editor_page());
    column->addWidget(stack, 1);
    _connect_editor();
}

QWidget* RenameView::_build_drop_page()
{
    drop_page = new QWidget();
    auto* layout = new QVBoxLayout(drop_page);
    layout->setAlignment(Qt::AlignCenter);
    drop_zone = new FileDropZone(drop_page);
    layout->addWidget(drop_zone);
    connect(drop_zone, &FileDropZone::filesSelected, this, &RenameView::add_files);
    connect(drop_zone, &FileDropZone::folderSelected, this,
            [this](const std::filesystem::path& folder) { add_files(regular_files_in(folder)); });
    return drop_page;
}

QWidget* RenameView::_build_editor_page()
{
    editor_page = new QWidget();
    auto* rows = new QVBoxLayout(editor_page);
    rows->setSpacing(12);

    auto* mode_row = new QHBoxLayout();
    auto* mode_label = text_label("Modo de renombrado:");
    mode_label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    mode_combo = new QComboBox();
    for (const char* item : {"Prefijo", "Sufijo", "Reemplazar texto", "Numeración", "Patrón personalizado"})
        mode_combo->addItem(QString::fromUtf8(item));
    mode_row->addWidget(mode_label);
    mode_row->addWidget(mode_combo, 1);
    rows->addLayout(mode_row);
    rows->addWidget(_build_options());

    preview = new OperationPreview();
    preview->set_title(QStringLiteral("Vista previa"));
    rows->addWidget(preview, 1);

    validation_label = new QLabel();
    validation_label->setStyleSheet(QStringLiteral("color: #b42318; font-size: 12px;"));
    validation_label->setWordWrap(true);
    validation_label->hide();
    rows->addWidget(validation_label);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    clear_btn = new QPushButton(QStringLiteral("Limpiar"));
    add_btn = new QPushButton(QStringLiteral("Elegir archivos"));
    apply_btn = new QPushButton(QStringLiteral("Aplicar renombrado"));
    apply_btn->setProperty("primary", true);
    apply_btn->setEnabled(false);
    for (QPushButton* button : {clear_btn, add_btn, apply_btn})
        buttons->addWidget(button);
    rows->addLayout(buttons);
    return editor_page;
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
    pattern_input = _line_edit("{name}_{number}{ext}");
    auto* hint = text_label("{name}, {number}, {ext}, {index}");
    hint->setObjectName(QStringLiteral("muted"));
    hint->setStyleSheet(QStringLiteral("font-size: 11px;"));

    options_stack->addWidget(_option_page({text_label("Prefijo:"), prefix_input}));
    options_stack->addWidget(_option_page({text_label("Sufijo:"), suffix_input}));
    options_stack->addWidget(
        _option_page({text_label("Buscar:"), find_input, text_label("Reemplazar:"), replace_input}));
    options_stack->addWidget(
        _option_page({text_label("Número inicial:"), start_number, text_label("Relleno:"), padding_spin}, true));
    options_stack->addWidget(_option_page({text_label("Patrón:"), pattern_input, hint}));
    // Only the page shown counts for the height: the numbering page is shorter than the
    // text pages, and the stack must not jump when the mode changes.
    options_stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return options_stack;
}

QWidget* RenameView::_option_page(std::initializer_list<QWidget*> widgets, bool trailing_stretch)
{
    auto* page = new QWidget();
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        row->addWidget(widget, qobject_cast<QLineEdit*>(widget) != nullptr ? 1 : 0);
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
        options_stack->setCurrentIndex(index);
        _recompute_preview();
    });
    for (QLineEdit* input : {prefix_input, suffix_input, find_input, replace_input, pattern_input})
        connect(input, &QLineEdit::textChanged, this, &RenameView::_recompute_preview);
    for (QSpinBox* spin : {start_number, padding_spin})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &RenameView::_recompute_preview);
    connect(preview, &OperationPreview::removeRequested, this, &RenameView::_remove_file);
    connect(clear_btn, &QPushButton::clicked, this, &RenameView::_clear);
    connect(add_btn, &QPushButton::clicked, this, &RenameView::_choose_files);
    connect(apply_btn, &QPushButton::clicked, this, [this] { Q_EMIT renameRequested(_files, build_operation()); });
}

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
    return operation;
}

void RenameView::add_files(const PathList& files)
{
    PathList kept = regular_files(files);
    if (kept.empty())
        return;
    _files = std::move(kept);
    stack->setCurrentWidget(editor_page);
    Q_EMIT filesSelected(_files);
    _recompute_preview();
}

void RenameView::set_busy(bool busy)
{
    editor_page->setEnabled(!busy);
    if (!busy)
        _recompute_preview();
}

void RenameView::_recompute_preview()
{
    if (_files.empty())
        return;
    const PathPairs pairs = _engine.preview_rename(_files, build_operation());
    preview->set_preview(pairs);
    apply_btn->setEnabled(!pairs.empty());
    if (pairs.empty())
    {
        set_source_text(validation_label, QString::fromUtf8(NO_CHANGE_TEXT));
        validation_label->show();
    }
    else
    {
        validation_label->hide();
        set_source_text(validation_label, QString());
    }
}

void RenameView::_choose_files()
{
    const QStringList chosen = file_dialogs().open_files(this, QStringLiteral("Elegir archivos"));
    if (!chosen.isEmpty())
        add_files(paths_from_local_files(chosen));
}

void RenameView::_clear()
{
    _files.clear();
    preview->clear();
    apply_btn->setEnabled(false);
    validation_label->hide();
    stack->setCurrentWidget(drop_page);
}

void RenameView::_remove_file(const std::filesystem::path& file)
{
    if (!remove_path(_files, file))
        return;
    if (_files.empty())
        _clear();
    else
        _recompute_preview();
}

} // namespace brisolt
