#include "ui/views/organize_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/views/file_selection.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/operation_preview.h"

namespace brisolt {

const char* const OrganizeView::NO_TARGET_TEXT = "Selecciona una carpeta de destino.";
const char* const OrganizeView::NO_CHANGE_TEXT = "No hay cambios: los archivos ya están en el destino seleccionado.";

namespace {

QLabel* bold_label(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

OrganizeView::OrganizeView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Organizar"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* subtitle = new QLabel(QStringLiteral("Organiza archivos por extensión o categoría."), this);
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

QWidget* OrganizeView::_build_drop_page()
{
    drop_page = new QWidget();
    auto* layout = new QVBoxLayout(drop_page);
    layout->setAlignment(Qt::AlignCenter);
    drop_zone = new FileDropZone(drop_page);
    layout->addWidget(drop_zone);
    connect(drop_zone, &FileDropZone::filesSelected, this, &OrganizeView::add_files);
    connect(drop_zone, &FileDropZone::folderSelected, this,
            [this](const std::filesystem::path& folder) { add_files(regular_files_in(folder)); });
    return drop_page;
}

QWidget* OrganizeView::_build_editor_page()
{
    editor_page = new QWidget();
    auto* rows = new QVBoxLayout(editor_page);
    rows->setSpacing(12);
    _add_mode_rows(rows);
    _add_target_row(rows);
    subfolder_check = new QCheckBox(QStringLiteral("Crear subcarpetas"));
    subfolder_check->setChecked(true);
    rows->addWidget(subfolder_check);

    preview = new OperationPreview();
    preview->set_title(QStringLiteral("Vista previa"));
    rows->addWidget(preview, 1);
    validation_label = new QLabel();
    validation_label->setStyleSheet(QStringLiteral("color: #b42318; font-size: 12px;"));
    validation_label->setWordWrap(true);
    validation_label->hide();
    rows->addWidget(validation_label);
    _add_buttons(rows);
    return editor_page;
}

void OrganizeView::_add_mode_rows(QVBoxLayout* rows)
{
    rows->addWidget(bold_label("Modo de organización:"));
    auto* mode_row = new QHBoxLayout();
    ext_radio = new QRadioButton(QStringLiteral("Por extensión"));
    cat_radio = new QRadioButton(QStringLiteral("Por categoría"));
    ext_radio->setChecked(true);
    mode_group = new QButtonGroup(this);
    mode_group->setExclusive(true);
    mode_group->addButton(ext_radio, 0);
    mode_group->addButton(cat_radio, 1);
    mode_row->addWidget(ext_radio);
    mode_row->addWidget(cat_radio);
    mode_row->addStretch();
    rows->addLayout(mode_row);
}

void OrganizeView::_add_target_row(QVBoxLayout* rows)
{
    auto* target_row = new QHBoxLayout();
    target_input = new QLineEdit();
    target_input->setReadOnly(true);
    target_input->setPlaceholderText(QStringLiteral("Selecciona una carpeta de destino"));
    browse_btn = new QPushButton(QStringLiteral("Elegir carpeta"));
    target_row->addWidget(bold_label("Carpeta de destino:"));
    target_row->addWidget(target_input, 1);
    target_row->addWidget(browse_btn);
    rows->addLayout(target_row);
}

void OrganizeView::_add_buttons(QVBoxLayout* rows)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    clear_btn = new QPushButton(QStringLiteral("Limpiar"));
    add_btn = new QPushButton(QStringLiteral("Elegir archivos"));
    apply_btn = new QPushButton(QStringLiteral("Aplicar organización"));
    apply_btn->setProperty("primary", true);
    apply_btn->setEnabled(false);
    for (QPushButton* button : {clear_btn, add_btn, apply_btn})
        buttons->addWidget(button);
    rows->addLayout(buttons);
}

void OrganizeView::_connect_editor()
{
    connect(mode_group, &QButtonGroup::idClicked, this, &OrganizeView::_recompute_preview);
    connect(subfolder_check, &QCheckBox::toggled, this, &OrganizeView::_recompute_preview);
    connect(browse_btn, &QPushButton::clicked, this, &OrganizeView::_choose_target);
    connect(preview, &OperationPreview::removeRequested, this, &OrganizeView::_remove_file);
    connect(clear_btn, &QPushButton::clicked, this, &OrganizeView::_clear);
    connect(add_btn, &QPushButton::clicked, this, &OrganizeView::_choose_files);
    connect(apply_btn, &QPushButton::clicked, this,
            [this] { Q_EMIT organizeRequested(_files, build_operation()); });
}

MoveOperation OrganizeView::build_operation() const
{
    MoveOperation operation;
    operation.mode = ext_radio->isChecked() ? "extension" : "category";
    operation.target_dir = _target_dir;
    operation.create_subfolders = subfolder_check->isChecked();
    return operation;
}

void OrganizeView::add_files(const PathList& files)
{
    PathList kept = regular_files(files);
    if (kept.empty())
        return;
    _files = std::move(kept);
    stack->setCurrentWidget(editor_page);
    Q_EMIT filesSelected(_files);
    _recompute_preview();
}

void OrganizeView::set_target_dir(const std::filesystem::path& folder)
{
    _target_dir = folder;
    target_input->setText(path_display(folder));
    _recompute_preview();
}

void OrganizeView::set_busy(bool busy)
{
    editor_page->setEnabled(!busy);
    if (!busy)
        _recompute_preview();
}

void OrganizeView::_recompute_preview()
{
    if (_files.empty() || _target_dir.empty())
    {
        apply_btn->setEnabled(false);
        if (_files.empty())
            validation_label->hide();
        else
            _show_validation(NO_TARGET_TEXT);
        return;
    }
    const PathPairs pairs = _engine.preview_organize(_files, build_operation());
    preview->set_preview(pairs);
    apply_btn->setEnabled(!pairs.empty());
    if (pairs.empty())
        _show_validation(NO_CHANGE_TEXT);
    else
    {
        validation_label->hide();
        set_source_text(validation_label, QString());
    }
}

void OrganizeView::_show_validation(const char* text)
{
    set_source_text(validation_label, QString::fromUtf8(text));
    validation_label->show();
}

void OrganizeView::_choose_files()
{
    const QStringList chosen = file_dialogs().open_files(this, QStringLiteral("Elegir archivos"));
    if (!chosen.isEmpty())
        add_files(paths_from_local_files(chosen));
}

void OrganizeView::_choose_target()
{
    const QString folder = file_dialogs().existing_directory(this, QStringLiteral("Elegir carpeta de destino"));
    if (!folder.isEmpty())
        set_target_dir(path_from_local_file(folder));
}

void OrganizeView::_clear()
{
    _target_dir.clear();
    target_input->clear();
    _show_drop_page();
}

void OrganizeView::_show_drop_page()
{
    _files.clear();
    preview->clear();
    apply_btn->setEnabled(false);
    validation_label->hide();
    stack->setCurrentWidget(drop_page);
}

void OrganizeView::_remove_file(const std::filesystem::path& file)
{
    if (!remove_path(_files, file))
        return;
    // Removing the last file leaves nothing to preview; the destination stays chosen.
    if (_files.empty())
        _show_drop_page();
    else
        _recompute_preview();
}

} // namespace brisolt
