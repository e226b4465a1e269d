#pragma once

#include <ostream>

#include "ui/section.h"

namespace brisolt {

/// Names a section in GoogleTest's failure messages by its icon name ("storage"); a value
/// that names no section prints as its number.
inline void PrintTo(Section section, std::ostream* out)
{
    for (const SectionEntry& entry : SECTIONS) {
        if (entry.section == section) {
            *out << entry.icon;
            return;
        }
    }
    *out << "Section(" << static_cast<int>(section) << ")";
}

} // namespace brisolt
