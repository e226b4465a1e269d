#pragma once

#include <filesystem>
#include <memory>

#include <QWidget>

#include "engine/files/file_engine.h"
#include "ui/path_list.h"
#include "ui/widgets/file_context_menu.h"

class QLabel;
class QPoint;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brisolt {

class FileDropZone;
class OperationPreview;

/// What the Rename and Organize pages share: a subtitle, then a stack of two pages. The drop
/// page takes files (dropped, chosen, or every file of a dropped folder); the editor page
/// holds the section's own settings, a preview, a validation line and the buttons
/// "Limpiar", "Elegir archivos" and the section's apply button. A page changes nothing on
/// disk: the window runs the batch the apply button asks for, keeping the page busy
/// meanwhile. GUI thread only; a section computes its previews with the page's own
/// FileEngine, or elsewhere from shared_files().
///
/// A section builds its editor in its constructor: its settings go into editor_rows(),
/// then finish_editor() adds the shared bottom part.
class FileBatchPage : public QWidget
{
    Q_OBJECT

public:
    /// Takes a list of paths exactly as a selection made in the page: the regular files
    /// among them (links followed) replace the list, and the keyboard focus goes to the
    /// section's first setting. A selection without any leaves the earlier files, page and
    /// preview in place; the section's settings stay. On the editor page, Ctrl+Enter does
    /// what the apply button does, when it is enabled.
    void add_files(const PathList& files);

    /// True while the requested run goes on: the editor page is disabled. False
    /// re-enables it and recomputes the preview from the same files (files moved or
    /// renamed by the run no longer exist under their listed paths and drop out).
    void set_busy(bool busy);

    /// True while any operation of the window runs (this page's own included): "Elegir
    /// archivos" and the apply button (with its Ctrl+Enter) are disabled, so that no new
    /// batch is asked for and no list in use is replaced. False enables them again, the
    /// apply button only when the preview has something to do.
    void set_blocked(bool blocked);

    /// Follows files that a batch or an undo moved: each listed file that is the first
    /// path of a pair takes the second path; the others stay as they are, in place.
    /// Recomputes the preview when a file changed, unless the page is busy (set_busy(false)
    /// does it then).
    void relocate_files(const PathPairs& moves);

    /// The files of the batch, in selection order.
    const PathList& files() const { return *_files; }

    // Children, owned through the Qt parent chain.
    QStackedWidget* stack = nullptr;
    QWidget* drop_page = nullptr;
    FileDropZone* drop_zone = nullptr;
    QWidget* editor_page = nullptr;
    OperationPreview* preview = nullptr;
    QLabel* validation_label = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* apply_btn = nullptr;

    /// Takes these files out of the list (platform path equality), as their "✕" would;
    /// the drop page shows when none is left.
    void remove_files(const PathList& removed);

Q_SIGNALS:
    /// A selection with at least one regular file was accepted; carries the kept files.
    void filesSelected(const brisolt::PathList& files);
    /// The user asked to send these files to another section or to the trash.
    void handOffRequested(const brisolt::PathList& files, brisolt::HandOff target);

protected:
    /// `targets`: where the context menu of the preview's rows can send their file.
    FileBatchPage(const QString& subtitle, HandOffTargets targets, QWidget* parent);

    /// The layout of the editor page, for the section's settings.
    QVBoxLayout* editor_rows() const { return _editor_rows; }
    /// Adds the preview, the validation line and the buttons under the settings.
    void finish_editor(const QString& apply_text);

    /// Shows the preview of the batch for the current settings, or why there is none.
    virtual void recompute_preview() = 0;
    /// The setting that takes the keyboard focus when files arrive; null for none.
    virtual QWidget* first_setting() const { return nullptr; }
    /// "Limpiar": back to the drop page with no files.
    virtual void clear();

    /// Whether the preview has something to do; the apply button is enabled when it has
    /// and the page is not blocked.
    void set_apply_ready(bool ready);

    void show_validation(const char* text);
    void hide_validation();
    /// Forgets the files and shows the drop page.
    void show_drop_page();

    FileEngine& engine() { return _engine; }
    /// The same list as files(), for readers on other threads: it is replaced when the
    /// files change, never changed in place.
    std::shared_ptr<const PathList> shared_files() const { return _files; }

private:
    QWidget* _build_drop_page();
    void _choose_files();
    void _remove_file(const std::filesystem::path& file);

    void _update_start_buttons();
    void _show_menu(const std::filesystem::path& file, const QPoint& global_pos);

    HandOffTargets _targets;

    QVBoxLayout* _editor_rows = nullptr;
    bool _apply_ready = false; ///< the preview has something to do
    bool _blocked = false;     ///< an operation of the window runs
    std::shared_ptr<const PathList> _files = std::make_shared<const PathList>();
    FileEngine _engine; ///< used only for previews, on the GUI thread
};

} // namespace brisolt
