/*
 * Checks read_photo_time on small photos built in memory as JPEG, TIFF and HEIC around the same
 * Exif block. A DateEntry describes the date field, tiff_block wraps it, and the container helpers
 * put it into a file. Damaged variants must give no date rather than an error. The last test
 * checks that the file's name and kind decide whether it is looked into.
 */
#include "engine/files/photo_metadata.h"

#include <cstdint>
#include <string>

#include "tests/support/exif_jpeg.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brisolt {
namespace {

using test::DateEntry;
using test::jpeg_with;
using test::tiff_block;

class PhotoMetadataTest : public test::TempTree
{
};

TEST_F(PhotoMetadataTest, ReadsTheDateTheJpegWasTaken)
{
    // The upper-case extensions here and in c.HEIC show that letter case does not matter when a
    // photo is recognised.
    const auto photo = write_file("a.JPG", jpeg_with(tiff_block({})));
    EXPECT_EQ(read_photo_time(photo), (CalendarTime{2019, 7, 14, 10, 20, 30}));
    // Same bytes as a TIFF file of their own.
    EXPECT_EQ(read_photo_time(write_file("b.tif", tiff_block({}))), (CalendarTime{2019, 7, 14, 10, 20, 30}));
    EXPECT_EQ(read_photo_time(write_file("c.HEIC", test::heic_with(tiff_block({})))),
              (CalendarTime{2019, 7, 14, 10, 20, 30}));
}

TEST_F(PhotoMetadataTest, DatesOutsideTheUsualRangeAreKept)
{
    DateEntry old;
    // Exif text carries its terminating NUL: 19 characters plus one make 20 bytes. The year lies
    // before 1970, so it would be negative as a Unix time.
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
    const std::string good_heic = test::heic_with(tiff_block({}));
    std::string heic_far_item = good_heic; // the item's offset points far beyond the file
    heic_far_item.replace(heic_far_item.find("iloc") + 18, 4, "\x7F\xFF\xFF\x00");
    DateEntry wrong_type;
    wrong_type.type = 4; // LONG instead of text
    // Five LONGs of 4 bytes take 20 bytes, exactly as much as the date text, so only the type
    // tells them apart.
    wrong_type.count = 5;
    DateEntry enormous;
    enormous.count = 0x7FFFFFF0; // far beyond the file
    DateEntry huge_text;
    // The count is honest here, 3999 digits plus the NUL, so the entry fails as a date and not for
    // lying about its length.
    huge_text.count = 4000;
    huge_text.value = std::string(3999, '9') + '\0';
    DateEntry unknown;
    // Well formed as text, but month 0 and day 0 name no calendar date.
    unknown.value = std::string("0000:00:00 00:00:00") + '\0';
    DateEntry other_tag;
    other_tag.tag = 0x010F; // Make, not a date
    // Values with NUL bytes inside need an explicit length, as in loop.tif: built from the bare
    // literal, the string would end at the first NUL.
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
        {"truncated.heic", good_heic.substr(0, good_heic.size() / 2)},
        {"item_beyond_end.heic", heic_far_item},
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
    // Decided from the name alone: neither path is created. In the second, "jpg" is the whole name
    // and not an extension.
    EXPECT_TRUE(may_hold_photo_time("x/IMG.NEF"));
    EXPECT_FALSE(may_hold_photo_time("x/jpg"));
}

} // namespace
} // namespace brisolt
