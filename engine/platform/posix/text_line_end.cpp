/*
 * Supplies a lone line feed as line end; the view never dangles.
 */
#include "engine/platform/text_line_end.h"

namespace brisolt {

std::string_view text_line_end() noexcept
{
    return "\n";
}

} // namespace brisolt
