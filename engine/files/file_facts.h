#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/calendar_time.h"

namespace brisolt {

/// What batches may need to know about a file beyond its name.
struct FileFacts
{
    bool stated = false;                     ///< the file's status could be read
    std::int64_t modified_ns = 0;            ///< modification time, ns since 1970 (for ordering)
    std::optional<CalendarTime> modified;    ///< modification time in the local time zone
    std::uint64_t size = 0;                  ///< bytes (links followed)
    bool photo_read = false;                 ///< the photo metadata was looked for
    std::optional<CalendarTime> photo_taken; ///< when the photo was taken, when it says
};

/// Which facts a batch needs: reading a photo's metadata costs far more than a status.
struct FactNeeds
{
    bool status = false; ///< times and size
    bool photo = false;  ///< the photo's date (implies status, for the fallback)

    bool any() const { return status || photo; }
};

/// The facts of `file` that `needs` asks for; links followed. Never throws.
FileFacts read_file_facts(const std::filesystem::path& file, FactNeeds needs);

/// Facts read once per file and kept for later previews of the same batch, so that a
/// preview after every keystroke does not read every photo again. Thread-safe: a page
/// keeps one and hands it to previews computed on another thread. Paths are compared
/// exactly as given.
class FileFactsCache
{
public:
    /// The facts of `file` for `needs`, read now for what is not kept yet.
    FileFacts get(const std::filesystem::path& file, FactNeeds needs);
    /// get() of every file of `files`, in order, under one lock for the files already
    /// kept (a preview after every keystroke asks for thousands); what is not kept yet is
    /// read on two threads when there is much of it.
    std::vector<FileFacts> get_all(const std::vector<std::filesystem::path>& files, FactNeeds needs);
    /// Forgets everything (the batch's files changed on disk or in the list).
    void clear();

private:
    /// Whether a kept entry answers `needs`.
    struct Entry;
    static bool _answers(const Entry& entry, FactNeeds needs);
    /// Keeps what was read of `file` (a photo date read earlier stays when `facts` has
    /// none) and returns the kept facts. The caller holds the lock.
    const FileFacts& _keep(const std::filesystem::path& file, const FileFacts& facts, FactNeeds needs);

    struct Entry
    {
        FileFacts facts;
        bool has_status = false;
    };
    std::mutex _mutex;
    std::unordered_map<std::string, Entry> _entries; ///< by path bytes
};

} // namespace brisolt
