/*
 * Replaces copies by hard links in one run, then records the pairs really replaced rather than all
 * those asked for.
 */
#include "engine/workers/link_worker.h"

#include <utility>

#include "engine/duplicates/hard_links.h"
#include "engine/workers/worker_result.h"

namespace brisolt {

HardLinkWorker::HardLinkWorker(PathPairs pairs, std::shared_ptr<HistoryManager> history_manager)
    : _pairs(std::move(pairs)), _history_manager(std::move(history_manager))
{
}

std::shared_ptr<HardLinkWorker> HardLinkWorker::create(PathPairs pairs, std::shared_ptr<HistoryManager> history_manager)
{
    return std::shared_ptr<HardLinkWorker>(new HardLinkWorker(std::move(pairs), std::move(history_manager)));
}

WorkerData HardLinkWorker::run()
{
    // The flag itself goes in, not a value read once, so a cancel made while the call is under way
    // is noticed between pairs or during a comparison.
    HardLinkResult result = replace_with_hard_links(_pairs, *_cancel_flag(), _progress_function());
    // Recorded before the wrapper looks at the flag: copies replaced before a cancel stay undoable.
    if (_history_manager && !result.replaced.empty())
        result.history_id = _history_manager->record_hardlinks(result.replaced).id;
    return result;
}

} // namespace brisolt
