/*
 * Reads a path's modification time as nanoseconds since the epoch, or nothing when the stat fails.
 */
#include "engine/platform/file_times.h"

#include "engine/platform/posix/long_path.h"

#include <sys/stat.h>

namespace brisolt {

std::optional<std::chrono::nanoseconds> modification_time(const std::filesystem::path& path)
{
    struct stat info = {};
    // Flags of 0 follow links, so a link gives its target's time.
    const auto stat_at = [&info](int at, const char* name) { return ::fstatat(at, name, &info, 0); };
    if (call_at_any_length(AT_FDCWD, path.c_str(), stat_at) != 0)
        return std::nullopt;
    return std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
}

} // namespace brisolt
