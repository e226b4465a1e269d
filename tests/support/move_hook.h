#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/file_move_hook.h"

namespace brisolt::test {

/// Sets the hook that moves across volumes call once their copy is made (see
/// file_move_hook.h) for the life of this object, then puts the previous one back.
class MoveHookScope
{
public:
    explicit MoveHookScope(MoveCopiedHook hook) : _previous(set_move_copied_hook(hook)) {}
    MoveHookScope(const MoveHookScope&) = delete;
    MoveHookScope& operator=(const MoveHookScope&) = delete;
    ~MoveHookScope() { set_move_copied_hook(_previous); }

private:
    MoveCopiedHook _previous;
};

/// What save_newer_version writes.
inline constexpr const char* NEWER_VERSION = "the newer version";

/// Saves NEWER_VERSION over `file` as an editor saves: writes a new file beside it and
/// renames that over the old name. A move hook: it throws nothing.
inline void save_newer_version(const std::filesystem::path& file)
{
    const std::filesystem::path fresh = file.native() + ".saving";
    std::ofstream(fresh, std::ios::binary) << NEWER_VERSION;
    std::rename(fresh.c_str(), file.c_str());
}

} // namespace brisolt::test
