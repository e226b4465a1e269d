#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/platform/open_file.h"

namespace brisolt {

/// Sequential raw reading of one regular file from a given byte offset (a platform seam),
/// so that reading can resume where an earlier pass stopped without reading the start
/// again. Paths of any length are taken. A file that cannot be opened raises std::filesystem::filesystem_error with the
/// system's error (EISDIR for a folder); so does a failed read. Anything else but a
/// regular file (a named pipe, a device, a socket) is opened without blocking and refused
/// with a NotRegularFile code before a single read. The file is closed when the reader
/// goes. The path is given in its native form (building a std::filesystem::path for each
/// of many small files costs more than reading them) and must outlive the reader.
class FileRangeReader
{
public:
    FileRangeReader(const std::filesystem::path::string_type& path, std::uint64_t offset);
    FileRangeReader(const FileRangeReader&) = delete;
    FileRangeReader& operator=(const FileRangeReader&) = delete;

    /// Reads up to `size` bytes, fewer only at the end of the file; returns 0 at the end.
    std::size_t read(void* buffer, std::size_t size);

private:
    const std::filesystem::path::string_type& _path; // not owned
    OpenFile _file;
};

} // namespace brisolt
