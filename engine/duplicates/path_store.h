#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// Where one stored path lies in a PathStore.
struct PathRef
{
    std::uint64_t name = 0;   // offset of the name in the store's arena
    std::uint32_t folder = 0; // the folder the name was added in
};

/// The paths of many files held compactly, for scans that keep millions of them: each
/// folder's prefix (its path and a separator) once, and every name once, NUL-ended, in one
/// arena. A path is put together only when it is asked for. Not thread-safe while paths are
/// added; reading from several threads at once is safe once adding is over.
class PathStore
{
public:
    /// Starts a folder whose entries' paths are `prefix` followed by their names; returns
    /// its number for add().
    std::uint32_t add_folder(std::string_view prefix);

    /// Keeps `name` in folder `folder`.
    PathRef add(std::uint32_t folder, std::string_view name);

    /// Keeps a whole path, split at its last separator.
    PathRef add_path(std::string_view path);

    /// Replaces the content of `out` with the whole path of `ref`.
    void path_of(const PathRef& ref, std::string& out) const;

    /// The whole path of `ref`.
    std::string path(const PathRef& ref) const;

    /// The name of `ref` (the last component), NUL-ended in the store.
    std::string_view name_of(const PathRef& ref) const;

    /// Lets go of spare room once nothing more will be added.
    void shrink();

private:
    std::string _names;                  // every name, each followed by a NUL
    std::string _prefixes;               // every folder's prefix, one after the other
    std::vector<std::uint64_t> _folders; // where each folder's prefix starts in `_prefixes`; one more at the end
};

} // namespace brisolt
