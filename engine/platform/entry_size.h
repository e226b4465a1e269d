#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/platform/file_identity.h"

namespace brisolt {

/// What one size query tells about an entry (links followed).
struct EntryStat
{
    std::int64_t size = 0;        ///< the size the file system reports (0 for most special files)
    std::int64_t allocated = 0;   ///< the bytes set aside for it on disk (blocks of 512 bytes, as reported)
    bool is_regular = false;      ///< a regular file, or a link that leads to one
    FileIdentity identity;        ///< which file the entry leads to
    std::uint64_t link_count = 0; ///< names (hard links) that file has
    bool through_link = false;    ///< the entry is a symbolic link; the fields above tell of its target
    std::int64_t modified_ns = 0; ///< the file's modification time, nanoseconds since the epoch
    std::int64_t changed_ns = 0;  ///< the file's status change time, nanoseconds since the epoch

    /// Whether another path of a walk may lead to the same file: it has other names, or it
    /// was reached through a link. Only such files need their identity remembered to be
    /// counted once.
    bool may_repeat() const { return link_count > 1 || through_link; }
};

/// Measures entries with one size query each (a platform seam; a symbolic link costs a second
/// one, of its target). Entries of one folder are
/// measured relative to that folder, opened once, so a walk that measures folder by folder
/// does not resolve every full path again; a folder below one opened earlier is opened
/// through it, which spares the walk down its path too. Links are followed: a link is
/// measured by its target, and a broken link cannot be measured. Not thread-safe; one per
/// scan; it keeps open the current folder and a bounded number of its ancestors.
class EntrySizer
{
public:
    EntrySizer();
    EntrySizer(const EntrySizer&) = delete;
    EntrySizer& operator=(const EntrySizer&) = delete;
    ~EntrySizer();

    /// Makes `folder` the folder that later names are measured in. Never fails: when the
    /// folder cannot be opened, names are measured by their full paths instead.
    void set_folder(const std::filesystem::path& folder);

    /// Measures `name` (one component, NUL-terminated) in the current folder; nullopt when
    /// the file system refuses (missing, no permission, broken link, name too long).
    std::optional<EntryStat> measure(const std::filesystem::path::value_type* name) const;

    /// Measures one path on its own.
    static std::optional<EntryStat> measure_path(const std::filesystem::path& path);

private:
    struct Folders;

    void _close_until_ancestor_of(const std::filesystem::path& folder);

    std::unique_ptr<Folders> _folders; // the current folder and the open ones; made once, with the sizer
};

} // namespace brisolt
