/*
 * Opens a reader on each file at the same offset and compares them block by block until a
 * difference, an end or the requested length. File system exceptions from opening and reading are
 * turned into results that name the file at fault, the first file being tried first. Cancelling
 * leaves by exception instead, so it can't be mistaken for an outcome.
 */
#include "engine/duplicates/range_comparison.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/files/file_hash.h"
#include "engine/platform/file_range_reader.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// A reader at `offset`, or null when the file cannot be opened.
std::unique_ptr<FileRangeReader> open_at(const fs::path::string_type& path, std::uint64_t offset)
{
    try {
        return std::make_unique<FileRangeReader>(path, offset);
    } catch (const fs::filesystem_error&) {
        return nullptr;
    }
}

/// Reads up to `size` bytes; false when reading fails.
bool read_into(FileRangeReader& reader, unsigned char* buffer, std::size_t size, std::size_t& got)
{
    try {
        got = reader.read(buffer, size);
        return true;
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

} // namespace

RangeComparison compare_ranges(const fs::path::string_type& first, const fs::path::string_type& second,
                               std::uint64_t offset, std::uint64_t length, const CancelFlag& cancel_event,
                               unsigned char* first_buffer, unsigned char* second_buffer, std::size_t buffer_size)
{
    const auto first_reader = open_at(first, offset);
    if (!first_reader)
        return RangeComparison::FIRST_UNREADABLE;
    const auto second_reader = open_at(second, offset);
    if (!second_reader)
        return RangeComparison::SECOND_UNREADABLE;
    for (std::uint64_t left = length;;) {
        // With length 10 and buffers of 4, the steps ask for 4, 4 and 2 bytes. With length 0 every
        // step asks for a full buffer, which must be larger than zero for the loop to end.
        const std::size_t wanted =
            length == 0 ? buffer_size : static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size, left));
        std::size_t first_got = 0;
        std::size_t second_got = 0;
        if (!read_into(*first_reader, first_buffer, wanted, first_got))
            return RangeComparison::FIRST_UNREADABLE;
        if (!read_into(*second_reader, second_buffer, wanted, second_got))
            return RangeComparison::SECOND_UNREADABLE;
        if (cancel_event.is_set())
            throw HashInterrupted();
        // Comparing the counts first catches one file ending earlier, and keeps memcmp within the
        // bytes both reads delivered.
        if (first_got != second_got || std::memcmp(first_buffer, second_buffer, first_got) != 0)
            return RangeComparison::DIFFERENT;
        // A short read counts as the end, reached by both files at once since the counts were
        // equal. `left` is only reduced when a length was given, so length 0 runs until that short
        // read.
        if (first_got < wanted || (length != 0 && (left -= first_got) == 0))
            return RangeComparison::SAME;
    }
}

} // namespace brisolt
