/*
 * Checks the allocator through ordinary containers and smart pointers: a block just over
 * LARGE_BLOCK_BYTES must be aligned and advised for large pages, and freed small blocks must not
 * shrink the heap. The evidence comes from outside the containers, from /proc/self/smaps for the
 * mapping and from mallinfo2() for the heap size. Both tests skip when
 * allocates_large_blocks_for_large_pages() says the build keeps another allocation.
 */
#include "engine/platform/large_blocks.h"

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// The "VmFlags" line of the mapping of this process that holds `address`; empty when none does.
std::string flags_of_mapping_at(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping's header, such as "7f00-7f80 rw-p 0 08:01 5", has its first space before its
        // first colon. In a field such as "Size: 4 kB" the colon comes first, so it is not taken
        // for a header.
        if (range >> std::hex >> begin >> dash >> end && dash == '-' && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            // The end address is exclusive. The result holds for the field lines below, until the
            // next header.
            inside = begin <= wanted && wanted < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(LargeBlocksTest, ALargeBlockIsAdvisedForLargePagesAndHoldsWhatIsWritten)
{
    if (!allocates_large_blocks_for_large_pages())
        GTEST_SKIP() << "a sanitizer build keeps the sanitizer's allocation";
    // The extra element takes the block past the threshold, whatever the division rounds off.
    std::vector<std::uint32_t> large(LARGE_BLOCK_BYTES / sizeof(std::uint32_t) + 1);
    std::iota(large.begin(), large.end(), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (std::uintptr_t{2} << 20), 0u)
        << "aligned to a large page";
    // "hg" is the kernel's flag for a mapping advised with MADV_HUGEPAGE.
    EXPECT_NE(flags_of_mapping_at(large.data()).find(" hg"), std::string::npos) << flags_of_mapping_at(large.data());
    EXPECT_EQ(large.back(), large.size() - 1);

    // Small blocks, arrays and blocks freed in any order keep working as before.
    auto small = std::make_unique<int[]>(16);
    small[15] = 7;
    std::vector<std::string> many(1000, std::string(100, 'x'));
    large.clear();
    large.shrink_to_fit();
    EXPECT_EQ(small[15], 7);
    EXPECT_EQ(many[999].size(), 100u);
}

TEST(LargeBlocksTest, FreedSmallBlocksStayWithTheProgramForTheNextOnes)
{
    if (!allocates_large_blocks_for_large_pages())
        GTEST_SKIP() << "a sanitizer build keeps the sanitizer's allocation";
    ::malloc_trim(0);
    constexpr std::size_t BLOCK = 3500;
    constexpr std::size_t HELD = std::size_t{14} << 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(HELD / BLOCK);
    // Runs 4195 times, so 14,682,500 bytes are held, just over HELD.
    for (std::size_t held = 0; held < HELD; held += BLOCK) {
        blocks.push_back(std::make_unique<char[]>(BLOCK));
        blocks.back()[BLOCK - 1] = 1;
    }
    const std::size_t heap_in_use = ::mallinfo2().arena;
    // Frees the newest block first, so the free space gathers at the top of the heap, the part
    // malloc can return to the system.
    while (!blocks.empty())
        blocks.pop_back();
    // 14 MiB freed at the top of the heap: kept for the next allocations, not given back.
    EXPECT_GE(::mallinfo2().arena + (std::size_t{1} << 20), heap_in_use);
    EXPECT_GE(heap_in_use, HELD);
}

} // namespace
} // namespace brisolt
