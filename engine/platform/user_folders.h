#pragma once

#include <filesystem>

namespace brisolt {

/// The user's folder that the environment variable `variable` names (an absolute path), or
/// else `below_home` inside the home folder ("~/.cache" for the cache, "~/.local/share" for
/// data); empty when neither is known. A platform seam: where the user's cache and data live.
std::filesystem::path user_folder(const char* variable, const std::filesystem::path& below_home);

} // namespace brisolt
