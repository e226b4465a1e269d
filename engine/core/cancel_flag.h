#pragma once

#include <atomic>
#include <memory>

namespace brisolt {

/// A thread-safe event that one thread sets and another tests. A worker and the
/// engine it drives share one flag through std::shared_ptr.
class CancelFlag
{
public:
    void set() noexcept { _set.store(true, std::memory_order_release); }
    void clear() noexcept { _set.store(false, std::memory_order_release); }
    bool is_set() const noexcept { return _set.load(std::memory_order_acquire); }

private:
    std::atomic<bool> _set{false};
};

using CancelFlagPtr = std::shared_ptr<CancelFlag>;

} // namespace brisolt
