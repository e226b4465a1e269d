#include "engine/platform/local_clock.h"

namespace brisolt {

std::tm to_local_time(std::time_t time) noexcept
{
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

} // namespace brisolt
