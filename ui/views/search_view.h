#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <QMetaType>

#include "engine/search/search.h"
#include "ui/path_list.h"
#include "ui/views/scan_page.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace brisolt {

class SearchResultsModel;

/// The Search page: a folder, a name pattern (wildcard or regular expression), an
/// extension, size bounds, a time of last change, hidden entries and folders to leave out;
/// every matching file in a sortable table of name, folder, size and date.
///
/// The view never starts work: it emits searchRequested with the criteria, and the main
/// window calls set_busy, set_searching, update_scan_progress and show_results back. With
/// "Buscar mientras escribes" on and a folder chosen, a change of the criteria asks for a
/// new search once typing pauses (the window cancels the one running first), and the
/// criteria stay editable while it runs. GUI thread only.
class SearchView : public ScanPage
{
    Q_OBJECT

public:
    /// How long typing must pause before a search starts by itself.
    static constexpr int TYPING_PAUSE_MS = 350;

    /// The choices of date_filter, in order.
    enum class DateFilter : int
    {
        ANY,
        LAST_DAYS,
        SINCE,
        BEFORE,
        BETWEEN,
    };

    explicit SearchView(QWidget* parent = nullptr);

    /// Shows the results of a search: the summary with the count and the total size (as the
    /// search measured them), under it the number of folders the search could not read when
    /// there were any, and every result in the table.
    void show_search_results(const SearchResults& results);
    /// The same for a list of paths measured now (a vanished file counts 0 bytes).
    void show_results(const PathList& results, std::int64_t unreadable_folders = 0);

    /// Called by the window when a search of this page starts (true) or when one ends
    /// with set_busy(false): while one runs, the criteria may ask for the next.
    void set_searching(bool searching);
    bool searching() const { return _searching; }

    /// The criteria the next search would carry.
    SearchCriteria criteria() const;
    /// Why the criteria cannot be searched with (an invalid expression), in the library's
    /// words, or empty.
    QString criteria_problem() const;

    /// The results on show, in the search's order.
    PathList results() const;
    /// The files of the table's rows, in row order (as sorted now).
    PathList shown_paths() const;
    /// The engine paths of the selected rows, in row order.
    PathList selected_paths() const;

    /// Takes these files out of the results on show (platform path equality), as after
    /// they went to the trash; the summary is written again. Nothing before a search.
    void remove_files(const PathList& removed);

    QLineEdit* name_input = nullptr;
    QCheckBox* regex_check = nullptr; ///< "Expresión regular": the pattern is one
    QCheckBox* case_check = nullptr;  ///< "Ignorar mayúsculas"
    QLabel* pattern_error = nullptr;  ///< why the expression cannot be used; hidden otherwise
    QLineEdit* ext_input = nullptr;
    QSpinBox* min_size = nullptr;
    QSpinBox* max_size = nullptr;
    QComboBox* date_filter = nullptr;  ///< see DateFilter
    QSpinBox* days = nullptr;          ///< LAST_DAYS
    QDateEdit* from_date = nullptr;    ///< SINCE and BETWEEN: from the start of this day
    QDateEdit* to_date = nullptr;      ///< BEFORE: before this day; BETWEEN: to its end
    QCheckBox* hidden_check = nullptr; ///< "Omitir ocultos"
    QPushButton* exclude_btn = nullptr;
    QPushButton* clear_excluded_btn = nullptr;
    QLabel* excluded_label = nullptr; ///< the folders left out, as they are
    QCheckBox* live_check = nullptr;  ///< "Buscar mientras escribes"
    QFrame* results_frame = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* unreadable_label = nullptr; ///< "N carpetas no se pudieron leer"; hidden at 0
    QTableView* results_table = nullptr;
    SearchResultsModel* results_model = nullptr;
    QPushButton* send_btn = nullptr; ///< "Enviar a…"; enabled while rows are selected
    QTimer* typing_timer = nullptr;  ///< runs while a search waits for typing to pause

    /// The folders left out of the next search.
    const std::vector<std::filesystem::path>& excluded_folders() const { return _excluded; }
    /// Leaves `folder` out of the next searches (as if chosen with exclude_btn).
    void exclude_folder(const std::filesystem::path& folder);

Q_SIGNALS:
    /// The user asked for a search with these criteria (texts exactly as typed).
    void searchRequested(const brisolt::SearchCriteria& criteria);

protected:
    void changeEvent(QEvent* event) override;

private:
    void request_scan() override;
    void blocked_changed() override;
    void busy_changed() override;
    void _build_criteria();
    void _build_date_row();
    void _build_leave_out_row();
    QWidget* _build_results();
    void _show_summary();
    void _criteria_changed();
    void _search_now();
    void _update_pattern_error();
    void _update_date_fields();
    void _update_send_button();
    void _show_menu(const QPoint& global_pos, bool from_keyboard);
    void _choose_excluded_folder();
    void _show_excluded();

    std::int64_t _unreadable_folders = 0; ///< of the results on show
    std::vector<std::filesystem::path> _excluded;
    bool _searching = false;                   ///< a search of this page runs
    std::optional<SearchCriteria> _last_asked; ///< the criteria of the last request
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::SearchCriteria)
