/*
 * Picks a per-user folder from the environment: unset or relative values are passed over, so the
 * result is either absolute or empty.
 */
#include "engine/platform/user_folders.h"

#include <cstdlib>

namespace brisolt {

std::filesystem::path user_folder(const char* variable, const std::filesystem::path& below_home)
{
    if (const char* named = std::getenv(variable); named && std::filesystem::path(named).is_absolute())
        return named;
    if (const char* home = std::getenv("HOME"); home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / below_home;
    return {};
}

} // namespace brisolt
