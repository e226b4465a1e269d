#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/operation_model.h"

namespace brisolt {

/// The message of a file that vanished before its turn (a broken link included).
inline constexpr const char* FILE_NOT_FOUND = "File not found";

/// The per-file message for a failure of the system: the system's own text, led by
/// "Permission denied: " when access was refused (EACCES, EPERM) and the text does not
/// say so already ("Permission denied: Operation not permitted", but "Permission denied"
/// once for EACCES).
std::string failure_message(const std::error_code& error);

/// Counts `file` as failed with `message`; the path is written as the caller gave it.
void add_failure(OperationResult& result, const std::filesystem::path& file, std::string message);

/// Counts `file` as done and records the pair (file, target).
void add_success(OperationResult& result, const std::filesystem::path& file, const std::filesystem::path& target);

} // namespace brisolt
