#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/core/operation_model.h"
#include "engine/files/file_facts.h"

namespace brisolt {

/// Natural order of two names: runs of digits compare by their value ("img2" before
/// "img10", "a01" before "a2"), the rest by lowercase letters, then by bytes; a run that
/// only differs by leading zeros puts the shorter one first. Negative, zero or positive.
int compare_natural(std::string_view left, std::string_view right);

/// The positions of `files` in the order operation.order and operation.descending ask
/// for: "name" by natural order of the file names, "modified" by modification time,
/// "size" by size; "listed" (or anything else) keeps the list. Equal keys keep the list's
/// order, also when descending. `facts` holds one entry per file (status read when the
/// order needs it); a file whose status could not be read sorts as time 0 and size 0.
std::vector<std::size_t> rename_order(const std::vector<std::filesystem::path>& files, const RenameOperation& operation,
                                      const std::vector<FileFacts>& facts);

/// The facts a rename with `operation` needs: times and size for a date order or a date
/// token, the photo's metadata for a photo token.
FactNeeds rename_fact_needs(const RenameOperation& operation);

} // namespace brisolt
