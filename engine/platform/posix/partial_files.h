#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace brisolt {

/// ".<name>.<tag>-<16 random hex digits>", `name` cut so that the whole fits in one name
/// component. Tags in use: "partial" (a copy being written), "moving" (a source claimed
/// for removal).
std::string hidden_name(const std::string& name, std::string_view tag);

/// Whether `name` is a copy's temporary as hidden_name(..., "partial") makes them.
bool is_partial_name(std::string_view name) noexcept;

/// The temporary of one copy across volumes, created by PartialFolder::create_file: a
/// regular file open for reading and writing and held under an exclusive advisory lock
/// (flock) for as long as this object lives. Unless placed() was called, the temporary
/// is removed when the object goes, before its lock is let go. Move-only.
class PartialFile
{
public:
    PartialFile() noexcept = default;
    PartialFile(PartialFile&&) noexcept = default;
    PartialFile& operator=(PartialFile&&) = delete;
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile();

    const std::filesystem::path& path() const noexcept { return _path; }

    /// The descriptor to write through; close it (checked) when the copy is written: the
    /// lock stays with a second descriptor of the same open file.
    UniqueFd& file() noexcept { return _file; }

    /// The temporary has its final name: nothing is removed when this object goes.
    void placed() noexcept { _placed = true; }

    /// fstat of the temporary (also once its writing descriptor is closed); 0 or the error.
    int describe(struct stat& info) const noexcept { return ::fstat(_lock.get(), &info) == 0 ? 0 : errno; }

private:
    friend class PartialFolder;

    std::filesystem::path _path;
    UniqueFd _file;
    UniqueFd _lock; // the same open file as _file, kept until the end: holds the flock
    bool _placed = false;
};

/// The destination folder of one move across volumes, open (for reading) while it lives.
///
/// Temporaries are made under the folder's own advisory lock: shared while one is made
/// (a file is created and locked; a link is created and renamed into place), exclusive
/// while leftovers of killed moves are removed. So a remover never sees a file temporary
/// that its writer has not locked yet, nor a link temporary that is still being placed.
/// A folder is swept before a temporary is made in it, except where this process swept
/// it clean (no temporary left, none being written) in the last two seconds: a long
/// organize run into one folder does not read it again for every file.
class PartialFolder
{
public:
    explicit PartialFolder(std::filesystem::path folder) noexcept;

    /// 0 when the folder is open, otherwise the system's error for opening it.
    int error() const noexcept { return _error; }
    const std::filesystem::path& path() const noexcept { return _path; }

    /// Creates a temporary for a file named `name`, mode 0600, and locks it. 0 or the
    /// system's error (the temporary is removed then).
    int create_file(const std::string& name, PartialFile& partial) noexcept;

    /// Creates a symbolic link to `target` under a temporary name, gives it the owner
    /// (where allowed) and times of `source`, the link it copies, and renames it to `to`
    /// without replacing. On failure the temporary link is removed and the error
    /// returned; on success `copy` describes the new link.
    std::error_code place_link(const std::string& target, const struct stat& source, const std::filesystem::path& to,
                               struct stat& copy) noexcept;

    /// Flushes the folder's entries to disk; 0 or the system's error (file systems that
    /// cannot sync a folder are fine).
    int sync() noexcept;

private:
    class Lock;

    Lock _lock_for_partial() noexcept;

    std::filesystem::path _path;
    UniqueFd _fd;
    int _error = 0;
};

} // namespace brisolt
