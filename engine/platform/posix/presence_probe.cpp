#include "engine/platform/presence_probe.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/string_set.h"
#include "engine/platform/directory_listing.h"
#include "engine/platform/posix/folder_handle.h"

#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

namespace brisolt {
namespace {

/// One folder read whole.
struct FolderListing
{
    StringSet sure;        ///< entries that exist, whatever they are
    StringSet unsure;      ///< links and entries of unknown kind
    bool complete = false; ///< read to the end within the budget
};

/// Whether a lookup of a name in the open `folder` finds exactly the entries that its
/// listing spells that way: file systems known to compare names byte by byte, on a
/// folder that does not ignore case, which the caller may search.
bool listing_matches_lookups(const FolderHandle& folder)
{
    const int fd = folder.descriptor();
    struct statfs volume
    {
    };
    if (::fstatfs(fd, &volume) != 0)
        return false;
    const auto type = static_cast<unsigned long>(volume.f_type);
    if (type != EXT4_SUPER_MAGIC && type != BTRFS_SUPER_MAGIC && type != TMPFS_MAGIC)
        return false;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_CASEFOLD_FL) != 0)
        return false;
    return ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0;
}

bool is_dot_or_dot_dot(std::string_view name)
{
    return name == "." || name == "..";
}

/// A plain test of the whole path: one stat, links followed.
bool present_by_path(const std::string& path)
{
    struct stat info;
    return FolderHandle::working_folder().stat(path.c_str(), true, info);
}

} // namespace

struct PresenceProbe::Listings
{
    explicit Listings(std::size_t entries) : budget(entries) {}

    /// Reads `folder` (open as `handle`) whole unless that would pass the budget; the
    /// listing, or null when the folder is to be asked name by name.
    const FolderListing* listing_of(const std::string& folder, const FolderHandle& handle);

    std::size_t budget; ///< entries that listings may still read
    std::unordered_map<std::string, FolderListing> folders;
    const FolderListing* current = nullptr; ///< the listing of the open folder, if read

private:
    bool _read(const std::string& folder, FolderListing& listing);
};

const FolderListing* PresenceProbe::Listings::listing_of(const std::string& folder, const FolderHandle& handle)
{
    if (const auto known = folders.find(folder); known != folders.end())
        return known->second.complete ? &known->second : nullptr;
    FolderListing& listing = folders[folder];
    if (budget == 0 || !listing_matches_lookups(handle))
        return nullptr;
    listing.complete = _read(folder, listing);
    if (!listing.complete) {
        listing = FolderListing{};
        return nullptr;
    }
    return &listing;
}

bool PresenceProbe::Listings::_read(const std::string& folder, FolderListing& listing)
{
    DirectoryListing reader(folder, true);
    std::size_t read = 0;
    for (ListedEntry entry; reader.next(entry); ++read) {
        if (read == budget) {
            budget = 0;
            return false;
        }
        const bool followed = entry.kind == EntryKind::SYMLINK || entry.kind == EntryKind::UNKNOWN;
        (followed ? listing.unsure : listing.sure).insert(entry.name);
    }
    budget -= read;
    return !reader.failed();
}

struct PresenceProbe::State
{
    std::string folder;               ///< the folder `handle` was opened for (maybe unsuccessfully)
    FolderHandle handle;              ///< that folder, when it could be opened
    std::optional<Listings> listings; ///< folders read whole; none without a budget
};

PresenceProbe::PresenceProbe() : _state(std::make_unique<State>())
{
}

PresenceProbe::PresenceProbe(std::size_t listing_budget) : PresenceProbe()
{
    _state->listings.emplace(listing_budget);
}

PresenceProbe::PresenceProbe(PresenceProbe&& other) noexcept = default;

PresenceProbe& PresenceProbe::operator=(PresenceProbe&& other) noexcept = default;

PresenceProbe::~PresenceProbe() = default;

bool PresenceProbe::_test_name(const char* name) const
{
    return _state->handle.present(name);
}

bool PresenceProbe::present_text(const std::string& whole)
{
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string::npos || slash + 1 == whole.size() || _state == nullptr)
        return present_by_path(whole);
    const std::string_view folder = std::string_view(whole).substr(0, slash == 0 ? 1 : slash);
    if (folder != _state->folder)
        _open(folder);
    if (!_state->handle.is_open())
        return present_by_path(whole);
    // The name is the tail of the path's own text, so it is already NUL-terminated.
    const char* name = whole.c_str() + slash + 1;
    const FolderListing* listing = _state->listings ? _state->listings->current : nullptr;
    if (listing == nullptr || is_dot_or_dot_dot(name))
        return _test_name(name);
    if (listing->sure.contains(name))
        return true;
    // A link counts by what it leads to.
    return listing->unsure.contains(name) && _test_name(name);
}

void PresenceProbe::_open(std::string_view folder)
{
    State& state = *_state;
    state.handle = FolderHandle();
    state.folder.assign(folder);
    // A listing needs a folder open for reading; plain lookups only need a handle.
    if (state.listings)
        state.handle = FolderHandle::open(state.folder.c_str(), FolderAccess::LIST);
    if (!state.handle.is_open())
        state.handle = FolderHandle::open(state.folder.c_str(), FolderAccess::LOOKUP);
    if (state.listings) {
        Listings& listings = *state.listings;
        listings.current = state.handle.is_open() ? listings.listing_of(state.folder, state.handle) : nullptr;
    }
}

} // namespace brisolt
