/*
 * Cuts a file name at its last period, so that stem and extension joined again give the name
 * unchanged.
 */
#include "engine/core/name_parts.h"

namespace brisolt {

std::string_view extension_of(std::string_view name)
{
    const auto leading_periods = name.find_first_not_of('.');
    const auto last_period = name.rfind('.');
    // For "..." the first search finds nothing; for ".bashrc" the last period, at 0, comes before
    // 1.
    if (leading_periods == std::string_view::npos || last_period == std::string_view::npos ||
        last_period < leading_periods)
        return {};
    return name.substr(last_period);
}

NameParts split_name(std::string_view name)
{
    const std::string_view extension = extension_of(name);
    return {std::string(name.substr(0, name.size() - extension.size())), std::string(extension)};
}

} // namespace brisolt
