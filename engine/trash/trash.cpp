#include "engine/trash/trash.h"

#include <optional>
#include <system_error>

#include "engine/core/text_format.h"
#include "engine/platform/recycle_bin.h"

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
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (is_cancelled())
            break;
        const fs::path& file = files[i];
        report_progress(static_cast<std::int64_t>(i), result.requested,
                        doing + format_count(static_cast<std::int64_t>(i) + 1) + of_total +
                            display_text(file.filename().native()));
        std::optional<std::string> error;
        if (use_trash)
            error = RecycleBin::send(file);
        else if (result.permanently)
            error = delete_permanently(file);
        else
            error = TRASH_NOT_AVAILABLE;
        if (error)
            result.errors.emplace_back(file, *error);
        else
            result.deleted.push_back(file);
    }
    report_progress(static_cast<std::int64_t>(result.deleted.size()), result.requested, "Finalizando eliminación…");
    return result;
}

} // namespace brisolt
