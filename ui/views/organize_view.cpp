/*
 * Keeps a preview of the planned moves in step with the file list, the mode, the check boxes, the
 * category map and the destination. A change of any of them leads to recompute_preview, which
 * blocks Apply, computes at once, or hands the work to PreviewRunner when photo metadata is
 * needed; both computing routes end in _show_preview. build_operation gathers the settings for the
 * preview and for organizeRequested alike. The constructor restores the saved settings before it
 * connects the controls, so that restoring neither saves nor previews.
 */
#include "ui/views/organize_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/category_map_dialog.h"
#include "ui/i18n.h"
#include "ui/section_memory.h"
#include "ui/views/page_parts.h"
#include "ui/views/preview_runner.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/operation_preview.h"

namespace brisolt {

const char* const OrganizeView::NO_TARGET_TEXT = "Selecciona una carpeta de destino.";
const char* const OrganizeView::NO_CHANGE_TEXT = "No hay cambios: los archivos ya están en el destino seleccionado.";

namespace {

const char* const SETTINGS_GROUP = "organize";

QLabel* bold_label(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

OrganizeView::OrganizeView(QWidget* parent)
    : FileBatchPage(QStringLiteral("Organiza archivos por extensión o categoría."), {HandOff::RENAME, HandOff::TRASH},
                    parent)
{
    _add_mode_rows();
    _add_target_row();
    subfolder_check = new QCheckBox(QStringLiteral("Crear subcarpetas"));
    subfolder_check->setChecked(true);
    editor_rows()->addWidget(subfolder_check);
    show_source_description(subfolder_check,
                            QStringLiteral("Cada archivo va a una subcarpeta del destino con el nombre de su grupo"));
    finish_editor(QStringLiteral("Aplicar organización"));
    show_source_description(clear_btn, QStringLiteral("Vacía la lista de archivos y olvida el destino"));
    show_source_description(apply_btn, QStringLiteral("Mueve los archivos como muestra la vista previa (Ctrl+Intro)"));
    // Must exist before _connect_editor, which connects to its previewReady signal.
    _previews = new PreviewRunner(this);
    _restore();
    _connect_editor();
}

void OrganizeView::_restore()
{
    const QString group = QString::fromLatin1(SETTINGS_GROUP);
    (recall(group, QStringLiteral("by_category")).toBool() ? cat_radio : ext_radio)->setChecked(true);
    // Applied after the category choice, so a stored date mode wins. Date mode is saved as
    // by_category false and by_date true: extension is checked first, then the exclusive group
    // moves the check to date.
    if (recall(group, QStringLiteral("by_date")).toBool())
        date_radio->setChecked(true);
    photo_date_check->setChecked(recall(group, QStringLiteral("photo_date")).toBool());
    photo_date_check->setEnabled(date_radio->isChecked());
    const QString categories = recall(group, QStringLiteral("categories")).toString();
    // With an empty text, or one that from_text turns into no map, _categories keeps the built-in
    // table it starts with.
    if (auto map = CategoryMap::from_text(categories.toStdString()); map && !categories.isEmpty())
        _categories = std::make_shared<const CategoryMap>(std::move(*map));
    subfolder_check->setChecked(recall(group, QStringLiteral("subfolders"), true).toBool());
    _target_dir = recall_folder(group, QStringLiteral("target"));
    target_input->setText(_target_dir.empty() ? QString() : path_display(_target_dir));
}

// Saves the state of the controls and the destination. The category map is not among them:
// set_categories stores it when it changes.
void OrganizeView::_remember() const
{
    const QString group = QString::fromLatin1(SETTINGS_GROUP);
    remember(group, QStringLiteral("by_category"), cat_radio->isChecked());
    remember(group, QStringLiteral("by_date"), date_radio->isChecked());
    remember(group, QStringLiteral("photo_date"), photo_date_check->isChecked());
    remember(group, QStringLiteral("subfolders"), subfolder_check->isChecked());
    // With no destination chosen nothing is written, so the folder saved earlier stays in the
    // settings.
    if (!_target_dir.empty())
        remember_folder(group, QStringLiteral("target"), _target_dir);
}

void OrganizeView::_add_mode_rows()
{
    editor_rows()->addWidget(bold_label("Modo de organización:"));
    auto* mode_row = new QHBoxLayout();
    ext_radio = new QRadioButton(QStringLiteral("Por extensión"));
    cat_radio = new QRadioButton(QStringLiteral("Por categoría"));
    ext_radio->setChecked(true);
    show_source_description(ext_radio, QStringLiteral("Una carpeta para cada extensión"));
    show_source_description(cat_radio,
                            QStringLiteral("Una carpeta para cada categoría: imágenes, documentos, música…"));
    // The group keeps one of the three modes checked at a time. build_operation relies on it: it
    // asks for date, then extension, and takes category for what is left.
    mode_group = new QButtonGroup(this);
    mode_group->setExclusive(true);
    mode_group->addButton(ext_radio, 0);
    mode_group->addButton(cat_radio, 1);
    date_radio = new QRadioButton(QStringLiteral("Por fecha"));
    show_source_description(date_radio, QStringLiteral("Una carpeta para cada año y, dentro, una para cada mes"));
    mode_group->addButton(date_radio, 2);
    photo_date_check = new QCheckBox(QStringLiteral("Fecha de la foto"));
    show_source_description(photo_date_check,
                            QStringLiteral("Usa la fecha en que se tomó la foto; si no la tiene, la de modificación"));
    categories_btn = new QPushButton(QStringLiteral("Categorías…"));
    show_source_description(categories_btn, QStringLiteral("Edita las categorías y sus extensiones"));
    mode_row->addWidget(ext_radio);
    mode_row->addWidget(cat_radio);
    mode_row->addWidget(categories_btn);
    mode_row->addWidget(date_radio);
    mode_row->addWidget(photo_date_check);
    mode_row->addStretch();
    editor_rows()->addLayout(mode_row);
}

void OrganizeView::_add_target_row()
{
    auto* target_row = new QHBoxLayout();
    target_input = new QLineEdit();
    target_input->setPlaceholderText(QStringLiteral("Selecciona una carpeta de destino"));
    browse_btn = new QPushButton(QStringLiteral("Elegir carpeta"));
    show_source_description(browse_btn, QStringLiteral("Elige la carpeta de destino"));
    QLabel* target_label = bold_label("Carpeta de destino:");
    target_label->setBuddy(target_input); // the field's name for screen readers
    target_row->addWidget(target_label);
    target_row->addWidget(target_input, 1);
    target_row->addWidget(browse_btn);
    editor_rows()->addLayout(target_row);
    target_error = make_field_error(nullptr);
    editor_rows()->addWidget(target_error);
}

void OrganizeView::_connect_editor()
{
    // idClicked comes from the user's clicks and not from setChecked, so code that switches a mode
    // itself must also recompute, save and update the photo check box.
    connect(mode_group, &QButtonGroup::idClicked, this, &OrganizeView::recompute_preview);
    connect(subfolder_check, &QCheckBox::toggled, this, &OrganizeView::recompute_preview);
    connect(photo_date_check, &QCheckBox::toggled, this, &OrganizeView::recompute_preview);
    connect(mode_group, &QButtonGroup::idClicked, this,
            [this] { photo_date_check->setEnabled(date_radio->isChecked()); });
    // recompute_preview returns early when the list or the destination is empty, without dropping
    // a pending request. A result that comes in afterwards is ignored here, or it would enable
    // Apply with nothing to move or nowhere to move it.
    connect(_previews, &PreviewRunner::previewReady, this, [this](const Preview& computed) {
        if (!files().empty() && !_target_dir.empty())
            _show_preview(computed);
    });
    connect(photo_date_check, &QCheckBox::toggled, this, &OrganizeView::_remember);
    connect(categories_btn, &QPushButton::clicked, this, &OrganizeView::_edit_categories);
    connect(browse_btn, &QPushButton::clicked, this, &OrganizeView::_choose_target);
    // The folder is empty when the text was cleared or rejected, which makes recompute_preview ask
    // for a destination. set_target_dir would not do here: for a rejected folder it would
    // overwrite what the user typed and hide the error just shown.
    accept_typed_folders(target_input, target_error, [this](const std::filesystem::path& folder) {
        _target_dir = folder;
        _remember();
        recompute_preview();
    });
    connect(mode_group, &QButtonGroup::idClicked, this, &OrganizeView::_remember);
    connect(subfolder_check, &QCheckBox::toggled, this, &OrganizeView::_remember);
    connect(apply_btn, &QPushButton::clicked, this, [this] { Q_EMIT organizeRequested(files(), build_operation()); });
}

MoveOperation OrganizeView::build_operation() const
{
    MoveOperation operation;
    operation.mode = date_radio->isChecked() ? "date" : ext_radio->isChecked() ? "extension" : "category";
    operation.target_dir = _target_dir;
    operation.create_subfolders = subfolder_check->isChecked();
    // Copied as it stands, even outside date mode, where the box is disabled but may still be
    // ticked.
    operation.photo_date = photo_date_check->isChecked();
    operation.categories = _categories;
    return operation;
}

void OrganizeView::set_categories(const CategoryMap& map)
{
    // The old map is replaced, never edited, so an operation already built, perhaps in use by a
    // preview job, keeps the map it was given.
    _categories = std::make_shared<const CategoryMap>(map);
    remember(QString::fromLatin1(SETTINGS_GROUP), QStringLiteral("categories"), QString::fromStdString(map.to_text()));
    recompute_preview();
}

void OrganizeView::_edit_categories()
{
    CategoryMapDialog dialog(*_categories, this);
    if (dialog.exec() == QDialog::Accepted)
        set_categories(dialog.map());
}

void OrganizeView::set_target_dir(const std::filesystem::path& folder)
{
    _target_dir = folder;
    target_input->setText(path_display(folder));
    // setText does not emit textEdited, the signal that clears the error while typing, so an error
    // left by typed text is cleared here.
    clear_folder_error(target_input, target_error);
    _remember();
    recompute_preview();
}

void OrganizeView::recompute_preview()
{
    // Nothing can be previewed without both. An empty list needs no message; files without a
    // destination get the request to choose one.
    if (files().empty() || _target_dir.empty()) {
        set_apply_ready(false);
        if (files().empty())
            validation_label->hide();
        else
            show_validation(NO_TARGET_TEXT);
        return;
    }
    // Compares the pointers, not the paths: the cache is kept while only settings change and
    // replaced when the page holds another list. A new cache is made rather than the old one
    // emptied, because a running job may still hold the old one.
    if (_facts_files != shared_files()) {
        _facts = std::make_shared<FileFactsCache>();
        _facts_files = shared_files();
    }
    const MoveOperation operation = build_operation();
    if (!FileEngine::organize_fact_needs(operation).photo) {
        // Dropped first, since the answer to an earlier photo request would otherwise replace this
        // newer preview through previewReady.
        _previews->drop();
        _show_preview(engine().preview_organize_with_rules(files(), operation, _facts.get()));
        return;
    }
    // Photo metadata takes far longer to read than a listing: never on this thread.
    _previews->request([files = shared_files(), operation, facts = _facts] {
        // The job touches no widget and not the page: it owns a copy of the operation, shares the
        // list and the cache, and uses an engine of its own. The user can therefore change the
        // page while it runs.
        return FileEngine().preview_organize_with_rules(*files, operation, facts.get());
    });
}

// The pairs decide the state of the page: with none, Apply is disabled and the message says
// nothing would change; with one or more, Apply is enabled and the message goes. The preview
// widget is given the result in both cases.
void OrganizeView::_show_preview(const Preview& shown)
{
    const PathPairs& pairs = shown.pairs;
    preview->set_preview(shown);
    set_apply_ready(!pairs.empty());
    if (pairs.empty())
        show_validation(NO_CHANGE_TEXT);
    else
        hide_validation();
}

void OrganizeView::_choose_target()
{
    const QString folder =
        file_dialogs().existing_directory(this, brisolt::tr(QStringLiteral("Elegir carpeta de destino")));
    // An empty answer leaves the current destination as it was.
    if (!folder.isEmpty())
        set_target_dir(path_from_local_file(folder));
}

// Forgets the destination on the page only. _remember is not called, so the saved folder stays in
// the settings for _restore to find.
void OrganizeView::clear()
{
    _target_dir.clear();
    target_input->clear();
    clear_folder_error(target_input, target_error);
    show_drop_page();
}

} // namespace brisolt
