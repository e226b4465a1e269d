/*
 * Serves search results as a flat table made to hold very many files. The paths lie end to end in
 * one string, and sizes, times and offsets sit in vectors indexed by file number, which is the
 * search's order. _order maps each row to a file number, so sorting rewrites only that vector, and
 * anything that starts from a row has to go through it. set_results() fills all of this in one
 * model reset; remove() collects the files that stay and calls it again.
 */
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

// Gives the offset of the file name: "/a/b.txt" has its last separator at 2, so the name starts at
// 3. A path without a separator is all name and gives 0.
std::uint32_t name_start_of(std::string_view path)
{
    const std::size_t slash = path.rfind(fs::path::preferred_separator);
    return static_cast<std::uint32_t>(slash == std::string_view::npos ? 0 : slash + 1);
}

/// A time of the last change in the user's zone, the same in every language.
QString modified_text(std::int64_t modified_ns)
{
    if (modified_ns == SearchResultsModel::UNKNOWN_TIME)
        return {};
    // Floor division: a time before 1970 belongs to the second that began before it.
    std::int64_t seconds = modified_ns / NS_PER_SECOND;
    // Integer division rounds towards zero: -1 ns gives 0 with remainder -1, and the step down
    // makes it second -1, the last one of 1969 in UTC.
    if (modified_ns % NS_PER_SECOND < 0)
        --seconds;
    const std::optional<CalendarTime> time = local_calendar_time(static_cast<std::time_t>(seconds));
    return time ? QString::fromStdString(format_calendar_time(*time, "%Y-%m-%d %H:%M")) : QString();
}

/// Sorts row numbers by `less`, or by its reverse; equal keys keep their order either way.
template <typename Less> void sort_rows(std::vector<std::uint32_t>& order, bool ascending, Less less)
{
    // Descending swaps the arguments instead of reversing the sorted rows, which would also turn
    // round the order of equal keys.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&less](std::uint32_t a, std::uint32_t b) { return less(b, a); });
}

/// Sorts row numbers by a number per row, in either direction, equal numbers in row-number
/// order. A least-significant-byte-first radix sort: stable, so the rows' own order settles
/// ties; a byte that is the same for every row costs no pass. A million rows take a few
/// passes over two arrays instead of twenty rounds of comparisons.
void sort_rows_by_number(std::vector<std::uint32_t>& order, bool ascending, const std::vector<std::int64_t>& numbers)
{
    // The row numbers in `order` are overwritten below, so just its size matters; `numbers` needs
    // an entry for each of them.
    const std::size_t n = order.size();
    std::vector<std::uint64_t> keys(n);
    std::vector<std::uint64_t> keys_out(n);
    std::vector<std::uint32_t> rows_out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Signed order as unsigned order; the reverse order for descending.
        const std::uint64_t key = static_cast<std::uint64_t>(numbers[i]) ^ (std::uint64_t{1} << 63);
        // Inverting the bits reverses the order of different keys while equal keys stay equal, so
        // ties keep row-number order in descending sorts too.
        keys[i] = ascending ? key : ~key;
        order[i] = static_cast<std::uint32_t>(i);
    }
    for (int shift = 0; shift < 64; shift += 8) {
        // Byte b is counted at b + 1, so that after the running sums counts[b] is the number of
        // keys with a smaller byte, the first free place for b. For the bytes 2, 0, 2 the sums
        // give counts[0] = 0 and counts[2] = 1: the 0 goes to place 0, the two 2s to places 1 and
        // 2.
        std::size_t counts[257] = {};
        for (const std::uint64_t key : keys)
            ++counts[((key >> shift) & 0xff) + 1];
        // Must come before the running sums, after which the last counter equals n in any case.
        // With no rows, every pass is skipped here.
        if (std::find(std::begin(counts), std::end(counts), n) != std::end(counts))
            continue; // every row has the same byte here
        for (std::size_t b = 1; b < 257; ++b)
            counts[b] += counts[b - 1];
        for (std::size_t i = 0; i < n; ++i) {
            // Walking forwards and moving the place on by one keeps keys with the same byte in
            // their present order; the later passes rely on this to preserve the work of the
            // earlier ones.
            const std::size_t to = counts[(keys[i] >> shift) & 0xff]++;
            keys_out[to] = keys[i];
            rows_out[to] = order[i];
        }
        // Swapping makes this pass's output the next one's input and leaves the result in the
        // caller's `order`, however many passes ran.
        keys.swap(keys_out);
        order.swap(rows_out);
    }
}

} // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void SearchResultsModel::set_results(const PathList& files, std::vector<std::int64_t> sizes,
                                     std::vector<std::int64_t> modified_ns)
{
    beginResetModel();
    // Adds up the path lengths first, so that the text is allocated once instead of growing path
    // by path.
    std::size_t bytes = 0;
    for (const fs::path& file : files)
        bytes += file.native().size();
    _text.clear();
    _text.reserve(bytes);
    // One entry more than there are files, so that each path ends where the next begins: "/a/b"
    // and "/c" give the starts 0, 4, 6 and the name starts 3, 1.
    _start.resize(files.size() + 1);
    _name_start.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i].native();
        _start[i] = _text.size();
        _name_start[i] = name_start_of(path);
        _text.append(path);
    }
    _start[files.size()] = _text.size();
    _sizes = std::move(sizes);
    _modified_ns = std::move(modified_ns);
    // Short lists are filled up and long ones cut, so that every file number is a valid index in
    // both; data() and the sorts do not check.
    _sizes.resize(files.size(), 0);
    _modified_ns.resize(files.size(), UNKNOWN_TIME);
    _total_size = std::accumulate(_sizes.begin(), _sizes.end(), std::int64_t{0});
    _largest = _sizes.empty() ? 0 : *std::max_element(_sizes.begin(), _sizes.end());
    _order.resize(files.size());
    // Uses the column and direction of the last sort(), so new results come up sorted as the old
    // ones were.
    _sort_rows();
    endResetModel();
}

