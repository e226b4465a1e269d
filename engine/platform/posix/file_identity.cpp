#include "engine/platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisolt {
namespace {

std::optional<IdentifiedFile> identify_at(int folder_fd, const char* name) noexcept
{
    struct stat info {};
    if (::fstatat(folder_fd, name, &info, 0) != 0)
        return std::nullopt;
    IdentifiedFile file;
    file.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    file.size = static_cast<std::int64_t>(info.st_size);
    file.is_regular = S_ISREG(info.st_mode);
    return file;
}

} // namespace

std::optional<IdentifiedFile> identify_file(const std::filesystem::path& path) noexcept
{
    return identify_at(AT_FDCWD, path.c_str());
}

FolderIdentifier::~FolderIdentifier()
{
    if (_folder_fd >= 0)
        ::close(_folder_fd);
}

std::optional<IdentifiedFile> FolderIdentifier::identify(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    const std::size_t slash = text.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == text.size())
        return identify_file(path);
    if (text.compare(0, slash, _folder) != 0 || _folder.size() != slash) {
        if (_folder_fd >= 0)
            ::close(_folder_fd);
        _folder.assign(text, 0, slash);
        // O_PATH needs no read permission: a lookup through it is allowed exactly when one
        // through the full path would be.
        _folder_fd = ::open(slash == 0 ? "/" : _folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (_folder_fd < 0)
        return identify_file(path);
    return identify_at(_folder_fd, text.c_str() + slash + 1);
}

} // namespace brisolt
