#pragma once

#include <cstddef>
#include <filesystem>

#include "engine/platform/open_file.h"

namespace brisolt {

/// Sequential raw reading of one regular file (a platform seam), whatever the length of its
/// path. Opening a file that
/// cannot be read raises std::filesystem::filesystem_error with the system's error (EISDIR
/// for a folder); so does a failed read. A path that leads to anything else but a regular
/// file (a named pipe, a device, a socket) raises it with a NotRegularFile code before
/// the path is even opened, so that nothing ever blocks or reads without end. The file is
/// closed when the reader goes.
class FileReader
{
public:
    explicit FileReader(const std::filesystem::path& path);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    /// Reads up to `size` bytes; returns 0 at the end of the file.
    std::size_t read(void* buffer, std::size_t size);

private:
    std::filesystem::path _path;
    OpenFile _file;
};

} // namespace brisolt
