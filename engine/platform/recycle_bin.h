#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brisolt {

/// The desktop's recycle bin (a platform seam). On Linux this is the user's desktop trash:
/// the home trash and, for files on other volumes, the per-volume trash folders the desktop
/// uses. Thread-safe; may block on the file system.
class RecycleBin
{
public:
    /// Whether this user has a trash at all: on Linux, whether the home trash (its files
    /// and info folders) exists or can be created now. Asked once per deletion run. A
    /// trash that refuses single files (a volume without one) still counts as available.
    static bool is_available();

    /// Sends one entry to the trash. nullopt on success; otherwise the platform's own text
    /// for the failure (missing file, no permission, no trash on that volume, ...). Never
    /// falls back to deleting. Names are bytes and need not be UTF-8.
    static std::optional<std::string> send(const std::filesystem::path& path);
};

} // namespace brisolt
