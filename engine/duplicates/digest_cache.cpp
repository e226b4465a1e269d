#include "engine/duplicates/digest_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <tuple>

#include "engine/core/checksum.h"
#include "engine/core/two_threads.h"
#include "engine/files/file_hash.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_range_reader.h"
#include "engine/platform/user_folders.h"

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

auto key_of(const Record& record)
{
    return std::make_tuple(record.device, record.inode, record.kind);
}

bool key_less(const Record& a, const Record& b)
{
    return key_of(a) < key_of(b);
}

bool stamped_as(const Record& record, const ContentStamp& stamp)
{
    return record.size == stamp.size && record.modified_ns == stamp.modified_ns &&
           record.changed_ns == stamp.changed_ns;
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

// Records read or written at a time: a few hundred kilobytes, however large the file.
constexpr std::size_t RECORDS_AT_A_TIME = 4096;

Header header_for(std::uint32_t generation, std::uint64_t records)
{
    Header header{};
    std::memcpy(header.magic, MAGIC, sizeof MAGIC);
    header.version = FORMAT_VERSION;
    header.generation = generation;
    header.records = records;
    header.record_size = sizeof(Record);
    return header;
}

} // namespace

/// One pass over the records of a cache file, in their order, checking them as they come:
/// the header, the order of the keys and, once the last record is read, the checksum and
/// that nothing follows it. A record handed out is only known good once whole() says so.
class DigestCache::RecordStream
{
public:
    /// Opens `file` and reads its header; good() is false when it is no cache file of this
    /// format (or cannot be read).
    explicit RecordStream(const std::string& file)
    {
        try {
            _reader = std::make_unique<FileRangeReader>(file, 0);
            if (_reader->read(&_header, sizeof _header) != sizeof _header)
                return;
        } catch (const std::exception&) {
            return;
        }
        _good = std::memcmp(_header.magic, MAGIC, sizeof MAGIC) == 0 && _header.version == FORMAT_VERSION &&
                _header.record_size == sizeof(Record) && _header.records <= MAX_RECORDS;
        _checksum.add(std::string_view(reinterpret_cast<const char*>(&_header), sizeof _header));
    }

    bool good() const { return _good; }
    const Header& header() const { return _header; }

    /// The next record, or nullptr at the end or when reading failed (see whole()).
    const Record* next()
    {
        if (!_good || _next == _header.records)
            return nullptr;
        if (_at == _buffer.size() && !_fill())
            return nullptr;
        const Record& record = _buffer[_at++];
        if (_next++ > 0 && !key_less(_last, record)) {
            _good = false; // out of order: damaged
            return nullptr;
        }
        _last = record;
        return &record;
    }

    /// After next() gave nullptr: whether every record was read, in order, with the right
    /// checksum and nothing after it.
    bool whole()
    {
        if (!_good || _next != _header.records || _ended)
            return _good && _ended;
        _ended = true;
        std::uint64_t stored = 0;
        char extra = 0;
        try {
            _good = _reader->read(&stored, sizeof stored) == sizeof stored && stored == _checksum.value() &&
                    _reader->read(&extra, 1) == 0;
        } catch (const std::exception&) {
            _good = false;
        }
        return _good;
    }

    /// The checksum of the file, once whole().
    std::uint64_t checksum() const { return _checksum.value(); }

private:
    bool _fill()
    {
        const std::size_t count = std::min<std::size_t>(RECORDS_AT_A_TIME, _header.records - _next);
        _buffer.resize(count);
        try {
            _good = _reader->read(_buffer.data(), count * sizeof(Record)) == count * sizeof(Record);
        } catch (const std::exception&) {
            _good = false;
        }
        if (_good)
            _checksum.add(std::string_view(reinterpret_cast<const char*>(_buffer.data()), count * sizeof(Record)));
        _at = 0;
        return _good;
    }

    std::unique_ptr<FileRangeReader> _reader;
    Header _header{};
    bool _good = false;
    bool _ended = false;
    Checksum _checksum;
    std::vector<Record> _buffer;
    std::size_t _at = 0;     // the next record of `_buffer`
    std::uint64_t _next = 0; // the number of the next record of the file
    Record _last;            // the record before
};

