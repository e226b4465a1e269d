#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace brisolt {

/// Which file a path leads to: two paths with equal identities reach one and the same file
/// (a link and its target, two hard links of one inode, one file seen through two mounts).
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity& identity) const
    {
        return static_cast<std::size_t>(identity.inode * 0x9e3779b97f4a7c15ULL ^ identity.device);
    }
};

/// What one query tells about the file a path leads to (links followed).
struct IdentifiedFile
{
    FileIdentity identity;
    std::int64_t size = 0;
    bool is_regular = false; // a regular file, or a link that leads to one
};

/// Size, kind and identity of the file `path` leads to, in one query (a platform seam).
/// nullopt when the file system refuses: missing, broken link, no permission, name too
/// long. Any thread.
std::optional<IdentifiedFile> identify_file(const std::filesystem::path& path) noexcept;

} // namespace brisolt
