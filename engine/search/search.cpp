#include "engine/search/search.h"

#include <algorithm>
#include <optional>

#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"
#include "engine/core/progress_cadence.h"
#include "engine/core/text_format.h"
#include "engine/platform/entry_size.h"
#include "engine/search/wildcard.h"
#include "engine/walk/enumerated_tree.h"
#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::int64_t KIB = 1024;
constexpr std::int64_t MIB = 1024 * 1024;

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

/// The criteria in the form the matching phase tests.
struct SearchEngine::Filter
{
    std::optional<WildcardPattern> pattern;
    std::string extension;      // lowercased with its dot; empty = any
    std::int64_t min_bytes = 0; // 0 = no bound
    std::int64_t max_bytes = 0; // 0 = no bound

    explicit Filter(const SearchCriteria& criteria)
    {
        const std::string name_pattern(trim_white_space(criteria.name_pattern));
        if (!name_pattern.empty())
            pattern.emplace(name_pattern);
        extension = lowercase(trim_white_space(criteria.extension));
        if (!extension.empty() && extension.front() != '.')
            extension.insert(extension.begin(), '.');
        // Bounds so large that they overflow bytes cannot exclude anything either way.
        min_bytes = std::clamp<std::int64_t>(criteria.min_size_kb, 0, INT64_MAX / KIB) * KIB;
        max_bytes = std::clamp<std::int64_t>(criteria.max_size_mb, 0, INT64_MAX / MIB) * MIB;
    }

    bool name_passes(std::string_view name) const
    {
        if (pattern && !pattern->matches(name))
            return false;
        return extension.empty() || lowercase(extension_of(name)) == extension;
    }

    bool size_passes(std::int64_t size) const
    {
        return !(min_bytes > 0 && size < min_bytes) && !(max_bytes > 0 && size > max_bytes);
    }
};

SearchResults SearchEngine::search(const SearchCriteria& criteria)
{
    const Filter filter(criteria);
    if (!is_folder(criteria.directory))
        return {};

    EnumeratedTree tree(criteria.directory);
    std::int64_t count = 0;
    const std::size_t unreadable =
        for_each_entry(criteria.directory, true, _cancel_event, [&](const NamedEntry& entry) {
            if (_cancel_event->is_set())
                return false;
            if (!entry.is_file)
                return true;
            tree.add_file(entry);
            if (is_enumeration_report(++count))
                _report(count, 0, "Enumerando archivos… " + format_count(count));
            return true;
        });
    if (_cancel_event->is_set()) // the enumeration ends silently on a cancel
        return {};

    const auto total = static_cast<std::int64_t>(tree.file_count());
    _report(0, total, "Buscando en " + format_count(total) + " archivos…");
    return {_match(tree, filter), static_cast<std::int64_t>(unreadable)};
}

std::vector<fs::path> SearchEngine::_match(const EnumeratedTree& tree, const Filter& filter) const
{
    const auto total = static_cast<std::int64_t>(tree.file_count());
    const std::string of_total = " de " + format_count(total) + " · ";
    std::vector<fs::path> results;
    EntrySizer sizer;
    std::optional<std::uint32_t> sizer_folder;
    for (std::size_t i = 0; i < tree.file_count(); ++i) {
        if (_cancel_event->is_set())
            return {};
        const auto number = static_cast<std::int64_t>(i) + 1;
        const std::string_view name = tree.file_name(i);
        if (is_item_report(number, total))
            _report(number, total, "Buscando " + format_count(number) + of_total + display_text(name));
        if (!filter.name_passes(name))
            continue;
        // Every candidate is measured, bounds or not: a file that cannot be measured (a
        // broken link, a file gone meanwhile) is not a result.
        if (sizer_folder != tree.file_parent(i)) { // files of one folder come together
            sizer_folder = tree.file_parent(i);
            sizer.set_folder(tree.parent_path(*sizer_folder));
        }
        const auto stat = sizer.measure(name.data());
        if (!stat || !filter.size_passes(stat->size))
            continue;
        results.push_back(tree.file_path(i));
    }
    return results;
}

} // namespace brisolt
