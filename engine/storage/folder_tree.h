#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// The number of a folder in a FolderTree: 0 is the folder scanned, and every folder has a
/// greater number than its parent.
using FolderIndex = std::uint32_t;

/// No folder: the parent of the root.
inline constexpr FolderIndex NO_FOLDER = ~FolderIndex{0};

/// What the sizes of a FolderTree count.
enum class SizeKind : std::uint8_t
{
    apparent,  ///< the bytes the files hold (their length)
    allocated, ///< the bytes the file system has set aside for them (disk usage)
};

/// One file of a folder, as a FolderTree holds it.
struct FolderFile
{
    std::string_view name; ///< the name as found (any bytes); valid while the tree lives
    std::int64_t size = 0; ///< in bytes, of the tree's SizeKind
    /// Its category: an index into FILE_CATEGORIES, or FILE_CATEGORIES.size() for "other"
    /// (see FolderTree::category_name).
    std::uint8_t category = 0;
};

/// Where the space of a scanned folder goes: every folder below it with its total size,
/// its file count and its own files. Each file counts once, under the first path the scan
/// met (hard links and links included), so a folder's size is the sum of its own files and
/// of its subfolders' sizes.
///
/// Folders are numbered (FolderIndex) and held in flat arrays; a view walks down by asking
/// for a folder's children and files, which come sorted by size, largest first (equal
/// sizes: by name, bytewise). Names are kept as the bytes found, valid UTF-8 or not; the
/// root's name is the path that was scanned, as it was given.
///
/// A plain value, read-only once built (FolderTreeBuilder makes it); any number of
/// threads may read one tree at once. Indexes passed in must be below folder_count() and
/// positions below the counts the tree gives; they are not checked.
class FolderTree
{
public:
    /// The folder scanned.
    static constexpr FolderIndex ROOT = 0;

    /// Whether the tree holds no folder at all (nothing was scanned).
    bool empty() const { return _folders.empty(); }
    /// How many folders the tree holds, the root included.
    std::size_t folder_count() const { return _folders.size(); }
    /// What the sizes count.
    SizeKind size_kind() const { return _size_kind; }

    /// The folder's name; for the root, the path scanned.
    std::string_view name(FolderIndex folder) const;
    /// The folder that holds it; NO_FOLDER for the root.
    FolderIndex parent(FolderIndex folder) const { return _folders[folder].parent; }
    /// Steps from the root: 0 for the root, 1 for its subfolders, and so on.
    std::size_t depth(FolderIndex folder) const;
    /// Bytes of every file at any depth below it.
    std::int64_t size(FolderIndex folder) const { return _folders[folder].size; }
    /// Files at any depth below it.
    std::int64_t file_count(FolderIndex folder) const { return _folders[folder].file_count; }
    /// Whether the folder could not be opened or read (no permission, gone during the scan):
    /// nothing below it is known, and it counts 0 bytes.
    bool unreadable(FolderIndex folder) const { return _folders[folder].unreadable; }
    /// The part of its parent's size that it takes, from 0 to 1; 1 for the root, 0 when the
    /// parent holds 0 bytes.
    double share_of_parent(FolderIndex folder) const;

    /// How many subfolders it has.
    std::size_t child_count(FolderIndex folder) const { return _folders[folder].child_count; }
    /// Its subfolder at `position` (0 is the largest).
    FolderIndex child(FolderIndex folder, std::size_t position) const
    {
        return _children[_folders[folder].first_child + position];
    }

    /// How many files it holds directly.
    std::size_t own_file_count(FolderIndex folder) const { return _folders[folder].own_file_count; }
    /// Its own file at `position` (0 is the largest).
    FolderFile file(FolderIndex folder, std::size_t position) const;
    /// Bytes of the files it holds directly.
    std::int64_t own_files_size(FolderIndex folder) const;

    /// The folder's full path: the root's path joined with the names down to it.
    std::filesystem::path path(FolderIndex folder) const;
    /// The full path of its own file at `position`.
    std::filesystem::path file_path(FolderIndex folder, std::size_t position) const;
    /// The subfolder of `folder` named `name` exactly; NO_FOLDER when there is none.
    FolderIndex find_child(FolderIndex folder, std::string_view name) const;

    /// The name of a category index of FolderFile: the FILE_CATEGORIES row's name, or "other".
    static std::string_view category_name(std::uint8_t category);

private:
    friend class FolderTreeBuilder;

    struct Folder
    {
        std::uint64_t name_at = 0;       // in _names
        std::uint64_t file_names_at = 0; // in _names: where the names of its own files begin
        std::int64_t size = 0;
        std::int64_t file_count = 0;
        FolderIndex parent = NO_FOLDER;
        std::uint32_t name_length = 0;
        std::uint32_t first_child = 0; // in _children
        std::uint32_t child_count = 0;
        std::uint64_t first_file = 0; // in _files
        std::uint32_t own_file_count = 0;
        bool unreadable = false;
    };

    struct File
    {
        std::int64_t size = 0;
        std::uint32_t name_at = 0; // in _names, from its folder's file_names_at
        std::uint16_t name_length = 0;
        std::uint8_t category = 0;
    };

    std::vector<Folder> _folders;
    std::vector<FolderIndex> _children; // each folder's subfolders together, largest first
    std::vector<File> _files;           // each folder's own files together, largest first
    std::string _names;                 // every name, one after another
    SizeKind _size_kind = SizeKind::apparent;
};

/// Puts a FolderTree together from what a walk meets: each folder after its parent, and
/// the files of each folder one after another (as a depth-first walk hands them out).
/// Sizes, counts and orders are worked out by take(). Not thread-safe.
class FolderTreeBuilder
{
public:
    /// A tree of the folder at `root` (kept as given), whose sizes count `kind`.
    FolderTreeBuilder(const std::filesystem::path& root, SizeKind kind);

    /// Adds a subfolder of `parent` (an index this builder gave) and returns its index,
    /// which is one more than the last one given (the root is 0).
    FolderIndex add_folder(FolderIndex parent, std::string_view name);
    /// Adds a file of `folder`. Throws std::logic_error when files of another folder were
    /// added since the last file of this one, or the name is longer than 65535 bytes.
    void add_file(FolderIndex folder, std::string_view name, std::int64_t size, std::uint8_t category);
    /// Marks a folder as one that could not be opened or read.
    void mark_unreadable(FolderIndex folder);
    /// How many folders were added, the root included.
    std::size_t folder_count() const { return _tree._folders.size(); }

    /// The finished tree; the builder holds an empty one afterwards.
    FolderTree take();

private:
    FolderTree _tree;
    FolderIndex _filling = NO_FOLDER; // the folder whose files are being added
};

} // namespace brisolt
