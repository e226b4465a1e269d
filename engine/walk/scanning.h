#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "engine/core/cancel_flag.h"
#include "engine/walk/walk_crew.h"

namespace brisolt {

/// One entry handed out by iter_entries: the folder given joined with the names below it,
/// and whether the entry counts as a file (see iter_entries for what that means per mode).
struct ScanEntry
{
    std::filesystem::path path;
    bool is_file = false;
};

class DirectoryListing;

/// One entry as its folder and its name, without a joined path.
struct NamedEntry
{
    /// The text the entry's path begins with: its folder as the walk spells it, followed by
    /// a separator where one is needed, so that the entry's path is `prefix` + `name`. The
    /// same for every entry of one folder.
    std::string_view prefix;
    std::string_view name; ///< followed by a NUL
    /// The folder the entry is in, as a number: 0 for the folder given, n for the n-th
    /// entry handed out with `is_file` false.
    std::size_t folder_number = 0;
    bool is_file = false;
    const DirectoryListing* listing = nullptr; ///< the folder, while the walk holds it open; not owned
    /// In a measured walk (WalkOptions::measure_files), for a file its filter wanted: what one
    /// size query of it told, links followed (nothing when the system refused). Null otherwise.
    const std::optional<EntryStat>* measured = nullptr;

    /// The entry's full path, as iter_entries hands it out.
    std::filesystem::path path() const;
};

/// What the paths of the entries of `directory` begin with: `directory / "name"` is this
/// text followed by "name".
std::string path_prefix_of(const std::filesystem::path& directory);

/// The path of the entry `name` of the folder whose entries' paths begin with `prefix`.
std::filesystem::path path_from_prefix(std::string_view prefix, std::string_view name);

/// The source behind an EntrySequence; one per mode.
class EntrySource
{
public:
    virtual ~EntrySource() = default;
    /// Fills `entry` with the next entry and returns true, or returns false when the
    /// sequence has ended (and keeps returning false).
    virtual bool advance(ScanEntry& entry) = 0;
    /// The same, with the entry as its folder and name, valid until the next call.
    virtual bool advance_name(NamedEntry& entry) = 0;
    /// Folders met so far that could not be opened or read (see iter_entries).
    virtual std::size_t unreadable_folders() const = 0;
};

/// A lazy, single-pass sequence of ScanEntry values, usable in a range-for:
///     for (const auto& [path, is_file] : iter_entries(folder, true, flag)) ...
/// Nothing is read before the first request. Move-only; dropping it releases every open
/// listing at once. The sequence runs on the consumer's thread.
class EntrySequence
{
public:
    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ScanEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const ScanEntry*;
        using reference = const ScanEntry&;

        Iterator() = default;
        reference operator*() const { return *_entry; }
        pointer operator->() const { return _entry; }
        Iterator& operator++()
        {
            _entry = _sequence->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& other) const { return _entry == other._entry; }
        bool operator!=(const Iterator& other) const { return _entry != other._entry; }

    private:
        friend class EntrySequence;
        Iterator(EntrySequence* sequence, const ScanEntry* entry) : _sequence(sequence), _entry(entry) {}

        EntrySequence* _sequence = nullptr; // not owned
        const ScanEntry* _entry = nullptr;  // the sequence's current entry; null at the end
    };

    explicit EntrySequence(std::unique_ptr<EntrySource> source) : _source(std::move(source)) {}

    /// The next entry, or nullptr once the sequence has ended. The entry stays valid until
    /// the next call.
    const ScanEntry* next();

    /// Starts consuming: the first call fetches the first entry. Call once.
    Iterator begin() { return Iterator(this, next()); }
    Iterator end() { return Iterator(this, nullptr); }

    /// Folders met so far that could not be opened or read (see iter_entries); after the
    /// end, all that the walk met.
    std::size_t unreadable_folders() const;

private:
    std::unique_ptr<EntrySource> _source; // null once the sequence has ended
    ScanEntry _current;
    std::size_t _unreadable = 0; // the source's count, kept when the source goes
};

