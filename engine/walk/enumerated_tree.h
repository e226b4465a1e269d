#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string_set.h"

namespace brisolt {

struct NamedEntry;

/// The files of one enumeration, held compactly for a later pass: every file is kept as
/// the number of its folder plus its name in one shared buffer, so 200,000 files cost a
/// few megabytes instead of one full path allocation each. Folders are kept as the text
/// their files' paths begin with, and made into paths only when asked for. Not
/// thread-safe; one per scan.
class EnumeratedTree
{
public:
    using StringView = std::string_view;

    /// `root` is the folder given to the walk, exactly as given.
    explicit EnumeratedTree(const std::filesystem::path& root);

    /// Records one file handed out by for_each_entry.
    void add_file(const NamedEntry& entry);

    std::size_t file_count() const { return _files.size(); }

    /// The name (last component) of file `i`, valid while the tree lives. The character
    /// after it is a NUL, so data() can be handed to calls that want a C string.
    StringView file_name(std::size_t i) const;
    /// The folder holding file `i`, as a number for parent_path(); files of one folder
    /// that were handed out together share it.
    std::uint32_t file_parent(std::size_t i) const { return _files[i].parent; }
    std::filesystem::path parent_path(std::uint32_t parent) const;
    /// The full path of file `i`, as the walk spells it.
    std::filesystem::path file_path(std::size_t i) const;

private:
    struct File
    {
        std::size_t name_offset;
        std::uint32_t name_length;
        std::uint32_t parent;
    };

    std::filesystem::path _root;
    StringSet _prefixes; // by folder number: what its files' paths begin with; the root first
    std::vector<File> _files;
    std::string _names;       // every file name, each followed by a NUL
    std::string _last_prefix; // the prefix of the last file added, and its folder
    std::uint32_t _last_folder = 0;
};

} // namespace brisolt
