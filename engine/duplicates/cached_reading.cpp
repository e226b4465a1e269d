#include "engine/duplicates/cached_reading.h"

#include <algorithm>

#include "engine/files/file_hash.h"

namespace brisolt {
namespace {

/// Settles one bucket whose first chunks the cache knows (`heads`, one per member): only
/// files that share their first chunk with another and whose whole digest is not known are
/// read. `order` is room for the bucket's sorting, reused from bucket to bucket.
void plan_known_bucket(std::size_t begin, const std::vector<Sha256Digest>& heads, CachedReading& plan,
                       std::vector<std::size_t>& order)
{
    // Most buckets hold two files of different content.
    if (heads.size() == 2 && heads[0] != heads[1])
        return;
    order.resize(heads.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return heads[a] < heads[b]; });
    const std::size_t first_unread = plan.to_read.size();
    for (std::size_t k = 0; k < order.size();) {
        std::size_t end = k + 1;
        while (end < order.size() && heads[order[end]] == heads[order[k]])
            ++end;
        for (std::size_t m = k; m < end; ++m) {
            const std::size_t index = begin + order[m];
            // Alone with its first chunk, nothing can be its copy; a known whole digest
            // settles it too.
            if (end - k > 1 && !plan.digests[index])
                plan.to_read.push_back(index);
        }
        k = end;
    }
    if (plan.to_read.size() == first_unread)
        return;
    std::sort(plan.to_read.begin() + static_cast<std::ptrdiff_t>(first_unread), plan.to_read.end());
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
    std::vector<std::size_t> order;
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
            plan_known_bucket(begin, heads, plan, order);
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
    return plan;
}

} // namespace brisolt
