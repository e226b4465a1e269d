#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/name_list.h"
#include "engine/platform/entry_size.h"

namespace brisolt {

class DirectoryListing;

/// Which files of a folder a measured walk measures, by name. Called on several threads at
/// once, so it must only read what it shares.
using MeasureFilter = std::function<bool(std::string_view name)>;

/// What the walk learnt of one file of a folder.
struct MeasuredFile
{
    bool asked = false;            ///< the filter wanted it measured
    std::optional<EntryStat> stat; ///< what one size query told; nothing when the system refused
};

/// One folder as the walk reads it: its subfolders (folders and links to folders) and its
/// other entries, each in listing order, and what was measured of the files.
struct ListedFolder
{
    NameList subdirs;
    NameList files;
    std::vector<MeasuredFile> measured; ///< one per file when the files were measured; else empty
    /// The folder, open, once listed; when listing failed, the attempt, which tells why.
    std::shared_ptr<DirectoryListing> listing;
    bool listed = false; ///< the whole folder was read

    /// Empties it, keeping its buffers.
    void clear();
};

/// Reads the folder `opened` completely into `into`, which keeps it open; links and entries
/// of unknown kind count as subfolders only when they lead to a folder. False when the folder
/// could not be opened or reading it failed part-way.
bool list_folder(std::shared_ptr<DirectoryListing> opened, ListedFolder& into);

/// The helper threads of one walk: they read the folders the walk will enter next, ahead of
/// it, and measure files with it. A size query costs far more than listing the name, and the
/// system serves queries and listings of different folders without one waiting for another,
/// so on a machine of several cores a walk takes a fraction of the time it takes alone.
///
/// Folders are asked for as the walk learns of them, each with its place in the walk's
/// depth-first order; helpers read the nearest ones first, at most LOOKAHEAD folders ahead
/// of what the walk has taken. A folder no helper has begun is read by the walk itself when
/// it gets there, and a folder of many files has them measured by every thread in runs. The
/// results never depend on the number of helpers, nor on who read what.
///
/// Used from one thread (the walk's); the helpers live as long as the crew.
class WalkCrew
{
public:
    /// A folder's place in a depth-first pre-order walk: the index, among its parent's
    /// subfolders, of each folder from the walk's root down to it. Comparing two places
    /// lexicographically tells which folder the walk enters first.
    using Place = std::vector<std::uint32_t>;
    class Request;
    using Ticket = std::shared_ptr<Request>;

    /// Folders read ahead and not yet taken, at most: enough that a helper waiting for the
    /// disk has others queued behind it (a first scan of a folder, with nothing in the page
    /// cache, takes a fifth less time than with 32), few enough that their names and open
    /// descriptors cost little.
    static constexpr std::size_t LOOKAHEAD = 128;

    /// A crew of `helpers` helper threads (0: everything on the walk's thread). With
    /// `measure` it measures the files of each folder it reads that `wanted` accepts (all of
    /// them when it is empty).
    WalkCrew(std::size_t helpers, bool measure, MeasureFilter wanted);
    WalkCrew(const WalkCrew&) = delete;
    WalkCrew& operator=(const WalkCrew&) = delete;
    ~WalkCrew();

    /// The helpers worth starting on this machine besides the walk's thread.
    static std::size_t helpers_for_this_machine();

    /// Asks for the subfolder `name` of the open folder `parent`, which the walk will enter at
    /// `place`. Not following a link there keeps links to folders from being entered.
    Ticket ask(std::shared_ptr<const DirectoryListing> parent, std::string_view name, Place place);

    /// The folder asked for with `ticket`, moved into `into`: read by a helper, or here when
    /// no helper has begun it. Returns once it is read and measured, having helped meanwhile.
    void take(const Ticket& ticket, ListedFolder& into);

    /// Reads `opened` on this thread into `into` (see list_folder) and measures its files
    /// with the helpers. The result of list_folder.
    bool read(std::shared_ptr<DirectoryListing> opened, ListedFolder& into);

private:
    void _read(const Ticket& request);
    void _measure(const Ticket& request);
    void _measure_runs(Request& request);
    void _finish(Request& request);
    Ticket _next_waiting();
    bool _help_once(std::unique_lock<std::mutex>& lock);
    void _help();

    const bool _measuring;
    const MeasureFilter _wanted;
    std::mutex _mutex;
    std::condition_variable _work;    // helpers wait here: work posted, room made or the crew stopping
    std::condition_variable _done;    // the walk waits here for the folder it needs
    std::vector<Ticket> _queue;       // folders asked for and not begun; a heap, the nearest on top
    std::vector<Ticket> _runs;        // folders whose files are being measured in runs
    std::vector<ListedFolder> _spare; // emptied folders, kept for their buffers
    std::size_t _ahead = 0;           // folders begun ahead of the walk and not yet taken
    bool _stopping = false;
    std::vector<std::thread> _helpers;
};

} // namespace brisolt
