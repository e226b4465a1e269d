#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/files/sha256_stream.h"
#include "engine/platform/file_identity.h"

namespace brisolt {

/// What a file looked like when its content was read: a digest kept for it holds while the
/// same file (device, inode) still has the same size, modification and change times.
struct ContentStamp
{
    FileIdentity identity;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const ContentStamp& other) const
    {
        return identity == other.identity && size == other.size && modified_ns == other.modified_ns &&
               changed_ns == other.changed_ns;
    }
};

/// What is known of one file's content.
struct KnownDigests
{
    std::optional<Sha256Digest> whole; // SHA-256 of the whole content
    std::optional<Sha256Digest> head;  // SHA-256 of the first HASH_CHUNK_SIZE bytes (files larger than that)
};

/// Content digests kept between duplicate scans, per file identity, in one compact binary
/// file: a header (magic, format version, scan counter, record counts), fixed-size records
/// sorted by identity, and a checksum of everything before it. The records are never held
/// in memory whole: lookups and saving stream through the file in record order, a few
/// hundred kilobytes at a time, checking the order and the checksum as they go.
///
/// A record answers only for the stamp it was taken with, so a file that changed (or a new
/// file that took a gone file's inode) is never answered for. A file that cannot be read,
/// is not a regular file, is damaged, cut short or of another format version is ignored
/// as if there were none, and the next save replaces it; so is a file that another scan
/// replaced since this one loaded it (its save then leaves that scan's file alone). Records
/// of files that a scan did not meet are kept for MAX_AGE scans (counting the scans that
/// stored something new), and when there would be more than MAX_RECORDS records only those
/// met by the last scan are kept, so the file cannot grow without bound.
///
/// Not thread-safe; one per scan.
class DigestCache
{
public:
    static constexpr std::uint32_t MAX_AGE = 8;
    static constexpr std::size_t MAX_RECORDS = 4'000'000;

    /// An empty cache.
    DigestCache() = default;

    /// The cache kept in `file`; empty when there is none or it cannot be used.
    static DigestCache load(const std::filesystem::path& file);

    /// What is kept for the file as stamped; nothing when nothing is kept, or the file
    /// changed since. What is found counts as met by this scan. One pass over the file per
    /// call: for a few files; many are looked up with find_all().
    KnownDigests find(const ContentStamp& stamp);

    /// What is kept for many files at once, as find() tells of each, found in one pass over
    /// the records in their order instead of a search per file.
    struct Found
    {
        std::vector<std::optional<Sha256Digest>> whole;          // one per stamp
        std::vector<std::pair<std::size_t, Sha256Digest>> heads; // (stamp index, first-chunk digest), in index order
    };
    Found find_all(const std::vector<ContentStamp>& stamps);

    /// Notes what this scan knows of a file besides what find() gave for it: a note of what
    /// is kept already only counts the file as met (when saving). A file noted twice keeps
    /// the last note.
    void note(const ContentStamp& stamp, const KnownDigests& digests);

    /// Makes room for `count` notes that find no record as they are (spares growing the
    /// notes when many files are new).
    void reserve_notes(std::size_t count);

    /// Writes the loaded records (those still young enough) and the noted ones to `file`:
    /// atomically (a temporary in its folder, then renamed over it), readable by the owner
    /// only, its folder created (owner only) when missing. Writes nothing when every note
    /// matched a loaded record. Returns the system's error when it could not be written;
    /// the old file then stays as it was.
    std::error_code save(const std::filesystem::path& file);

    /// Records loaded (0 when the file was missing or unusable).
    std::size_t loaded_records() const;

    /// One digest of one file as the cache file holds it.
    struct Record
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified_ns = 0;
        std::int64_t changed_ns = 0;
        std::uint32_t last_seen = 0; // the number of the last scan that met the file
        std::uint32_t kind = 0;      // WHOLE or HEAD
        Sha256Digest digest{};
    };

private:
    class RecordStream;

    /// A new pass over the records of the file loaded; null when it is not there any more
    /// as it was loaded.
    std::unique_ptr<RecordStream> _stream() const;
    void _note(const ContentStamp& stamp, std::uint32_t kind, const Sha256Digest& digest);

    std::string _file;             // the file loaded, as the system names it; empty when there was none
    std::size_t _loaded = 0;       // records in it (0 when it was missing or unusable)
    std::uint32_t _generation = 0; // the number of this scan: one more than the loaded file's
    std::uint64_t _checksum = 0;   // the loaded file's checksum: it is still the same file while this matches
    std::vector<bool> _met;        // per loaded record: met by this scan
    std::vector<Record> _noted;    // what this scan noted
};

/// Where the window and brisolt-scan keep duplicate digests: "duplicate-digests" in the
/// "brisolt-files" folder of $XDG_CACHE_HOME, or of ~/.cache when that is unset or not an
/// absolute path; an empty path when neither is known.
std::filesystem::path default_digest_cache_file();

} // namespace brisolt
