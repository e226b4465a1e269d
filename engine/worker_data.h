#pragma once

#include <variant>

#include "engine/operation_model.h"

namespace brisolt {

/// The value that one completed worker run hands over: one alternative per kind of
/// result, so that a receiver tells them apart by type (std::holds_alternative /
/// std::get), never by guessing. std::monostate stands for "no value yet".
using WorkerData = std::variant<std::monostate, OperationResult>;

} // namespace brisolt
