/*
 * Builds the progress line for one item of a batch and passes it on with the numbers.
 */
#include "engine/file_engine.h"

#include "engine/rename_rules.h"
#include "engine/text_format.h"

namespace brisolt {

void FileEngine::_report_item(const char* verb, std::size_t index, std::size_t total,
                              const std::filesystem::path& file) const
{
    const auto count = static_cast<std::int64_t>(total);
    const auto position = static_cast<std::int64_t>(index);
    // The index goes out counted from 0 while the text adds one: index 0 of 3 reads "1 de 3".
    _report_progress(position, count,
                     std::string(verb) + " " + format_count(position + 1) + " de " + format_count(count) + " · " +
                         display_text(file_name_of(file)));
}

} // namespace brisolt
