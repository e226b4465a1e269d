#include "engine/core/batch_outcome.h"

namespace brisolt {

std::string failure_message(const std::error_code& error)
{
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "Permission denied: " + error.message();
    return error.message();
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
