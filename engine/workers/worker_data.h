#pragma once

#include <filesystem>
#include <variant>
#include <vector>

#include "engine/duplicates/duplicates.h"
#include "engine/files/file_engine.h"
#include "engine/core/operation_model.h"
#include "engine/storage/storage.h"
#include "engine/trash/trash.h"

namespace brisolt {

/// The files found by a search, in enumeration order.
using SearchResults = std::vector<std::filesystem::path>;

/// The value that one completed worker run hands over: one alternative per kind of
/// result, so that a receiver tells them apart by type (std::holds_alternative /
/// std::get), never by guessing. std::monostate stands for "no value yet".
///
/// By worker: OperationResult (rename, organize), PathDigests (hashing),
/// DuplicateScanResult, StorageScanResult, SearchResults, DeleteResult.
using WorkerData = std::variant<std::monostate, OperationResult, PathDigests, DuplicateScanResult,
                                StorageScanResult, SearchResults, DeleteResult>;

} // namespace brisolt
