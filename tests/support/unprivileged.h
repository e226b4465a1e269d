#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brisolt::test {

/// The uid and gid that unprivileged children switch to ("nobody" on Debian).
inline constexpr unsigned UNPRIVILEGED_ID = 65534;

/// Runs `body` in a forked child that dropped to UNPRIVILEGED_ID (when the test runs as
/// root; otherwise the child keeps the current user) and returns the text it produced.
/// Returns nullopt when the child crashed or could not drop its privileges. The body
/// must report through its return value: gtest assertions made in the child are lost.
std::optional<std::string> run_unprivileged(const std::function<std::string()>& body);

/// Runs `body` as run_unprivileged does while `folder` has no permissions at all (they
/// are 0755 again afterwards). The child first checks that it truly cannot list the
/// folder; if it can, the text is "locked folder is readable" and `body` does not run.
std::optional<std::string> run_with_unreadable_folder(const std::filesystem::path& folder,
                                                      const std::function<std::string()>& body);

/// Whether the current process can bypass permission bits (root or CAP_DAC_OVERRIDE).
bool running_as_root();

} // namespace brisolt::test
