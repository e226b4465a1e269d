#include "engine/platform/presence_probe.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "engine/platform/directory_listing.h"
#include "engine/core/string_set.h"

namespace brisolt {
namespace {

/// One folder read whole.
struct FolderListing
{
    StringSet sure;           ///< entries that exist, whatever they are
    StringSet unsure;         ///< links and entries of unknown kind
    bool complete = false;    ///< read to the end within the budget
};

/// Whether a lookup of a name in the folder open at `fd` finds exactly the entries that
/// its listing spells that way: file systems known to compare names byte by byte, on a
/// folder that does not ignore case, which the caller may search.
bool listing_matches_lookups(int fd)
{
    struct statfs volume {};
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

} // namespace

struct PresenceProbe::Listings
{
    explicit Listings(std::size_t entries) : budget(entries) {}

    /// Reads `folder` (open at `fd`) whole unless that would pass the budget; the
    /// listing, or null when the folder is to be asked name by name.
    const FolderListing* listing_of(const std::string& folder, int fd);

    std::size_t budget; ///< entries that listings may still read
    std::unordered_map<std::string, FolderListing> folders;
    const FolderListing* current = nullptr; ///< the listing of the open folder, if read

private:
    bool _read(const std::string& folder, FolderListing& listing);
};

const FolderListing* PresenceProbe::Listings::listing_of(const std::string& folder, int fd)
{
    if (const auto known = folders.find(folder); known != folders.end())
        return known->second.complete ? &known->second : nullptr;
    FolderListing& listing = folders[folder];
    if (budget == 0 || !listing_matches_lookups(fd))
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

PresenceProbe::PresenceProbe() = default;

PresenceProbe::PresenceProbe(std::size_t listing_budget) : _listings(std::make_unique<Listings>(listing_budget)) {}

PresenceProbe::PresenceProbe(PresenceProbe&& other) noexcept
    : _folder(std::move(other._folder)), _fd(std::exchange(other._fd, -1)), _listings(std::move(other._listings))
{
}

PresenceProbe& PresenceProbe::operator=(PresenceProbe&& other) noexcept
{
    if (this != &other) {
        _close();
        _folder = std::move(other._folder);
        _fd = std::exchange(other._fd, -1);
        _listings = std::move(other._listings);
    }
    return *this;
}

PresenceProbe::~PresenceProbe()
{
    _close();
}

void PresenceProbe::_close() noexcept
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

bool PresenceProbe::_test_name(const char* name) const
{
    // An existence test needs no attributes: faccessat skips filling a stat record.
    return ::faccessat(_fd, name, F_OK, AT_EACCESS) == 0;
}

bool PresenceProbe::present(const std::filesystem::path& path)
{
    struct stat info;
    const std::string& whole = path.native();
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string::npos || slash + 1 == whole.size())
        return ::stat(whole.c_str(), &info) == 0;
    const std::string_view folder = std::string_view(whole).substr(0, slash == 0 ? 1 : slash);
    if (folder != _folder)
        _open(folder);
    if (_fd < 0)
        return ::stat(whole.c_str(), &info) == 0;
    // The name is the tail of the path's own text, so it is already NUL-terminated.
    const char* name = whole.c_str() + slash + 1;
    const FolderListing* listing = _listings ? _listings->current : nullptr;
    if (listing == nullptr || is_dot_or_dot_dot(name))
        return _test_name(name);
    if (listing->sure.contains(name))
        return true;
    // A link counts by what it leads to.
    return listing->unsure.contains(name) && _test_name(name);
}

void PresenceProbe::_open(std::string_view folder)
{
    _close();
    _folder.assign(folder);
    // A listing needs a folder open for reading; plain lookups only need a handle.
    if (_listings)
        _fd = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (_fd < 0)
        _fd = ::open(_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (_listings)
        _listings->current = _fd < 0 ? nullptr : _listings->listing_of(_folder, _fd);
}

} // namespace brisolt
