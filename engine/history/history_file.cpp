#include "engine/history/history_file.h"

#include <chrono>
#include <string>

#include "engine/history/history_json.h"
#include "engine/history/history_stamp.h"
#include "engine/platform/no_replace_rename.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

HistoryFileStatus status_of(SmallFileStatus status)
{
    switch (status) {
    case SmallFileStatus::read:
        return HistoryFileStatus::loaded;
    case SmallFileStatus::missing:
        return HistoryFileStatus::missing;
    case SmallFileStatus::not_regular:
        return HistoryFileStatus::not_a_file;
    default:
        return HistoryFileStatus::unreadable;
    }
}

} // namespace

HistoryLoad load_history_file(const fs::path& file, std::uint64_t max_bytes) noexcept
{
    HistoryLoad load;
    try {
        SmallFile read = read_regular_file(file, max_bytes);
        load.status = status_of(read.status);
        if (load.status != HistoryFileStatus::loaded)
            return load;
        auto record = parse_history(read.bytes);
        if (!record) {
            load.status = HistoryFileStatus::unreadable;
            return load;
        }
        load.record = std::move(*record);
        load.stamp = read.stamp;
        return load;
    } catch (const std::exception&) {
        HistoryLoad failed;
        failed.status = HistoryFileStatus::unreadable;
        return failed;
    }
}

std::error_code set_aside_history_file(const fs::path& file) noexcept
{
    try {
        std::error_code error;
        const fs::path target = resolve_symlinks(file, error);
        if (error)
            return error;
        const fs::file_status status = fs::symlink_status(target, error);
        if (status.type() == fs::file_type::not_found)
            return {};
        if (error)
            return error;
        if (!fs::is_regular_file(status))
            return std::make_error_code(std::errc::invalid_argument);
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

fs::path history_lock_file(const fs::path& file)
{
    std::error_code error;
    fs::path target = resolve_symlinks(file, error);
    if (error)
        target = file;
    fs::path lock = target;
    lock.replace_filename("." + target.filename().native() + ".lock");
    return lock;
}

} // namespace brisolt
