#pragma once

#include <filesystem>

namespace brisolt::test {

/// `rel` inside the project's source tree (BRISOLT_SOURCE_DIR, set by tests/CMakeLists.txt),
/// for tests that read shipped files or the sources themselves.
inline std::filesystem::path source_path(const std::filesystem::path& rel)
{
    return std::filesystem::path(BRISOLT_SOURCE_DIR) / rel;
}

} // namespace brisolt::test
