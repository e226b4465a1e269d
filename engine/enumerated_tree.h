#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brisolt {

/// The files of one enumeration, held compactly for a later pass: every file is kept as
/// the index of its folder plus its name in one shared buffer, so 200,000 files cost a few
/// megabytes instead of one full path allocation each. Folders are kept as the text their
/// files' paths begin with, and made into paths only when asked for. Not thread-safe; one
/// per scan.
class EnumeratedTree
{
public:
    using StringView = std::string_view;

    /// `root` is the folder given to the walk, exactly as given.
    explicit EnumeratedTree(const std::filesystem::path& root);

    /// Records one file, by the path the walk handed out.
    void add_file(const std::filesystem::path& path);

    std::size_t file_count() const { return _files.size(); }

    /// The name (last component) of file `i`, valid while the tree lives. The character
    /// after it is a NUL, so data() can be handed to calls that want a C string.
    StringView file_name(std::size_t i) const;
    /// The folder holding file `i`, as an index for parent_path(); files of one folder that
    /// were handed out together share it.
    std::uint32_t file_parent(std::size_t i) const { return _files[i].parent; }
    std::filesystem::path parent_path(std::uint32_t parent) const;
    /// The full path of file `i`, as the walk handed it out.
    std::filesystem::path file_path(std::size_t i) const;

private:
    struct File
    {
        std::size_t name_offset;
        std::uint32_t name_length;
        std::uint32_t parent;
    };

    std::uint32_t _folder_of(StringView prefix);

    std::filesystem::path _root;
    std::vector<std::string> _prefixes; // by folder: what its files' paths begin with; the root first
    std::unordered_map<std::string, std::uint32_t> _folder_index; // prefix -> index into _prefixes
    std::vector<File> _files;
    std::string _names;       // every file name, each followed by a NUL
    std::string _last_prefix; // the prefix of the last file added, and its folder
    std::uint32_t _last_folder = 0;
};

} // namespace brisolt
