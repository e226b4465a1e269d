#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/platform/path_equality.h"

namespace brisolt {

/// Digest text (lowercase hexadecimal) by path, compared with the platform's path equality.
/// In a header of its own so that the worker result declaration can name it without the
/// whole file engine.
using PathDigests = std::unordered_map<std::filesystem::path, std::string, PathHash, PathEqual>;

} // namespace brisolt
