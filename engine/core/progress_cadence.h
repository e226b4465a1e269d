#pragma once

#include <cstdint>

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

} // namespace brisolt
