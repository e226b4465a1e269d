#include "engine/entry_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

std::optional<EntryStat> stat_at(int folder_fd, const char* name)
{
    struct stat info;
    if (::fstatat(folder_fd, name, &info, 0) != 0)
        return std::nullopt;
    return EntryStat{static_cast<std::int64_t>(info.st_size), S_ISREG(info.st_mode)};
}

} // namespace

EntrySizer::~EntrySizer()
{
    if (_folder_fd >= 0)
        ::close(_folder_fd);
}

void EntrySizer::set_folder(const fs::path& folder)
{
    if (_folder_fd >= 0)
        ::close(_folder_fd);
    _folder = folder;
    // O_PATH needs no read permission: a lookup relative to it is allowed exactly when a
    // lookup through the full path would be.
    _folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::optional<EntryStat> EntrySizer::measure(const fs::path::value_type* name) const
{
    if (_folder_fd >= 0)
        return stat_at(_folder_fd, name);
    return measure_path(_folder / name);
}

std::optional<EntryStat> EntrySizer::measure_path(const fs::path& path)
{
    return stat_at(AT_FDCWD, path.c_str());
}

} // namespace brisolt
