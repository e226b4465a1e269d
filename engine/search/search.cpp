#include "engine/search/search.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"
#include "engine/core/progress_cadence.h"
#include "engine/core/text_format.h"
#include "engine/platform/entry_size.h"
#include "engine/search/wildcard.h"
#include "engine/text/regex.h"
#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::int64_t KIB = 1024;
constexpr std::int64_t MIB = 1024 * 1024;
constexpr std::int64_t NS_PER_SECOND = 1000000000;

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_hidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

/// `path` made absolute and resolved as far as it exists, without a closing separator.
std::string resolved(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error)
        canonical = absolute.lexically_normal();
    std::string text = canonical.string();
    while (text.size() > 1 && text.back() == fs::path::preferred_separator)
        text.pop_back();
    return text;
}

/// `seconds` as nanoseconds, held inside the range a file time can have.
std::int64_t to_ns(std::int64_t seconds)
{
    constexpr std::int64_t LIMIT = INT64_MAX / NS_PER_SECOND;
    return std::clamp(seconds, -LIMIT, LIMIT) * NS_PER_SECOND;
}

/// Tells the folders of a walk that were chosen to be left out: folders met are compared,
/// resolved, with the resolved excluded folders.
class FolderExclusions
{
public:
    FolderExclusions(const fs::path& root, const std::vector<fs::path>& excluded)
    {
        for (const fs::path& folder : excluded)
            if (!folder.empty())
                _excluded.insert(resolved(folder));
        if (_excluded.empty())
            return;
        _root_prefix = path_prefix_of(root);
        _resolved_prefix = path_prefix_of(resolved(root));
        // Walked folders lie below the root, and links to folders are never entered, so the
        // resolved root followed by the rest of a walked path is that folder resolved.
        for (fs::path folder(resolved(root));; folder = folder.parent_path()) {
            if (_excluded.count(folder.string()) != 0)
                _root_excluded = true;
            if (folder == folder.parent_path())
                break;
        }
    }

    bool any() const { return !_excluded.empty(); }
    /// The root itself is, or lies in, an excluded folder.
    bool root_excluded() const { return _root_excluded; }

    /// Whether the folder handed out as `entry` is excluded.
    bool excludes(const NamedEntry& entry) const
    {
        if (_excluded.empty() || entry.prefix.size() < _root_prefix.size())
            return false;
        _scratch.assign(_resolved_prefix).append(entry.prefix.substr(_root_prefix.size())).append(entry.name);
        return _excluded.count(_scratch) != 0;
    }

private:
    std::set<std::string> _excluded;
    std::string _root_prefix;
    std::string _resolved_prefix;
    bool _root_excluded = false;
    mutable std::string _scratch;
};

} // namespace

std::optional<std::string> criteria_error(const SearchCriteria& criteria)
{
    if (!criteria.name_is_regex)
        return std::nullopt;
    const Regex regex(criteria.name_pattern, criteria.ignore_case);
    if (regex.ok())
        return std::nullopt;
    return regex.error();
}

/// The criteria in the form the matching phase tests.
struct SearchEngine::Filter
{
    std::optional<WildcardPattern> pattern;
    std::optional<Regex> regex;
    bool ignore_case = false;
    bool skip_hidden = false;
    std::string extension;      // lowercased with its dot; empty = any
    std::int64_t min_bytes = 0; // 0 = no bound
    std::int64_t max_bytes = 0; // 0 = no bound
    std::optional<std::int64_t> after_ns;
    std::optional<std::int64_t> before_ns;

    explicit Filter(const SearchCriteria& criteria)
        : ignore_case(criteria.ignore_case), skip_hidden(criteria.skip_hidden)
    {
        if (criteria.name_is_regex) {
            if (!criteria.name_pattern.empty())
                regex.emplace(criteria.name_pattern, criteria.ignore_case);
        } else {
            const std::string name_pattern(trim_white_space(criteria.name_pattern));
            if (!name_pattern.empty())
                pattern.emplace(ignore_case ? lowercase(name_pattern) : name_pattern);
        }
        extension = lowercase(trim_white_space(criteria.extension));
        if (!extension.empty() && extension.front() != '.')
            extension.insert(extension.begin(), '.');
        // Bounds so large that they overflow bytes cannot exclude anything either way.
        min_bytes = std::clamp<std::int64_t>(criteria.min_size_kb, 0, INT64_MAX / KIB) * KIB;
        max_bytes = std::clamp<std::int64_t>(criteria.max_size_mb, 0, INT64_MAX / MIB) * MIB;
        if (criteria.modified_after)
            after_ns = to_ns(*criteria.modified_after);
        if (criteria.modified_before)
            before_ns = to_ns(*criteria.modified_before);
    }

