#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include <QWidget>

#include "engine/storage/storage.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace brisolt {

class LiveScanPanel;

/// The Storage page: a folder to measure; three figures (files, total size, folders), a
/// table of usage per file category and the list of the largest files.
///
/// The view never starts work: it emits scanRequested, and the main window calls
/// set_scanning, update_scan_progress and show_results back. GUI thread only.
class StorageView : public QWidget
{
    Q_OBJECT

public:
    explicit StorageView(QWidget* parent = nullptr);

    /// Enters or leaves the busy state; the live panel runs while busy. Results on show
    /// stay until new ones replace them.
    void set_scanning(bool scanning);
    /// Passes one progress report to the live panel.
    void update_scan_progress(std::int64_t current, std::int64_t total, const QString& message);
    /// Shows a finished analysis, replacing every figure, row and list entry.
    void show_results(const StorageScanResult& result);

    /// The folder chosen for the next analysis (empty before the first choice).
    const std::filesystem::path& folder() const { return _folder; }
    /// Sets the folder as if the user had picked it in the folder chooser.
    void set_folder(const std::filesystem::path& folder);

    const std::optional<StorageScanResult>& result() const { return _result; }
    /// The value label of a stat card made by _create_stat_card.
    static QLabel* stat_value(const QFrame* card);

    LiveScanPanel* live_panel = nullptr;
    QLineEdit* folder_input = nullptr;
    QPushButton* browse_btn = nullptr;
    QPushButton* scan_btn = nullptr;
    QFrame* results_frame = nullptr;
    QFrame* files_card = nullptr;
    QFrame* size_card = nullptr;
    QFrame* dirs_card = nullptr;
    QTableWidget* category_table = nullptr;
    QWidget* large_container = nullptr;
    QVBoxLayout* large_layout = nullptr;

Q_SIGNALS:
    /// The user asked for an analysis of this folder.
    void scanRequested(const std::filesystem::path& directory);

private:
    QWidget* _build_settings();
    QWidget* _build_results();
    void _build_category_table(QWidget* parent);
    QFrame* _create_stat_card(const QString& title, const QString& value);
    void _choose_folder();
    void _start_scan();
    void _show_categories(const StorageInfo& info);
    void _show_largest(const StorageInfo& info);

    std::filesystem::path _folder;
    std::optional<StorageScanResult> _result;
};

} // namespace brisolt
