#pragma once

#include <filesystem>

namespace brisolt {

/// A function that a move across volumes calls once its copy is complete (a file's still
/// under its temporary name, a link's already under its final name) and before the source
/// is claimed and checked; it receives the source path. Tests set one to change the
/// source, or to stop the move, at exactly that point. None is set in the program.
using MoveCopiedHook = void (*)(const std::filesystem::path& from);

/// Sets the hook for every thread (null: none) and returns the one set before.
MoveCopiedHook set_move_copied_hook(MoveCopiedHook hook) noexcept;

} // namespace brisolt
