#include "engine/enumerated_tree.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Index of the character after the last separator (0 when there is none).
std::size_t name_start_of(EnumeratedTree::StringView path)
{
    const std::size_t separator = path.find_last_of(fs::path::preferred_separator);
    return separator == EnumeratedTree::StringView::npos ? 0 : separator + 1;
}

/// The text before the last separator: what every child of one folder has in common.
EnumeratedTree::StringView parent_key_of(EnumeratedTree::StringView path)
{
    const std::size_t start = name_start_of(path);
    return path.substr(0, start == 0 ? 0 : start - 1);
}

} // namespace

EnumeratedTree::EnumeratedTree(const fs::path& root)
{
    // Children of the root are `root / name`; their common prefix is the root's key, which
    // differs from the root's own text when the root ends with a separator.
    const fs::path probe = root / "x";
    _dirs.push_back({root, false});
    _last_parent_key = String(parent_key_of(probe.native()));
    _dir_index.emplace(_last_parent_key, 0);
}

std::uint32_t EnumeratedTree::_dir_for_key(StringView key)
{
    if (key == _last_parent_key)
        return _last_parent;
    _last_parent_key.assign(key.data(), key.size());
    const auto [it, inserted] = _dir_index.try_emplace(_last_parent_key, static_cast<std::uint32_t>(_dirs.size()));
    if (inserted) // a parent that was never handed out as a folder; keep it for measuring
        _dirs.push_back({fs::path(_last_parent_key), false});
    _last_parent = it->second;
    return _last_parent;
}

std::uint32_t EnumeratedTree::_parent_of(StringView path, std::size_t& name_start)
{
    name_start = name_start_of(path);
    const std::uint32_t parent = _dir_for_key(parent_key_of(path));
    _dirs[parent].had_entries = true;
    return parent;
}

void EnumeratedTree::add(const ScanEntry& entry)
{
    const StringView text = entry.path.native();
    std::size_t name_start = 0;
    const std::uint32_t parent = _parent_of(text, name_start);
    if (entry.is_file) {
        const StringView name = text.substr(name_start);
        _files.push_back({_names.size(), static_cast<std::uint32_t>(name.size()), parent});
        _names.append(name);
        _names.push_back(0);
        return;
    }
    const auto [it, inserted] = _dir_index.try_emplace(String(text), static_cast<std::uint32_t>(_dirs.size()));
    if (inserted)
        _dirs.push_back({entry.path, false});
    _folders.push_back(it->second);
}

void EnumeratedTree::add(const fs::path& folder, StringView name, bool is_file)
{
    // Entries of one folder come together: the folder's own text is looked up once.
    if (_last_folder.empty() || folder.native() != _last_folder) {
        _last_folder = folder.native();
        std::size_t name_start = 0;
        _last_folder_dir = _parent_of((folder / "x").native(), name_start);
    }
    _dirs[_last_folder_dir].had_entries = true;
    if (is_file) {
        _files.push_back({_names.size(), static_cast<std::uint32_t>(name.size()), _last_folder_dir});
        _names.append(name);
        _names.push_back(0);
        return;
    }
    fs::path path = folder / name;
    const auto [it, inserted] = _dir_index.try_emplace(path.native(), static_cast<std::uint32_t>(_dirs.size()));
    if (inserted)
        _dirs.push_back({std::move(path), false});
    _folders.push_back(it->second);
}

EnumeratedTree::StringView EnumeratedTree::file_name(std::size_t i) const
{
    return StringView(_names).substr(_files[i].name_offset, _files[i].name_length);
}

fs::path EnumeratedTree::file_path(std::size_t i) const
{
    fs::path path = _dirs[_files[i].parent].path;
    path /= fs::path(String(file_name(i)));
    return path;
}

} // namespace brisolt
