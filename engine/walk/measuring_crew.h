#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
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

/// Measures the files of one folder at a time on the calling thread and on helper threads,
/// all of them taking runs of names in turn: a size query costs far more than listing the
/// name, and queries of different files do not wait for each other. The helpers live as
/// long as the crew and sleep between folders. Folders of a few files are measured on the
/// calling thread alone, where meeting the helpers would cost more than it spares.
///
/// One folder at a time, from one thread; the results do not depend on how many helpers
/// there are.
class MeasuringCrew
{
public:
    /// A crew of `helpers` helper threads (0: everything on the calling thread).
    explicit MeasuringCrew(std::size_t helpers);
    MeasuringCrew(const MeasuringCrew&) = delete;
    MeasuringCrew& operator=(const MeasuringCrew&) = delete;
    ~MeasuringCrew();

    /// The helpers worth starting on this machine besides the calling thread.
    static std::size_t helpers_for_this_machine();

    /// Measures every name of `names` that `wanted` accepts (all of them when it is empty),
    /// through `listing`, into `out` (one per name, in the same order). Returns once all are
    /// measured.
    void measure(const DirectoryListing& listing, const NameList& names, const MeasureFilter& wanted,
                 std::vector<MeasuredFile>& out);

private:
    struct Job
    {
        const DirectoryListing* listing = nullptr;
        const NameList* names = nullptr;
        const MeasureFilter* wanted = nullptr;
        MeasuredFile* out = nullptr;
        std::size_t count = 0;
    };

    void _run(const Job& job);
    void _help();

    std::mutex _mutex;
    std::condition_variable _job_posted; // helpers wait here for the next job
    std::condition_variable _job_done;   // the caller waits here for the helpers
    Job _job;
    std::size_t _job_number = 0; // counts the jobs posted; helpers compare it to their last
    std::size_t _busy = 0;       // helpers still on the current job
    bool _stopping = false;
    std::atomic<std::size_t> _next{0}; // the next name of the current job not yet taken
    std::vector<std::thread> _helpers;
};

} // namespace brisolt
