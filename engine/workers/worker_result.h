#pragma once

#include <cstdint>
#include <string>

#include "engine/core/operation_model.h"
#include "engine/duplicates/duplicates.h"
#include "engine/duplicates/hard_links.h"
#include "engine/files/path_digests.h"
#include "engine/history/history.h"
#include "engine/search/search.h"
#include "engine/storage/storage.h"
#include "engine/trash/trash.h"
#include "engine/workers/worker_base.h"
#include "engine/workers/worker_data.h"

namespace brisolt {

// Every alternative of WorkerData is complete from here on: include this header to build,
// copy or read a worker's value, or to call BaseWorker::get_result.

/// The status record of a worker: how its last run ended and the last progress values.
struct WorkerResult
{
    WorkerState state = WorkerState::IDLE; ///< the state in which the last run ended
    WorkerData data;                       ///< value of the last completed run; monostate when none
    std::string error_message;             ///< text of the failure that ended the last failed run
    std::int64_t progress_current = 0;     ///< last progress values reported by the engine
    std::int64_t progress_total = 0;
    std::string progress_message;
};

} // namespace brisolt
