#pragma once

#include <filesystem>

#include <QWidget>

#include "engine/file_engine.h"
#include "engine/operation_model.h"
#include "ui/path_list.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace brisolt {

class FileDropZone;
class OperationPreview;

/// The page of the Organize section: collects files, lets the user sort them by
/// extension or category into a chosen destination (with or without subfolders), and
/// previews after every change what the engine would move. It moves nothing:
/// "Aplicar organización" emits organizeRequested and the window runs the batch, keeping
/// the view busy meanwhile. GUI thread only; the preview is computed synchronously by the
/// view's own FileEngine.
class OrganizeView : public QWidget
{
    Q_OBJECT

public:
    static const char* const NO_TARGET_TEXT;
    static const char* const NO_CHANGE_TEXT;

    explicit OrganizeView(QWidget* parent = nullptr);

    /// Takes a list of paths exactly as a selection made in the view: the regular files
    /// among them (links followed) replace the list. A selection without any leaves the
    /// earlier files, page and preview in place. Destination, mode and check box stay.
    void add_files(const PathList& files);

    /// Sets the destination as "Elegir carpeta" does, and recomputes the preview.
    void set_target_dir(const std::filesystem::path& folder);

    /// True while the requested run goes on: the editor page is disabled. False
    /// re-enables it and recomputes the preview from the same files.
    void set_busy(bool busy);

    const PathList& files() const { return _files; }
    const std::filesystem::path& target_dir() const { return _target_dir; }

    /// A fresh operation from the current settings.
    MoveOperation build_operation() const;

    // Children, owned through the Qt parent chain.
    QStackedWidget* stack = nullptr;
    QWidget* drop_page = nullptr;
    FileDropZone* drop_zone = nullptr;
    QWidget* editor_page = nullptr;
    QButtonGroup* mode_group = nullptr;
    QRadioButton* ext_radio = nullptr;
    QRadioButton* cat_radio = nullptr;
    QLineEdit* target_input = nullptr;
    QPushButton* browse_btn = nullptr;
    QCheckBox* subfolder_check = nullptr;
    OperationPreview* preview = nullptr;
    QLabel* validation_label = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* apply_btn = nullptr;

Q_SIGNALS:
    /// A selection with at least one regular file was accepted; carries the kept files.
    void filesSelected(const brisolt::PathList& files);
    /// "Aplicar organización": the whole list and the operation built at that moment.
    void organizeRequested(const brisolt::PathList& files, const brisolt::MoveOperation& operation);

private:
    QWidget* _build_drop_page();
    QWidget* _build_editor_page();
    void _add_mode_rows(QVBoxLayout* rows);
    void _add_target_row(QVBoxLayout* rows);
    void _add_buttons(QVBoxLayout* rows);
    void _connect_editor();
    void _recompute_preview();
    void _show_validation(const char* text);
    void _choose_files();
    void _choose_target();
    void _clear();
    void _show_drop_page();
    void _remove_file(const std::filesystem::path& file);

    PathList _files;
    /// The destination as an engine path; target_input only shows it.
    std::filesystem::path _target_dir;
    FileEngine _engine; ///< used only for previews, on the GUI thread
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::MoveOperation)
