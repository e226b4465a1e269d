#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace brisolt {

/// Whether two paths name the same entry by the platform's rules for file names:
/// byte-exact on Linux, letter case ignored where the platform's names are.
/// Purely textual: nothing is looked up on disk.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);
/// paths_equal() of the paths spelled `a` and `b`, without parsing them into paths.
bool path_texts_equal(std::string_view a, std::string_view b);

/// `path` in the form in which folders are compared as text: absolute (against the current
/// folder), without "." or ".." parts and without a trailing separator. Nothing is
/// resolved on disk; a path that cannot be made absolute stays relative.
inline std::filesystem::path absolute_normal_path(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::path normal = std::filesystem::absolute(path, ignored).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

/// The key under which a path is hashed, consistent with paths_equal.
std::string path_key(const std::filesystem::path& path);
/// path_key() of the path spelled `native`, without parsing it into a path; the key is
/// `native` itself or is written into `buffer`, and stays valid while both do.
std::string_view path_key_of_text(std::string_view native, std::string& buffer);

struct PathHash
{
    std::size_t operator()(const std::filesystem::path& path) const;
};

struct PathEqual
{
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const { return paths_equal(a, b); }
};

/// A set of used target paths, compared with the platform's path equality.
using PathSet = std::unordered_set<std::filesystem::path, PathHash, PathEqual>;

} // namespace brisolt
