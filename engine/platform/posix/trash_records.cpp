#include "engine/platform/trash_records.h"

#include <algorithm>
#include <glib.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/atomic_file.h"
#include "engine/platform/path_equality.h"
#include "engine/trash/trash_info.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Records are a few hundred bytes; anything much larger is not one.
constexpr std::uint64_t MAX_RECORD_BYTES = 64 * 1024;
/// Records written this long before the first sending are not read: a trash may hold
/// thousands, and a clock that differs a little between volumes still finds its own.
constexpr std::chrono::hours RECORD_MARGIN{1};
constexpr const char* RECORD_SUFFIX = ".trashinfo";

/// The top folder of the volume that a per-volume trash serves ("$topdir/.Trash/$uid" or
/// "$topdir/.Trash-$uid"); nullopt for the home trash.
std::optional<fs::path> volume_top_of(const fs::path& trash)
{
    const std::string uid = std::to_string(::getuid());
    if (trash.filename() == ".Trash-" + uid)
        return trash.parent_path();
    if (trash.filename() == uid && trash.parent_path().filename() == ".Trash")
        return trash.parent_path().parent_path();
    return std::nullopt;
}

/// The original path that a record of `trash` names: absolute as written in the home
/// trash, below the volume's top folder in a per-volume one.
std::optional<fs::path> recorded_original(const fs::path& trash, const std::string& recorded)
{
    fs::path original(recorded);
    if (original.is_relative()) {
        const std::optional<fs::path> top = volume_top_of(trash);
        if (!top)
            return std::nullopt;
        original = *top / original;
    }
    return absolute_normal_path(original);
}

fs::path record_of(const fs::path& in_trash)
{
    return in_trash.parent_path().parent_path() / "info" / (in_trash.filename().native() + RECORD_SUFFIX);
}

std::optional<TrashInfo> read_record(const fs::path& record)
{
    const SmallFile file = read_regular_file(record, MAX_RECORD_BYTES);
    if (file.status != SmallFileStatus::read)
        return std::nullopt;
    return parse_trash_info(file.bytes);
}

std::optional<dev_t> device_of(const fs::path& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_dev;
}

/// The highest folder above `folder` (itself included) on the device `device`: the top
/// of its volume.
fs::path volume_top(fs::path folder, dev_t device)
{
    while (folder.has_relative_path()) {
        const fs::path parent = folder.parent_path();
        if (device_of(parent) != device)
            break;
        folder = parent;
    }
    return folder;
}

/// One record found in a trash.
struct Record
{
    fs::path in_trash;
    std::string date;
    std::tuple<long long, long> written; ///< seconds and nanoseconds, to tell records of one second apart
    bool used = false;
};

/// The records found, by the path key of the original path they name.
using Records = std::unordered_map<std::string, std::vector<Record>>;

/// Adds the records of `trash` written since `since` (seconds since the epoch).
void read_trash(const fs::path& trash, long long since, Records& records)
{
    std::error_code error;
    fs::directory_iterator it(trash / "info", error);
    const std::string suffix = RECORD_SUFFIX;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat status
        {
        };
        if (::stat(it->path().c_str(), &status) != 0 || status.st_mtim.tv_sec < since)
            continue;
        const std::optional<TrashInfo> info = read_record(it->path());
        if (!info)
            continue;
        const std::optional<fs::path> original = recorded_original(trash, info->path);
        if (!original)
            continue;
        Record record{trash / "files" / name.substr(0, name.size() - suffix.size()),
                      info->deletion_date,
                      {status.st_mtim.tv_sec, status.st_mtim.tv_nsec}};
        records[path_key(*original)].push_back(std::move(record));
    }
}

/// The trash folders that may hold a file sent from `folder`: the home trash, and the
/// per-volume ones when the folder lies on another volume than the home trash.
std::vector<fs::path> trashes_for(const fs::path& folder, const fs::path& home_trash)
{
    std::vector<fs::path> trashes{home_trash};
    const std::optional<dev_t> device = device_of(folder);
    if (!device || device == device_of(home_trash))
        return trashes;
    const fs::path top = volume_top(folder, *device);
    const std::string uid = std::to_string(::getuid());
    trashes.push_back(top / ".Trash" / uid);
    trashes.push_back(top / (".Trash-" + uid));
    return trashes;
}

long long seconds_of(std::chrono::system_clock::time_point when)
{
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

/// The newest record not yet used that fits `sending`; marks it used.
std::optional<fs::path> take_record(const TrashSending& sending, Records& records)
{
    const auto found = records.find(path_key(absolute_normal_path(sending.original)));
    if (found == records.end())
        return std::nullopt;
    const std::string earliest = trash_deletion_date(seconds_of(sending.before));
    const std::string latest = trash_deletion_date(seconds_of(sending.after));
    Record* best = nullptr;
    for (Record& record : found->second) {
        if (record.used || record.date < earliest || record.date > latest)
            continue;
        if (!best || std::tie(record.date, record.written) > std::tie(best->date, best->written))
            best = &record;
    }
    if (!best)
        return std::nullopt;
    best->used = true;
    return best->in_trash;
}

} // namespace

std::vector<std::optional<fs::path>> locate_in_trash(const std::vector<TrashSending>& sent)
{
    if (sent.empty())
        return {};
    // The same place GIO puts the home trash ($XDG_DATA_HOME or ~/.local/share).
    const fs::path home_trash = fs::path(g_get_user_data_dir()) / "Trash";
    auto earliest = sent.front().before;
    std::unordered_map<std::string, std::vector<fs::path>> trashes_of_folder;
    std::unordered_set<std::string> trashes_read;
    for (const TrashSending& sending : sent) {
        earliest = std::min(earliest, sending.before);
        const fs::path folder = absolute_normal_path(sending.original).parent_path();
        auto [it, added] = trashes_of_folder.try_emplace(folder.native());
        if (added)
            it->second = trashes_for(folder, home_trash);
    }
    Records records;
    const long long since = seconds_of(earliest - RECORD_MARGIN);
    for (const auto& [folder, folder_trashes] : trashes_of_folder) {
        for (const fs::path& trash : folder_trashes) {
            if (trashes_read.insert(absolute_normal_path(trash).native()).second)
                read_trash(trash, since, records);
        }
    }
    std::vector<std::optional<fs::path>> located;
    located.reserve(sent.size());
    for (const TrashSending& sending : sent)
        located.push_back(take_record(sending, records));
    return located;
}

TrashedState trashed_state(const fs::path& in_trash, const fs::path& original)
{
    std::error_code error;
    if (!fs::is_directory(in_trash.parent_path(), error))
        return TrashedState::unreachable;
    if (!fs::exists(fs::symlink_status(in_trash, error)))
        return TrashedState::gone;
    const std::optional<TrashInfo> info = read_record(record_of(in_trash));
    if (!info)
        return TrashedState::gone;
    const std::optional<fs::path> recorded = recorded_original(in_trash.parent_path().parent_path(), info->path);
    return recorded && paths_equal(*recorded, absolute_normal_path(original)) ? TrashedState::present
                                                                              : TrashedState::gone;
}

std::error_code forget_trash_record(const fs::path& in_trash)
{
    std::error_code error;
    fs::remove(record_of(in_trash), error);
    return error;
}

} // namespace brisolt
