#include "engine/storage/largest_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using Ranked = std::vector<std::pair<std::filesystem::path, std::int64_t>>;

/// The reference: a stable sort of the whole stream, largest first, cut to `count`.
Ranked sorted_reference(const std::vector<std::int64_t>& sizes, int count)
{
    Ranked all;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        all.emplace_back("f" + std::to_string(i), sizes[i]);
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    all.resize(std::min(all.size(), static_cast<std::size_t>(std::max(count, 0))));
    return all;
}

Ranked kept_of(const std::vector<std::int64_t>& sizes, int count, int* paths_made = nullptr)
{
    LargestFiles largest(count);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        largest.offer(sizes[i], [&] {
            if (paths_made != nullptr)
                ++*paths_made;
            return std::filesystem::path("f" + std::to_string(i));
        });
    }
    return largest.take();
}

TEST(LargestFilesTest, AgreesWithAStableSortOfTheWholeStream)
{
    const std::vector<std::vector<std::int64_t>> streams = {
        {},
        {5},
        {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5},
        {7, 7, 7, 7, 7, 7},              // all equal: the first ones stay, in order
        {1, 2, 3, 4, 5, 6, 7, 8, 9},     // rising: every file displaces one
        {9, 8, 7, 6, 5, 4, 3, 2, 1},     // falling
        {0, 10, 0, 10, 5, 10, 5, 0, 10}, // ties among the kept and at the edge
    };
    for (const auto& sizes : streams) {
        for (const int count : {-2, 0, 1, 3, 20}) {
            EXPECT_EQ(kept_of(sizes, count), sorted_reference(sizes, count))
                << "count " << count << ", " << sizes.size() << " files";
        }
    }
}

TEST(LargestFilesTest, BuildsPathsOnlyForFilesItKeeps)
{
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < 10000; ++i)
        sizes.push_back(i * 7919 % 10007); // a shuffle of distinct sizes
    int paths_made = 0;
    EXPECT_EQ(kept_of(sizes, 20, &paths_made), sorted_reference(sizes, 20));
    EXPECT_LT(paths_made, 1000) << "a path was built for most files";

    paths_made = 0;
    kept_of(std::vector<std::int64_t>(100, 4), 20, &paths_made);
    EXPECT_EQ(paths_made, 20) << "a later file of equal size never displaces a kept one";
}

} // namespace
} // namespace brisolt
