#include "engine/platform/large_blocks.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRISOLT_KEEP_SANITIZER_ALLOCATION 1
#endif

namespace brisolt {

bool allocates_large_blocks_for_large_pages() noexcept
{
#ifdef BRISOLT_KEEP_SANITIZER_ALLOCATION
    return false;
#else
    return true;
#endif
}

} // namespace brisolt

#ifndef BRISOLT_KEEP_SANITIZER_ALLOCATION

namespace {

constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

/// `size` bytes, at least one; a large block aligned to a large page and advised to be
/// backed by large pages (advice only: where the system does not follow it, nothing else
/// changes). Null when there is no memory.
void* allocate(std::size_t size) noexcept
{
    if (size < brisolt::LARGE_BLOCK_BYTES)
        return std::malloc(size == 0 ? 1 : size);
    const std::size_t rounded = (size + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
    void* block = std::aligned_alloc(LARGE_PAGE_BYTES, rounded);
    if (block != nullptr)
        ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void* allocate_or_throw(std::size_t size)
{
    for (;;) {
        if (void* block = allocate(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

/// Keeps freed memory at the top of the heap, up to KEPT_FREE_BYTES, for the next
/// allocations instead of handing it back at once: a preview or a scan frees and then
/// fills again megabytes of small blocks, and giving the pages back makes every one of
/// them fault again. Blocks of MAPPED_FROM_BYTES or more are mapped on their own and go
/// back when freed: kept in the heap, a scan's freed arrays would still be held while it
/// fills the next ones, and raise its peak.
constexpr int KEPT_FREE_BYTES = 16 << 20;
constexpr int MAPPED_FROM_BYTES = 1 << 20;
[[maybe_unused]] const bool heap_tuned = [] {
    return ::mallopt(M_TRIM_THRESHOLD, KEPT_FREE_BYTES) == 1 && ::mallopt(M_MMAP_THRESHOLD, MAPPED_FROM_BYTES) == 1;
}();

} // namespace

// The replaceable allocation functions: the array, no-throw and sized forms of the standard
// library come back to these two. Every block comes from malloc or aligned_alloc, which
// free() releases alike.
void* operator new(std::size_t size)
{
    return allocate_or_throw(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

#endif
