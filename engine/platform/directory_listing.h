#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/platform/entry_size.h"

namespace brisolt {

/// The kind of a folder entry as far as it is known.
enum class EntryKind
{
    REGULAR,
    DIRECTORY,
    SYMLINK,
    OTHER,   // device, pipe, socket
    UNKNOWN, // the listing did not say, or the kind could not be read
};

/// One entry of a listing. `name` stays valid until the next call to next() or until the
/// listing goes.
struct ListedEntry
{
    std::string_view name;
    EntryKind kind = EntryKind::UNKNOWN;
};

/// One open folder listing (a platform seam). Reading a folder costs one open and a few
/// batched reads; the kind of each entry comes from the listing itself where the file
/// system supplies it, otherwise it is UNKNOWN and kind_of() can ask. "." and ".." are
/// never handed out. Not thread-safe; the folder stays open until the listing goes.
class DirectoryListing
{
public:
    /// Opens `directory`. With `follow_link` false a symbolic link at `directory` itself
    /// is not followed, and opening it fails; this is how a walk refuses to enter links.
    DirectoryListing(const std::filesystem::path& directory, bool follow_link);
    /// Opens the entry `name` (one component, NUL-terminated) of the folder that the open
    /// listing `parent` reads, as the constructor above would open its path: the system
    /// looks up one name instead of walking down the whole path again.
    DirectoryListing(const DirectoryListing& parent, const char* name, bool follow_link);
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    ~DirectoryListing();

    /// Whether the folder could be opened.
    bool is_open() const { return _handle != nullptr; }

    /// Moves to the next entry. Returns false at the end of the listing or when reading
    /// fails; failed() tells the two apart.
    bool next(ListedEntry& entry);

    /// Whether opening or reading failed.
    bool failed() const { return _failed; }

    /// Whether opening or reading failed although the folder is there: no permission, an
    /// input or output error, no descriptor left. False when it worked, and when the folder
    /// is gone, is no folder, or is a link that was not to be followed.
    bool unreadable() const { return _unreadable; }

    /// Whether opening failed because the folder, or a folder of its path, is not there
    /// (any more).
    bool gone() const { return _gone; }

    /// The kind of the entry `name` of this folder, asking the file system; with
    /// `follow_links` a link is judged by its target. UNKNOWN when it cannot be read
    /// (a broken link followed, a vanished entry, no permission).
    EntryKind kind_of(const char* name, bool follow_links) const;

    /// One size query of the entry `name` of this folder, links followed, as EntrySizer
    /// measures; nullopt when the file system refuses.
    std::optional<EntryStat> measure(const char* name) const;

private:
    void _fail();

    void* _handle = nullptr; // the platform's open listing; owned
    bool _failed = false;
    bool _unreadable = false;
    bool _gone = false;
};

} // namespace brisolt
