/*
 * Sorts positions of a batch, not the files themselves, by natural name order, time or size, and
 * works out which file facts a rename must read. Names are walked run by run, digits against
 * digits by value and everything else as lowercase text, with weaker tie-breaks applied only once
 * all runs agree.
 */
#include "engine/files/rename_order.h"

#include <algorithm>
#include <numeric>

#include "engine/core/letter_case.h"
#include "engine/files/rename_rules.h"

namespace brisolt {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/// The run of digits or of other characters that starts `text` at `at`.
std::string_view run_at(std::string_view text, std::size_t at)
{
    // Needs `at` inside `text`; the loop in compare_natural guarantees it.
    const bool digits = is_digit(text[at]);
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end]) == digits)
        ++end;
    return text.substr(at, end - at);
}

// Compares without converting, so a run of any length cannot overflow. With leading zeros gone,
// the longer run is the larger number: "007" against "12" becomes "7" against "12", giving -1.
int compare_numbers(std::string_view left, std::string_view right)
{
    // For a run of zeros only the search gives npos; capping it at the size leaves an empty value,
    // where substr would otherwise throw.
    const std::size_t left_zeros = std::min(left.find_first_not_of('0'), left.size());
    const std::size_t right_zeros = std::min(right.find_first_not_of('0'), right.size());
    const std::string_view left_value = left.substr(left_zeros);
    const std::string_view right_value = right.substr(right_zeros);
    if (left_value.size() != right_value.size())
        return left_value.size() < right_value.size() ? -1 : 1;
    if (const int by_digits = left_value.compare(right_value))
        return by_digits;
    return 0;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int compare_natural(std::string_view left, std::string_view right)
{
    std::size_t i = 0;
    std::size_t j = 0;
    int zeros_tie = 0; // the first difference in leading zeros, when nothing else differs
    while (i < left.size() && j < right.size()) {
        const std::string_view a = run_at(left, i);
        const std::string_view b = run_at(right, j);
        int order = 0;
        if (is_digit(a.front()) && is_digit(b.front())) {
            order = compare_numbers(a, b);
            // Only remembered, since a later run may still decide: "a01b" sorts before "a1c"
            // although "a1" sorts before "a01".
            if (order == 0 && zeros_tie == 0 && a.size() != b.size())
                zeros_tie = a.size() < b.size() ? -1 : 1;
        } else {
            order = sign(lowercase(a).compare(lowercase(b)));
        }
        if (order != 0)
            return order;
        i += a.size();
        j += b.size();
    }
    // The name that ran out first is the smaller: "img" before "img2".
    if (i < left.size() || j < right.size())
        return i < left.size() ? 1 : -1;
    if (zeros_tie != 0)
        return zeros_tie;
    // Names that differ only in letter case still get a fixed order.
    return sign(left.compare(right));
}

std::vector<std::size_t> rename_order(const std::vector<std::filesystem::path>& files, const RenameOperation& operation,
                                      const std::vector<FileFacts>& facts)
{
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const std::string& by = operation.order;
    const auto compare = [&](std::size_t a, std::size_t b) -> int {
        if (by == "name")
            return compare_natural(file_name_of(files[a]), file_name_of(files[b]));
        // Subtracting two comparisons gives -1, 0 or 1 without the overflow a difference of times
        // could cause.
        if (by == "modified" && a < facts.size() && b < facts.size())
            return (facts[a].modified_ns > facts[b].modified_ns) - (facts[a].modified_ns < facts[b].modified_ns);
        if (by == "size" && a < facts.size() && b < facts.size())
            return (facts[a].size > facts[b].size) - (facts[a].size < facts[b].size);
        return 0;
    };
    // Descending flips the test instead of reversing the result, so equal keys keep their list
    // order: sizes 5, 9, 5 give positions 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result = compare(a, b);
        return operation.descending ? result > 0 : result < 0;
    });
    return order;
}

FactNeeds rename_fact_needs(const RenameOperation& operation)
{
    FactNeeds needs;
    const bool custom = operation.mode == "custom" && operation.date_tokens;
    // The open-ended search finds both {photo} and {photo:FORMAT}.
    needs.photo = custom && operation.custom_pattern.find("{photo") != std::string::npos;
    // A photo token needs the status too, because generate_name falls back to the modification
    // time.
    needs.status = needs.photo || operation.order == "modified" || operation.order == "size" ||
                   (custom && operation.custom_pattern.find("{date") != std::string::npos);
    return needs;
}

} // namespace brisolt
