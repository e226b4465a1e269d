#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// Whether an enumeration reports after its `count`-th file: the first and every 100th.
constexpr bool is_enumeration_report(std::int64_t count)
{
    return count == 1 || count % 100 == 0;
}

/// Per-item phases report every this many items, besides the first and the last.
constexpr std::int64_t ITEM_REPORT_INTERVAL = 25;

/// Whether a per-item phase reports item `number` (counted from 1) of `total`: the first,
/// every 25th and the last.
constexpr bool is_item_report(std::int64_t number, std::int64_t total)
{
    return number == 1 || number % ITEM_REPORT_INTERVAL == 0 || number == total;
}

/// The names a per-item phase shows, kept while an enumeration meets the items before it:
/// those of the first and of every 25th, and the name of the last one met.
class ReportNames
{
public:
    void add(std::int64_t number, std::string_view name)
    {
        if (number == 1 || number % ITEM_REPORT_INTERVAL == 0)
            _kept.emplace_back(name);
        _last.assign(name);
    }
    /// The name of file `number`, for a number that is_item_report picks.
    std::string_view of(std::int64_t number) const
    {
        if (number == 1)
            return _kept.front();
        if (number % ITEM_REPORT_INTERVAL == 0)
            return _kept[static_cast<std::size_t>(number / ITEM_REPORT_INTERVAL)];
        return _last;
    }

private:
    std::vector<std::string> _kept;
    std::string _last;
};

} // namespace brisolt
