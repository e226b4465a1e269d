/*
 * Lets NotRegularFile values travel as std::error_code: make_error_code() pairs the number with
 * one shared category, whose message() turns it back into text.
 */
#include "engine/core/not_regular_file.h"

#include <string>

namespace brisolt {
namespace {

class NotRegularFileCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "brisolt.not_regular_file"; }

    std::string message(int code) const override
    {
        switch (static_cast<NotRegularFile>(code)) {
        case NotRegularFile::NAMED_PIPE:
            return "Not a regular file: a named pipe (FIFO)";
        case NotRegularFile::DEVICE:
            return "Not a regular file: a device";
        case NotRegularFile::SOCKET:
            return "Not a regular file: a socket";
        case NotRegularFile::OTHER:
            break;
        }
        // Reached by OTHER and by numbers outside the enumeration, since an error code can carry
        // any int.
        return "Not a regular file";
    }
};

} // namespace

const std::error_category& not_regular_file_category() noexcept
{
    // Error categories compare by address, so the codes must all refer to this one object.
    static const NotRegularFileCategory category;
    return category;
}

std::error_code make_error_code(NotRegularFile kind) noexcept
{
    return {static_cast<int>(kind), not_regular_file_category()};
}

} // namespace brisolt
