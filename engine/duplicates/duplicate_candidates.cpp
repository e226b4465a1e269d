#include "engine/duplicates/duplicate_candidates.h"

#include <cstdint>
#include <vector>

namespace brisolt {
namespace {

// Buckets of at most this many files find repeated identities by searching through them.
constexpr std::size_t FEW_FILES = 16;

/// The bucket of every kept file, buckets numbered in the order their size was first met.
/// A table of sizes with open addressing: one flat array instead of a node per size.
std::vector<std::uint32_t> bucket_ids(const std::vector<KeptFile>& kept, std::vector<std::size_t>& bucket_sizes)
{
    constexpr std::uint32_t EMPTY = static_cast<std::uint32_t>(-1);
    struct Slot
    {
        std::int64_t size = 0;
        std::uint32_t bucket = EMPTY;
    };
    std::size_t capacity = 16;
    int shift = 60; // the top bits of a multiplicative hash pick the slot
    while (capacity < 2 * kept.size()) {
        capacity *= 2;
        --shift;
    }
    std::vector<Slot> table(capacity);
    const std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> ids(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::int64_t size = kept[i].size;
        std::size_t slot =
            static_cast<std::size_t>((static_cast<std::uint64_t>(size) * 0x9E3779B97F4A7C15ULL) >> shift);
        while (table[slot].bucket != EMPTY && table[slot].size != size)
            slot = (slot + 1) & mask;
        if (table[slot].bucket == EMPTY) {
            table[slot] = {size, static_cast<std::uint32_t>(bucket_sizes.size())};
            bucket_sizes.push_back(0);
        }
        ids[i] = table[slot].bucket;
        ++bucket_sizes[ids[i]];
    }
    return ids;
}

/// The kept files ordered bucket by bucket, enumeration order within a bucket (a stable
/// counting sort), leaving out the files of single-file buckets.
std::vector<std::size_t> order_by_bucket(const std::vector<std::uint32_t>& ids, const std::vector<std::size_t>& sizes,
                                         std::vector<std::size_t>& starts)
{
    starts.assign(sizes.size() + 1, 0);
    for (std::size_t b = 0; b < sizes.size(); ++b)
        starts[b + 1] = starts[b] + (sizes[b] > 1 ? sizes[b] : 0);
    std::vector<std::size_t> ordered(starts.back());
    std::vector<std::size_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (sizes[ids[i]] > 1)
            ordered[fill[ids[i]]++] = i;
    }
    return ordered;
}

/// Where each file of one bucket was first placed, by identity: open addressing over one flat
/// array, made again for each bucket, instead of a node per file.
class FirstPlaces
{
public:
    /// Empties the table for a bucket of `count` files.
    void reset(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        _slots.assign(capacity, Slot{});
        _mask = capacity - 1;
    }

    /// The place of the file of `identity` met first; `place` when this is the first.
    std::size_t find_or_add(const FileIdentity& identity, std::size_t place)
    {
        std::size_t slot = FileIdentityHash()(identity) & _mask;
        while (_slots[slot].place != NONE) {
            if (_slots[slot].identity == identity)
                return _slots[slot].place;
            slot = (slot + 1) & _mask;
        }
        _slots[slot] = {identity, place};
        return place;
    }

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    struct Slot
    {
        FileIdentity identity;
        std::size_t place = NONE;
    };
    std::vector<Slot> _slots;
    std::size_t _mask = 0;
};

} // namespace

CandidateSet select_candidates(const std::vector<KeptFile>& kept)
{
    std::vector<std::size_t> sizes;
    const std::vector<std::uint32_t> ids = bucket_ids(kept, sizes);
    std::vector<std::size_t> starts;
    const std::vector<std::size_t> ordered = order_by_bucket(ids, sizes, starts);

    CandidateSet candidates;
    candidates.files.reserve(ordered.size());
    FirstPlaces seen; // identity -> its place in `files`
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        if (starts[b] == starts[b + 1])
            continue;
        // Most buckets hold a few files: those are searched through, the rest looked up.
        const bool few = starts[b + 1] - starts[b] <= FEW_FILES;
        if (!few)
            seen.reset(starts[b + 1] - starts[b]);
        const std::size_t bucket_start = candidates.files.size();
        for (std::size_t k = starts[b]; k < starts[b + 1]; ++k) {
            const KeptFile& file = kept[ordered[k]];
            std::size_t place = candidates.files.size();
            if (few) {
                for (std::size_t m = bucket_start; m < candidates.files.size(); ++m) {
                    if (kept[candidates.files[m]].identity == file.identity) {
                        place = m;
                        break;
                    }
                }
            } else {
                place = seen.find_or_add(file.identity, place);
            }
            if (place == candidates.files.size()) {
                candidates.files.push_back(ordered[k]);
                continue;
            }
            ++candidates.repeated_files;
            candidates.repeated_bytes += file.size;
            // A link must never stand for a file that is also met by its own path: the link
            // would be the copy shown, and kept, instead of the file.
            std::size_t& standing = candidates.files[place];
            if (kept[standing].through_link && !file.through_link)
                standing = ordered[k];
        }
        // A bucket left with one file (a file and its links) needs no reading at all.
        if (candidates.files.size() - bucket_start < 2)
            candidates.files.resize(bucket_start);
        else
            candidates.bucket_ends.push_back(candidates.files.size());
    }
    return candidates;
}

} // namespace brisolt
