#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/core/operation_model.h"
#include "engine/platform/atomic_file.h"

namespace brisolt {

enum class HistoryFileStatus; // history_file.h

/// The limit of a history that says nothing else, and of one whose limit is unusable.
inline constexpr std::int64_t DEFAULT_MAX_ENTRIES = 100;

/// (original path text, new path text), paths written in the platform's form.
using HistoryPair = std::pair<std::string, std::string>;

/// The kinds of entry this version records and undoes. An entry of another kind (written
/// by a newer version) is kept and written back as it is, but never undone here.
inline constexpr const char* RENAME_OPERATION = "rename";
inline constexpr const char* MOVE_OPERATION = "move";
inline constexpr const char* TRASH_OPERATION = "trash";
inline constexpr const char* HARDLINK_OPERATION = "hardlink";

/// One recorded batch rename, organize run, deletion to the trash or replacement of
/// duplicate copies by hard links. A plain value: copies belong to their holder.
struct HistoryEntry
{
    std::string id;             ///< random version-4 UUID, canonical lowercase text
    std::string operation_type; ///< "rename", "move", "trash" or "hardlink"; any other text is kept as it is
    std::string timestamp;      ///< local time, 2026-03-14T09:26:53[.589793]
    /// The pairs of the batch, in processing order. For "trash": (original path, path of the
    /// file inside the trash's "files" folder). For "hardlink": (path of the copy that was
    /// made a link, path of the kept file it is a link of).
    std::vector<HistoryPair> entries;
    std::string description; ///< free text; the program records it empty
};

bool operator==(const HistoryEntry& a, const HistoryEntry& b);
bool operator!=(const HistoryEntry& a, const HistoryEntry& b);

/// The bounded, newest-first list of entries. Not thread-safe on its own: the
/// HistoryManager that owns one guards it.
struct HistoryRecord
{
    std::vector<HistoryEntry> entries;              ///< newest first
    std::int64_t max_entries = DEFAULT_MAX_ENTRIES; ///< the limit applied by add_entry