    /// Whether a file of this name is a candidate. Safe from several threads at once.
    bool name_passes(std::string_view name) const
    {
        if (skip_hidden && is_hidden(name))
            return false;
        // A stray byte of a name that is not UTF-8 is one character to the expression, as
        // it is to a wildcard.
        if (regex && !regex->search(is_valid_utf8(name) ? std::string_view(name) : display_text(name)))
            return false;
        if (pattern && !pattern->matches(ignore_case ? std::string_view(lowercase(name)) : name))
            return false;
        return extension.empty() || lowercase(extension_of(name)) == extension;
    }

    bool stat_passes(const EntryStat& stat) const
    {
        if ((min_bytes > 0 && stat.size < min_bytes) || (max_bytes > 0 && stat.size > max_bytes))
            return false;
        return !(after_ns && stat.modified_ns < *after_ns) && !(before_ns && stat.modified_ns >= *before_ns);
    }
};

SearchResults SearchEngine::search(const SearchCriteria& criteria)
{
    if (criteria_error(criteria))
        return {};
    const Filter filter(criteria);
    if (!is_folder(criteria.directory))
        return {};
    const FolderExclusions exclusions(criteria.directory, criteria.excluded_folders);
    if (exclusions.root_excluded())
        return {};

    // Files are matched as the walk measures them; of the others only the names the matching
    // phase reports on are kept.
    SearchResults results;
    ReportNames names;
    std::vector<char> enter_folder{1}; // by folder number; the root is entered
    std::int64_t count = 0;
    const auto visit = [&](const NamedEntry& entry) {
        if (_cancel_event->is_set())
            return false;
        if (!entry.is_file) {
            enter_folder.push_back(!(filter.skip_hidden && is_hidden(entry.name)) && !exclusions.excludes(entry));
            return true;
        }
        if (filter.skip_hidden && is_hidden(entry.name))
            return true;
        // The walk measured exactly the files whose names pass (see measure_only below). A
        // file that could not be measured (a broken link, a file gone meanwhile) is not a
        // result.
        if (entry.measured != nullptr && *entry.measured && filter.stat_passes(**entry.measured)) {
            results.files.push_back(entry.path());
            results.sizes.push_back((*entry.measured)->size);
            results.modified_ns.push_back((*entry.measured)->modified_ns);
        }
        ++count;
        if (_progress_callback)
            names.add(count, entry.name);
        if (is_enumeration_report(count))
            _report(count, 0, "Enumerando archivos… " + format_count(count));
        return true;
    };
    WalkOptions walk;
    if (filter.skip_hidden || exclusions.any())
        walk.enter = [&enter_folder](std::size_t number) {
            return number >= enter_folder.size() || enter_folder[number] != 0;
        };
    walk.measure_files = true;
    walk.read_ahead = true;
    walk.measure_only = [&filter](std::string_view name) { return filter.name_passes(name); };
    const std::size_t unreadable = for_each_entry(criteria.directory, walk, _cancel_event, visit);
    if (_cancel_event->is_set()) // the enumeration ends silently on a cancel
        return {};

    _report(0, count, "Buscando en " + format_count(count) + " archivos…");
    if (!_report_matching(names, count))
        return {};
    results.unreadable_folders = static_cast<std::int64_t>(unreadable);
    return results;
}

bool SearchEngine::_report_matching(const ReportNames& names, std::int64_t total) const
{
    const std::string of_total = " de " + format_count(total) + " · ";
    for (std::int64_t number = 1; number <= total; ++number) {
        if (_cancel_event->is_set())
            return false;
        if (_progress_callback && is_item_report(number, total))
            _report(number, total, "Buscando " + format_count(number) + of_total + display_text(names.of(number)));
    }
    return true;
}

} // namespace brisolt
