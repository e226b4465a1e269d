#include "engine/storage/treemap_layout.h"

#include <algorithm>

namespace brisolt {
namespace {

struct Weighted
{
    std::size_t index;
    std::int64_t weight;
};

/// The positive weights with their indexes, largest first, equal weights in input order.
std::vector<Weighted> positive_by_size(const std::vector<std::int64_t>& weights)
{
    std::vector<Weighted> order;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0)
            order.push_back({i, weights[i]});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
    return order;
}

double fraction(std::int64_t part, std::int64_t whole)
{
    return static_cast<double>(part) / static_cast<double>(whole);
}

/// The worst aspect ratio of a row whose weights add up to `sum`, from `largest` down to
/// `smallest`, laid along a side of length `side`, `scale` being the area of one unit of
/// weight. The classic measure: max(side²·max / sum², sum² / (side²·min)) in areas.
double worst_ratio(std::int64_t sum, std::int64_t largest, std::int64_t smallest, double side, double scale)
{
    const double row_area = static_cast<double>(sum) * scale;
    const double side2 = side * side;
    const double row2 = row_area * row_area;
    return std::max(side2 * static_cast<double>(largest) * scale / row2,
                    row2 / (side2 * static_cast<double>(smallest) * scale));
}

/// How many weights from `first` on go into the next row: as many as keep its worst
/// aspect ratio from getting worse. Always at least one.
std::size_t row_end(const std::vector<Weighted>& order, std::size_t first, double side, double scale)
{
    if (side <= 0 || scale <= 0)
        return order.size(); // nothing to keep square: one row with every weight left
    std::int64_t sum = order[first].weight;
    const std::int64_t largest = order[first].weight;
    double best = worst_ratio(sum, largest, largest, side, scale);
    std::size_t end = first + 1;
    for (; end < order.size(); ++end) {
        const double ratio = worst_ratio(sum + order[end].weight, largest, order[end].weight, side, scale);
        if (ratio > best)
            break;
        best = ratio;
        sum += order[end].weight;
    }
    return end;
}

/// Lays the weights [first, end) of `order`, adding up to `row_sum`, side by side along
/// the shorter side of `strip`, each taking a share of it as its weight of the row. The
/// last one ends exactly on the strip's far edge.
void lay_row(const std::vector<Weighted>& order, std::size_t first, std::size_t end, std::int64_t row_sum,
             const TreemapRect& strip, bool along_height, std::vector<TreemapCell>& cells)
{
    const double origin = along_height ? strip.y : strip.x;
    const double length = along_height ? strip.height : strip.width;
    std::int64_t before = 0;
    double start = origin;
    for (std::size_t k = first; k < end; ++k) {
        before += order[k].weight;
        const double stop = k + 1 == end ? origin + length : origin + length * fraction(before, row_sum);
        TreemapRect rect = strip;
        if (along_height) {
            rect.y = start;
            rect.height = stop - start;
        } else {
            rect.x = start;
            rect.width = stop - start;
        }
        cells.push_back({order[k].index, rect});
        start = stop;
    }
}

} // namespace

std::vector<TreemapCell> squarify(const std::vector<std::int64_t>& weights, const TreemapRect& bounds)
{
    const std::vector<Weighted> order = positive_by_size(weights);
    std::vector<TreemapCell> cells;
    cells.reserve(order.size());
    std::int64_t remaining = 0;
    for (const Weighted& item : order)
        remaining += item.weight;
    TreemapRect free{bounds.x, bounds.y, std::max(bounds.width, 0.0), std::max(bounds.height, 0.0)};
    std::size_t first = 0;
    while (first < order.size()) {
        // A row is a strip across the free space's shorter side, cut from its longer side.
        const bool wide = free.width >= free.height;
        const double side = wide ? free.height : free.width;
        const std::size_t end = row_end(order, first, side, free.area() / static_cast<double>(remaining));
        std::int64_t row_sum = 0;
        for (std::size_t k = first; k < end; ++k)
            row_sum += order[k].weight;
        TreemapRect strip = free;
        if (end < order.size()) {
            // The cut is placed from whole sums, so no rounding piles up from row to row.
            const double share = fraction(row_sum, remaining);
            if (wide) {
                strip.width = free.width * share;
                free.x += strip.width;
                free.width = bounds.x + std::max(bounds.width, 0.0) - free.x;
            } else {
                strip.height = free.height * share;
                free.y += strip.height;
                free.height = bounds.y + std::max(bounds.height, 0.0) - free.y;
            }
        }
        lay_row(order, first, end, row_sum, strip, wide, cells);
        remaining -= row_sum;
        first = end;
    }
    return cells;
}

double aspect_ratio(const TreemapRect& rect)
{
    const double shorter = std::min(rect.width, rect.height);
    if (shorter <= 0)
        return 0;
    return std::max(rect.width, rect.height) / shorter;
}

} // namespace brisolt
