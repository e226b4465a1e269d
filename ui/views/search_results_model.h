#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <QAbstractTableModel>

#include "ui/path_list.h"

namespace brisolt {

struct SearchResults;

/// Every result of a search as a table of four columns: name, folder, size and time of
/// the last change. The results are kept as the search gave them (one path, one size and
/// one time each) and every cell is written only when a view asks for it, so a million
/// results cost their paths and a few numbers, not a text per cell. Sorting reorders a
/// list of row numbers; equal keys keep the search's order. GUI thread only.
class SearchResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int
    {
        NAME,
        FOLDER,
        SIZE,
        MODIFIED,
        COLUMN_COUNT
    };

    /// A time of last change that is not known (the file could not be measured): no date shown.
    static constexpr std::int64_t UNKNOWN_TIME = INT64_MIN;

    /// The size bar of a row, 0 to 1000: its size as a share of the largest result's.
    static constexpr int BAR_ROLE = Qt::UserRole + 1;

    explicit SearchResultsModel(QObject* parent = nullptr);

    /// Replaces the rows by these results, in the order given; the sort asked for last is
    /// applied again. `sizes` and `modified_ns` are parallel to `files`.
    void set_results(PathList files, std::vector<std::int64_t> sizes, std::vector<std::int64_t> modified_ns);
    /// Takes these files out (platform path equality), keeping the order of the rest.
    void remove(const PathList& removed);

    std::size_t count() const { return _files.size(); }
    /// The file on row `row` as shown now (after sorting).
    const std::filesystem::path& path_at(int row) const { return _files[_order[static_cast<std::size_t>(row)]]; }
    std::int64_t size_at(int row) const { return _sizes[_order[static_cast<std::size_t>(row)]]; }
    /// Every file, in row order.
    PathList paths_in_row_order() const;
    /// The files in the order the search gave them.
    const PathList& files() const { return _files; }
    std::int64_t total_size() const { return _total_size; }
    std::int64_t largest_size() const { return _largest; }

    /// Tells the views that the headers and dates are to be written again (a new language).
    void retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void _sort_rows();

    PathList _files;
    std::vector<std::int64_t> _sizes;
    std::vector<std::int64_t> _modified_ns;
    std::vector<std::uint32_t> _name_start; ///< where each path's last component begins
    std::vector<std::uint32_t> _order;      ///< row -> index into the vectors above
    std::int64_t _total_size = 0;
    std::int64_t _largest = 0;
    int _sort_column = -1; ///< none: the search's order
    Qt::SortOrder _sort_order = Qt::AscendingOrder;
};

} // namespace brisolt
