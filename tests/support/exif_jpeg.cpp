#include "tests/support/exif_jpeg.h"

namespace brisolt::test {

namespace {

void put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string tiff_block(const DateEntry& entry)
{
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 1); // IFD0 at 8: one entry, the Exif IFD pointer
    put16(tiff, 0x8769);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, 26);
    put32(tiff, 0);
    put16(tiff, 1); // Exif IFD at 26
    put16(tiff, entry.tag);
    put16(tiff, entry.type);
    put32(tiff, entry.count);
    put32(tiff, 44);
    put32(tiff, 0);
    return tiff + entry.value; // the value at 44
}

std::string jpeg_with(const std::string& tiff)
{
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    const std::size_t length = payload.size() + 2;
    jpeg.push_back(static_cast<char>((length >> 8) & 0xFF));
    jpeg.push_back(static_cast<char>(length & 0xFF));
    return jpeg + payload + "\xFF\xD9";
}

std::string jpeg_taken_at(const std::string& exif_time)
{
    DateEntry entry;
    entry.value = exif_time + '\0';
    entry.count = static_cast<std::uint32_t>(entry.value.size());
    return jpeg_with(tiff_block(entry));
}

} // namespace brisolt::test
