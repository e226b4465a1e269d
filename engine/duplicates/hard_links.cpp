/*
 * Hands the pairs in order to link_over_copy and sorts the error code each returns into one of
 * three lists. A pair's failure does not end the loop; a set cancel flag does, and a pair
 * cancelled midway enters no list.
 */
#include "engine/duplicates/hard_links.h"

#include "engine/core/text_format.h"
#include "engine/platform/hard_link.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// "Enlazando {number:,} de {total:,} · {name}".
std::string linking_text(std::size_t number, std::int64_t total, const fs::path& copy)
{
    return "Enlazando " + format_count(static_cast<std::int64_t>(number)) + " de " + format_count(total) + " · " +
           display_text(copy.filename().native());
}

} // namespace

HardLinkResult replace_with_hard_links(const PathPairs& pairs, const CancelFlag& cancel,
                                       const ProgressCallback& report_progress)
{
    HardLinkResult result;
    result.requested = static_cast<std::int64_t>(pairs.size());
    for (std::size_t k = 0; k < pairs.size() && !cancel.is_set(); ++k) {
        const auto& [copy, kept] = pairs[k];
        // The count sent is of pairs already passed, while the text counts from 1: the first of 3
        // pairs reports 0 with "1 de 3".
        if (report_progress)
            report_progress(static_cast<std::int64_t>(k), result.requested,
                            linking_text(k + 1, result.requested, copy));
        const std::error_code error = link_over_copy(copy, kept, cancel);
        if (!error)
            result.replaced.emplace_back(copy, kept);
        else if (error == LinkError::SAME_FILE)
            result.skipped.push_back(copy);
        else if (error != std::errc::operation_canceled)
            result.errors.emplace_back(copy, error.message());
    }
    // Counts replacements, not pairs visited: 3 pairs with one skipped end at 2 of 3.
    if (report_progress)
        report_progress(static_cast<std::int64_t>(result.replaced.size()), result.requested, {});
    return result;
}

} // namespace brisolt
