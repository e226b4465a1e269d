/*
 * Splits each added path after its last separator, stores the name in one buffer and replaces the
 * prefix by a folder index. Paths are rebuilt by joining the two again. A one-entry memory of the
 * last prefix spares the map lookup while files of one folder follow each other.
 */
#include "engine/enumerated_tree.h"

#include "engine/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {

// The root takes index 0, which is also where _last_folder starts, so files directly in the root
// match without a lookup.
EnumeratedTree::EnumeratedTree(const fs::path& root) : _root(root)
{
    _last_prefix = path_prefix_of(root);
    _prefixes.push_back(_last_prefix);
    _folder_index.emplace(_last_prefix, 0);
}

std::uint32_t EnumeratedTree::_folder_of(StringView prefix)
{
    // Files of one folder come together: each folder's prefix is looked up once.
    if (prefix != _last_prefix) {
        _last_prefix.assign(prefix);
        // The size is read before the prefix is pushed, so it is the index the new folder is about
        // to get.
        const auto [it, inserted] =
            _folder_index.try_emplace(_last_prefix, static_cast<std::uint32_t>(_prefixes.size()));
        if (inserted)
            _prefixes.push_back(_last_prefix);
        _last_folder = it->second;
    }
    return _last_folder;
}

void EnumeratedTree::add_file(const fs::path& path)
{
    const std::string& text = path.native();
    const std::size_t separator = text.find_last_of(fs::path::preferred_separator);
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    const StringView name = StringView(text).substr(name_start);
    // The offset has to be taken before the name is appended, while the buffer's size is still the
    // name's start.
    _files.push_back({_names.size(), static_cast<std::uint32_t>(name.size()),
                      _folder_of(StringView(text).substr(0, name_start))});
    _names.append(name);
    _names.push_back('\0');
}

EnumeratedTree::StringView EnumeratedTree::file_name(std::size_t i) const
{
    return StringView(_names).substr(_files[i].name_offset, _files[i].name_length);
}

fs::path EnumeratedTree::parent_path(std::uint32_t parent) const
{
    if (parent == 0)
        return _root; // as given, which may end with a separator of its own
    const std::string& prefix = _prefixes[parent];
    // Drops the closing separator: "/r/sub/" gives "/r/sub".
    return fs::path(prefix.substr(0, prefix.size() - 1));
}

fs::path EnumeratedTree::file_path(std::size_t i) const
{
    const std::string& prefix = _prefixes[_files[i].parent];
    const StringView name = file_name(i);
    std::string text;
    text.reserve(prefix.size() + name.size());
    text.append(prefix).append(name);
    return fs::path(std::move(text));
}

} // namespace brisolt
