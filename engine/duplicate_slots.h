#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/duplicate_hashing.h"

namespace brisolt {

/// What is known of each candidate while its digest is worked out, and which files are
/// still alike. Files are read in rounds: the first round reads a file's first 64 KiB
/// chunk (or all of it, when that is no more); later rounds read ever longer stretches
/// after where the last one stopped, continuing the same SHA-256. A cohort is a set of
/// files of one size that were alike as far as they have been read; once every member has
/// finished its round, the cohort splits by the digest so far, and a file left alone is
/// settled: nothing can be its copy, so it is not read further. Files read to their end
/// have their whole digest. Each bucket is the first cohort of its files.
///
/// A slot is written by one job at a time; round_finished() and resolve_cohort() need the
/// caller's lock when several threads work.
class DuplicateSlots
{
public:
    DuplicateSlots(const std::vector<HashCandidate>& candidates, const std::vector<std::size_t>& bucket_ends,
                   const CancelFlag& cancel_event, bool screen_first_chunk);

    std::size_t size() const { return _candidates.size(); }
    std::size_t bucket_count() const { return _bucket_ends.size(); }
    std::size_t bucket_begin(std::size_t bucket) const { return bucket == 0 ? 0 : _bucket_ends[bucket - 1]; }
    std::size_t bucket_end(std::size_t bucket) const { return _bucket_ends[bucket]; }
    const CancelFlag& cancel_event() const { return _cancel_event; }

    /// About how many bytes the next round of candidate `index` reads.
    std::uint64_t next_read_size(std::size_t index) const;

    /// Counts one finished round of candidate `index`; returns its cohort when that was the
    /// cohort's last member to finish, otherwise nothing.
    std::optional<std::size_t> round_finished(std::size_t index);

    /// Splits a cohort whose members all finished their round; returns the files that need
    /// another round, in candidate order (each now in a new cohort).
    std::vector<std::size_t> resolve_cohort(std::size_t cohort);

    /// The full digests, one per candidate (nothing for unreadable or settled files).
    std::vector<std::optional<Sha256Digest>> take_digests();

private:
    friend class FileDigester;

    enum class State : unsigned char
    {
        PENDING,
        FAILED,  // could not be opened or read
        SETTLED, // unlike every other file of its size: not read further
        PARTIAL, // read in part; `stream` holds the digest so far
        DONE,    // `value` is the digest of the whole file
    };

    struct Slot
    {
        State state = State::PENDING;
        Sha256Digest value{};               // the whole digest (DONE) or that of the part read (PARTIAL)
        std::optional<Sha256Stream> stream; // PARTIAL only
        std::uint64_t fed = 0;              // bytes digested so far
        std::size_t cohort = 0;
    };

    struct Cohort
    {
        std::vector<std::size_t> members;
        std::size_t left = 0; // members still in their round
    };

    const std::vector<HashCandidate>& _candidates; // not owned; outlives the slots
    const std::vector<std::size_t>& _bucket_ends;  // not owned
    const CancelFlag& _cancel_event;               // not owned
    const bool _screen;
    std::vector<Slot> _slots;
    std::vector<Cohort> _cohorts; // the buckets first, then every cohort split off
};

/// Reads and digests candidates' files for one thread (each thread owns one: it holds the
/// read buffer). Raises HashInterrupted when the flag stops a read; file-system errors mark
/// the candidate unreadable instead.
class FileDigester
{
public:
    explicit FileDigester(DuplicateSlots& slots);

    /// Reads the next round of candidate `index` (see DuplicateSlots); without screening the
    /// first round reads the whole file.
    void read_round(std::size_t index);

private:
    void _first_round(std::size_t index);
    void _next_round(std::size_t index);

    DuplicateSlots& _slots; // not owned
    std::vector<unsigned char> _buffer;
    Sha256Stream _scratch; // reused for every first round of this thread
};

} // namespace brisolt
