#include "engine/duplicates/digest_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <tuple>

#include "engine/files/file_hash.h"
#include "engine/platform/atomic_file.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr char MAGIC[8] = {'B', 'F', 'D', 'I', 'G', 'E', 'S', 'T'};
constexpr std::uint32_t FORMAT_VERSION = 1;
constexpr std::uint32_t WHOLE = 0;
constexpr std::uint32_t HEAD = 1;
constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

struct Header
{
    char magic[8];
    std::uint32_t version;
    std::uint32_t generation; // scans saved into this file so far
    std::uint64_t records;
    std::uint64_t record_size;
};

using Record = DigestCache::Record;
static_assert(sizeof(Header) == 32, "the header has no padding");
static_assert(sizeof(Record) == 80, "a record has no padding");
constexpr std::size_t CHECKSUM_SIZE = sizeof(std::uint64_t);

/// A 64-bit checksum of byte runs, word by word: enough to tell a damaged or cut file, and
/// fast on a file of a few hundred megabytes.
class Checksum
{
public:
    void add(std::string_view bytes)
    {
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            _mix(word);
        }
        for (; i < bytes.size(); ++i)
            _mix(static_cast<unsigned char>(bytes[i]));
    }
    std::uint64_t value() const { return _value; }

private:
    void _mix(std::uint64_t word)
    {
        _value = (_value ^ word) * 0x100000001b3ULL;
        _value ^= _value >> 29;
    }

    std::uint64_t _value = 0xcbf29ce484222325ULL;
};

auto key_of(const Record& record)
{
    return std::make_tuple(record.device, record.inode, record.kind);
}

bool key_less(const Record& a, const Record& b)
{
    return key_of(a) < key_of(b);
}

std::size_t record_offset(std::size_t index)
{
    return sizeof(Header) + index * sizeof(Record);
}

std::tuple<std::uint64_t, std::uint64_t, std::uint32_t> key_at(const std::string& bytes, std::size_t index)
{
    const char* record = bytes.data() + record_offset(index);
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t kind = 0;
    std::memcpy(&device, record + offsetof(Record, device), sizeof device);
    std::memcpy(&inode, record + offsetof(Record, inode), sizeof inode);
    std::memcpy(&kind, record + offsetof(Record, kind), sizeof kind);
    return {device, inode, kind};
}

Record record_at(const std::string& bytes, std::size_t index)
{
    Record record;
    std::memcpy(&record, bytes.data() + record_offset(index), sizeof(Record));
    return record;
}

bool stamped_as(const Record& record, const ContentStamp& stamp)
{
    return record.size == stamp.size && record.modified_ns == stamp.modified_ns &&
           record.changed_ns == stamp.changed_ns;
}

/// Whether `bytes` is a whole cache file of this format, records in strict key order.
bool well_formed(const std::string& bytes, Header& header)
{
    if (bytes.size() < sizeof(Header) + CHECKSUM_SIZE)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, MAGIC, sizeof MAGIC) != 0 || header.version != FORMAT_VERSION ||
        header.record_size != sizeof(Record) || header.records > DigestCache::MAX_RECORDS ||
        bytes.size() != sizeof(Header) + header.records * sizeof(Record) + CHECKSUM_SIZE)
        return false;
    Checksum checksum;
    checksum.add(std::string_view(bytes.data(), bytes.size() - CHECKSUM_SIZE));
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - CHECKSUM_SIZE, CHECKSUM_SIZE);
    if (stored != checksum.value())
        return false;
    for (std::size_t i = 1; i < header.records; ++i) {
        if (!key_less(record_at(bytes, i - 1), record_at(bytes, i)))
            return false;
    }
    return true;
}

std::string_view view_of(const Record* first, std::size_t count)
{
    return {reinterpret_cast<const char*>(first), count * sizeof(Record)};
}

std::string_view view_of(const std::string& bytes, std::size_t first, std::size_t count)
{
    return std::string_view(bytes).substr(record_offset(first), count * sizeof(Record));
}

/// Makes sure `file` is there and readable by its owner only before digests are written:
/// a rewrite keeps the permission bits of the file it replaces. A folder made for it is
/// the owner's only too.
std::error_code make_private_file(const fs::path& file)
{
    std::error_code error;
    if (fs::create_directories(file.parent_path(), error))
        fs::permissions(file.parent_path(), fs::perms::owner_all, error);
    if (error)
        return error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (status.type() != fs::file_type::not_found)
        return fs::status_known(status) ? std::error_code{} : error;
    std::ofstream(file, std::ios::binary | std::ios::app).close(); // empty: nothing to hide yet
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, error);
    return error;
}

} // namespace

