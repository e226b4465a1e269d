/*
 * Reads a file's status and photo date, and keeps them by path for later previews. Lookups and
 * updates of the kept entries happen under the mutex, while the reading itself happens outside it,
 * so a slow photo does not hold up other threads.
 */
#include "engine/files/file_facts.h"

#include "engine/core/two_threads.h"
#include "engine/files/photo_metadata.h"

#include <sys/stat.h>

namespace brisolt {
namespace {

/// Batches with at least this many files to read are read on two threads.
constexpr std::size_t SHARED_READ_FROM = 512;

void read_status(const std::filesystem::path& file, FileFacts& facts)
{
    struct stat status
    {
    };
    // On failure the facts keep their defaults: not stated, and no modification time, which
    // callers must test for.
    if (::stat(file.c_str(), &status) != 0)
        return;
    facts.stated = true;
    facts.size = static_cast<std::uint64_t>(status.st_size);
    // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2'000'000'005.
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
        // Set even when no date is found, so that the cache does not search the same photo again.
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
        if (found != _entries.end() && _answers(found->second, needs))
            return found->second.facts;
    }
    // Read outside the lock: a photo may take a while, and the values do not depend on
    // who reads them first.
    const FileFacts facts = read_file_facts(file, needs);
    const std::lock_guard lock(_mutex);
    return _keep(file, facts, needs);
}

const FileFacts& FileFactsCache::_keep(const std::filesystem::path& file, const FileFacts& facts, FactNeeds needs)
{
    Entry& entry = _entries[file.native()];
    if (needs.any()) {
        const bool photo_kept = entry.facts.photo_read;
        // Copied out before the entry is overwritten, because a read for the status alone carries
        // no photo date and would erase the one kept.
        const std::optional<CalendarTime> taken = entry.facts.photo_taken;
        entry.facts = facts;
        // Set even if the status could not be read: the failure is kept too, and is not retried
        // until clear().
        entry.has_status = true;
        if (!facts.photo_read && photo_kept) {
            entry.facts.photo_read = true;
            entry.facts.photo_taken = taken;
        }
    }
    return entry.facts;
}

bool FileFactsCache::_answers(const Entry& entry, FactNeeds needs)
{
    return (!needs.any() || entry.has_status) && (!needs.photo || entry.facts.photo_read);
}

std::vector<FileFacts> FileFactsCache::get_all(const std::vector<std::filesystem::path>& files, FactNeeds needs)
{
    std::vector<FileFacts> all(files.size());
    // Positions in `files`, not paths: if only files 1 and 4 of five are not kept, this holds {1,
    // 4} and read[1] belongs to file 4.
    std::vector<std::size_t> missing;
    {
        const std::lock_guard lock(_mutex);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto found = _entries.find(files[i].native());
            if (found != _entries.end() && _answers(found->second, needs))
                all[i] = found->second.facts;
            else
                missing.push_back(i);
        }
    }
    // The first preview of a batch reads every file: the status queries wait on the
    // system, so a second thread takes half of them.
    std::vector<FileFacts> read(missing.size());
    // Each half writes only its own elements of a vector sized beforehand, so the threads need no
    // lock here.
    in_two_halves(missing.size(), SHARED_READ_FROM, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            read[k] = read_file_facts(files[missing[k]], needs);
    });
    const std::lock_guard lock(_mutex);
    // A path listed twice is read twice; the later result replaces the earlier one in the cache.
    for (std::size_t k = 0; k < missing.size(); ++k)
        all[missing[k]] = _keep(files[missing[k]], read[k], needs);
    return all;
}

void FileFactsCache::clear()
{
    const std::lock_guard lock(_mutex);
    _entries.clear();
}

} // namespace brisolt
