#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/duplicate_hashing.h"

namespace brisolt {

/// What is known of each candidate while its digest is worked out, and the bookkeeping of
/// its bucket. A slot is written by one job at a time; the bucket counts and
/// resolve_bucket() need the caller's lock when several threads work.
class DuplicateSlots
{
public:
    DuplicateSlots(const std::vector<HashCandidate>& candidates, const std::vector<std::size_t>& bucket_ends,
                   const CancelFlag& cancel_event, bool screen_first_chunk);

    std::size_t size() const { return _candidates.size(); }
    std::size_t bucket_count() const { return _bucket_ends.size(); }
    std::size_t bucket_begin(std::size_t bucket) const { return bucket == 0 ? 0 : _bucket_ends[bucket - 1]; }
    std::size_t bucket_end(std::size_t bucket) const { return _bucket_ends[bucket]; }
    std::size_t bucket_of(std::size_t index) const { return _bucket_of[index]; }
    const CancelFlag& cancel_event() const { return _cancel_event; }

    /// Counts one finished first pass in `bucket`; true when it was the bucket's last.
    bool first_pass_finished(std::size_t bucket) { return --_first_passes_left[bucket] == 0; }

    /// Once every first pass of `bucket` is done: files whose first chunk no other readable
    /// file of the bucket shares are settled (they cannot have a copy); returns the files
    /// whose rest must be read, in candidate order.
    std::vector<std::size_t> resolve_bucket(std::size_t bucket);

    /// The full digests, one per candidate (nothing for unreadable or settled files).
    std::vector<std::optional<Sha256Digest>> take_digests();

private:
    friend class FileDigester;

    enum class State : unsigned char
    {
        PENDING,
        FAILED,   // could not be opened or read
        SETTLED,  // first chunk unique in its bucket: not read further
        PARTIAL,  // first chunk digested; `stream` holds the digest so far
        DONE,     // `value` is the digest of the whole file
    };

    struct Slot
    {
        State state = State::PENDING;
        Sha256Digest value{};               // the whole digest (DONE) or that of the first chunk (PARTIAL)
        std::optional<Sha256Stream> stream; // PARTIAL only
    };

    const std::vector<HashCandidate>& _candidates; // not owned; outlives the slots
    const std::vector<std::size_t>& _bucket_ends;  // not owned
    const CancelFlag& _cancel_event;               // not owned
    const bool _screen_first_chunk;
    std::vector<Slot> _slots;
    std::vector<std::size_t> _bucket_of;
    std::vector<std::size_t> _first_passes_left;
};

/// Reads and digests candidates' files for one thread (each thread owns one: it holds the
/// read buffer). Raises HashInterrupted when the flag stops a read; file-system errors mark
/// the candidate unreadable instead.
class FileDigester
{
public:
    explicit FileDigester(DuplicateSlots& slots);

    /// The whole digest of candidate `index`; when screening, only the first chunk of a file
    /// larger than one chunk.
    void first_pass(std::size_t index);
    /// The rest of a file whose first chunk was digested.
    void finish(std::size_t index);

private:
    DuplicateSlots& _slots; // not owned
    std::vector<unsigned char> _buffer;
    Sha256Stream _scratch; // reused for every first pass of this thread
};

} // namespace brisolt
