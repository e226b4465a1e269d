#include "engine/files/photo_metadata.h"

#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// How the Exif date entry of a made-up photo is written.
struct DateEntry
{
    std::uint16_t tag = 0x9003; ///< DateTimeOriginal
    std::uint16_t type = 2;     ///< ASCII
    std::uint32_t count = 20;
    std::string value = std::string("2019:07:14 10:20:30") + '\0';
};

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

/// A little-endian TIFF block: IFD0 pointing to an Exif IFD that holds one date entry.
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

/// A JPEG holding only an APP1 Exif segment with `tiff`, then the end marker.
std::string jpeg_with(const std::string& tiff)
{
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    const std::size_t length = payload.size() + 2;
    jpeg.push_back(static_cast<char>((length >> 8) & 0xFF));
    jpeg.push_back(static_cast<char>(length & 0xFF));
    return jpeg + payload + "\xFF\xD9";
}

class PhotoMetadataTest : public test::TempTree
{
};

TEST_F(PhotoMetadataTest, ReadsTheDateTheJpegWasTaken)
{
    const auto photo = write_file("a.JPG", jpeg_with(tiff_block({})));
    EXPECT_EQ(read_photo_time(photo), (CalendarTime{2019, 7, 14, 10, 20, 30}));
    // Same bytes as a TIFF file of their own.
    EXPECT_EQ(read_photo_time(write_file("b.tif", tiff_block({}))), (CalendarTime{2019, 7, 14, 10, 20, 30}));
}

TEST_F(PhotoMetadataTest, DatesOutsideTheUsualRangeAreKept)
{
    DateEntry old;
    old.value = std::string("1888:01:02 03:04:05") + '\0';
    EXPECT_EQ(read_photo_time(write_file("old.jpg", jpeg_with(tiff_block(old)))), (CalendarTime{1888, 1, 2, 3, 4, 5}));
    DateEntry future;
    future.value = std::string("2150:12:31 23:59:59") + '\0';
    EXPECT_EQ(read_photo_time(write_file("new.jpg", jpeg_with(tiff_block(future)))),
              (CalendarTime{2150, 12, 31, 23, 59, 59}));
}

TEST_F(PhotoMetadataTest, BrokenOrHostileMetadataGivesNoDate)
{
    const std::string good = jpeg_with(tiff_block({}));
    DateEntry wrong_type;
    wrong_type.type = 4; // LONG instead of text
    wrong_type.count = 5;
    DateEntry enormous;
    enormous.count = 0x7FFFFFF0; // far beyond the file
    DateEntry huge_text;
    huge_text.count = 4000;
    huge_text.value = std::string(3999, '9') + '\0';
    DateEntry unknown;
    unknown.value = std::string("0000:00:00 00:00:00") + '\0';
    DateEntry other_tag;
    other_tag.tag = 0x010F; // Make, not a date
    const std::pair<const char*, std::string> cases[] = {
        {"empty.jpg", ""},
        {"soi_only.jpg", "\xFF\xD8"},
        {"no_exif.jpg", "\xFF\xD8\xFF\xD9"},
        {"truncated.jpg", good.substr(0, good.size() / 2)},
        {"cut_in_value.jpg", good.substr(0, good.size() - 12)},
        {"wrong_type.jpg", jpeg_with(tiff_block(wrong_type))},
        {"enormous_count.jpg", jpeg_with(tiff_block(enormous))},
        {"huge_text.jpg", jpeg_with(tiff_block(huge_text))},
        {"unknown_date.jpg", jpeg_with(tiff_block(unknown))},
        {"other_tag.jpg", jpeg_with(tiff_block(other_tag))},
        {"loop.tif", std::string("II*\0\x08\0\0\0\x01\0\x69\x87\x04\0\x01\0\0\0\x08\0\0\0\0\0\0\0", 26)},
        {"garbage.heic", std::string(4096, '\xAB')},
        {"text.cr2", "not a raw file"},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(read_photo_time(write_file(name, bytes)), std::nullopt) << name;
}

TEST_F(PhotoMetadataTest, OnlyRegularPhotoFilesAreOpened)
{
    // The same Exif bytes under a name that is no photo are not looked into.
    EXPECT_EQ(read_photo_time(write_file("a.txt", jpeg_with(tiff_block({})))), std::nullopt);
    EXPECT_EQ(read_photo_time(path("missing.jpg")), std::nullopt);
    // A FIFO named like a photo would block a reader that opened it.
    ASSERT_EQ(::mkfifo(path("pipe.jpg").c_str(), 0600), 0);
    EXPECT_EQ(read_photo_time(path("pipe.jpg")), std::nullopt);
    EXPECT_TRUE(may_hold_photo_time("x/IMG.NEF"));
    EXPECT_FALSE(may_hold_photo_time("x/jpg"));
}

} // namespace
} // namespace brisolt