    /// Inserts `entry` at the front, then drops the oldest entries beyond max_entries
    /// (a limit below 1 counts as DEFAULT_MAX_ENTRIES).
    void add_entry(HistoryEntry entry);
    /// The first entry whose id equals `entry_id`, or nullopt.
    std::optional<HistoryEntry> get_entry(std::string_view entry_id) const;
    /// Removes the first entry whose id equals `entry_id`; whether one was removed.
    bool remove_entry(std::string_view entry_id);
};

bool operator==(const HistoryRecord& a, const HistoryRecord& b);
bool operator!=(const HistoryRecord& a, const HistoryRecord& b);

/// What an undo reports: success, and a short English message for the user
/// ("Operation undone successfully", or the errors joined by "; "), then the same file by
/// file, for a window that lists them.
struct UndoResult
{
    bool success = false;
    std::string message;
    std::string operation_type; ///< of the entry undone ("rename", "move"...); empty when none was
    std::int64_t total = 0;     ///< pairs of the entry (0 when nothing was attempted)
    PathPairs restored;         ///< (path before the undo, path now), in the order undone
    /// (path, reason), one per failed pair: the path the file was looked for at, for
    /// "trash" its original path (the name the user knows), for "hardlink" the copy's path.
    std::vector<ErrorPair> errors;
    std::int64_t not_attempted = 0; ///< pairs left as they were because of a cancel
    bool cancelled = false;         ///< the cancel flag stopped the undo part-way
    /// Set when the undo was refused because a later entry changed some of the same files
    /// (HistoryManager::later_entry_touching): that entry, to be undone first.
    std::optional<HistoryEntry> blocked_by;
};

/// How an undo is watched and stopped; both parts are optional.
struct UndoControl
{
    /// Tested before each pair: once set, the pairs not yet restored are left as they are.
    CancelFlagPtr cancel;
    /// Receives (pairs done, pairs, "Restaurando {n:,} de {total:,} · {name}") before each
    /// pair and (total, total, "") at the end; runs on the undoing thread.
    ProgressCallback progress;
};

/// The persistent history of renames, moves, deletions to the trash and copies replaced by
/// hard links, and their undo.
///
/// With a file, the history is loaded from it at construction, and the file is rewritten
/// whole after every change (recording, successful undo, clear). Without a file, the
/// history lives in memory only and the disk is never touched.
///
/// Saving never leaves a truncated file: the new text goes to a temporary file in the
/// same folder that then replaces the old one (a symbolic link stays a link). A failed
/// save is silent; the history in memory keeps the change and the next save tries
/// again. A regular file that fails to load (malformed, unreadable, or larger than
/// MAX_HISTORY_FILE_BYTES) is renamed aside to "history.json.unreadable-<time>" before
/// the first save, never overwritten. Anything else at the path (a folder, a FIFO, a
/// device, or a link to one, as a link to the null device that switches the history off)
/// is never read, set aside or written: the history then lives in memory only, and
/// saves_to_disk() says so. Entries holding text that is not valid UTF-8 (a file name
/// that is not) stay in memory but are left out of the file, which must stay loadable.
///
/// Several running copies of the program share the file. They take turns on an advisory
/// lock file beside it (".history.json.lock"), and each save merges with what is on disk
/// (merge_histories) when another copy changed the file since this one last read or
/// wrote it: entries that the other copy recorded are kept, entries that it undid are
/// dropped, and the list is cut to the limit after a recording; a clear empties the file
/// for both. Under that lock a
/// save also removes the temporaries that a killed save left behind. Undo of an entry
/// that another copy has undone meanwhile changes nothing and says so.
///
/// Thread-safe: every public operation takes one non-re-entrant lock, so a worker
/// thread may record while the GUI thread undoes. Undo holds the lock (and the file's
/// lock) while it moves files back; a recording that arrives meanwhile waits for it.
class HistoryManager
{
public:
    /// A history in memory only.
    HistoryManager();
    /// Keeps `history_file` and, when a regular file exists there, loads it. Never blocks
    /// and never throws: whatever cannot be loaded gives an empty history with the default
    /// limit.
    explicit HistoryManager(std::filesystem::path history_file);
    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;

    /// Records the pairs of a batch rename (type "rename") as the newest entry and saves.
    /// Returns the new entry; its id is what OperationResult.history_id carries.
    HistoryEntry record_rename(const PathPairs& operations, const std::string& description = {});
    /// The same for an organize run (type "move").
    HistoryEntry record_move(const PathPairs& operations, const std::string& description = {});
    /// The same for a deletion run (type "trash"): each pair is (original path, path of the
    /// file inside the trash's "files" folder).
    HistoryEntry record_trash(const PathPairs& trashed, const std::string& description = {});
    /// The same for a run that replaced duplicate copies by hard links (type "hardlink"):
    /// each pair is (path of the copy, path of the kept file it is now a link of).
    HistoryEntry record_hardlinks(const PathPairs& linked, const std::string& description = {});

    /// Moves every file of the entry `entry_id` back, last pair first, never replacing
    /// anything: a taken original name gives way to "<stem>_restored_<n><ext>". Across
    /// volumes the file is copied and its source removed. On full success the entry is
    /// removed and the history saved; on any error the entry stays, nothing is saved,
    /// and the pairs that could be restored stay restored. An entry that was in the file
    /// and that another running copy has removed from it since (undone there) is dropped
    /// here too without touching a file (ALREADY_UNDONE_ELSEWHERE); while another copy
    /// keeps the file's lock for longer than a few seconds nothing is done (HISTORY_BUSY).
    ///
    /// `control` reports progress and may stop the undo between two pairs: the pairs
    /// restored so far stay restored and leave the entry, which keeps the others (and is
    /// saved, or removed when none are left), so that undoing it again finishes the job.
    /// The message of a cancelled undo is UNDO_CANCELLED.
    ///
    /// A "trash" entry takes each file out of the trash back to its original path (or a
    /// "_restored_<n>" name), once the trash's record beside it still names that path, and
    /// then removes the record. A file no longer in the trash is that pair's error ("Not in
    /// the trash any more: {original}"); the others go on. After such errors the entry
    /// keeps only the pairs not restored, and is saved.
    ///
    /// A "hardlink" entry gives each copy bytes of its own again (copy_out_of_link), only
    /// while its path is still a link of the kept file; otherwise that pair's error is
    /// "No longer a link to {kept}: {path}" and the others go on. After such errors the
    /// entry keeps only the pairs not restored, and is saved, as for "trash".
    ///
    /// Nothing is touched, and the result says why, for an entry of a kind this version
    /// does not know (UNKNOWN_KIND + its type), and for an entry that is not the newest
    /// while a later entry touched one of its files (later_entry_touching): `blocked_by`
    /// then holds that entry, and the message is "Undo the later {type} of {time} first:
    /// it changed {name}".
    UndoResult undo(const std::string& entry_id, const UndoControl& control = {});
    /// Undoes the newest entry. The id is read under the lock, which is released before
    /// the undo itself takes it again.
    UndoResult undo_last(const UndoControl& control = {});

