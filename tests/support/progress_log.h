#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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
};

inline std::ostream& operator<<(std::ostream& out, const Report& report)
{
    return out << "(" << report.current << ", " << report.total << ", \"" << report.message << "\")";
}

/// Collects the reports of one engine; hand callback() to set_progress_callback.
class ProgressLog
{
public:
    template <typename Engine>
    void attach(Engine& engine)
    {
        engine.set_progress_callback([this](std::int64_t current, std::int64_t total, const std::string& message) {
            reports.push_back({current, total, message});
            if (then)
                then(reports.back());
        });
    }

    std::vector<Report> reports;
    /// Runs after each report is logged, e.g. to cancel the engine at item k.
    std::function<void(const Report&)> then;
};

} // namespace brisolt::test
