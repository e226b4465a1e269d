/*
 * Gives file states their text and fills a FileItem from the disk during construction. The
 * constructor first stores its arguments, then asks for the status of the path, and replaces size,
 * extension and category only when something exists there.
 */
#include "engine/core/operation_model.h"

#include <system_error>

#include "engine/core/file_categories.h"
#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"

namespace fs = std::filesystem;

namespace brisolt {

std::string_view to_string(FileState state)
{
    switch (state) {
    case FileState::PENDING:
        return "pending";
    case FileState::PROCESSING:
        return "processing";
    case FileState::COMPLETED:
        return "completed";
    case FileState::ERROR:
        return "error";
    case FileState::CANCELLED:
        return "cancelled";
    case FileState::SKIPPED:
        return "skipped";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "pending";
}

FileItem::FileItem(fs::path path_, std::optional<fs::path> new_path_, FileState state_, std::string error_message_,
                   std::int64_t size_bytes_, std::string hash_value_, std::string extension_, std::string category_)
    : path(std::move(path_)), new_path(std::move(new_path_)), state(state_), error_message(std::move(error_message_)),
      size_bytes(size_bytes_), hash_value(std::move(hash_value_)), extension(std::move(extension_)),
      category(std::move(category_))
{
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return;
    // The size of a folder is what the file system reports for it; file_size refuses
    // folders, so fall back to 0 there.
    const auto size = fs::file_size(path, ec);
    size_bytes = ec ? 0 : static_cast<std::int64_t>(size);
    // Must come before the category, which is looked up from the lowercased form: "A.JPG" gives
    // ".jpg". The name is taken from path, not from new_path.
    extension = lowercase(extension_of(path.filename().string()));
    category = categorize_extension(extension);
}

} // namespace brisolt
