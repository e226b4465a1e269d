#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
    bool is_regular = false;      // a regular file, or a link that leads to one
    std::uint64_t link_count = 0; // names (hard links) the file has
    bool through_link = false;    // the path is a symbolic link; the fields above tell of its target
};

/// Size, kind and identity of the file `path` leads to, in one query, two for a symbolic link
/// (a platform seam).
/// nullopt when the file system refuses: missing, broken link, no permission, name too
/// long. Any thread.
std::optional<IdentifiedFile> identify_file(const std::filesystem::path& path) noexcept;

/// identify_file for many files of one folder after another: names are looked up relative
/// to the folder, opened once, instead of resolving every full path again. Not
/// thread-safe; one per scan.
class FolderIdentifier
{
public:
    FolderIdentifier();
    FolderIdentifier(const FolderIdentifier&) = delete;
    FolderIdentifier& operator=(const FolderIdentifier&) = delete;
    ~FolderIdentifier();

    /// identify_file(path), where `path` ends with a separator and one name. When the folder
    /// part differs from the previous call's, that folder is opened (for lookups only).
    std::optional<IdentifiedFile> identify(const std::filesystem::path& path);

private:
    struct Folder;

    std::unique_ptr<Folder> _folder; // the folder of the previous path; made once, with the identifier
};

} // namespace brisolt
