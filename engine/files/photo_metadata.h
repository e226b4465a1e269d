#pragma once

#include <filesystem>
#include <optional>

#include "engine/core/calendar_time.h"

namespace brisolt {

/// When the photo at `path` was taken, from its metadata: the Exif DateTimeOriginal, else
/// DateTimeDigitized, of a JPEG, TIFF, HEIC/HEIF or camera raw file, chosen by its
/// extension (any letter case). nullopt for another kind of file, a file without such a
/// date, an unknown or impossible date, and any file the reader cannot make sense of.
///
/// Reads the file (its metadata only, as far as the format allows); never writes. Never
/// throws and prints nothing, whatever the file holds. Thread-safe.
std::optional<CalendarTime> read_photo_time(const std::filesystem::path& path) noexcept;

/// Whether read_photo_time() looks into files named like `path` at all.
bool may_hold_photo_time(const std::filesystem::path& path);

} // namespace brisolt
