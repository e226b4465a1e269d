#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/duplicates/digest_cache.h"
#include "engine/files/sha256_stream.h"

namespace brisolt {

/// Which candidates a scan with a digest cache still has to read, and what the cache
/// already settles. The outcome is the one reading every candidate would give: a file keeps
/// a whole digest the cache holds for it as it is now, and a file whose first chunk no other
/// file of its size shares is settled unread (reading would settle it after that chunk).
struct CachedReading
{
    std::vector<std::optional<Sha256Digest>> digests; // per candidate: its whole digest when the cache knows it
    std::vector<std::size_t> to_read;                 // candidates to read, bucket after bucket, in candidate order
    std::vector<std::size_t> bucket_ends;             // the buckets of `to_read`, as in CandidateSet
    std::vector<bool> read_whole;                     // per bucket of `to_read`: read whole, unscreened
};

/// Plans the reading of candidates given bucket by bucket (`bucket_ends` as in CandidateSet),
/// `stamps` one per candidate, from what `cache` holds. A bucket of which the cache knows
/// every file's first chunk (a small file's whole content) needs no reading but for the
/// files that share their first chunk with another and whose whole digest is not known:
/// those are read whole, with their own kind. What the cache tells counts as met. A bucket with any file the cache does
/// not know is read as a scan without a cache reads it.
CachedReading plan_cached_reading(const std::vector<ContentStamp>& stamps, const std::vector<std::size_t>& bucket_ends,
                                  DigestCache& cache);

} // namespace brisolt
