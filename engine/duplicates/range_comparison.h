#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/cancel_flag.h"

namespace brisolt {

/// How one stretch of two files compares.
enum class RangeComparison
{
    SAME,              // equal bytes, and both files end at the same point if either ends
    DIFFERENT,         // a byte or the end differs
    FIRST_UNREADABLE,  // the first file could not be opened or read
    SECOND_UNREADABLE, // the second file could not be opened or read
};

/// Compares bytes [offset, offset + length) of the files at `first` and `second` (native
/// form; `length` 0 means to their ends), reading both in steps of `buffer_size` bytes into
/// the two buffers, and stops at the first difference. The flag is tested after every pair
/// of reads, before the bytes are compared; a set flag raises HashInterrupted.
RangeComparison compare_ranges(const std::filesystem::path::string_type& first,
                               const std::filesystem::path::string_type& second, std::uint64_t offset,
                               std::uint64_t length, const CancelFlag& cancel_event, unsigned char* first_buffer,
                               unsigned char* second_buffer, std::size_t buffer_size);

} // namespace brisolt
