#include "engine/history/history_file.h"

#include <chrono>
#include <string>

#include "engine/platform/atomic_file.h"
#include "engine/platform/file_reader.h"
#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"
#include "engine/platform/no_replace_rename.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

std::string read_whole(const fs::path& file)
{
    FileReader reader(file);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t got = reader.read(buffer, sizeof buffer))
        bytes.append(buffer, got);
    return bytes;
}

} // namespace

HistoryLoad load_history_file(const fs::path& file)
{
    HistoryLoad load;
    std::error_code error;
    if (!fs::exists(file, error) && !error)
        return load;
    try {
        if (auto record = parse_history(read_whole(file))) {
            load.record = std::move(*record);
            return load;
        }
    } catch (const fs::filesystem_error&) {
    }
    load.unreadable = true;
    return load;
}

std::error_code set_aside_history_file(const fs::path& file) noexcept
{
    try {
        std::error_code error;
        const fs::path target = resolve_symlinks(file, error);
        if (error)
            return error;
        if (!fs::exists(fs::symlink_status(target, error)))
            return {};
        const std::string stamp = ".unreadable-" + file_name_stamp(std::chrono::system_clock::now());
        for (int n = 1;; ++n) {
            fs::path aside = target;
            aside += n == 1 ? stamp : stamp + "-" + std::to_string(n);
            error = rename_no_replace(target, aside);
            if (error != std::errc::file_exists)
                return error;
        }
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

} // namespace brisolt
