#include "engine/platform/local_clock.h"

namespace brisolt {

std::tm to_local_time(std::time_t time) noexcept
{
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

bool from_local_time(std::tm local, std::time_t& time) noexcept
{
    // mktime's -1 is also a valid time; a converted time gets its day of the week filled in.
    local.tm_wday = -1;
    const std::time_t converted = ::mktime(&local);
    if (local.tm_wday < 0)
        return false;
    time = converted;
    return true;
}

} // namespace brisolt
