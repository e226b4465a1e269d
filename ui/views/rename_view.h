#pragma once

#include <QWidget>

#include "engine/file_engine.h"
#include "engine/operation_model.h"
#include "ui/path_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace brisolt {

class FileDropZone;
class OperationPreview;

/// The page of the Rename section: collects files, lets the user pick one of five
/// renaming modes and its options, and previews after every edit what the engine would
/// do. It renames nothing: "Aplicar renombrado" emits renameRequested and the window runs
/// the batch, keeping the view busy meanwhile. GUI thread only; the preview is computed
/// synchronously by the view's own FileEngine.
class RenameView : public QWidget
{
    Q_OBJECT

public:
    /// The RenameOperation mode of each item of mode_combo, in item order.
    static const char* const MODES[5];
    /// The text shown when no file would change.
    static const char* const NO_CHANGE_TEXT;

    explicit RenameView(QWidget* parent = nullptr);

    /// Takes a list of paths exactly as a selection made in the view: the regular files
    /// among them (links followed) replace the list. A selection without any leaves the
    /// earlier files, page and preview in place.
    void add_files(const PathList& files);

    /// True while the requested rename runs: the editor page is disabled. False
    /// re-enables it and recomputes the preview from the same files (renamed files no
    /// longer exist under their listed paths and drop out).
    void set_busy(bool busy);

    /// The files to rename, in selection order.
    const PathList& files() const { return _files; }

    /// A fresh operation from the current settings, texts exactly as typed.
    RenameOperation build_operation() const;

    // Children, owned through the Qt parent chain.
    QStackedWidget* stack = nullptr;
    QWidget* drop_page = nullptr;
    FileDropZone* drop_zone = nullptr;
    QWidget* editor_page = nullptr;
    QComboBox* mode_combo = nullptr;
    QStackedWidget* options_stack = nullptr;
    QLineEdit* prefix_input = nullptr;
    QLineEdit* suffix_input = nullptr;
    QLineEdit* find_input = nullptr;
    QLineEdit* replace_input = nullptr;
    QSpinBox* start_number = nullptr;
    QSpinBox* padding_spin = nullptr;
    QLineEdit* pattern_input = nullptr;
    OperationPreview* preview = nullptr;
    QLabel* validation_label = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* apply_btn = nullptr;

Q_SIGNALS:
    /// A selection with at least one regular file was accepted; carries the kept files.
    void filesSelected(const brisolt::PathList& files);
    /// "Aplicar renombrado": the whole list and the operation built at that moment.
    void renameRequested(const brisolt::PathList& files, const brisolt::RenameOperation& operation);

private:
    QWidget* _build_drop_page();
    QWidget* _build_editor_page();
    QWidget* _build_options();
    QWidget* _option_page(std::initializer_list<QWidget*> widgets, bool trailing_stretch = false);
    QLineEdit* _line_edit(const char* placeholder);
    void _connect_editor();
    void _recompute_preview();
    void _choose_files();
    void _clear();
    void _remove_file(const std::filesystem::path& file);

    PathList _files;
    FileEngine _engine; ///< used only for previews, on the GUI thread
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::RenameOperation)
