#pragma once

#include <cstddef>

namespace brisolt {

// Large blocks of memory on large pages (a platform seam).
//
// A scan of a million files holds a few hundred megabytes in a handful of large arrays
// (paths, sizes, digests). Backed by ordinary pages, each 4 KiB of them costs the system a
// page fault when first written, and those faults cost more than the work done in the
// memory on some machines (virtual machines above all). This program's allocation of a
// block of LARGE_BLOCK_BYTES or more (operator new, so every container) asks the system to
// back it with large pages where it allows that: one fault per 2 MiB. Smaller blocks are
// allocated as usual. Builds with a sanitizer keep the sanitizer's own allocation.

/// The size from which a block is allocated for large pages.
constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{4} << 20;

/// Whether this build allocates large blocks for large pages (see above).
bool allocates_large_blocks_for_large_pages() noexcept;

} // namespace brisolt
