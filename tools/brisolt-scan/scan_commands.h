#pragma once

#include <ostream>

#include "engine/core/cancel_flag.h"
#include "tools/brisolt-scan/scan_arguments.h"

namespace brisolt::scan {

/// Exit statuses of brisolt-scan.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_USAGE = 1;       // bad argument: one line on standard error
inline constexpr int EXIT_SOME_FAILED = 2; // hash: some files could not be read (see "error");
                                           // storage: the snapshot could not be written
inline constexpr int EXIT_CANCELLED = 130; // interrupted; the JSON says "cancelled": true

/// Runs `request` on the calling thread and writes its JSON document to `out`; progress
/// lines go to `err` when asked for, and so does the one-line message of a usage error
/// (a DIR that is not a folder). `cancel_event` is the engines' flag: setting it from
/// another thread or a signal handler stops the run at the engines' next test.
int run_command(const ScanRequest& request, std::ostream& out, std::ostream& err, const CancelFlagPtr& cancel_event);

} // namespace brisolt::scan
