/*
 * Picks the largest files with a bounded heap ordered by _ranks_above: its front is the
 * lowest-ranking kept file, the one a better newcomer replaces. offer() must ask _would_keep
 * before it calls _keep, and take() sorts the heap and empties it.
 */
#include "engine/storage/largest_files.h"

#include <algorithm>

namespace brisolt {

LargestFiles::LargestFiles(int count) : _count(static_cast<std::size_t>(std::max(count, 0)))
{
}

bool LargestFiles::_ranks_above(const Kept& a, const Kept& b)
{
    return a.size != b.size ? a.size > b.size : a.order < b.order;
}

bool LargestFiles::_would_keep(std::int64_t size) const
{
    // A later file of equal size ranks below every kept one of that size.
    return _kept.size() < _count || (!_kept.empty() && size > _kept.front().size);
}

void LargestFiles::_keep(Kept file)
{
    // With a count of 0, _would_keep has already refused, so the heap popped here is never empty.
    if (_kept.size() == _count) {
        std::pop_heap(_kept.begin(), _kept.end(), _ranks_above);
        _kept.pop_back();
    }
    _kept.push_back(std::move(file));
    std::push_heap(_kept.begin(), _kept.end(), _ranks_above);
}

std::vector<std::pair<std::filesystem::path, std::int64_t>> LargestFiles::take()
{
    std::sort_heap(_kept.begin(), _kept.end(), _ranks_above); // highest ranking first
    std::vector<std::pair<std::filesystem::path, std::int64_t>> largest;
    largest.reserve(_kept.size());
    for (Kept& kept : _kept)
        largest.emplace_back(std::move(kept.path), kept.size);
    _kept.clear();
    return largest;
}

} // namespace brisolt
