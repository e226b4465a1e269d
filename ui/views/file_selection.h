#pragma once

#include <cstdint>
#include <filesystem>

#include "ui/path_list.h"

class QAbstractButton;
class QLabel;
class QString;

namespace brisolt {

/// The paths of `paths` that are regular files at this moment (symbolic links followed),
/// in the order given. Folders, missing paths and anything else are dropped.
PathList regular_files(const PathList& paths);

/// The regular files directly inside `folder` (links followed, subfolders not entered),
/// sorted by name bytes; empty when the folder cannot be listed.
PathList regular_files_in(const std::filesystem::path& folder);

/// Removes every entry equal to `path` (the platform's path equality); whether one was.
bool remove_path(PathList& paths, const std::filesystem::path& path);

/// Shows the Spanish `source` on `label` in the saved language, and records it as the
/// label's translation source, so a later change of language translates the text that
/// the label shows now rather than the one it had when the window was first translated.
void set_source_text(QLabel* label, const QString& source);
/// The same for a button whose text changes with its state.
void set_source_text(QAbstractButton* button, const QString& source);
/// The same for a `source` with "%1" in it, shown with `number` in its place in every
/// language ("%1 carpetas…" with 3 shows "3 folders…" in English).
void set_source_text(QLabel* label, const QString& source, std::int64_t number);

} // namespace brisolt