void SearchResultsModel::remove(const PathList& removed)
{
    const PathSet gone(removed.begin(), removed.end());
    PathList files;
    std::vector<std::int64_t> sizes;
    std::vector<std::int64_t> times;
    // Goes by file number rather than by row, so the files left keep the search's order whatever
    // the present sort.
    for (std::uint32_t i = 0; i < count(); ++i) {
        fs::path file(_path(i));
        if (gone.count(file) != 0)
            continue;
        files.push_back(std::move(file));
        sizes.push_back(_sizes[i]);
        times.push_back(_modified_ns[i]);
    }
    // When no file matched, the model is not reset, and views keep their selection and position.
    if (files.size() != count())
        set_results(files, std::move(sizes), std::move(times));
}

fs::path SearchResultsModel::path_at(int row) const
{
    // The row is not checked: it must be from 0 to rowCount() - 1.
    return fs::path(_path(_order[static_cast<std::size_t>(row)]));
}

PathList SearchResultsModel::paths_in_row_order() const
{
    PathList paths;
    paths.reserve(_order.size());
    for (const std::uint32_t index : _order)
        paths.emplace_back(_path(index));
    return paths;
}

PathList SearchResultsModel::files() const
{
    PathList paths;
    paths.reserve(count());
    for (std::uint32_t i = 0; i < count(); ++i)
        paths.emplace_back(_path(i));
    return paths;
}

void SearchResultsModel::retranslate()
{
    // headerData() translates at every call, so views just have to be told to ask again.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(count());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // From here on `i` is a file number, not a row; the vectors below must not be indexed by row.
    const std::uint32_t i = _order[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NAME:
            return path_text(fs::path(_name(i)));
        case FOLDER:
            return path_text(fs::path(_path(i)).parent_path());
        case SIZE:
            return size_text(_sizes[i]);
        case MODIFIED:
            return modified_text(_modified_ns[i]);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return plain_tool_tip(path_text(fs::path(_path(i))));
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
    // Views may create persistent indexes in answer to this signal, so the list of them is read
    // after it.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    // Notes the file behind each index while _order still has the old rows.
    for (const QModelIndex& index : before)
        held.push_back(_order[static_cast<std::size_t>(index.row())]);
    _sort_column = column;
    _sort_order = order;
    _sort_rows();
    if (!before.isEmpty()) {
        // Selections and the current row follow their files to their new rows.
        std::vector<std::uint32_t> row_of(_order.size());
        // Inverts _order: if sorting turns {0, 1, 2} into {2, 0, 1}, row_of becomes {1, 2, 0}, and
        // an index that was on file 2 moves from row 2 to row 0.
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
    // Each sort starts again from the search's order, so equal keys fall back to that order and
    // not to the previous sort's.
    std::iota(_order.begin(), _order.end(), 0U);
    const bool ascending = _sort_order == Qt::AscendingOrder;
    const auto name = [this](std::uint32_t i) { return _name(i); };
    const auto folder = [this](std::uint32_t i) { return _folder(i); };
    switch (_sort_column) {
    case NAME:
        sort_rows(_order, ascending, [&name](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
        break;
    case FOLDER:
        // Files of one folder are ordered by name. Descending reverses both keys: a/x, a/y, b/x
        // becomes b/x, a/y, a/x.
        sort_rows(_order, ascending, [&folder, &name](std::uint32_t a, std::uint32_t b) {
            const int by_folder = folder(a).compare(folder(b));
            return by_folder != 0 ? by_folder < 0 : name(a) < name(b);
        });
        break;
    case SIZE:
        sort_rows_by_number(_order, ascending, _sizes);
        break;
    case MODIFIED:
        sort_rows_by_number(_order, ascending, _modified_ns);
        break;
    default: // not sorted: the search's order
        break;
    }
}

} // namespace brisolt
