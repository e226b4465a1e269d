#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/cancel_flag.h"
#include "engine/duplicates/path_store.h"
#include "engine/files/sha256_stream.h"

namespace brisolt {

/// One file to digest: where its path lies in a PathStore and the size it was measured at.
struct HashCandidate
{
    std::uint64_t name = 0;    // see PathRef
    std::uint32_t folder = 0;  // see PathRef
    bool through_link = false; // the path is a symbolic link to the file
    std::int64_t size = 0;

    PathRef path() const { return {name, folder}; }
};

/// How the digests are scheduled; the outcome does not depend on it (benchmarks compare).
struct HashingOptions
{
    unsigned threads = 2;           // helper threads that read and digest; 0 digests on the calling thread
    bool screen_first_chunk = true; // read in rounds, first chunk first, and stop reading a file once no other
                                    // file of its size is alike so far (see DuplicateSlots)
    // A digest is kept in the digest cache only for a file left alone this long before the
    // scan began: file times are coarser than the clock, so a file written again within the
    // same tick would keep its times with new content. Tests set 0.
    std::chrono::milliseconds cache_settle_time{3000};
};

/// What a scan that keeps digests between runs asks of the hashing besides the digests;
/// the digests themselves do not depend on it.
struct HashingRequests
{
    std::vector<bool> read_whole; // per bucket (or empty): read its files whole, without first-chunk screening
    bool keep_heads = false;      // give the digest of the first chunk of every file larger than one chunk
};

struct HashingOutcome
{
    bool cancelled = false;
    /// With `keep_heads`: (candidate, SHA-256 of its first HASH_CHUNK_SIZE bytes) for every
    /// readable candidate larger than that, in candidate order.
    std::vector<std::pair<std::size_t, Sha256Digest>> heads;
    /// Per candidate: the SHA-256 of its whole content, or nothing when the file could not be
    /// read or cannot share its content with another candidate (it parted from every other
    /// file of its size before its end).
    std::vector<std::optional<Sha256Digest>> digests;
};

/// Called on the calling thread with the index of each candidate once it is finished:
/// nothing more will be read of it (its whole digest is known, it is unlike every other
/// file of its size, or it cannot be read). The n-th call means n candidates are finished.
using CandidateAnnouncer = std::function<void(std::size_t index)>;

/// Digests `candidates`, whose paths `paths` holds, given bucket by bucket (`bucket_ends` as in CandidateSet; files of
/// different buckets never share content). On the calling thread, for each candidate in the
/// order they finish: the flag is tested (set: the outcome is cancelled) and `announce` is
/// called, within a few milliseconds of the finish. Every candidate is announced once;
/// the last announcement comes after the last file is finished, and the flag is tested
/// again after it. Helper threads test the flag before each file and between 64 KiB
/// chunks. A cancelled outcome carries no digests. Exceptions other than file-system errors
/// (which leave that candidate without a digest) reach the caller after every helper thread
/// has been joined.
HashingOutcome hash_candidates(const std::vector<HashCandidate>& candidates, const PathStore& paths,
                               const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event,
                               const CandidateAnnouncer& announce, const HashingOptions& options = {},
                               const HashingRequests& requests = {});

/// Bytes of file content that hash_candidates has read in this process so far, every call
/// and thread together (a file compared with another counts the bytes of both). For tests
/// and benchmarks; any thread.
std::uint64_t content_bytes_read();

} // namespace brisolt
