#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace brisolt {

/// Sequential raw reading of one regular file from a given byte offset (a platform seam),
/// so that reading can resume where an earlier pass stopped without reading the start
/// again. Opening a folder or a file that cannot be read raises
/// std::filesystem::filesystem_error with the system's text; so does a failed read. The
/// file is closed when the reader goes.
class FileRangeReader
{
public:
    FileRangeReader(const std::filesystem::path& path, std::uint64_t offset);
    FileRangeReader(const FileRangeReader&) = delete;
    FileRangeReader& operator=(const FileRangeReader&) = delete;
    ~FileRangeReader();

    /// Reads up to `size` bytes, fewer only at the end of the file; returns 0 at the end.
    std::size_t read(void* buffer, std::size_t size);

private:
    std::filesystem::path _path;
    int _fd = -1;
};

} // namespace brisolt
