#pragma once

#include <memory>

#include "engine/core/operation_model.h"
#include "engine/history/history.h"
#include "engine/workers/worker_base.h"

namespace brisolt {

/// Replaces duplicate copies by hard links of their kept files (replace_with_hard_links)
/// on a background thread; the completed value is a HardLinkResult. Progress comes per
/// pair; the worker's flag is tested before each pair and while a pair's contents are
/// compared, so a cancel stops the run before the next file is changed: copies replaced
/// so far stay replaced, and on_cancelled receives the HardLinkResult of the pairs handled
/// before the cancel. Owns no engine: the base cancel is enough.
///
/// With a history manager (shared with the window; may be null), the replaced pairs are
/// recorded as one "hardlink" entry inside the run, also when it was cancelled part-way,
/// and history_id names it.
class HardLinkWorker final : public BaseWorker
{
public:
    /// `pairs`: (copy to replace, kept file), in the order they are handled.
    static std::shared_ptr<HardLinkWorker> create(PathPairs pairs,
                                                  std::shared_ptr<HistoryManager> history_manager = nullptr);

protected:
    WorkerData run() override;

private:
    HardLinkWorker(PathPairs pairs, std::shared_ptr<HistoryManager> history_manager);

    const PathPairs _pairs;
    const std::shared_ptr<HistoryManager> _history_manager; ///< shared with the window; may be null
};

} // namespace brisolt