namespace {

/// Writes records through `append` in runs of RECORDS_AT_A_TIME, adding them to a checksum.
class RecordWriter
{
public:
    RecordWriter(const ContentAppender& append, Checksum& checksum) : _append(append), _checksum(checksum)
    {
        _buffer.reserve(RECORDS_AT_A_TIME);
    }

    bool put(const Record& record)
    {
        _buffer.push_back(record);
        return _buffer.size() < RECORDS_AT_A_TIME || flush();
    }

    bool flush()
    {
        const std::string_view bytes(reinterpret_cast<const char*>(_buffer.data()), _buffer.size() * sizeof(Record));
        _buffer.clear();
        _checksum.add(bytes);
        return _append(bytes);
    }

private:
    const ContentAppender& _append;
    Checksum& _checksum;
    std::vector<Record> _buffer;
};

} // namespace

DigestCache DigestCache::load(const fs::path& file)
{
    DigestCache cache;
    cache._generation = 1;
    if (file.empty())
        return cache;
    cache._file = file.native();
    RecordStream stream(cache._file);
    while (stream.next() != nullptr) {
    }
    if (!stream.whole()) {
        cache._file.clear();
        return cache;
    }
    cache._loaded = stream.header().records;
    cache._generation = stream.header().generation + 1;
    cache._checksum = stream.checksum();
    cache._met.assign(cache._loaded, false);
    return cache;
}

std::size_t DigestCache::loaded_records() const
{
    return _loaded;
}

std::unique_ptr<DigestCache::RecordStream> DigestCache::_stream() const
{
    if (_loaded == 0)
        return nullptr;
    auto stream = std::make_unique<RecordStream>(_file);
    // Another scan may have saved over the file since: a file of another scan counter or
    // size is not the one loaded (the checksum tells the rest once the pass is over).
    if (!stream->good() || stream->header().generation + 1 != _generation || stream->header().records != _loaded)
        return nullptr;
    return stream;
}

KnownDigests DigestCache::find(const ContentStamp& stamp)
{
    const Found found = find_all({stamp});
    KnownDigests known;
    known.whole = found.whole.front();
    if (!found.heads.empty())
        known.head = found.heads.front().second;
    return known;
}

