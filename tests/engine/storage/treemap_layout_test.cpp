/*
 * Checks squarify, which divides a rectangle into cells with areas in proportion to a list of
 * weights, and aspect_ratio, which rates their shape. A table of small layouts fixes exact
 * rectangles, order and edge cases; larger weight lists are checked by their properties instead. A
 * cell carries the index of its weight in the input, and because cells come out by falling weight,
 * the area test looks weights up through that index and not by position.
 */
#include "engine/storage/treemap_layout.h"

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {

// Both operators stand in brisolt itself, not in the unnamed namespace below, because GoogleTest
// finds them through the namespace of their argument types.
std::ostream& operator<<(std::ostream& out, const TreemapRect& rect)
{
    return out << '(' << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ')';
}

std::ostream& operator<<(std::ostream& out, const TreemapCell& cell)
{
    return out << '#' << cell.index << ' ' << cell.rect;
}

namespace {

// Absolute slack for coordinates: values such as 12.0 / 7 have no exact double.
constexpr double EPS = 1e-9;

struct Case
{
    const char* name;
    std::vector<std::int64_t> weights;
    TreemapRect bounds;
    std::vector<TreemapCell> expected; ///< in layout order
};

// In the classic case the weights add up to 24, the area of 6 by 4, so one unit of weight is one
// unit of area. 6 and 6 fill a column 12 / 4 = 3 wide; 4 and 3 share a row 7 / 3 high, with widths
// 12 / 7 and 9 / 7; 2, 2 and 1 take the remaining height of 5 / 3, with widths 1.2, 1.2 and 0.6.
const Case CASES[] = {
    {"OneWeightFillsTheBounds", {5}, {10, 20, 30, 40}, {{0, {10, 20, 30, 40}}}},
    {"TwoEqualWeightsMakeTwoSquares", {1, 1}, {0, 0, 2, 1}, {{0, {0, 0, 1, 1}}, {1, {1, 0, 1, 1}}}},
    {"FourEqualWeightsInASquareMakeFourSquares",
     {3, 3, 3, 3},
     {0, 0, 2, 2},
     {{0, {0, 0, 1, 1}}, {1, {0, 1, 1, 1}}, {2, {1, 0, 1, 1}}, {3, {1, 1, 1, 1}}}},
    // The classic example: 6, 6, 4, 3, 2, 2, 1 in a 6 by 4 rectangle.
    {"ClassicSevenWeights",
     {6, 6, 4, 3, 2, 2, 1},
     {0, 0, 6, 4},
     {{0, {0, 0, 3, 2}},
      {1, {0, 2, 3, 2}},
      {2, {3, 0, 12.0 / 7, 7.0 / 3}},
      {3, {3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3}},
      {4, {3, 7.0 / 3, 1.2, 5.0 / 3}},
      {5, {4.2, 7.0 / 3, 1.2, 5.0 / 3}},
      {6, {5.4, 7.0 / 3, 0.6, 5.0 / 3}}}},
    {"ZeroAndNegativeWeightsGetNoCell", {0, 4, -3, 4, 0}, {0, 0, 4, 2}, {{1, {0, 0, 2, 2}}, {3, {2, 0, 2, 2}}}},
    {"UnsortedWeightsAreLaidLargestFirstTiesInInputOrder",
     {1, 2, 1},
     {0, 0, 4, 1},
     {{1, {0, 0, 2, 1}}, {0, {2, 0, 1, 1}}, {2, {3, 0, 1, 1}}}},
    {"EmptyBoundsGiveEmptyCells", {2, 1}, {5, 5, 0, 0}, {{0, {5, 5, 0, 0}}, {1, {5, 5, 0, 0}}}},
    {"NoWeightsNoCells", {}, {0, 0, 10, 10}, {}},
};

class SquarifyCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(SquarifyCases, GivesTheExpectedRectangles)
{
    const Case& c = GetParam();
    const std::vector<TreemapCell> cells = squarify(c.weights, c.bounds);
    // Stops here on a wrong count, since the loop indexes both lists by the same i.
    ASSERT_EQ(cells.size(), c.expected.size()) << ::testing::PrintToString(cells);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TreemapCell& got = cells[i];
        const TreemapCell& want = c.expected[i];
        EXPECT_EQ(got.index, want.index) << "cell " << i;
        EXPECT_NEAR(got.rect.x, want.rect.x, EPS) << got;
        EXPECT_NEAR(got.rect.y, want.rect.y, EPS) << got;
        EXPECT_NEAR(got.rect.width, want.rect.width, EPS) << got;
        EXPECT_NEAR(got.rect.height, want.rect.height, EPS) << got;
    }
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SquarifyCases, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Cells that merely share an edge do not count: for x ranges 0 to 2 and 2 to 4, w is 2 - 2 = 0.
// Both sides must exceed EPS, so rounding at a common border is no overlap either.
bool overlap(const TreemapRect& a, const TreemapRect& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > EPS && h > EPS;
}

/// Weight lists of several shapes: equal, falling steeply, one giant and many small,
/// a long tail as in a real folder.
std::vector<std::vector<std::int64_t>> weight_shapes()
{
    std::vector<std::vector<std::int64_t>> shapes;
    shapes.push_back(std::vector<std::int64_t>(50, 7));
    std::vector<std::int64_t> falling;
    // Runs from 2^40 down to 2^1; the sum, 2^41 - 2, still fits a double exactly.
    for (int i = 0; i < 40; ++i)
        falling.push_back(std::int64_t{1} << (40 - i));
    shapes.push_back(falling);
    std::vector<std::int64_t> giant(100, 3);
    giant.insert(giant.begin(), 1'000'000);
    shapes.push_back(giant);
    std::vector<std::int64_t> tail;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same list on each
    // run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each seventh weight, starting with the first, is a thousand times larger. A draw of 0
        // would get no cell and break the size check in the tiling test, so look at that when
        // changing the seed or the formula.
        tail.push_back(static_cast<std::int64_t>((seed >> 8) % 100000) * (i % 7 == 0 ? 1000 : 1));
    }
    // Must stay the last shape: KeepsCellsCloseToSquare picks it with back().
    shapes.push_back(tail);
    return shapes;
}

TEST(SquarifyTest, CellsTileTheBoundsWithAreasProportionalToTheirWeights)
{
    // The second rectangle is off the origin and taller than wide, so a mistake in offsets or in
    // the choice of side shows up.
    for (const TreemapRect bounds : {TreemapRect{0, 0, 800, 600}, TreemapRect{13, 7, 90, 1200}}) {
        for (const auto& weights : weight_shapes()) {
            const std::vector<TreemapCell> cells = squarify(weights, bounds);
            ASSERT_EQ(cells.size(), weights.size());
            const double total = static_cast<double>(std::accumulate(weights.begin(), weights.end(), std::int64_t{0}));
            double area = 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const TreemapRect& r = cells[i].rect;
                const double want = static_cast<double>(weights[cells[i].index]) / total * bounds.area();
                // The absolute part matters for tiny cells: the smallest falling weight gets only
                // about 4.4e-7 of the 480,000 units of area.
                EXPECT_NEAR(r.area(), want, want * 1e-9 + 1e-9) << cells[i];
                EXPECT_GE(r.x, bounds.x - EPS) << cells[i];
                EXPECT_GE(r.y, bounds.y - EPS) << cells[i];
                EXPECT_LE(r.right(), bounds.right() + EPS) << cells[i];
                EXPECT_LE(r.bottom(), bounds.bottom() + EPS) << cells[i];
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(overlap(r, cells[j].rect)) << cells[i] << " and " << cells[j];
                area += r.area();
            }
            // Cells that lie inside the bounds, do not overlap and add up to the whole area leave
            // no gap.
            EXPECT_NEAR(area, bounds.area(), bounds.area() * 1e-12);
            // The last cell closes the layout exactly on the far corner.
            const TreemapRect& last = cells.back().rect;
            EXPECT_TRUE(last.right() == bounds.right() || last.bottom() == bounds.bottom()) << last;
        }
    }
}

