#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/duplicates/duplicates.h"

namespace brisolt {

/// One group as the user sees it, for an export: the group and, per file in the group's
/// order, whether its box is checked.
struct ExportedGroup
{
    const DuplicateGroup* group = nullptr; // not owned; outlives the export call
    std::vector<bool> checked;             // parallel to group->files
};

/// `field` as one CSV field: enclosed in double quotes, doubling the quotes inside, when it
/// holds a comma, a quote, a line break or a carriage return; otherwise as it stands.
///
/// A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a carriage
/// return as a formula, so such a field gets a leading apostrophe first. The files' paths
/// are absolute and never start with one of those, so they are always written as they are.
std::string csv_field(std::string_view field);

/// The groups as CSV: a header line "group,hash,size_bytes,path,checked", then one line per
/// file, groups numbered from 1 in the order given, checked written "true" or "false". Lines
/// end with CR LF. Paths are written byte for byte, so a name that is not UTF-8 comes out as
/// its own bytes and the file holds exactly the names on disk.
std::string duplicates_csv(const std::vector<ExportedGroup>& groups);

/// The groups as a JSON array of {"hash", "size_bytes", "files": [{"path", "checked"}]}, in
/// the order given, indented by two spaces and ending with a newline. JSON text is Unicode, so
/// a byte of a path that is not part of valid UTF-8 is written as the escape \udcXX (XX the
/// byte in lowercase hexadecimal), which maps back to that byte and never to a character.
std::string duplicates_json(const std::vector<ExportedGroup>& groups);

} // namespace brisolt