DigestCache DigestCache::load(const fs::path& file)
{
    DigestCache cache;
    cache._generation = 1;
    if (file.empty())
        return cache;
    SmallFile read = read_regular_file(file, sizeof(Header) + MAX_RECORDS * sizeof(Record) + CHECKSUM_SIZE);
    Header header{};
    if (read.status != SmallFileStatus::read || !well_formed(read.bytes, header))
        return cache;
    cache._bytes = std::move(read.bytes);
    cache._loaded = header.records;
    cache._generation = header.generation + 1;
    return cache;
}

std::size_t DigestCache::loaded_records() const
{
    return _loaded;
}

std::size_t DigestCache::_find(const FileIdentity& identity, std::uint32_t kind) const
{
    // Only the keys are read while searching: a whole record is five times as many bytes.
    const auto wanted = std::make_tuple(identity.device, identity.inode, kind);
    std::size_t low = 0;
    std::size_t high = _loaded;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (key_at(_bytes, middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == _loaded || wanted < key_at(_bytes, low))
        return NOT_FOUND;
    return low;
}

KnownDigests DigestCache::find(const ContentStamp& stamp)
{
    KnownDigests known;
    for (const std::uint32_t kind : {WHOLE, HEAD}) {
        if (kind == HEAD && stamp.size <= static_cast<std::int64_t>(HASH_CHUNK_SIZE))
            break; // a small file's head is its whole content: no head is kept for it
        const std::size_t index = _find(stamp.identity, kind);
        if (index == NOT_FOUND)
            continue;
        const Record record = record_at(_bytes, index);
        if (!stamped_as(record, stamp))
            continue;
        (kind == WHOLE ? known.whole : known.head) = record.digest;
        _mark_met(index);
    }
    return known;
}

DigestCache::Found DigestCache::find_all(const std::vector<ContentStamp>& stamps)
{
    Found found;
    found.whole.resize(stamps.size());
    if (_loaded == 0)
        return found;
    // The files in record order, then both lists walked side by side.
    struct Key
    {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t index;
    };
    std::vector<Key> keys(stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        keys[i] = {stamps[i].identity.device, stamps[i].identity.inode, i};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    });
    std::size_t next = 0; // the first record not below the current file
    for (const Key& key : keys) {
        const auto wanted = std::make_tuple(key.device, key.inode, WHOLE);
        while (next < _loaded && key_at(_bytes, next) < wanted)
            ++next;
        const ContentStamp& stamp = stamps[key.index];
        for (std::size_t r = next; r < _loaded; ++r) {
            const Record record = record_at(_bytes, r);
            if (record.device != key.device || record.inode != key.inode)
                break;
            if (!stamped_as(record, stamp))
                continue;
            if (record.kind == WHOLE)
                found.whole[key.index] = record.digest;
            else if (stamp.size > static_cast<std::int64_t>(HASH_CHUNK_SIZE))
                found.heads.emplace_back(key.index, record.digest);
            else
                continue; // no head is kept for a small file
            _mark_met(r);
        }
    }
    std::sort(found.heads.begin(), found.heads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

void DigestCache::_mark_met(std::size_t index)
{
    // Met again unchanged: only its age changes, where it lies.
    std::memcpy(_bytes.data() + record_offset(index) + offsetof(Record, last_seen), &_generation, sizeof _generation);
}

void DigestCache::reserve_notes(std::size_t count)
{
    _noted.reserve(count);
}

void DigestCache::note(const ContentStamp& stamp, const KnownDigests& digests)
{
    if (digests.whole)
        _note(stamp, WHOLE, *digests.whole);
    if (digests.head)
        _note(stamp, HEAD, *digests.head);
}

void DigestCache::_note(const ContentStamp& stamp, std::uint32_t kind, const Sha256Digest& digest)
{
    const std::size_t index = _find(stamp.identity, kind);
    if (index != NOT_FOUND) {
        const Record loaded = record_at(_bytes, index);
        if (stamped_as(loaded, stamp) && loaded.digest == digest) {
            _mark_met(index);
            return;
        }
    }
    Record record;
    record.device = stamp.identity.device;
    record.inode = stamp.identity.inode;
    record.size = stamp.size;
    record.modified_ns = stamp.modified_ns;
    record.changed_ns = stamp.changed_ns;
    record.last_seen = _generation;
    record.kind = kind;
    record.digest = digest;
    _noted.push_back(record);
}

std::error_code DigestCache::save(const fs::path& file)
{
    // Nothing new: the file stays as it is (records age only by scans that store something,
    // and a rescan of an unchanged tree writes nothing).
    if (_noted.empty())
        return {};
    // The last note of a file wins. The notes are sorted where they lie, their order of
    // arrival kept for the while in `last_seen` (a stable sort would need a copy of them all).
    for (std::size_t i = 0; i < _noted.size(); ++i)
        _noted[i].last_seen = static_cast<std::uint32_t>(i);
    std::sort(_noted.begin(), _noted.end(), [](const Record& a, const Record& b) {
        return std::make_tuple(a.device, a.inode, a.kind, a.last_seen) <
               std::make_tuple(b.device, b.inode, b.kind, b.last_seen);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _noted.size(); ++i) {
        if (i + 1 < _noted.size() && !key_less(_noted[i], _noted[i + 1]))
            continue;
        _noted[kept] = _noted[i];
        _noted[kept++].last_seen = _generation;
    }
    _noted.resize(kept);

    // Records met by this scan always stay; the others while they are young enough and
    // there is room.
    std::size_t unmet = 0;
    std::size_t met = _noted.size();
    for (std::size_t i = 0; i < _loaded; ++i) {
        const std::uint32_t seen = record_at(_bytes, i).last_seen;
        if (seen == _generation)
            ++met;
        else if (_generation - seen < MAX_AGE)
            ++unmet;
    }
    const bool keep_unmet = met + unmet <= MAX_RECORDS;

    std::vector<std::string_view> pieces;
    Header header{};
    std::memcpy(header.magic, MAGIC, sizeof MAGIC);
    header.version = FORMAT_VERSION;
    header.generation = _generation;
    header.record_size = sizeof(Record);
    pieces.emplace_back(reinterpret_cast<const char*>(&header), sizeof header);

    // Merge the loaded records that stay with the noted ones, in key order; a noted record
    // replaces a loaded one of the same key. Runs are written where they lie.
    std::uint64_t count = 0;
    const auto add_noted = [&](std::size_t first, std::size_t length) {
        if (length > 0)
            pieces.push_back(view_of(_noted.data() + first, length));
        count += length;
    };
    const auto add_loaded = [&](std::size_t first, std::size_t length) {
        if (length > 0)
            pieces.push_back(view_of(_bytes, first, length));
        count += length;
    };
    std::size_t j = 0;
    std::size_t run_start = 0;
    std::size_t run_length = 0;
    for (std::size_t i = 0; i < _loaded; ++i) {
        const Record loaded = record_at(_bytes, i);
        const std::size_t before = j;
        while (j < _noted.size() && key_less(_noted[j], loaded))
            ++j;
        const bool replaced = j < _noted.size() && !key_less(loaded, _noted[j]);
        const bool stays =
            !replaced && (loaded.last_seen == _generation || (keep_unmet && _generation - loaded.last_seen < MAX_AGE));
        if (j > before || !stays) {
            add_loaded(run_start, run_length);
            run_length = 0;
            add_noted(before, j - before);
        }
        if (stays) {
            if (run_length == 0)
                run_start = i;
            ++run_length;
        }
    }
    add_loaded(run_start, run_length);
    add_noted(j, _noted.size() - j);
    header.records = count;

    Checksum checksum;
    for (const std::string_view piece : pieces)
        checksum.add(piece);
    const std::uint64_t sum = checksum.value();
    pieces.emplace_back(reinterpret_cast<const char*>(&sum), sizeof sum);

    if (const std::error_code error = make_private_file(file))
        return error;
    return write_file_atomically(file, pieces);
}

fs::path default_digest_cache_file()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path folder;
    if (cache && fs::path(cache).is_absolute())
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        folder = fs::path(home) / ".cache";
    else
        return {};
    return folder / "brisolt-files" / "duplicate-digests";
}

} // namespace brisolt
