#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine_control.h"

#include <gtest/gtest.h>

namespace brisolt::test {

/// One progress report as an engine made it.
struct Report
{
    std::int64_t current = 0;
    std::int64_t total = 0;
    std::string message;

    bool operator==(const Report& other) const
    {
        return current == other.current && total == other.total && message == other.message;
    }
    bool operator!=(const Report& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Report& report)
{
    return out << "(" << report.current << ", " << report.total << ", \"" << report.message << "\")";
}

/// Collects the reports of one run, in order. Hand callback() (or attach()) to whatever
/// reports; the log must outlive every call of that callback. Not thread-safe: read it
/// after the run that fills it has ended.
class ProgressLog
{
public:
    /// Logs (current, total, message), then runs `then` on the logged report.
    void record(std::int64_t current, std::int64_t total, const std::string& message)
    {
        reports.push_back({current, total, message});
        if (then)
            then(reports.back());
    }

    /// A progress callback that records into this log.
    ProgressCallback callback()
    {
        return [this](std::int64_t current, std::int64_t total, const std::string& message) {
            record(current, total, message);
        };
    }

    template <typename Engine> void attach(Engine& engine) { engine.set_progress_callback(callback()); }

    void clear() { reports.clear(); }

    /// The last report; fails the test and gives an empty report when nothing was reported.
    const Report& last() const
    {
        static const Report none;
        if (reports.empty()) {
            ADD_FAILURE() << "no progress was reported";
            return none;
        }
        return reports.back();
    }

    /// The reports whose message starts with `prefix`, in order.
    std::vector<Report> starting_with(const std::string& prefix) const
    {
        std::vector<Report> found;
        std::copy_if(reports.begin(), reports.end(), std::back_inserter(found),
                     [&prefix](const Report& report) { return report.message.rfind(prefix, 0) == 0; });
        return found;
    }

    /// How many reports satisfy `predicate`.
    template <typename Predicate> std::size_t count_if(Predicate predicate) const
    {
        return static_cast<std::size_t>(std::count_if(reports.begin(), reports.end(), predicate));
    }

    bool contains(const Report& report) const
    {
        return std::find(reports.begin(), reports.end(), report) != reports.end();
    }

    std::vector<Report> reports;
    /// Runs after each report is logged, e.g. to cancel the engine at item k.
    std::function<void(const Report&)> then;
};

} // namespace brisolt::test