DigestCache::Found DigestCache::find_all(const std::vector<ContentStamp>& stamps)
{
    Found found;
    found.whole.resize(stamps.size());
    const std::unique_ptr<RecordStream> stream = _stream();
    if (!stream)
        return found;
    // The files in record order, then both walked side by side.
    struct Key
    {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t index;
    };
    std::vector<Key> keys(stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        keys[i] = {stamps[i].identity.device, stamps[i].identity.inode, i};
    const auto by_identity = [](const Key& a, const Key& b) {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    };
    // A rescan of a large tree sorts a million keys: two threads sort a half each.
    constexpr std::size_t SHARED_FROM = 65'536;
    if (keys.size() < SHARED_FROM) {
        std::sort(keys.begin(), keys.end(), by_identity);
    } else {
        const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2);
        side_by_side([&] { std::sort(middle, keys.end(), by_identity); },
                     [&] { std::sort(keys.begin(), middle, by_identity); });
        std::inplace_merge(keys.begin(), middle, keys.end(), by_identity);
    }
    std::vector<std::size_t> met;
    auto key = keys.cbegin();
    std::size_t number = 0;
    for (const Record* record = stream->next(); record != nullptr; record = stream->next(), ++number) {
        const auto below = [record](const Key& k) {
            return k.device != record->device ? k.device < record->device : k.inode < record->inode;
        };
        while (key != keys.cend() && below(*key))
            ++key;
        // Every file of this identity (a file given twice too) against this record.
        for (auto same = key; same != keys.cend() && same->device == record->device && same->inode == record->inode;
             ++same) {
            const ContentStamp& stamp = stamps[same->index];
            if (!stamped_as(*record, stamp))
                continue;
            if (record->kind == WHOLE)
                found.whole[same->index] = record->digest;
            else if (stamp.size > static_cast<std::int64_t>(HASH_CHUNK_SIZE))
                found.heads.emplace_back(same->index, record->digest);
            else
                continue; // no head is kept for a small file
            met.push_back(number);
        }
    }
    if (!stream->whole() || stream->checksum() != _checksum)
        return Found{std::vector<std::optional<Sha256Digest>>(stamps.size()), {}};
    for (const std::size_t index : met)
        _met[index] = true;
    std::sort(found.heads.begin(), found.heads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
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

    // A first pass over the loaded records: a note of what is kept as it is only counts
    // the file as met, and what stays is counted for the header. Records met by this scan
    // always stay; the others while they are young enough and there is room.
    std::vector<bool> replaced(_loaded, false); // per loaded record: a note of the same key takes its place
    std::size_t met = 0;
    std::size_t young = 0;
    bool loaded_usable = false;
    if (const std::unique_ptr<RecordStream> stream = _stream()) {
        std::size_t next_note = 0;
        std::size_t kept_notes = 0;
        std::size_t number = 0;
        for (const Record* record = stream->next(); record != nullptr; record = stream->next(), ++number) {
            while (next_note < _noted.size() && key_less(_noted[next_note], *record))
                _noted[kept_notes++] = _noted[next_note++];
            if (next_note < _noted.size() && !key_less(*record, _noted[next_note])) {
                const Record& noted = _noted[next_note];
                if (stamped_as(
                        *record,
                        ContentStamp{{noted.device, noted.inode}, noted.size, noted.modified_ns, noted.changed_ns}) &&
                    record->digest == noted.digest) {
                    _met[number] = true; // nothing new: the loaded record stays, met
                } else {
                    replaced[number] = true;
                    _noted[kept_notes++] = noted;
                }
                ++next_note;
            }
            if (replaced[number])
                continue;
            if (_met[number])
                ++met;
            else if (_generation - record->last_seen < MAX_AGE)
                ++young;
        }
        while (next_note < _noted.size())
            _noted[kept_notes++] = _noted[next_note++];
        loaded_usable = stream->whole() && stream->checksum() == _checksum;
        if (loaded_usable)
            _noted.resize(kept_notes);
    }
    // Nothing new: the file stays as it is (records age only by scans that store something,
    // and a rescan of an unchanged tree writes nothing).
    if (_noted.empty())
        return {};
    if (_loaded > 0 && !loaded_usable)
        return {}; // another scan saved meanwhile: its file stays
    const bool keep_unmet = met + young + _noted.size() <= MAX_RECORDS;
    const std::uint64_t count = _noted.size() + met + (keep_unmet ? young : 0);

    if (const std::error_code error = make_private_file(file))
        return error;
    return write_file_atomically(file, [&](const ContentAppender& append) {
        Checksum checksum;
        const Header header = header_for(_generation, count);
        const std::string_view header_bytes(reinterpret_cast<const char*>(&header), sizeof header);
        checksum.add(header_bytes);
        if (!append(header_bytes))
            return false;
        RecordWriter out(append, checksum);
        std::size_t next_note = 0;
        std::uint64_t written = 0;
        const auto put = [&](const Record& record) {
            ++written;
            return out.put(record);
        };
        if (const std::unique_ptr<RecordStream> stream = _stream()) {
            std::size_t number = 0;
            for (const Record* record = stream->next(); record != nullptr; record = stream->next(), ++number) {
                while (next_note < _noted.size() && key_less(_noted[next_note], *record)) {
                    if (!put(_noted[next_note++]))
                        return false;
                }
                const bool stays =
                    !replaced[number] && (_met[number] || (keep_unmet && _generation - record->last_seen < MAX_AGE));
                if (!stays)
                    continue;
                Record copy = *record;
                if (_met[number])
                    copy.last_seen = _generation;
                if (!put(copy))
                    return false;
            }
            if (!stream->whole() || stream->checksum() != _checksum)
                return false; // changed under this pass
        }
        while (next_note < _noted.size()) {
            if (!put(_noted[next_note++]))
                return false;
        }
        if (written != count || !out.flush())
            return false;
        const std::uint64_t sum = checksum.value();
        return append(std::string_view(reinterpret_cast<const char*>(&sum), sizeof sum));
    });
}

fs::path default_digest_cache_file()
{
    const fs::path cache = user_folder("XDG_CACHE_HOME", ".cache");
    return cache.empty() ? cache : cache / "brisolt-files" / "duplicate-digests";
}

} // namespace brisolt
