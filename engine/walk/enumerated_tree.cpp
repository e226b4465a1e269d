#include "engine/walk/enumerated_tree.h"

#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {

EnumeratedTree::EnumeratedTree(const fs::path& root) : _root(root), _last_prefix(path_prefix_of(root))
{
    _prefixes.intern(_last_prefix);
}

void EnumeratedTree::add_file(const NamedEntry& entry)
{
    // Files of one folder come together: each folder's prefix is looked up once.
    if (entry.prefix != _last_prefix) {
        _last_prefix.assign(entry.prefix);
        _last_folder = static_cast<std::uint32_t>(_prefixes.intern(_last_prefix));
    }
    _files.push_back({_names.size(), static_cast<std::uint32_t>(entry.name.size()), _last_folder});
    _names.append(entry.name);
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
    const StringView prefix = _prefixes[parent];
    return fs::path(prefix.substr(0, prefix.size() - 1));
}

fs::path EnumeratedTree::file_path(std::size_t i) const
{
    return path_from_prefix(_prefixes[_files[i].parent], file_name(i));
}

} // namespace brisolt
