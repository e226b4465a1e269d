/*
 * Packs names and folder prefixes into two growing strings and refers to them by offset and folder
 * number. A PathRef therefore stays valid when the strings reallocate, but a view from name_of
 * does not.
 */
#include "engine/duplicates/path_store.h"

#include <cstring>
#include <filesystem>

namespace brisolt {

std::uint32_t PathStore::add_folder(std::string_view prefix)
{
    // The first entry is the start of folder 0. After "/a/" and "/b/c/" the list is 0, 3, 8:
    // folder 1 spans 3 to 8, and the number returned is the size less 2.
    if (_folders.empty())
        _folders.push_back(0);
    _prefixes.append(prefix);
    _folders.push_back(_prefixes.size());
    return static_cast<std::uint32_t>(_folders.size() - 2);
}

PathRef PathStore::add(std::uint32_t folder, std::string_view name)
{
    const PathRef ref{_names.size(), folder};
    _names.append(name);
    _names.push_back('\0');
    return ref;
}

PathRef PathStore::add_path(std::string_view path)
{
    // "/a/b.txt" becomes "/a/" and "b.txt"; without a separator the prefix is empty. Each call
    // starts a folder of its own, even for a repeated prefix.
    const std::size_t slash = path.find_last_of(std::filesystem::path::preferred_separator);
    const std::size_t split = slash == std::string_view::npos ? 0 : slash + 1;
    return add(add_folder(path.substr(0, split)), path.substr(split));
}

void PathStore::path_of(const PathRef& ref, std::string& out) const
{
    const std::uint64_t begin = _folders[ref.folder];
    out.assign(_prefixes, begin, _folders[ref.folder + 1] - begin);
    out.append(name_of(ref));
}

std::string PathStore::path(const PathRef& ref) const
{
    std::string out;
    path_of(ref, out);
    return out;
}

std::string_view PathStore::name_of(const PathRef& ref) const
{
    const char* name = _names.data() + ref.name;
    return {name, std::strlen(name)};
}

void PathStore::shrink()
{
    _names.shrink_to_fit();
    _prefixes.shrink_to_fit();
    _folders.shrink_to_fit();
}

} // namespace brisolt
