#include "engine/duplicates/cached_reading.h"

#include <algorithm>

#include "engine/files/file_hash.h"

namespace brisolt {
namespace {

/// Settles one bucket whose first chunks the cache knows (`heads`, one per member).
void plan_known_bucket(std::size_t begin, const std::vector<Sha256Digest>& heads, CachedReading& plan)
{
    std::vector<std::size_t> order(heads.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return heads[a] < heads[b]; });
    std::vector<std::size_t> unread;
    for (std::size_t k = 0; k < order.size();) {
        std::size_t end = k + 1;
        while (end < order.size() && heads[order[end]] == heads[order[k]])
            ++end;
        for (std::size_t m = k; m < end; ++m) {
            const std::size_t index = begin + order[m];
            // Alone with its first chunk: nothing can be its copy.
            if (end - k == 1 || plan.digests[index])
                plan.finished.push_back(index);
            else
                unread.push_back(index);
        }
        k = end;
    }
    if (unread.empty())
        return;
    std::sort(unread.begin(), unread.end());
    plan.to_read.insert(plan.to_read.end(), unread.begin(), unread.end());
    plan.bucket_ends.push_back(plan.to_read.size());
    plan.read_whole.push_back(true);
}

} // namespace

CachedReading plan_cached_reading(const std::vector<ContentStamp>& stamps, const std::vector<std::size_t>& bucket_ends,
                                  DigestCache& cache)
{
    CachedReading plan;
    DigestCache::Found found = cache.find_all(stamps);
    plan.digests = std::move(found.whole);
    auto next_head = found.heads.cbegin(); // heads come in candidate order, as the buckets do
    std::vector<Sha256Digest> heads;
    std::size_t begin = 0;
    for (const std::size_t end : bucket_ends) {
        heads.clear();
        for (std::size_t i = begin; i < end; ++i) {
            while (next_head != found.heads.cend() && next_head->first < i)
                ++next_head;
            const bool large = stamps[i].size > static_cast<std::int64_t>(HASH_CHUNK_SIZE);
            if (large && next_head != found.heads.cend() && next_head->first == i)
                heads.push_back(next_head->second);
            else if (!large && plan.digests[i])
                heads.push_back(*plan.digests[i]);
            else
                break;
        }
        if (heads.size() == end - begin) {
            plan_known_bucket(begin, heads, plan);
        } else {
            for (std::size_t i = begin; i < end; ++i) {
                plan.digests[i].reset();
                plan.to_read.push_back(i);
            }
            plan.bucket_ends.push_back(plan.to_read.size());
            plan.read_whole.push_back(false);
        }
        begin = end;
    }
    std::sort(plan.finished.begin(), plan.finished.end());
    return plan;
}

} // namespace brisolt
