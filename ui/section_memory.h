#pragma once

#include <filesystem>

#include <QString>
#include <QVariant>

namespace brisolt {

/// What each section remembers across restarts (its last folder and options), kept in the
/// application's settings store beside the language, under one group per section
/// ("duplicates/folder", "search/name", ...). A store that cannot be read recalls nothing;
/// one that cannot be written forgets quietly. GUI thread only.

/// Stores `value` under `section`/`key`.
void remember(const QString& section, const QString& key, const QVariant& value);

/// The value stored under `section`/`key`, or `fallback` when there is none.
QVariant recall(const QString& section, const QString& key, const QVariant& fallback = {});

/// Stores a folder byte for byte (a name that is not valid UTF-8 comes back unchanged).
void remember_folder(const QString& section, const QString& key, const std::filesystem::path& folder);

/// The folder stored under `section`/`key` when it is still a folder; empty otherwise.
std::filesystem::path recall_folder(const QString& section, const QString& key);

} // namespace brisolt
