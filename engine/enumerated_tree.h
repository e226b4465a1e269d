#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scanning.h"

namespace brisolt {

/// The entries of one enumeration, held compactly for a later pass: every file is kept as
/// the index of its parent folder plus its name in one shared buffer, so 200,000 files cost
/// a few megabytes instead of one full path allocation each. Also records, for every folder,
/// whether the enumeration yielded anything inside it. Not thread-safe; one per scan.
class EnumeratedTree
{
public:
    using String = std::filesystem::path::string_type;
    using StringView = std::basic_string_view<std::filesystem::path::value_type>;

    /// `root` is the folder given to iter_entries, exactly as given.
    explicit EnumeratedTree(const std::filesystem::path& root);

    /// Records one entry handed out by iter_entries (files and folders alike).
    void add(const ScanEntry& entry);
    /// Records one entry handed out by for_each_entry: its folder, name and kind.
    void add(const std::filesystem::path& folder, StringView name, bool is_file);

    std::size_t file_count() const { return _files.size(); }
    std::size_t folder_count() const { return _folders.size(); }

    /// The name (last component) of file `i`, valid while the tree lives. The character
    /// after it is a NUL, so data() can be handed to calls that want a C string.
    StringView file_name(std::size_t i) const;
    /// The folder holding file `i`, as an index for parent_path(); files of one folder that
    /// were handed out together share it.
    std::uint32_t file_parent(std::size_t i) const { return _files[i].parent; }
    const std::filesystem::path& parent_path(std::uint32_t parent) const { return _dirs[parent].path; }
    /// The full path of file `i`, as iter_entries handed it out.
    std::filesystem::path file_path(std::size_t i) const;

    /// Folder `i` in enumeration order, and whether any entry was found inside it.
    const std::filesystem::path& folder(std::size_t i) const { return _dirs[_folders[i]].path; }
    bool folder_had_entries(std::size_t i) const { return _dirs[_folders[i]].had_entries; }

private:
    struct Dir
    {
        std::filesystem::path path;
        bool had_entries = false;
    };
    struct File
    {
        std::size_t name_offset;
        std::uint32_t name_length;
        std::uint32_t parent;
    };

    std::uint32_t _dir_for_key(StringView key);
    std::uint32_t _parent_of(StringView path, std::size_t& name_start);

    std::vector<Dir> _dirs; // the root, the folders handed out, and any other parent met
    std::unordered_map<String, std::uint32_t> _dir_index; // path text -> index into _dirs
    std::vector<std::uint32_t> _folders; // folders handed out, in order (indices into _dirs)
    std::vector<File> _files;
    String _names; // every file name, each followed by a NUL
    String _last_parent_key;
    std::uint32_t _last_parent = 0;
    String _last_folder; // the folder of the last entry added by folder and name
    std::uint32_t _last_folder_dir = 0;
};

} // namespace brisolt
