#pragma once

#include <cstdint>
#include <string>

namespace brisolt::test {

/// How the Exif date entry of a made-up photo is written.
struct DateEntry
{
    std::uint16_t tag = 0x9003; ///< DateTimeOriginal
    std::uint16_t type = 2;     ///< ASCII
    std::uint32_t count = 20;
    std::string value = std::string("2019:07:14 10:20:30") + '\0';
};

/// A little-endian TIFF block: IFD0 pointing to an Exif IFD that holds one date entry.
std::string tiff_block(const DateEntry& entry);

/// A JPEG holding only an APP1 Exif segment with `tiff`, then the end marker.
std::string jpeg_with(const std::string& tiff);

/// A HEIF image file ("heic" brand) whose only item is an Exif block holding `tiff`, with
/// no picture: what a photo metadata reader needs of it.
std::string heic_with(const std::string& tiff);

/// A JPEG taken at `exif_time` ("YYYY:MM:DD HH:MM:SS").
std::string jpeg_taken_at(const std::string& exif_time);

} // namespace brisolt::test
