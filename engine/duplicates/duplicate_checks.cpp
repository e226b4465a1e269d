/*
 * Works out the listing order of duplicate groups and the yes/no marks kept for their files. Marks
 * are addressed by group and file index in the scan's own order, so sorting hands back indices and
 * leaves the groups where they are. Reference marks are computed first and then passed to the
 * functions that set or flip checks, which use them to leave those files unchecked. The functions
 * share no state: each works only on its arguments.
 */
#include "engine/duplicates/duplicate_checks.h"

#include <algorithm>
#include <numeric>

namespace brisolt {
namespace {

/// The sort key of a group in `order`; larger keys come first.
std::int64_t order_key(const DuplicateGroup& group, GroupOrder order)
{
    switch (order) {
    case GroupOrder::RECOVERABLE:
        return group.wasted_bytes();
    case GroupOrder::FILE_SIZE:
        return group.size_bytes;
    case GroupOrder::COPIES:
        return group.count();
    case GroupOrder::FOUND:
        break;
    }
    return 0;
}

} // namespace

std::vector<std::size_t> group_order(const std::vector<DuplicateGroup>& groups, GroupOrder order)
{
    std::vector<std::size_t> indices(groups.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    // The scan's order is the identity permutation just built, so no keys are needed.
    if (order == GroupOrder::FOUND)
        return indices;
    // Keys are computed once per group, not at each comparison. With keys {5, 9, 5} the result is
    // {1, 0, 2}: the stable sort keeps the two equal groups in scan order.
    std::vector<std::int64_t> keys(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        keys[i] = order_key(groups[i], order);
    std::stable_sort(indices.begin(), indices.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    return indices;
}

FileMarks no_marks(const std::vector<DuplicateGroup>& groups)
{
    FileMarks marks;
    marks.reserve(groups.size());
    for (const DuplicateGroup& group : groups)
        marks.emplace_back(group.files.size(), false);
    return marks;
}

FileMarks reference_marks(const std::vector<DuplicateGroup>& groups, const std::vector<std::filesystem::path>& folders,
                          const CopyFactsMap& facts)
{
    FileMarks marks = no_marks(groups);
    if (folders.empty())
        return marks;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            const auto& file = groups[g].files[f];
            const auto found = facts.find(file);
            const auto& location = found == facts.end() ? file : found->second.location;
            marks[g][f] = std::any_of(folders.begin(), folders.end(),
                                      [&location](const auto& folder) { return path_inside(location, folder); });
        }
    }
    return marks;
}

FileMarks default_checks(const std::vector<DuplicateGroup>& groups, const FileMarks& references)
{
    FileMarks checks = no_marks(groups);
    for (std::size_t g = 0; g < checks.size(); ++g) {
        // Starting at 1 leaves the first copy unchecked even when no file is a reference.
        // `references` must have the shape of `groups`, as it is indexed without a bounds check.
        for (std::size_t f = 1; f < checks[g].size(); ++f)
            checks[g][f] = !references[g][f];
    }
    return checks;
}

FileMarks checks_from_selection(const std::vector<DuplicateGroup>& groups, const KeepSelection& selection)
{
    // Built once so that each file costs one lookup; a selected path that is in no group marks
    // nothing.
    const PathSet selected(selection.selected.begin(), selection.selected.end());
    FileMarks checks = no_marks(groups);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].files.size(); ++f)
            checks[g][f] = selected.count(groups[g].files[f]) > 0;
    }
    return checks;
}

void invert_checks(FileMarks& checks, const FileMarks& references)
{
    for (std::size_t g = 0; g < checks.size(); ++g) {
        std::vector<bool>& group = checks[g];
        const bool has_reference = std::find(references[g].begin(), references[g].end(), true) != references[g].end();
        // Must be read before the flip below overwrites the checks. If anything was checked, the
        // flip unchecks it, so a copy stays without further help.
        const bool none_checked = std::find(group.begin(), group.end(), true) == group.end();
        for (std::size_t f = 0; f < group.size(); ++f)
            group[f] = !references[g][f] && !group[f];
        // Three unchecked copies without a reference flip to {true, true, true}, and this makes
        // them {false, true, true}.
        if (none_checked && !has_reference && !group.empty())
            group.front() = false;
    }
}

CheckedTotal checked_total(const std::vector<DuplicateGroup>& groups, const FileMarks& checks)
{
    CheckedTotal total;
    for (std::size_t g = 0; g < checks.size() && g < groups.size(); ++g) {
        const auto files = static_cast<std::size_t>(std::count(checks[g].begin(), checks[g].end(), true));
        total.files += files;
        // Copies in a group share one size, so 3 checked files of 100 bytes add 300.
        total.bytes += static_cast<std::int64_t>(files) * groups[g].size_bytes;
    }
    return total;
}

} // namespace brisolt
