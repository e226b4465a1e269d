#pragma once

#include <string>

#include "engine/core/operation_model.h"

namespace brisolt::test {

/// "total=3 successful=2 failed=1 skipped=0 cancelled=0" and one "\n<name>: <message>"
/// per error (the name is the last component of the path), for comparing whole results
/// and for carrying them out of an unprivileged child.
inline std::string summary(const OperationResult& result)
{
    std::string text = "total=" + std::to_string(result.total) + " successful=" + std::to_string(result.successful) +
                       " failed=" + std::to_string(result.failed) + " skipped=" + std::to_string(result.skipped) +
                       " cancelled=" + std::to_string(result.cancelled);
    for (const auto& [path, message] : result.errors)
        text += "\n" + std::filesystem::path(path).filename().string() + ": " + message;
    return text;
}

} // namespace brisolt::test
