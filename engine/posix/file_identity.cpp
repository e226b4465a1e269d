/*
 * Identifies the file a path leads to by device and inode number, so hard links and symbolic links
 * to one file give equal identities.
 */
#include "engine/file_identity.h"

#include <sys/stat.h>

namespace brisolt {

std::optional<IdentifiedFile> identify_file(const std::filesystem::path& path) noexcept
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    IdentifiedFile file;
    file.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    file.size = static_cast<std::int64_t>(info.st_size);
    file.is_regular = S_ISREG(info.st_mode);
    return file;
}

} // namespace brisolt
