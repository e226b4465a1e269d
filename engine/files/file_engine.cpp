/*
 * Runs a batch for the execute operations: one loop tests the cancel flag, then hands the file to
 * a step that does the work and counts the outcome itself. The set of claimed targets lives as
 * long as the loop, so later files see the names earlier ones took.
 */
#include "engine/files/file_engine.h"

#include "engine/core/text_format.h"
#include "engine/files/rename_rules.h"

namespace brisolt {

OperationResult FileEngine::_run_batch(const std::vector<std::filesystem::path>& files, const BatchStep& step)
{
    OperationResult result;
    result.total = static_cast<std::int64_t>(files.size());
    UsedTargets used;
    used.reserve(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        // Once set, the flag counts every remaining file as cancelled; nothing else happens.
        if (_is_cancelled())
            ++result.cancelled;
        else
            step(files[index], index, used, result);
    }
    _report_progress(result.total, result.total);
    return result;
}

void FileEngine::_report_item(const char* verb, std::size_t index, std::size_t total,
                              const std::filesystem::path& file) const
{
    const auto count = static_cast<std::int64_t>(total);
    const auto position = static_cast<std::int64_t>(index);
    // The position reported counts from zero while the text counts from one: the first of 12 files
    // reports 0.
    _report_progress(position, count,
                     std::string(verb) + " " + format_count(position + 1) + " de " + format_count(count) + " · " +
                         display_text(file_name_of(file)));
}

} // namespace brisolt
