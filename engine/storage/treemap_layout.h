#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisolt {

/// An axis-aligned rectangle in any unit (the window uses pixels). Plain value.
struct TreemapRect
{
    double x = 0;      ///< left edge
    double y = 0;      ///< top edge
    double width = 0;  ///< never negative
    double height = 0; ///< never negative

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    double area() const { return width * height; }
};

/// One laid-out weight: its index in the input and its rectangle.
struct TreemapCell
{
    std::size_t index = 0;
    TreemapRect rect;
};

/// Squarified treemap: divides `bounds` into one rectangle per positive weight, each with an
/// area proportional to its weight, keeping the rectangles as close to squares as the
/// squarifying rows allow. The cells tile `bounds` exactly (no overlap, no gap beyond
/// floating-point rounding); weights of 0 or less get no cell.
///
/// Weights are laid out largest first (equal weights in input order), which is what keeps
/// the rectangles square; input already sorted largest first is laid out in its own order.
/// Returns the cells in layout order. The row sums are kept in whole numbers, so a weight of
/// 1 next to one of 2^60 still gets its own (thin) cell and the last cell ends exactly on
/// the far edge of `bounds`. Deterministic; pure; any thread. An empty `bounds` gives
/// cells of zero size.
std::vector<TreemapCell> squarify(const std::vector<std::int64_t>& weights, const TreemapRect& bounds);

/// The ratio of the longer side of `rect` to its shorter (1 for a square); 0 for an
/// empty rectangle.
double aspect_ratio(const TreemapRect& rect);

} // namespace brisolt
