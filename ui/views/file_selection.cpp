/*
 * Filters path lists by asking the file system, and puts source strings on labels and buttons
 * through show_source_text. The list filter and the folder listing share one test, so both treat
 * links and failures alike.
 */
#include "ui/views/file_selection.h"

#include <algorithm>
#include <system_error>

#include <QAbstractButton>
#include <QLabel>
#include <QVariant>

#include "engine/platform/path_equality.h"
#include "ui/i18n.h"

namespace brisolt {

namespace {

bool is_regular(const std::filesystem::path& path)
{
    // With an error_code the query gives false instead of throwing, so a path that has vanished or
    // cannot be examined is simply left out.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

PathList regular_files(const PathList& paths)
{
    PathList kept;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(kept), is_regular);
    return kept;
}

PathList regular_files_in(const std::filesystem::path& folder)
{
    PathList files;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A failure in mid-listing ends the loop without throwing, and the files gathered up to then
    // are still sorted and returned.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (is_regular(entries->path()))
            files.push_back(entries->path());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
    return files;
}

bool remove_path(PathList& paths, const std::filesystem::path& path)
{
    const auto end = std::remove_if(paths.begin(), paths.end(),
                                    [&path](const std::filesystem::path& entry) { return paths_equal(entry, path); });
    // Compared before the erase, which invalidates `end`.
    const bool removed = end != paths.end();
    paths.erase(end, paths.end());
    return removed;
}

void set_source_text(QLabel* label, const QString& source)
{
    show_source_text(label, source);
}

void set_source_text(QLabel* label, const QString& source, std::int64_t number)
{
    show_source_text(label, source, {QString::number(number)});
}

void set_source_text(QAbstractButton* button, const QString& source)
{
    show_source_text(button, source);
}

} // namespace brisolt
