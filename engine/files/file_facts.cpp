#include "engine/files/file_facts.h"

#include "engine/files/photo_metadata.h"

#include <sys/stat.h>

namespace brisolt {
namespace {

void read_status(const std::filesystem::path& file, FileFacts& facts)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0)
        return;
    facts.stated = true;
    facts.size = static_cast<std::uint64_t>(status.st_size);
    facts.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    facts.modified = local_calendar_time(status.st_mtim.tv_sec);
}

} // namespace

FileFacts read_file_facts(const std::filesystem::path& file, FactNeeds needs)
{
    FileFacts facts;
    if (needs.any())
        read_status(file, facts);
    if (needs.photo) {
        facts.photo_read = true;
        facts.photo_taken = read_photo_time(file);
    }
    return facts;
}

FileFacts FileFactsCache::get(const std::filesystem::path& file, FactNeeds needs)
{
    {
        const std::lock_guard lock(_mutex);
        const auto found = _entries.find(file.native());
        if (found != _entries.end() && (!needs.any() || found->second.has_status) &&
            (!needs.photo || found->second.facts.photo_read))
            return found->second.facts;
    }
    // Read outside the lock: a photo may take a while, and the values do not depend on
    // who reads them first.
    const FileFacts facts = read_file_facts(file, needs);
    const std::lock_guard lock(_mutex);
    Entry& entry = _entries[file.native()];
    if (needs.any()) {
        const bool photo_kept = entry.facts.photo_read;
        const std::optional<CalendarTime> taken = entry.facts.photo_taken;
        entry.facts = facts;
        entry.has_status = true;
        if (!facts.photo_read && photo_kept) {
            entry.facts.photo_read = true;
            entry.facts.photo_taken = taken;
        }
    }
    return entry.facts;
}

void FileFactsCache::clear()
{
    const std::lock_guard lock(_mutex);
    _entries.clear();
}

} // namespace brisolt