    /// A copy of the entries, newest first.
    std::vector<HistoryEntry> get_history() const;
    /// The newest of the entries recorded after `entry_id` that touched one of its files: one
    /// of its paths (original or new) is one of the entry's paths, compared as the platform
    /// compares file names. nullopt when none did (and for the newest entry, and an unknown
    /// id). While it exists, undo(entry_id) is refused. Does not undo anything.
    std::optional<HistoryEntry> later_entry_touching(const std::string& entry_id) const;
    /// Empties the history and saves.
    void clear();
    /// Whether at least one entry exists.
    bool can_undo() const;
    /// Whether changes are written to the history file: false without a file, and when
    /// the path leads to something that is not a regular file (the history then lives in
    /// memory only while the program runs).
    bool saves_to_disk() const;

    static constexpr const char* ALREADY_UNDONE_ELSEWHERE =
        "Operation already undone or removed by another running copy of the program";
    static constexpr const char* HISTORY_BUSY =
        "The history is in use by another running copy of the program; try again";
    static constexpr const char* UNDO_CANCELLED = "Undo cancelled";
    /// Followed by the entry's type.
    static constexpr const char* UNKNOWN_KIND = "This kind of operation cannot be undone by this version: ";

private:
    enum class SaveMode
    {
        merge,          ///< after an undo: keep what another copy changed
        merge_and_trim, ///< after a recording: the same, then cut to the limit
        replace,        ///< after clear: write this history as it is
    };

    HistoryEntry _record_entry(std::string operation_type, const PathPairs& operations, const std::string& description);
    void _add(HistoryEntry entry);
    void _remove_at(std::size_t index);
    void _keep_unrestored(std::size_t index, const std::vector<bool>& restored);
    std::optional<std::size_t> _later_touching(std::size_t index, std::string* shared) const;
    std::optional<UndoResult> _refusal(std::size_t index) const;
    void _load();
    void _save(SaveMode mode);
    void _save_holding(const FileLock& lock, SaveMode mode);
    void _write_merged(const FileLock& lock, SaveMode mode);
    std::filesystem::path _lock_file() const;
    bool _leads_to_other_than_a_file();
    HistoryFileStatus _refresh(SaveMode mode);
    void _merge(std::vector<HistoryEntry> theirs, bool trim);

    std::optional<std::filesystem::path> _history_file;
    HistoryRecord _history;
    /// The text of each entry of _history as it is written into the file, same order;
    /// nullopt for an entry that cannot be written. Serialised and checked once, when
    /// the entry arrives, so that a save only joins the pieces.
    std::vector<std::optional<std::string>> _fragments;
    /// The ids that the file held when this process last read or wrote it: the base
    /// against which another running copy's changes are told from this one's.
    std::unordered_set<std::string> _synced_ids;
    /// The file as this process last read or wrote it; while it is unchanged there is
    /// nothing to merge. nullopt: read it again before the next save.
    std::optional<FileStamp> _disk_stamp;
    /// The path leads to something other than a regular file: nothing is ever written.
    bool _memory_only = false;
    mutable std::mutex _mutex;
};

} // namespace brisolt
