#include "engine/platform/recycle_bin.h"

#include <gio/gio.h>

namespace brisolt {
namespace {

/// Creates `folder` with its parents, private to the user, unless it is there already.
bool ensure_folder(const gchar* folder)
{
    return g_mkdir_with_parents(folder, 0700) == 0 && g_file_test(folder, G_FILE_TEST_IS_DIR);
}

} // namespace

bool RecycleBin::is_available()
{
    // g_get_user_data_dir() is the same place GIO puts the home trash ($XDG_DATA_HOME or
    // ~/.local/share, read once per process), so the answer agrees with g_file_trash.
    gchar* trash = g_build_filename(g_get_user_data_dir(), "Trash", nullptr);
    gchar* files = g_build_filename(trash, "files", nullptr);
    gchar* info = g_build_filename(trash, "info", nullptr);
    const bool available = ensure_folder(files) && ensure_folder(info);
    g_free(info);
    g_free(files);
    g_free(trash);
    return available;
}

std::optional<std::string> RecycleBin::send(const std::filesystem::path& path)
{
    // g_file_new_for_path takes the name's bytes as they are, so names that are not UTF-8
    // reach the trash unchanged (the .trashinfo records them escaped).
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return std::nullopt;
    std::string text = error != nullptr && error->message != nullptr ? error->message : "Could not move to the trash";
    g_clear_error(&error);
    return text;
}

} // namespace brisolt