TEST(SquarifyTest, KeepsCellsCloseToSquare)
{
    // Equal weights in a square: every cell within 2:1. The long tail: most cells within 3:1.
    for (const TreemapCell& cell : squarify(std::vector<std::int64_t>(64, 5), {0, 0, 512, 512}))
        EXPECT_LE(aspect_ratio(cell.rect), 2.0) << cell;
    const auto shapes = weight_shapes();
    const std::vector<TreemapCell> cells = squarify(shapes.back(), {0, 0, 800, 600});
    const auto squarish = std::count_if(cells.begin(), cells.end(),
                                        [](const TreemapCell& cell) { return aspect_ratio(cell.rect) <= 3.0; });
    // At least 90 percent, in whole numbers: 200 cells need 180 squarish ones.
    EXPECT_GE(squarish * 10, static_cast<long>(cells.size()) * 9);
}

TEST(SquarifyTest, ATinyWeightBesideAHugeOneKeepsACellOfItsOwn)
{
    const std::vector<TreemapCell> cells = squarify({1'000'000'000'000, 1}, {0, 0, 1000, 1000});
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].index, 1u);
    EXPECT_GT(cells[1].rect.area(), 0.0);
    // The share is 1e-12 of an area of 1e6. As a strip across the square it would be 1e-9 thick,
    // and doubles just below 1000 lie about 1e-13 apart, so the area can only be met to about
    // 1e-10.
    EXPECT_NEAR(cells[1].rect.area(), 1e-6, 1e-9);
    EXPECT_EQ(cells[1].rect.right(), 1000.0);
    EXPECT_EQ(cells[1].rect.bottom(), 1000.0);
}

TEST(SquarifyTest, AspectRatio)
{
    EXPECT_EQ(aspect_ratio({0, 0, 4, 4}), 1.0);
    EXPECT_EQ(aspect_ratio({0, 0, 2, 8}), 4.0);
    EXPECT_EQ(aspect_ratio({0, 0, 8, 2}), 4.0);
    // A rectangle without width gives 0 and not a division by zero.
    EXPECT_EQ(aspect_ratio({0, 0, 0, 3}), 0.0);
}

} // namespace
} // namespace brisolt
