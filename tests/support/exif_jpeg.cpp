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

/// `value` as four big-endian bytes, as the boxes of a HEIF file hold numbers.
std::string big32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
            static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string big16(std::uint32_t value)
{
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

/// A box: its size, its type and what it holds.
std::string box(const char* type, const std::string& content)
{
    return big32(static_cast<std::uint32_t>(8 + content.size())) + type + content;
}

/// A box with a version and flags (all zero but `version`).
std::string full_box(const char* type, std::uint8_t version, const std::string& content)
{
    return box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + content);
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

std::string heic_with(const std::string& tiff)
{
    const std::string ftyp = box("ftyp", std::string("heic") + big32(0) + "mif1heic");
    const std::string hdlr = full_box("hdlr", 0, big32(0) + "pict" + std::string(12, '\0') + '\0');
    // One item, number 1, of type Exif.
    const std::string iinf = full_box("iinf", 0, big16(1) + full_box("infe", 2, big16(1) + big16(0) + "Exif" + '\0'));
    // The item's data: four-byte offsets and lengths, one extent, placed after the boxes.
    const std::string item = std::string(4, '\0') + big32(6) + std::string("Exif\0\0", 6) + tiff;
    const auto iloc_for = [&](std::uint32_t offset) {
        return full_box("iloc", 0,
                        std::string("\x44\x00", 2) + big16(1) + big16(1) + big16(0) + big16(1) + big32(offset) +
                            big32(static_cast<std::uint32_t>(item.size())));
    };
    const std::size_t meta_size = box("meta", std::string(4, '\0') + hdlr + iinf + iloc_for(0)).size();
    const auto item_at = static_cast<std::uint32_t>(ftyp.size() + meta_size + 8);
    const std::string meta = full_box("meta", 0, hdlr + iinf + iloc_for(item_at));
    return ftyp + meta + box("mdat", item);
}

std::string jpeg_taken_at(const std::string& exif_time)
{
    DateEntry entry;
    entry.value = exif_time + '\0';
    entry.count = static_cast<std::uint32_t>(entry.value.size());
    return jpeg_with(tiff_block(entry));
}

} // namespace brisolt::test
