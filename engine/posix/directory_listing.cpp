/*
 * Reads one folder through a POSIX directory stream that stays open for the object's lifetime. The
 * constructor opens it, next() steps through the entries, and once that returns false, _failed
 * tells an error from a plain end. Kinds come from the directory record itself; kind_of() costs a
 * separate stat, made relative to the open folder.
 */
#include "engine/directory_listing.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

DIR* as_dir(void* handle)
{
    return static_cast<DIR*>(handle);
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

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

DirectoryListing::DirectoryListing(const fs::path& directory, bool follow_link)
{
    // O_NOFOLLOW makes "is it a link?" part of the open itself, so a folder swapped for a
    // link between listing and entering is still not entered.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
    const int fd = ::open(directory.c_str(), flags);
    if (fd < 0) {
        _failed = true;
        return;
    }
    // On success the stream owns fd, and closedir() in the destructor closes both; on failure fd
    // is still ours to close.
    _handle = ::fdopendir(fd);
    if (_handle == nullptr) {
        ::close(fd);
        _failed = true;
    }
}

DirectoryListing::~DirectoryListing()
{
    if (_handle != nullptr)
        ::closedir(as_dir(_handle));
}

bool DirectoryListing::next(ListedEntry& entry)
{
    if (_handle == nullptr)
        return false;
    for (;;) {
        // readdir() returns null both at the end and on an error, and leaves errno alone at the
        // end, so only a cleared errno tells them apart.
        errno = 0;
        const dirent* found = ::readdir(as_dir(_handle));
        if (found == nullptr) {
            _failed = errno != 0;
            return false;
        }
        if (is_dot_or_dot_dot(found->d_name))
            continue;
        // d_name lies in the stream's own storage, which the next readdir() may overwrite.
        entry.name = std::string_view(found->d_name);
        entry.kind = kind_from_type(found->d_type);
        return true;
    }
}

EntryKind DirectoryListing::kind_of(const char* name, bool follow_links) const
{
    if (_handle == nullptr)
        return EntryKind::UNKNOWN;
    struct stat info {};
    if (::fstatat(::dirfd(as_dir(_handle)), name, &info, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::UNKNOWN;
    return kind_from_mode(info.st_mode);
}

} // namespace brisolt
