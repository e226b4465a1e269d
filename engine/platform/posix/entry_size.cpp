#include "engine/platform/entry_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Deeper folders are opened by their full path, so that a very deep tree never holds more
// than this many folders open.
constexpr std::size_t MAX_OPEN_FOLDERS = 64;

/// Whether `folder` lies below `ancestor`, both spelled as one walk spells them.
bool is_below(const fs::path& ancestor, const fs::path& folder)
{
    const std::string& outer = ancestor.native();
    const std::string& inner = folder.native();
    if (outer.empty() || inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    return outer.back() == '/' || inner[outer.size()] == '/';
}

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
    _close_until_ancestor_of({});
}

void EntrySizer::_close_until_ancestor_of(const fs::path& folder)
{
    if (_loose_fd >= 0)
        ::close(_loose_fd);
    _loose_fd = -1;
    while (!_open.empty() && !is_below(_open.back().path, folder)) {
        ::close(_open.back().fd);
        _open.pop_back();
    }
}

void EntrySizer::set_folder(const fs::path& folder)
{
    _close_until_ancestor_of(folder);
    _folder = folder;
    // O_PATH needs no read permission: a lookup relative to it is allowed exactly when a
    // lookup through the full path would be.
    constexpr int FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
    if (_open.empty()) {
        _folder_fd = ::open(folder.c_str(), FLAGS);
    } else {
        const std::string& ancestor = _open.back().path.native();
        const std::size_t skip = ancestor.size() + (ancestor.back() == '/' ? 0 : 1);
        _folder_fd = ::openat(_open.back().fd, folder.c_str() + skip, FLAGS);
    }
    if (_folder_fd < 0)
        return;
    if (_open.size() < MAX_OPEN_FOLDERS)
        _open.push_back({folder, _folder_fd});
    else
        _loose_fd = _folder_fd;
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
