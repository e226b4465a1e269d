#pragma once

#include <string>
#include <string_view>

namespace brisolt {

/// A file name split into stem and extension. The extension is the last period and what
/// follows it, unless that period belongs to the run of periods that begins the name
/// (".bashrc" and "..." have none). Letter case is kept.
struct NameParts
{
    std::string stem;
    std::string extension; ///< with its period, or empty
};

/// Splits a name (one path component, as bytes) by the rule above.
NameParts split_name(std::string_view name);

/// The extension of `name` by the same rule, as a view into `name` (empty when none).
std::string_view extension_of(std::string_view name);

} // namespace brisolt
