#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/core/cancel_flag.h"

namespace brisolt {

using Sha256Digest = std::array<unsigned char, 32>;

/// A SHA-256 digest fed piece by piece that can tell its value so far without ending.
/// Not thread-safe; may be handed from one thread to another between calls.
class Sha256Stream
{
public:
    Sha256Stream();
    Sha256Stream(Sha256Stream&&) noexcept;
    Sha256Stream& operator=(Sha256Stream&&) noexcept;
    ~Sha256Stream();

    /// Starts over, as if just created (reuses the context: cheaper than a new stream).
    void reset();
    void update(const void* data, std::size_t size);
    /// The digest of everything fed so far; reset() before feeding again.
    Sha256Digest finish();
    /// An independent stream in the same state.
    Sha256Stream clone() const;

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

/// Feeds the file at `path` (native form) to `digest` from byte `offset` on, stopping after `limit` bytes
/// (0: no limit), in reads of at most `buffer_size` bytes. The flag is tested after every
/// non-empty read, before its bytes are used, and a set flag raises HashInterrupted.
/// Returns true when the end of the file was reached; `fed` grows by the bytes digested. A
/// file that cannot be opened or read raises std::filesystem::filesystem_error.
bool feed_file(Sha256Stream& digest, const std::filesystem::path::string_type& path, std::uint64_t offset,
               std::uint64_t limit, std::uint64_t& fed, const CancelFlag& cancel_event, unsigned char* buffer,
               std::size_t buffer_size);

} // namespace brisolt
