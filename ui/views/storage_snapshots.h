#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QFrame>

#include "engine/storage/snapshot.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace brisolt {

/// The card of the Storage page for kept scans: "Guardar este análisis" keeps the scan on
/// show in the user's data folder; the list holds the kept scans of the same folder,
/// newest first, with their time and totals; "Comparar con…" shows what grew, shrank,
/// appeared or went since the chosen one, the biggest change first. A kept scan that
/// cannot be used (damaged, of a newer version, of another folder or measured the other
/// way) is named with the reason, and nothing else changes. The files are small and read
/// on the GUI thread. GUI thread only.
class StorageSnapshots : public QFrame
{
    Q_OBJECT

public:
    /// How many changes the table lists; the rest are counted under it.
    static constexpr int SHOWN_CHANGES = 500;

    explicit StorageSnapshots(QWidget* parent = nullptr);

    /// The scan on show, whose folder the list follows; an empty tree hides the card.
    /// A comparison on show is cleared.
    void set_scan(std::shared_ptr<const FolderTree> tree);
    /// Where kept scans are written and listed (default_snapshot_folder() at first).
    void set_store(const std::filesystem::path& folder);
    /// The kept scans listed, in list order.
    const std::vector<SnapshotSummary>& kept() const { return _kept; }

    /// Keeps the scan on show; the list shows it at the top.
    void keep();
    /// Compares the scan on show with the kept scan chosen in the list.
    void compare();

    QPushButton* keep_btn = nullptr;
    QComboBox* kept_combo = nullptr;
    QPushButton* compare_btn = nullptr;
    QLabel* message_label = nullptr; ///< what was kept, or why a kept scan cannot be used
    QLabel* summary_label = nullptr; ///< the totals of the comparison on show
    QTableWidget* changes_table = nullptr;

private:
    void _refresh_list();
    void _show_comparison(const SnapshotSummary& kept, const SnapshotComparison& comparison);
    void _say(const QString& source, const QStringList& args, bool failure);

    std::shared_ptr<const FolderTree> _tree;
    std::filesystem::path _store;
    std::vector<SnapshotSummary> _kept;
};

} // namespace brisolt
