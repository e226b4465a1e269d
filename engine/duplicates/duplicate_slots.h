#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/duplicates/duplicate_hashing.h"

namespace brisolt {

/// What is known of each candidate while its digest is worked out, and which files are
/// still alike. Files are read in rounds. The first round reads a file's first 64 KiB chunk
/// (or all of it, when that is no more), file by file. A cohort is a set of files of one
/// size that were alike as far as they have been read; once every member has finished its
/// round, the cohort splits by the digest so far, and a file left alone is settled: nothing
/// can be its copy, so it is not read further. Each bucket is the first cohort of its files.
///
/// Later rounds go a cohort at a time and read ever longer stretches after where the last
/// round stopped. Only the cohort's first readable member (its leader) is digested; every
/// other member is compared with the leader byte by byte, which costs a fraction of a
/// digest. A member alike to the leader to the end of the round shares the leader's digest,
/// since equal bytes have equal digests; a member that parts from it, or whose leader
/// cannot be read, is digested itself from the start of the round. So a file and its copy
/// cost one digest, and every digest is still the SHA-256 of the file's whole content.
/// Files read to their end have their whole digest.
///
/// A file is finished once nothing more will be read of it: its whole digest is known, it
/// is settled, or it cannot be read. The slots note each file as it finishes, for progress.
///
/// A slot is written by one job at a time, and a cohort's round is one job;
/// first_round_finished(), resolve_cohort() and take_finished() need the caller's lock when
/// several threads work. Cohorts never move once made, so a job may hold on to its own while
/// others are made.
class DuplicateSlots
{
public:
    /// Files alike so far.
    struct Cohort
    {
        std::vector<std::size_t> members;   // candidate indices, in order
        std::size_t left = 0;               // members still in their first round (buckets only)
        std::optional<Sha256Stream> stream; // the digest of what the members have in common
    };

    /// `screen_first_chunk` as in HashingOptions, except for the buckets that `requests`
    /// asks to read whole.
    DuplicateSlots(const std::vector<HashCandidate>& candidates, const PathStore& paths,
                   const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event, bool screen_first_chunk,
                   const HashingRequests& requests = {});

    std::size_t size() const { return _candidates.size(); }
    std::size_t bucket_count() const { return _bucket_ends.size(); }
    std::size_t bucket_begin(std::size_t bucket) const { return bucket == 0 ? 0 : _bucket_ends[bucket - 1]; }
    std::size_t bucket_end(std::size_t bucket) const { return _bucket_ends[bucket]; }
    const CancelFlag& cancel_event() const { return _cancel_event; }

    /// About how many bytes the first round of candidate `index` reads.
    std::uint64_t first_round_size(std::size_t index) const;
    /// About how many bytes the next round of `cohort` reads, all members together.
    std::uint64_t cohort_round_size(std::size_t cohort) const;

    /// Cohort `id`. Ask under the caller's lock; the reference stays valid while other
    /// cohorts are made, until the cohort is resolved.
    const Cohort& cohort(std::size_t id) const { return _cohorts[id]; }

    /// Counts the finished first round of candidate `index`; returns its bucket's cohort when
    /// that was the bucket's last member to finish, otherwise nothing. Notes the file as
    /// finished when it was read whole or could not be read.
    std::optional<std::size_t> first_round_finished(std::size_t index);

    /// Splits a cohort whose members all finished their round; returns the new cohorts of
    /// files that need another round, each listing its members in candidate order. Notes
    /// the members that this round finished, in candidate order.
    std::vector<std::size_t> resolve_cohort(std::size_t cohort);

    /// Moves the candidates noted as finished since the last call to the end of `finished`,
    /// in the order they finished. Every candidate is noted exactly once by the time every
    /// round is done.
    void take_finished(std::vector<std::size_t>& finished);

    /// The full digests, one per candidate (nothing for unreadable or settled files). Call
    /// once, last: the slots are let go.
    std::vector<std::optional<Sha256Digest>> take_digests();

    /// The digests of first chunks kept (see HashingRequests::keep_heads), in candidate order.
    std::vector<std::pair<std::size_t, Sha256Digest>> take_heads();

private:
    friend class FileDigester;

    enum class State : unsigned char
    {
        PENDING,
        FAILED,  // could not be opened or read
        SETTLED, // unlike every other file of its size: not read further
        PARTIAL, // read in part
        DONE,    // `value` is the digest of the whole file
    };

    /// What is known of one candidate besides its digest so far (kept apart in `_values`:
    /// a scan may hold millions of slots, and the digests outlive them).
    struct Slot
    {
        std::optional<Sha256Stream> stream; // the digest so far, kept by a PARTIAL file until its cohort
                                            // splits (a file that followed its leader has none)
        std::uint64_t fed = 0;              // bytes read so far
        std::uint32_t cohort = 0;
        State state = State::PENDING;
        bool noted = false; // noted as finished
    };

    /// Notes candidate `index` as finished if it is and was not noted yet.
    void _note_if_finished(std::size_t index);
    /// Whether the files of the bucket of candidate `index` are screened by their first chunk;
    /// ask before its first round is done.
    bool _screens(std::size_t index) const;
    /// Where the first-chunk digest of candidate `index` is kept, or nothing; ask before its
    /// first round is done.
    std::optional<Sha256Digest>* _head_of(std::size_t index);

    const std::vector<HashCandidate>& _candidates; // not owned; outlives the slots
    const PathStore& _paths;                       // not owned; outlives the slots
    const std::vector<std::size_t>& _bucket_ends;  // not owned
    const CancelFlag& _cancel_event;               // not owned
    const bool _screen;
    std::vector<bool> _read_whole;                   // per bucket, or empty: not screened
    std::vector<std::size_t> _head_base;             // per bucket: where its files' heads start, or -1
    std::vector<std::optional<Sha256Digest>> _heads; // first-chunk digests of the files of large buckets
    std::vector<Slot> _slots;
    std::vector<Sha256Digest> _values;  // per candidate: the whole digest (DONE) or that of the part read (PARTIAL)
    std::deque<Cohort> _cohorts;        // the buckets first, then every cohort split off
    std::vector<std::size_t> _finished; // noted since the last take_finished()
};

/// Reads, compares and digests candidates' files for one thread (each thread owns one: it
/// holds the read buffers). Raises HashInterrupted when the flag stops a read; file-system
/// errors mark the candidate unreadable instead.
class FileDigester
{
public:
    explicit FileDigester(DuplicateSlots& slots);

    /// Reads the first round of candidate `index` (see DuplicateSlots); without screening it
    /// reads the whole file.
    void read_first_round(std::size_t index);

    /// Reads the next round of every member of `cohort`.
    void read_cohort_round(const DuplicateSlots::Cohort& cohort);

private:
    bool _digest_round(std::size_t index, Sha256Stream stream, std::uint64_t start, std::uint64_t length);
    bool _follow(std::size_t index, std::size_t leader, std::uint64_t start, std::uint64_t length);

    /// The path of candidate `index`, put together in `out`.
    const std::string& _path_of(std::size_t index, std::string& out) const;

    DuplicateSlots& _slots;  // not owned
    std::string _path;       // the path of the file being read
    std::string _other_path; // the leader's path while a member is compared
    std::vector<unsigned char> _buffer;
    std::vector<unsigned char> _other_buffer; // the leader's bytes while a member is compared
    Sha256Stream _scratch;                    // reused for every first round of this thread
};

} // namespace brisolt
