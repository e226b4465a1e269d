#include "engine/core/batch_outcome.h"

namespace brisolt {

std::string failure_message(const std::error_code& error)
{
    static const std::string PERMISSION_DENIED = "Permission denied";
    std::string text = error.message();
    // EACCES says it already in the system's own words; saying it twice reads as a fault.
    if ((error == std::errc::permission_denied || error == std::errc::operation_not_permitted) &&
        text != PERMISSION_DENIED)
        return PERMISSION_DENIED + ": " + text;
    return text;
}

void add_failure(OperationResult& result, const std::filesystem::path& file, std::string message)
{
    ++result.failed;
    result.errors.emplace_back(file.native(), std::move(message));
}

void add_success(OperationResult& result, const std::filesystem::path& file, const std::filesystem::path& target)
{
    ++result.successful;
    result.operations.emplace_back(file, target);
}

} // namespace brisolt
