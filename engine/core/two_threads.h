#pragma once

#include <cstddef>
#include <exception>
#include <thread>

namespace brisolt {

// Work shared by the calling thread and one helper thread, for the steps of a scan that
// make or query tens of thousands of things once the walk is done. A helper's failure is
// thrown again on the calling thread once both are done.

/// Runs `first()` on a helper thread and `second()` on the calling thread, and returns once
/// both are done; on a machine with one core, both run on the calling thread.
template <typename First, typename Second> void side_by_side(const First& first, const Second& second)
{
    if (std::thread::hardware_concurrency() < 2) {
        first();
        second();
        return;
    }
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            first();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        second();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

/// Calls `work(begin, end)` for [0, count): in two halves, the second on a helper thread,
/// when `count` is at least `shared_from`; else once, on the calling thread.
template <typename Work> void in_two_halves(std::size_t count, std::size_t shared_from, const Work& work)
{
    if (count < shared_from) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t half = count / 2;
    side_by_side([&] { work(half, count); }, [&] { work(std::size_t{0}, half); });
}

} // namespace brisolt
