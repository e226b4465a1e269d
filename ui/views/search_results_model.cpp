#include "ui/views/search_results_model.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "engine/core/calendar_time.h"
#include "engine/platform/path_equality.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/page_parts.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::int64_t NS_PER_SECOND = 1000000000;

/// The headers' Spanish source texts, by column.
const char* const HEADERS[] = {"Nombre", "Carpeta", "Tamaño", "Modificado"};

std::uint32_t name_start_of(const fs::path& file)
{
    const std::string& text = file.native();
    const std::size_t slash = text.rfind(fs::path::preferred_separator);
    return static_cast<std::uint32_t>(slash == std::string::npos ? 0 : slash + 1);
}

/// A time of the last change in the user's zone, the same in every language.
QString modified_text(std::int64_t modified_ns)
{
    if (modified_ns == SearchResultsModel::UNKNOWN_TIME)
        return {};
    // Floor division: a time before 1970 belongs to the second that began before it.
    std::int64_t seconds = modified_ns / NS_PER_SECOND;
    if (modified_ns % NS_PER_SECOND < 0)
        --seconds;
    const std::optional<CalendarTime> time = local_calendar_time(static_cast<std::time_t>(seconds));
    return time ? QString::fromStdString(format_calendar_time(*time, "%Y-%m-%d %H:%M")) : QString();
}

/// Sorts row numbers by `less`, or by its reverse; equal keys keep their order either way.
template <typename Less> void sort_rows(std::vector<std::uint32_t>& order, bool ascending, Less less)
{
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&less](std::uint32_t a, std::uint32_t b) { return less(b, a); });
}

} // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void SearchResultsModel::set_results(PathList files, std::vector<std::int64_t> sizes,
                                     std::vector<std::int64_t> modified_ns)
{
    beginResetModel();
    _files = std::move(files);
    _sizes = std::move(sizes);
    _modified_ns = std::move(modified_ns);
    _sizes.resize(_files.size(), 0);
    _modified_ns.resize(_files.size(), 0);
    _name_start.resize(_files.size());
    std::transform(_files.begin(), _files.end(), _name_start.begin(), name_start_of);
    _total_size = std::accumulate(_sizes.begin(), _sizes.end(), std::int64_t{0});
    _largest = _sizes.empty() ? 0 : *std::max_element(_sizes.begin(), _sizes.end());
    _order.resize(_files.size());
    std::iota(_order.begin(), _order.end(), 0U);
    _sort_rows();
    endResetModel();
}

void SearchResultsModel::remove(const PathList& removed)
{
    const PathSet gone(removed.begin(), removed.end());
    PathList files;
    std::vector<std::int64_t> sizes;
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < _files.size(); ++i) {
        if (gone.count(_files[i]) != 0)
            continue;
        files.push_back(_files[i]);
        sizes.push_back(_sizes[i]);
        times.push_back(_modified_ns[i]);
    }
    if (files.size() != _files.size())
        set_results(std::move(files), std::move(sizes), std::move(times));
}

PathList SearchResultsModel::paths_in_row_order() const
{
    PathList paths;
    paths.reserve(_order.size());
    for (const std::uint32_t index : _order)
        paths.push_back(_files[index]);
    return paths;
}

void SearchResultsModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_files.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::uint32_t i = _order[static_cast<std::size_t>(index.row())];
    const std::string& text = _files[i].native();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NAME:
            return path_text(fs::path(text.substr(_name_start[i])));
        case FOLDER:
            return path_text(_files[i].parent_path());
        case SIZE:
            return size_text(_sizes[i]);
        case MODIFIED:
            return modified_text(_modified_ns[i]);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return plain_tool_tip(path_text(_files[i]));
    case Qt::TextAlignmentRole:
        if (index.column() == SIZE)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case BAR_ROLE:
        return size_bar_value(_sizes[i], _largest);
    default:
        return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return brisolt::tr(QString::fromUtf8(HEADERS[section]));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((section == SIZE ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

void SearchResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= COLUMN_COUNT)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(_order[static_cast<std::size_t>(index.row())]);
    _sort_column = column;
    _sort_order = order;
    _sort_rows();
    if (!before.isEmpty()) {
        // Selections and the current row follow their files to their new rows.
        std::vector<std::uint32_t> row_of(_order.size());
        for (std::size_t row = 0; row < _order.size(); ++row)
            row_of[_order[row]] = static_cast<std::uint32_t>(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype k = 0; k < before.size(); ++k)
            after.push_back(index(static_cast<int>(row_of[held[static_cast<std::size_t>(k)]]), before[k].column()));
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SearchResultsModel::_sort_rows()
{
    std::iota(_order.begin(), _order.end(), 0U);
    const bool ascending = _sort_order == Qt::AscendingOrder;
    const auto name = [this](std::uint32_t i) { return std::string_view(_files[i].native()).substr(_name_start[i]); };
    const auto folder = [this](std::uint32_t i) {
        return std::string_view(_files[i].native()).substr(0, _name_start[i]);
    };
    switch (_sort_column) {
    case NAME:
        sort_rows(_order, ascending, [&name](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
        break;
    case FOLDER:
        sort_rows(_order, ascending, [&folder, &name](std::uint32_t a, std::uint32_t b) {
            const int by_folder = folder(a).compare(folder(b));
            return by_folder != 0 ? by_folder < 0 : name(a) < name(b);
        });
        break;
    case SIZE:
        sort_rows(_order, ascending, [this](std::uint32_t a, std::uint32_t b) { return _sizes[a] < _sizes[b]; });
        break;
    case MODIFIED:
        sort_rows(_order, ascending,
                  [this](std::uint32_t a, std::uint32_t b) { return _modified_ns[a] < _modified_ns[b]; });
        break;
    default: // not sorted: the search's order
        break;
    }
}

} // namespace brisolt
