#include "engine/files/photo_metadata.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>

// The library's 0.27 interface still hands out std::auto_ptr, deprecated since C++11.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"

#include <exiv2/exiv2.hpp>

namespace brisolt {
namespace {

/// Lowercase extensions of the formats whose Exif block the reader finds.
constexpr std::array<std::string_view, 20> PHOTO_EXTENSIONS = {
    ".arw", ".cr2", ".crw", ".dng", ".heic", ".heif", ".jpe", ".jpeg", ".jpg",  ".mrw",
    ".nef", ".orf", ".pef", ".raf", ".rw2",  ".sr2",  ".srw", ".tif",  ".tiff", ".avif",
};

/// Silences the library (it prints warnings about odd files to standard error) and sets
/// up its shared state once, before any thread reads a file.
void prepare_library()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
    });
}

std::optional<CalendarTime> date_of(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->typeId() != Exiv2::asciiString)
        return std::nullopt;
    // A sane date is 19 characters; an enormous value is not one, and is not copied.
    if (found->size() > 64)
        return std::nullopt;
    return parse_photo_time(found->toString());
}

} // namespace

bool may_hold_photo_time(const std::filesystem::path& path)
{
    const std::string extension = lowercase(extension_of(path.filename().native()));
    return std::find(PHOTO_EXTENSIONS.begin(), PHOTO_EXTENSIONS.end(), extension) != PHOTO_EXTENSIONS.end();
}

std::optional<CalendarTime> read_photo_time(const std::filesystem::path& path) noexcept
{
    try {
        // Only a regular file: opening a FIFO left in a file's place would block.
        std::error_code error;
        if (!may_hold_photo_time(path) || !std::filesystem::is_regular_file(path, error))
            return std::nullopt;
        prepare_library();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.native(), false);
        if (image.get() == nullptr)
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        if (auto taken = date_of(exif, "Exif.Photo.DateTimeOriginal"))
            return taken;
        return date_of(exif, "Exif.Photo.DateTimeDigitized");
    } catch (...) {
        // Broken and hostile files end here: the library throws on what it cannot parse.
        return std::nullopt;
    }
}

} // namespace brisolt

#pragma GCC diagnostic pop
