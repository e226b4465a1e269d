#pragma once

#include <variant>

#include "engine/files/path_digests.h"

namespace brisolt {

// The records are only declared here, so that a header can name WorkerData (a callback's
// parameter, a signal's argument) without pulling in the engines that make them. Code that
// builds, copies or reads a WorkerData includes engine/workers/worker_result.h, which
// brings their definitions.
struct DeleteResult;
struct DuplicateScanResult;
struct HardLinkResult;
struct OperationResult;
struct SearchResults;
struct StorageScanResult;
struct UndoResult;

/// The value that one completed worker run hands over: one alternative per kind of
/// result, so that a receiver tells them apart by type (std::holds_alternative /
/// std::get), never by guessing. std::monostate stands for "no value yet".
///
/// By worker: OperationResult (rename, organize), PathDigests (hashing),
/// DuplicateScanResult, StorageScanResult, SearchResults, DeleteResult, UndoResult,
/// HardLinkResult (replacing duplicate copies by hard links).
using WorkerData = std::variant<std::monostate, OperationResult, PathDigests, DuplicateScanResult, StorageScanResult,
                                SearchResults, DeleteResult, UndoResult, HardLinkResult>;

} // namespace brisolt
