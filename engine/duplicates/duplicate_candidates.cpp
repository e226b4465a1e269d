#include "engine/duplicates/duplicate_candidates.h"

#include <cstdint>
#include <unordered_map>

namespace brisolt {
namespace {

/// The bucket of every kept file, buckets numbered in the order their size was first met.
std::vector<std::uint32_t> bucket_ids(const std::vector<KeptFile>& kept, std::vector<std::size_t>& bucket_sizes)
{
    std::unordered_map<std::int64_t, std::uint32_t> bucket_of_size;
    bucket_of_size.reserve(kept.size());
    std::vector<std::uint32_t> ids(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto [it, inserted] =
            bucket_of_size.try_emplace(kept[i].size, static_cast<std::uint32_t>(bucket_sizes.size()));
        if (inserted)
            bucket_sizes.push_back(0);
        ids[i] = it->second;
        ++bucket_sizes[it->second];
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

} // namespace

CandidateSet select_candidates(const std::vector<KeptFile>& kept)
{
    std::vector<std::size_t> sizes;
    const std::vector<std::uint32_t> ids = bucket_ids(kept, sizes);
    std::vector<std::size_t> starts;
    const std::vector<std::size_t> ordered = order_by_bucket(ids, sizes, starts);

    CandidateSet candidates;
    candidates.files.reserve(ordered.size());
    std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> seen; // identity -> its place in `files`
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        if (starts[b] == starts[b + 1])
            continue;
        seen.clear();
        const std::size_t bucket_start = candidates.files.size();
        for (std::size_t k = starts[b]; k < starts[b + 1]; ++k) {
            const KeptFile& file = kept[ordered[k]];
            const auto [it, inserted] = seen.try_emplace(file.identity, candidates.files.size());
            if (inserted) {
                candidates.files.push_back(ordered[k]);
                continue;
            }
            ++candidates.repeated_files;
            candidates.repeated_bytes += file.size;
            // A link must never stand for a file that is also met by its own path: the link
            // would be the copy shown, and kept, instead of the file.
            std::size_t& standing = candidates.files[it->second];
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