/// Lists the entries under `directory`, one at a time as the consumer asks. Never fails:
/// a missing folder, a path that is not a folder or a folder that cannot be read gives an
/// empty sequence; unreadable folders deeper down are passed over with their subtree.
/// Folders that are there but cannot be opened or read (no permission, an input or output
/// error) are counted: see unreadable_folders(). Entries are reached however deep they
/// lie, also where their paths are longer than the system takes in one call (PATH_MAX).
///
/// Recursive mode: a top-down, depth-first, pre-order walk. Each folder is listed once and
/// completely before anything of it is handed out; it stays open while its entries are
/// handed out, and subfolders are opened through it. The folders of the first 64 levels
/// stay open while subfolders of them are left to visit; a deeper folder is let go once
/// its first subfolder is open, and its later subfolders are opened through the nearest
/// open ancestor, so that at most 65 folders are held open, however deep the tree. Each
/// folder hands out first its subfolders (folders and links to folders) as (path, false),
/// then everything else as (path, true) - links to files, broken links, special files and
/// entries whose kind cannot be read included - each group in listing order; then each
/// subfolder is visited with its whole subtree in turn. A subfolder that is a symbolic
/// link is handed out but never entered (and not counted as unreadable), so a link to an
/// ancestor cannot make the walk loop.
///
/// Single-folder mode: the entries of `directory` in listing order, with `is_file` true only
/// for a regular file that is not a link; entries whose kind cannot be read are left out.
/// The listing stays open until the sequence ends.
///
/// `cancel_event` (may be null) is only tested, never set or cleared: before each entry
/// handed out and, in recursive mode, once per folder listed. Once it is seen set the
/// sequence ends silently; consumers test the flag themselves to learn of the cancel.
/// Entries come in the order the file system lists them; nothing is sorted. Names are
/// handed out as the bytes found, whether or not they are valid UTF-8.
EntrySequence iter_entries(const std::filesystem::path& directory, bool recursive,
                           CancelFlagPtr cancel_event = nullptr);

/// Called with each entry: its folder (as the prefix of its path), its name, whether it
/// counts as a file and, where the walk holds it open, the folder's listing, through which the
/// entry can be measured without opening the folder again. Valid during the call only.
/// Returns false to stop.
using EntryVisitor = std::function<bool(const NamedEntry& entry)>;

/// Asked, in recursive mode, once for each subfolder, with the number it was handed out with
/// (NamedEntry::folder_number of its entries): after all the subfolders of its folder have been
/// handed out and before the folder's files are. False leaves it out with its subtree: it is
/// never opened, nothing of it is handed out and it is never counted as unreadable.
using FolderGate = std::function<bool(std::size_t folder_number)>;

/// The walk of iter_entries, same entries in the same order, for consumers that keep many
/// of them: each entry is handed to `visit` as its folder and name, and no path is built
/// per entry. Returns when the walk ends, the flag stops it, or `visit` returns false,
/// with the number of folders met that could not be opened or read. `enter`, when given,
/// decides which subfolders are entered (see FolderGate); by default all of them are.
std::size_t for_each_entry(const std::filesystem::path& directory, bool recursive, CancelFlagPtr cancel_event,
                           const EntryVisitor& visit, const FolderGate& enter = {});

/// Why a folder the walk meant to enter could not be listed.
enum class UnlistedReason
{
    unreadable, ///< it is there but could not be opened or read (see iter_entries)
    gone,       ///< it, or a folder of its path, was not there any more
};

/// Told, in recursive mode, of each folder that was to be entered but could not be listed,
/// by its number (0 for the folder given; see NamedEntry::folder_number). Nothing of it is
/// handed out. Links to folders, which are never entered, are not told of.
using UnlistedFolderHandler = std::function<void(std::size_t folder_number, UnlistedReason reason)>;

/// How for_each_entry walks and what it hands out besides names.
struct WalkOptions
{
    bool recursive = true;
    FolderGate enter; ///< see FolderGate; empty: every subfolder is entered
    /// Measure the files (NamedEntry::measured) before they are handed out: in recursive mode
    /// each folder's files are measured together on the calling thread and on helper threads
    /// (WalkCrew), which on a machine of several cores takes a fraction of the time of
    /// measuring them one by one as they are visited. Entries, order and results are the same.
    bool measure_files = false;
    /// Which files are measured, by name (called on several threads); empty: every file.
    MeasureFilter measure_only;
    /// In recursive mode, the folders the walk will enter next are read ahead of it on helper
    /// threads (WalkCrew), up to WalkCrew::LOOKAHEAD folders more than it has reached, and
    /// measured there in a measured walk. Entries, order and results are the same, but a
    /// consumer that stops early may leave folders read that it never reached, and more
    /// folders are open at once: at most WalkCrew::LOOKAHEAD and one per helper besides those
    /// the walk holds.
    bool read_ahead = false;
    /// Helper threads for a measured walk or one that reads ahead; by default as many as the
    /// machine's cores make worth it (WalkCrew::helpers_for_this_machine).
    std::optional<std::size_t> helpers;
    UnlistedFolderHandler on_unlisted; ///< see UnlistedFolderHandler; may be empty
};

/// The same walk, as `options` say.
std::size_t for_each_entry(const std::filesystem::path& directory, const WalkOptions& options,
                           CancelFlagPtr cancel_event, const EntryVisitor& visit);

} // namespace brisolt
