#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <QMetaType>

#include "engine/search/search.h"
#include "ui/path_list.h"
#include "ui/views/scan_page.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace brisolt {

class LazyList;

/// The Search page: a folder, a name pattern, an extension and size bounds; the matching
/// files with their sizes, at most MAX_VISIBLE_RESULTS rows.
///
/// The view never starts work: it emits searchRequested with the criteria, and the main
/// window calls set_busy, update_scan_progress and show_results back. Rows keep the
/// engine path of each file (tooltip and name are display text only). GUI thread only;
/// show_results measures the files it shows on the GUI thread.
class SearchView : public ScanPage
{
    Q_OBJECT

public:
    static constexpr int MAX_VISIBLE_RESULTS = 500;

    explicit SearchView(QWidget* parent = nullptr);

    /// Shows the matches in the order given: a summary with the count and the total size
    /// (measured now; a vanished file adds nothing), under it the number of folders the
    /// search could not read when there were any, and a row for each of the first
    /// MAX_VISIBLE_RESULTS.
    void show_results(const PathList& results, std::int64_t unreadable_folders = 0);

    /// The criteria the next search would carry.
    SearchCriteria criteria() const;

    const PathList& results() const { return _results; }
    /// The engine paths of the rows the list offers (the first MAX_VISIBLE_RESULTS
    /// results), in row order. Rows are built a batch at a time as the user scrolls
    /// towards the end.
    const PathList& shown_paths() const { return _shown_paths; }
    /// Builds every row the list offers.
    void show_all_rows();

    /// Takes these files out of the results on show (platform path equality), as after
    /// they went to the trash; the summary is measured again. Nothing before a search.
    void remove_files(const PathList& removed);

    /// Which rows are selected; its indexes are those of shown_paths().
    RowSelection* selection() const { return file_selection(); }
    /// The engine paths of the selected rows, in row order.
    PathList selected_paths() const { return selected_files(); }

    QLineEdit* name_input = nullptr;
    QLineEdit* ext_input = nullptr;
    QSpinBox* min_size = nullptr;
    QSpinBox* max_size = nullptr;
    QFrame* results_frame = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* unreadable_label = nullptr; ///< "N carpetas no se pudieron leer"; hidden at 0
    QWidget* results_container = nullptr;
    QVBoxLayout* results_layout = nullptr;
    QPushButton* send_btn = nullptr; ///< "Enviar a…"; enabled while rows are selected

Q_SIGNALS:
    /// The user asked for a search with these criteria (texts exactly as typed).
    void searchRequested(const brisolt::SearchCriteria& criteria);

private:
    void request_scan() override;
    void _build_criteria();
    QWidget* _build_results();
    std::vector<std::int64_t> _measure_and_summarise();

    PathList _results;
    PathList _shown_paths;
    QScrollArea* _results_area = nullptr; ///< holds results_container
    LazyList* _rows = nullptr;            ///< builds the result rows (child QObject)
    std::int64_t _unreadable_folders = 0; ///< of the results on show
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::SearchCriteria)
