#include "engine/presence_probe.h"

#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisolt {

PresenceProbe::PresenceProbe(PresenceProbe&& other) noexcept
    : _folder(std::move(other._folder)), _fd(std::exchange(other._fd, -1))
{
}

PresenceProbe& PresenceProbe::operator=(PresenceProbe&& other) noexcept
{
    if (this != &other) {
        _close();
        _folder = std::move(other._folder);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

PresenceProbe::~PresenceProbe()
{
    _close();
}

void PresenceProbe::_close() noexcept
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

bool PresenceProbe::present(const std::filesystem::path& path)
{
    struct stat info;
    const std::string& whole = path.native();
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string::npos || slash + 1 == whole.size())
        return ::stat(whole.c_str(), &info) == 0;
    const std::string_view folder = std::string_view(whole).substr(0, slash == 0 ? 1 : slash);
    if (folder != _folder) {
        _close();
        _folder.assign(folder);
        _fd = ::open(_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (_fd < 0)
        return ::stat(whole.c_str(), &info) == 0;
    // The name is the tail of the path's own text, so it is already NUL-terminated.
    // An existence test needs no attributes: faccessat skips filling a stat record.
    return ::faccessat(_fd, whole.c_str() + slash + 1, F_OK, AT_EACCESS) == 0;
}

} // namespace brisolt
