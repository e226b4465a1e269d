#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "ui/path_list.h"

namespace brisolt {

struct SearchResults;

/// Every result of a search as a table of four columns: name, folder, size and time of
/// the last change. The paths are kept one after another in one buffer with a size and a
/// time each, and every cell is written only when a view asks for it, so a million results
/// cost their paths' bytes and a few numbers, not an allocation per path or a text per cell. Sorting reorders a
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
    void set_results(const PathList& files, std::vector<std::int64_t> sizes, std::vector<std::int64_t> modified_ns);
    /// Takes these files out (platform path equality), keeping the order of the rest.
    void remove(const PathList& removed);

    std::size_t count() const { return _sizes.size(); }
    /// The file on row `row` as shown now (after sorting).
    std::filesystem::path path_at(int row) const;
    std::int64_t size_at(int row) const { return _sizes[_order[static_cast<std::size_t>(row)]]; }
    /// Every file, in row order.
    PathList paths_in_row_order() const;
    /// The files in the order the search gave them.
    PathList files() const;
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
    /// Result `i` (in the search's order): its whole path, and its folder and name.
    std::string_view _path(std::uint32_t i) const
    {
        return std::string_view(_text).substr(_start[i], _start[i + 1] - _start[i]);
    }
    std::string_view _name(std::uint32_t i) const { return _path(i).substr(_name_start[i]); }
    std::string_view _folder(std::uint32_t i) const { return _path(i).substr(0, _name_start[i]); }

    std::string _text;               ///< every path, one after another
    std::vector<std::size_t> _start; ///< where each path begins in _text, and the end last
    std::vector<std::int64_t> _sizes;
    std::vector<std::int64_t> _modified_ns;
    std::vector<std::uint32_t> _name_start; ///< where each path's last component begins, in the path
    std::vector<std::uint32_t> _order;      ///< row -> index into the vectors above
    std::int64_t _total_size = 0;
    std::int64_t _largest = 0;
    int _sort_column = -1; ///< none: the search's order
    Qt::SortOrder _sort_order = Qt::AscendingOrder;
};

} // namespace brisolt
