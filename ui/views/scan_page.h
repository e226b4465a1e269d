#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QList>
#include <QWidget>

#include "ui/path_list.h"
#include "ui/widgets/file_context_menu.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brisolt {

class LiveScanPanel;
class RowSelection;

/// The Spanish source texts of a scan page (translated later with the rest of the window).
struct ScanPageTexts
{
    const char* subtitle;           ///< line under the title
    const char* folder_label;       ///< label of the folder row
    const char* folder_placeholder; ///< folder field before a folder is chosen
    const char* folder_dialog;      ///< caption of the folder chooser
    const char* start;              ///< start button at rest
    const char* busy;               ///< start button while busy
    const char* live_title;         ///< title of the live panel while busy
    const char* settings_group;     ///< the group its remembered folder and criteria go in
};

/// One criterion of a scan page and the key it is remembered under (a QLineEdit's text,
/// a QSpinBox's value, a QCheckBox's state or a QComboBox's index).
struct ScanCriterion
{
    const char* key;
    QWidget* widget;
};

/// What the Duplicates, Storage and Search pages share: a title, the live scan panel, a
/// settings card (folder row, the section's criteria, start button), then the section's
/// results, which take the free height once shown. A page never starts work: the start
/// button asks for the section's request, and the window calls set_busy,
/// update_scan_progress and the section's show_results back. GUI thread only.
///
/// A section builds its page in its constructor: its criteria go into settings_rows(),
/// then finish_settings() adds the start button and add_results() the results.
class ScanPage : public QWidget
{
    Q_OBJECT

public:
    /// Enters or leaves the busy state of the section's work: the start button is disabled
    /// and reads the busy text, the folder chooser and the criteria are disabled, and the
    /// live panel runs. Criteria keep their values; results on show stay on show.
    void set_busy(bool busy);
    /// True while any operation of the window runs (this page's own included): the start
    /// button is disabled whatever the folder, and so are the section's own starting
    /// actions (see blocked_changed). False enables them again as the page's state allows.
    void set_blocked(bool blocked);
    bool blocked() const { return _blocked; }
    /// True while the section's own work runs (see set_busy).
    bool busy() const { return _busy; }

    /// Passes one progress report to the live panel.
    void update_scan_progress(std::int64_t current, std::int64_t total, const QString& message);

    /// The folder chosen for the next run (empty before the first choice).
    const std::filesystem::path& folder() const { return _folder; }
    /// Sets the folder as if the user had picked it in the folder chooser; a folder is
    /// remembered for the section's next start.
    void set_folder(const std::filesystem::path& folder);

    // Children, owned through the Qt parent chain.
    LiveScanPanel* live_panel = nullptr;
    QLineEdit* folder_input = nullptr; ///< takes a typed or pasted folder too
    QLabel* folder_error = nullptr;    ///< why the typed folder is none; hidden otherwise
    QPushButton* browse_btn = nullptr;
    QPushButton* scan_btn = nullptr;

Q_SIGNALS:
    /// The user asked to send these files to another section or to the trash (engine
    /// paths, in list order; never empty).
    void handOffRequested(const brisolt::PathList& files, brisolt::HandOff target);

protected:
    ScanPage(const ScanPageTexts& texts, QWidget* parent);

    /// The settings card, parent of the section's criteria widgets.
    QFrame* settings_card() const { return _settings_card; }
    /// The label of the folder row, for lining up the criteria's labels under it.
    QLabel* folder_label() const { return _folder_label; }
    /// The layout of the settings card, for the section's criteria rows.
    QVBoxLayout* settings_rows() const { return _settings_rows; }
    /// Adds the start button under the criteria; `criteria` are disabled while busy, take
    /// the values remembered from the last run, and are remembered at each start. Enter in
    /// a criterion's text field starts the section's work as the start button does.
    void finish_settings(std::initializer_list<ScanCriterion> criteria);
    /// Adds the section's results under the settings card (stretch 1), then the stretch
    /// that takes the free height while the results are hidden.
    void add_results(QWidget* results);

    /// Makes the rows of a list of files shown in `area` selectable (click, Ctrl/Shift-click,
    /// Ctrl+A, Up/Down; the section attaches each row it builds to file_selection()) and
    /// lets them go on to Rename, Organize or the trash: the one file context menu on a row
    /// or from the menu keys (the selection when the row is part of it, otherwise the row
    /// alone), and the "Enviar a…" button returned for the section to place, enabled while
    /// rows are selected and no operation runs. `path_at` gives the file of row `index`.
    QPushButton* offer_files(QScrollArea* area, std::function<std::filesystem::path(std::size_t)> path_at,
                             QWidget* button_parent);
    /// The selection of the list given to offer_files; null before.
    RowSelection* file_selection() const { return _file_selection; }
    /// The files of the selected rows of that list, in row order.
    PathList selected_files() const;

    /// Emits the section's request; called by the start button once a folder is chosen.
    virtual void request_scan() = 0;
    /// Called after set_blocked, for a section with starting actions of its own.
    virtual void blocked_changed() {}
    /// Called at the end of set_busy, for a section whose controls follow the busy state
    /// in their own way.
    virtual void busy_changed() {}
    /// The places files of a section's lists can be sent to, in menu order.
    static const HandOffTargets& hand_off_targets();

private:
    void _update_start_button();

    void _choose_folder();
    void _start_scan();
    void _restore_criteria();
    void _remember_criteria() const;
    void _update_send_button();
    void _show_file_menu(std::size_t index, const QPoint& global_pos);
    void _file_menu_from_keyboard();

    ScanPageTexts _texts;
    QVBoxLayout* _page = nullptr; ///< the page's column (owned by the page)
    QFrame* _settings_card = nullptr;
    QLabel* _folder_label = nullptr;       ///< first widget of the folder row (child of the card)
    QVBoxLayout* _settings_rows = nullptr; ///< owned by the settings card
    std::vector<ScanCriterion> _criteria;  ///< the section's criteria (children of the card)
    std::filesystem::path _folder;
    bool _busy = false;    ///< the section's own work runs
    bool _blocked = false; ///< an operation of the window runs
    // The list of files made by offer_files, if any.
    QScrollArea* _files_area = nullptr;
    RowSelection* _file_selection = nullptr; ///< child QObject
    std::function<std::filesystem::path(std::size_t)> _path_at;
    QPushButton* _send_btn = nullptr;
};

} // namespace brisolt
