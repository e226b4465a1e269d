#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/duplicates/duplicates.h"
#include "engine/duplicates/keep_rules.h"

namespace brisolt {

/// Per group, per file in the group's order: a yes or no about that file (whether its box is
/// checked, whether it lies in a reference folder).
using FileMarks = std::vector<std::vector<bool>>;

/// The orders in which the groups of a scan can be listed.
enum class GroupOrder
{
    FOUND,       // the scan's own order
    RECOVERABLE, // the most bytes freed by keeping one copy first
    FILE_SIZE,   // the largest file first
    COPIES,      // the most copies first
};

/// The indices of `groups` in `order`. Groups the order sees as equal keep the scan's order.
std::vector<std::size_t> group_order(const std::vector<DuplicateGroup>& groups, GroupOrder order);

/// Marks, shaped like `groups`, that are all false.
FileMarks no_marks(const std::vector<DuplicateGroup>& groups);

/// Which files of `groups` lie inside one of `folders` (resolved, see resolve_request),
/// judged by their resolved location in `facts`, or by their own path when absent there.
FileMarks reference_marks(const std::vector<DuplicateGroup>& groups, const std::vector<std::filesystem::path>& folders,
                          const CopyFactsMap& facts);

/// The checks a scan starts with: every file but the first of each group, except the files
/// marked in `references`, which are never checked.
FileMarks default_checks(const std::vector<DuplicateGroup>& groups, const FileMarks& references);

/// The checks of a rule's outcome: exactly the files of `selection.selected`.
FileMarks checks_from_selection(const std::vector<DuplicateGroup>& groups, const KeepSelection& selection);

/// Flips the check of every file that is not a reference. A group that would end with every
/// copy checked (nothing was checked in it, and none of its copies is a reference) keeps its
/// first copy unchecked instead, so inverting never asks for a whole group to go.
void invert_checks(FileMarks& checks, const FileMarks& references);

/// How many files are checked and the bytes they hold.
struct CheckedTotal
{
    std::size_t files = 0;
    std::int64_t bytes = 0;
};

/// The files checked in `checks`, and their bytes, over all `groups`.
CheckedTotal checked_total(const std::vector<DuplicateGroup>& groups, const FileMarks& checks);

} // namespace brisolt
