/*
 * Digests a list of files one after the other, passing over what is not a regular file without a
 * report. A cancel ends the loop but keeps the digests already made, and the closing report still
 * follows.
 */
#include "engine/files/file_engine.h"

#include "engine/core/text_format.h"
#include "engine/files/file_hash.h"

namespace fs = std::filesystem;

namespace brisolt {

PathDigests FileEngine::compute_hashes(const std::vector<fs::path>& files, const std::string& algorithm)
{
    PathDigests digests;
    const auto total = static_cast<std::int64_t>(files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (_is_cancelled())
            break;
        const fs::path& file = files[index];
        std::error_code error;
        if (!fs::is_regular_file(file, error))
            continue;
        _report_progress(static_cast<std::int64_t>(index), total, display_text(file.filename().native()));
        try {
            // The right side is evaluated before the map is indexed, so a digest that throws
            // leaves no empty entry behind.
            digests[file] = compute_file_hash(file, algorithm, HASH_CHUNK_SIZE, cancel_event().get());
        } catch (const std::exception&) {
            // Unreadable, vanished or interrupted: the file is simply not in the map.
        }
    }
    _report_progress(total, total);
    return digests;
}

} // namespace brisolt
