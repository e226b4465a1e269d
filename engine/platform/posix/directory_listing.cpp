#include "engine/platform/directory_listing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <utility>

#include "engine/platform/posix/folder_handle.h"

#include <sys/syscall.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Entries are read straight from the kernel in large batches: no per-entry lock or call
// into the C library, and a folder of a few hundred entries takes one system call.
constexpr std::size_t BATCH_BYTES = 32768;

struct Handle
{
    FolderHandle folder;
    std::size_t used = 0;   // bytes of `batch` filled by the last read
    std::size_t offset = 0; // the next record in `batch`
    alignas(8) char batch[BATCH_BYTES];
};

/// The record layout of getdents64, which glibc 2.36 does not declare.
struct KernelDirent
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

Handle* as_handle(void* handle)
{
    return static_cast<Handle*>(handle);
}

EntryKind kind_from_type(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::REGULAR;
    case DT_DIR:
        return EntryKind::DIRECTORY;
    case DT_LNK:
        return EntryKind::SYMLINK;
    case DT_UNKNOWN:
        return EntryKind::UNKNOWN;
    default:
        return EntryKind::OTHER;
    }
}

EntryKind kind_from_mode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::REGULAR;
    if (S_ISDIR(mode))
        return EntryKind::DIRECTORY;
    if (S_ISLNK(mode))
        return EntryKind::SYMLINK;
    return EntryKind::OTHER;
}

/// A listing of `folder`, just opened; null when opening failed.
Handle* listing_of(FolderHandle folder)
{
    if (!folder.is_open())
        return nullptr;
    auto* handle = new Handle;
    handle->folder = std::move(folder);
    return handle;
}

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

DirectoryListing::DirectoryListing(const fs::path& directory, bool follow_link)
    : _handle(listing_of(FolderHandle::open(directory.c_str(), FolderAccess::LIST, follow_link)))
{
    if (_handle == nullptr)
        _fail();
}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const char* name, bool follow_link)
{
    if (parent._handle == nullptr) {
        _failed = true; // nothing to open it through; the parent's failure was counted there
        return;
    }
    const FolderHandle& folder = as_handle(parent._handle)->folder;
    _handle = listing_of(folder.open_folder(name, FolderAccess::LIST, follow_link));
    if (_handle == nullptr)
        _fail();
}

void DirectoryListing::_fail()
{
    _failed = true;
    // Gone, no folder (any more), or a link that was not followed: nothing there to read.
    _unreadable = errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
    _gone = errno == ENOENT;
}

DirectoryListing::~DirectoryListing()
{
    delete as_handle(_handle);
}

bool DirectoryListing::next(ListedEntry& entry)
{
    if (_handle == nullptr)
        return false;
    Handle& handle = *as_handle(_handle);
    for (;;) {
        if (handle.offset >= handle.used) {
            const long got = ::syscall(SYS_getdents64, handle.folder.descriptor(), handle.batch, BATCH_BYTES);
            if (got < 0)
                _fail();
            if (got <= 0)
                return false;
            handle.used = static_cast<std::size_t>(got);
            handle.offset = 0;
        }
        const auto* found = reinterpret_cast<const KernelDirent*>(handle.batch + handle.offset);
        handle.offset += found->d_reclen;
        if (is_dot_or_dot_dot(found->d_name))
            continue;
        entry.name = std::string_view(found->d_name);
        entry.kind = kind_from_type(found->d_type);
        return true;
    }
}

EntryKind DirectoryListing::kind_of(const char* name, bool follow_links) const
{
    if (_handle == nullptr)
        return EntryKind::UNKNOWN;
    struct stat info
    {
    };
    if (!as_handle(_handle)->folder.stat(name, follow_links, info))
        return EntryKind::UNKNOWN;
    return kind_from_mode(info.st_mode);
}

std::optional<EntryStat> DirectoryListing::measure(const char* name) const
{
    if (_handle == nullptr)
        return std::nullopt;
    return as_handle(_handle)->folder.measure(name);
}

} // namespace brisolt
