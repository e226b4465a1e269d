#pragma once

#include <filesystem>
#include <string>

namespace brisolt {

/// Existence tests (links followed, so a broken link is absent) for many paths that lie
/// in few folders (a platform seam). The folder of the last path stays open and names
/// are tested relative to it, which spares the system the walk down the whole path on
/// every test: previews make two such tests per file on every keystroke.
///
/// A folder that cannot be opened, or that is replaced while the probe holds it, only
/// makes the probe fall back to (or answer as) a plain test of the path; callers that
/// act on the answer never rely on it to avoid replacing anything. One probe serves one
/// thread; it owns at most one open folder, closed when the probe goes.
class PresenceProbe
{
public:
    PresenceProbe() = default;
    PresenceProbe(const PresenceProbe&) = delete;
    PresenceProbe& operator=(const PresenceProbe&) = delete;
    PresenceProbe(PresenceProbe&& other) noexcept;
    PresenceProbe& operator=(PresenceProbe&& other) noexcept;
    ~PresenceProbe();

    /// Whether something exists at `path`; any error counts as absent.
    bool present(const std::filesystem::path& path);

private:
    void _close() noexcept;

    std::string _folder; ///< the folder `_fd` was opened for (maybe unsuccessfully)
    int _fd = -1;        ///< open folder, or -1
};

} // namespace brisolt
