#include "engine/trash/trash.h"

#include <chrono>
#include <optional>
#include <system_error>

#include "engine/core/text_format.h"
#include "engine/platform/recycle_bin.h"
#include "engine/platform/trash_records.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Removes one file for good; nullopt on success, else the system's text.
std::optional<std::string> delete_permanently(const fs::path& path)
{
    std::error_code error;
    if (fs::remove(path, error))
        return std::nullopt;
    if (!error) // remove() reports a missing path as "nothing removed", not as an error
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return error.message();
}

/// Sends one file to the trash; on success notes it in `sent` with the moments around the
/// sending, by which its record is told from older ones of the same path.
std::optional<std::string> send_to_trash(const fs::path& file, std::vector<TrashSending>& sent)
{
    const auto before = std::chrono::system_clock::now();
    std::optional<std::string> error = RecycleBin::send(file);
    if (!error)
        sent.push_back({file, before, std::chrono::system_clock::now()});
    return error;
}

/// (original, path in the trash) of each file of `sent` that the trash has a record of.
PathPairs trashed_pairs(const std::vector<TrashSending>& sent)
{
    const std::vector<std::optional<fs::path>> located = locate_in_trash(sent);
    PathPairs pairs;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (located[i])
            pairs.emplace_back(sent[i].original, *located[i]);
    }
    return pairs;
}

} // namespace

DeleteResult delete_files(const std::vector<fs::path>& files, const std::function<bool()>& is_cancelled,
                          const ProgressCallback& report_progress, WhenNoTrash when_no_trash)
{
    DeleteResult result;
    result.requested = static_cast<std::int64_t>(files.size());
    const bool use_trash = RecycleBin::is_available();
    result.permanently = !use_trash && when_no_trash == WhenNoTrash::DELETE_PERMANENTLY;
    const std::string doing = result.permanently ? "Eliminando " : "Enviando a la papelera ";
    const std::string of_total = " de " + format_count(result.requested) + " · ";
    std::vector<TrashSending> sent;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (is_cancelled())
            break;
        const fs::path& file = files[i];
        report_progress(static_cast<std::int64_t>(i), result.requested,
                        doing + format_count(static_cast<std::int64_t>(i) + 1) + of_total +
                            display_text(file.filename().native()));
        std::optional<std::string> error;
        if (use_trash)
            error = send_to_trash(file, sent);
        else if (result.permanently)
            error = delete_permanently(file);
        else
            error = TRASH_NOT_AVAILABLE;
        if (error)
            result.errors.emplace_back(file, *error);
        else
            result.deleted.push_back(file);
    }
    if (!sent.empty())
        result.trashed = trashed_pairs(sent);
    report_progress(static_cast<std::int64_t>(result.deleted.size()), result.requested, "Finalizando eliminación…");
    return result;
}

} // namespace brisolt
