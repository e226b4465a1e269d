#include "engine/platform/entry_size.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/posix/folder_handle.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Deeper folders are opened one at a time through the deepest folder kept (by the names in
// between, however long), so that a very deep tree never holds more than this many open.
constexpr std::size_t MAX_OPEN_FOLDERS = 64;

/// Whether `folder` lies below `ancestor`, both spelled as one walk spells them.
bool is_below(const fs::path& ancestor, const fs::path& folder)
{
    const std::string& outer = ancestor.native();
    const std::string& inner = folder.native();
    if (outer.empty() || inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    return outer.back() == '/' || inner[outer.size()] == '/';
}

} // namespace

struct EntrySizer::Folders
{
    struct Open
    {
        fs::path path;
        FolderHandle handle; // opened for lookups only
    };

    fs::path current;                     // the folder names are measured in
    const FolderHandle* handle = nullptr; // the current folder (the last of `open`, or `loose`), or null
    std::vector<Open> open;               // the current folder and its open ancestors, outermost first
    FolderHandle loose;                   // the current folder when `open` is full
};

EntrySizer::EntrySizer() : _folders(std::make_unique<Folders>())
{
}

EntrySizer::~EntrySizer() = default;

void EntrySizer::_close_until_ancestor_of(const fs::path& folder)
{
    Folders& folders = *_folders;
    folders.handle = nullptr;
    folders.loose = FolderHandle();
    while (!folders.open.empty() && !is_below(folders.open.back().path, folder))
        folders.open.pop_back();
}

void EntrySizer::set_folder(const fs::path& folder)
{
    _close_until_ancestor_of(folder);
    Folders& folders = *_folders;
    folders.current = folder;
    FolderHandle opened;
    if (folders.open.empty()) {
        opened = FolderHandle::open(folder.c_str(), FolderAccess::LOOKUP);
    } else {
        const std::string& ancestor = folders.open.back().path.native();
        const std::size_t skip = ancestor.size() + (ancestor.back() == '/' ? 0 : 1);
        opened = folders.open.back().handle.open_folder(folder.c_str() + skip, FolderAccess::LOOKUP);
    }
    if (!opened.is_open())
        return;
    if (folders.open.size() < MAX_OPEN_FOLDERS) {
        folders.open.push_back({folder, std::move(opened)});
        folders.handle = &folders.open.back().handle;
    } else {
        folders.loose = std::move(opened);
        folders.handle = &folders.loose;
    }
}

std::optional<EntryStat> EntrySizer::measure(const fs::path::value_type* name) const
{
    if (_folders->handle != nullptr)
        return _folders->handle->measure(name);
    return measure_path(_folders->current / name);
}

std::optional<EntryStat> EntrySizer::measure_path(const fs::path& path)
{
    return FolderHandle::working_folder().measure(path.c_str());
}

} // namespace brisolt
