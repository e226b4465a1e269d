#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisolt {

/// One row of FILE_CATEGORIES: a category name and its lowercase extensions (with period).
struct FileCategory
{
    std::string_view name;
    std::vector<std::string_view> extensions;
};

/// The eight categories in their fixed order; no extension belongs to two of them.
extern const std::vector<FileCategory> FILE_CATEGORIES;

/// The category for the files no row claims.
inline constexpr std::string_view OTHER_CATEGORY = "other";

/// The category name for an extension given with its period (any letter case), or
/// "other". Never fails.
std::string categorize_extension(std::string_view ext);

} // namespace brisolt
