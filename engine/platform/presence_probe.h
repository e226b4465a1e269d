#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace brisolt {

/// Existence tests (links followed, so a broken link is absent) for many paths that lie
/// in few folders (a platform seam). The folder of the last path stays open and names
/// are tested relative to it, which spares the system the walk down the whole path on
/// every test: previews make two such tests per file on every keystroke.
///
/// A probe made with a listing budget may also read a folder whole, once, and answer
/// from that listing: one pass over the folder instead of one lookup per name. Such
/// answers are a snapshot of the folder when it was read, so only callers that change
/// nothing while they ask (previews) use them. Listings are read only where a name
/// lookup and the listing are known to agree (file systems that compare names byte by
/// byte), and never past the budget: all listings together read at most that many
/// entries, so a large folder asked about a few names costs no more than the lookups.
///
/// A folder that cannot be opened, or that is replaced while the probe holds it, only
/// makes the probe fall back to (or answer as) a plain test of the path; callers that
/// act on the answer never rely on it to avoid replacing anything. One probe serves one
/// thread; it owns at most one open folder, closed when the probe goes.
class PresenceProbe
{
public:
    /// A probe that asks the system about every name.
    PresenceProbe();
    /// A probe that may answer from folder listings of `listing_budget` entries in all.
    explicit PresenceProbe(std::size_t listing_budget);
    PresenceProbe(const PresenceProbe&) = delete;
    PresenceProbe& operator=(const PresenceProbe&) = delete;
    PresenceProbe(PresenceProbe&& other) noexcept;
    PresenceProbe& operator=(PresenceProbe&& other) noexcept;
    ~PresenceProbe();

    /// Whether something exists at `path`; any error counts as absent.
    bool present(const std::filesystem::path& path) { return present_text(path.native()); }
    /// The same for the path spelled `path`, which need not be parsed into a path.
    bool present_text(const std::string& path);

private:
    struct Listings;
    struct State;

    void _open(std::string_view folder);
    bool _test_name(const char* name) const;

    std::unique_ptr<State> _state; ///< the open folder and the listings; made once, null only when moved from
};

} // namespace brisolt
