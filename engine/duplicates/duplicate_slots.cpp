/*
 * Works out digests of same-size files in rounds and drops a file from further reading once no
 * other matches it. FileDigester reads one round and leaves the result in the candidates' slots
 * and `_values`; DuplicateSlots then compares those values, splits the cohort and names the
 * cohorts due for another round. The caller reports each first round through
 * first_round_finished(), resolves the bucket once that returns it, and then alternates
 * read_cohort_round() and resolve_cohort() until no cohort is left. Reading runs outside the
 * caller's lock, since a job writes only its own candidates' slots, while the steps between rounds
 * change lists that all jobs share.
 */
#include "engine/duplicates/duplicate_slots.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "engine/duplicates/range_comparison.h"
#include "engine/files/file_hash.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Marks a bucket without heads in `_head_base`; 0 would not do, as it is where the first bucket
// with heads starts.
constexpr std::size_t NO_HEAD = static_cast<std::size_t>(-1);

// Helper threads add to this while they read, without the schedule's lock, so it is atomic.
// Relaxed order is enough because no other data is published through it.
std::atomic<std::uint64_t> bytes_read{0};

void count_read(std::uint64_t bytes)
{
    bytes_read.fetch_add(bytes, std::memory_order_relaxed);
}

/// Bytes read by the round that starts at byte `fed` (after the first chunk). Files that
/// only start alike usually part within the next few kilobytes; real copies must be read to
/// the end anyway, in rounds growing eightfold so that only a few are needed.
std::uint64_t round_length(std::uint64_t fed)
{
    // The length follows from `fed` alone, so every member of a cohort gets the same stretch
    // without storing a round number. With 64 KiB chunks, `fed` 65536 gives 4096; 69632 takes one
    // turn of the loop and gives 32768; 102400 takes two and gives 262144.
    std::uint64_t length = 4096;
    for (std::uint64_t end = HASH_CHUNK_SIZE + length; end < fed + length; end += length)
        length *= 8;
    return length;
}

} // namespace

std::uint64_t content_bytes_read()
{
    return bytes_read.load(std::memory_order_relaxed);
}

DuplicateSlots::DuplicateSlots(const std::vector<HashCandidate>& candidates, const PathStore& paths,
                               const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event,
                               bool screen_first_chunk, const HashingRequests& requests)
    : _candidates(candidates), _paths(paths), _bucket_ends(bucket_ends), _cancel_event(cancel_event),
      _screen(screen_first_chunk), _read_whole(requests.read_whole), _slots(candidates.size()),
      _values(candidates.size()), _cohorts(bucket_ends.size())
{
    // Files of one bucket share their size: a bucket's files are all larger than a chunk,
    // or none is, so heads are kept bucket by bucket.
    if (requests.keep_heads) {
        std::size_t heads = 0;
        // `_heads` has room only for buckets of large files, packed together. With bucket ends {2,
        // 5} and only the second bucket large, the bases are {NO_HEAD, 0}, and candidate 4 has its
        // head at 0 + (4 - 2) = 2.
        _head_base.assign(bucket_ends.size(), NO_HEAD);
        for (std::size_t b = 0; b < bucket_ends.size(); ++b) {
            if (bucket_end(b) > bucket_begin(b) &&
                candidates[bucket_begin(b)].size > static_cast<std::int64_t>(HASH_CHUNK_SIZE)) {
                _head_base[b] = heads;
                heads += bucket_end(b) - bucket_begin(b);
            }
        }
        _heads.resize(heads);
    }
    for (std::size_t b = 0; b < bucket_ends.size(); ++b) {
        Cohort& cohort = _cohorts[b];
        for (std::size_t i = bucket_begin(b); i < bucket_end(b); ++i) {
            cohort.members.push_back(i);
            // Until its bucket is resolved, a slot's cohort number is also its bucket number;
            // _screens() and _head_of() rely on this.
            _slots[i].cohort = static_cast<std::uint32_t>(b);
        }
        cohort.left = cohort.members.size();
    }
}

std::uint64_t DuplicateSlots::first_round_size(std::size_t index) const
{
    // A negative size counts as 0; cast directly to unsigned it would become a huge number and
    // fill a batch by itself.
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(_candidates[index].size, 0));
    return _screens(index) ? std::min<std::uint64_t>(size, HASH_CHUNK_SIZE) : size;
}

bool DuplicateSlots::_screens(std::size_t index) const
{
    const std::size_t bucket = _slots[index].cohort;
    // An empty `_read_whole` means that no bucket asked for whole reads, so it must not be indexed
    // then.
    return _screen && (_read_whole.empty() || !_read_whole[bucket]);
}

std::optional<Sha256Digest>* DuplicateSlots::_head_of(std::size_t index)
{
    if (_head_base.empty())
        return nullptr;
    const std::size_t bucket = _slots[index].cohort;
    if (_head_base[bucket] == NO_HEAD)
        return nullptr;
    return &_heads[_head_base[bucket] + (index - bucket_begin(bucket))];
}

// Call once: `_heads` is emptied here while `_head_base` keeps its positions. Candidates that
// failed, or ended before a head was taken, hold nothing and are skipped.
std::vector<std::pair<std::size_t, Sha256Digest>> DuplicateSlots::take_heads()
{
    std::vector<std::pair<std::size_t, Sha256Digest>> heads;
    for (std::size_t b = 0; b < _head_base.size(); ++b) {
        if (_head_base[b] == NO_HEAD)
            continue;
        for (std::size_t i = bucket_begin(b); i < bucket_end(b); ++i) {
            if (const auto& head = _heads[_head_base[b] + (i - bucket_begin(b))])
                heads.emplace_back(i, *head);
        }
    }
    _heads.clear();
    return heads;
}

std::uint64_t DuplicateSlots::cohort_round_size(std::size_t cohort) const
{
    const Cohort& members = _cohorts[cohort];
    // Members of a cohort have read equally far, so the first one speaks for all. Three files that
    // have read just their first chunk give 4096 * 3 = 12288, even if they end sooner.
    return round_length(_slots[members.members.front()].fed) * members.members.size();
}

void DuplicateSlots::_note_if_finished(std::size_t index)
{
    Slot& slot = _slots[index];
    // PENDING and PARTIAL files may still be read. `noted` keeps a file from being reported twice,
    // as one that ended in its first round passes here again when its bucket is resolved.
    if (slot.noted || slot.state == State::PENDING || slot.state == State::PARTIAL)
        return;
    slot.noted = true;
    _finished.push_back(index);
}

void DuplicateSlots::take_finished(std::vector<std::size_t>& finished)
{
    finished.insert(finished.end(), _finished.begin(), _finished.end());
    _finished.clear();
}

std::optional<std::size_t> DuplicateSlots::first_round_finished(std::size_t index)
{
    _note_if_finished(index);
    const std::size_t cohort = _slots[index].cohort;
    // The cohort is still the bucket here, because a bucket is resolved only after this count
    // reaches 0.
    if (--_cohorts[cohort].left == 0)
        return cohort;
    return std::nullopt;
}

std::vector<std::size_t> DuplicateSlots::resolve_cohort(std::size_t cohort)
{
    // Readable members ordered by the digest of what was read of them, so that files still
    // alike sit side by side.
    const std::vector<std::size_t> members = std::move(_cohorts[cohort].members);
    std::vector<std::size_t> readable;
    for (std::size_t i : members) {
        if (_slots[i].state == State::DONE || _slots[i].state == State::PARTIAL)
            readable.push_back(i);
    }
    _cohorts[cohort].members = {};
    _cohorts[cohort].stream.reset();
    std::stable_sort(readable.begin(), readable.end(),
                     [&](std::size_t a, std::size_t b) { return _values[a] < _values[b]; });
    std::vector<std::size_t> next;
    for (std::size_t k = 0; k < readable.size();) {
        // [k, end) is one run of equal digests. Values A, B, B, C make three runs: the two B files
        // go on together, while A and C, if PARTIAL, are settled. A DONE file counts towards the
        // run but needs no further round.
        std::size_t end = k + 1;
        while (end < readable.size() && _values[readable[end]] == _values[readable[k]])
            ++end;
        Cohort alike;
        for (std::size_t j = k; j < end; ++j) {
            Slot& slot = _slots[readable[j]];
            if (slot.state != State::PARTIAL)
                continue;
            if (end - k == 1)
                slot.state = State::SETTLED;
            else
                alike.members.push_back(readable[j]);
            // Alike files share one digest so far; the first one kept serves them all.
            if (slot.stream && !alike.stream && end - k > 1)
                alike.stream = std::move(slot.stream);
            slot.stream.reset();
        }
        k = end;
        if (alike.members.empty())
            continue;
        // A file that followed its leader sits beside it, so the leader's digest is here.
        if (!alike.stream)
            throw std::logic_error("files alike so far without their digest");
        std::sort(alike.members.begin(), alike.members.end());
        for (std::size_t i : alike.members)
            _slots[i].cohort = static_cast<std::uint32_t>(_cohorts.size());
        // The size before the push is the new cohort's index, the same number just written to its
        // members' slots.
        next.push_back(_cohorts.size());
        _cohorts.push_back(std::move(alike));
    }
    // Goes through `members`, not `readable`, so that files which failed in this round are noted
    // as well.
    for (std::size_t i : members)
        _note_if_finished(i);
    return next;
}

std::vector<std::optional<Sha256Digest>> DuplicateSlots::take_digests()
{
    // The slots go before the digests are copied out, so that both are never held at once.
    std::vector<bool> done(_slots.size());
    for (std::size_t i = 0; i < _slots.size(); ++i)
        done[i] = _slots[i].state == State::DONE;
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<Slot>().swap(_slots);
    std::vector<std::optional<Sha256Digest>> digests(done.size());
    for (std::size_t i = 0; i < done.size(); ++i) {
        if (done[i])
            digests[i] = _values[i];
    }
    std::vector<Sha256Digest>().swap(_values);
    return digests;
}

FileDigester::FileDigester(DuplicateSlots& slots)
    : _slots(slots), _buffer(HASH_CHUNK_SIZE), _other_buffer(HASH_CHUNK_SIZE)
{
}

const std::string& FileDigester::_path_of(std::size_t index, std::string& out) const
{
    _slots._paths.path_of(_slots._candidates[index].path(), out);
    return out;
}

void FileDigester::read_first_round(std::size_t index)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    const bool large = _slots._candidates[index].size > static_cast<std::int64_t>(HASH_CHUNK_SIZE);
    const bool screen = _slots._screens(index) && large;
    std::optional<Sha256Digest>* head = _slots._head_of(index);
    // A head is wanted of a file read whole too: its first chunk is read on its own first.
    const std::uint64_t limit = screen || head ? HASH_CHUNK_SIZE : 0;
    // The stream is shared by all first rounds of this thread, so what the previous file left,
    // even after a failed read, has to go first.
    _scratch.reset();
    bool ended = false;
    try {
        const std::string& path = _path_of(index, _path);
        ended = feed_file(_scratch, path, 0, limit, slot.fed, _slots._cancel_event, _buffer.data(), _buffer.size());
        // The head is finished on a clone, so that `_scratch` can go on with the rest of the file.
        if (head && !ended)
            *head = _scratch.clone().finish();
        if (head && !ended && !screen)
            ended =
                feed_file(_scratch, path, slot.fed, 0, slot.fed, _slots._cancel_event, _buffer.data(), _buffer.size());
    } catch (const fs::filesystem_error&) {
        count_read(slot.fed);
        slot.state = DuplicateSlots::State::FAILED;
        // The head may already be set when the second read fails; an unreadable file must not keep
        // one.
        if (head)
            head->reset();
        return;
    }
    count_read(slot.fed);
    // Only a file that may need another round keeps a digest of its own.
    if (!ended)
        slot.stream = _scratch.clone();
    // Comes after the clone above, since finish() ends the stream. For a PARTIAL file the value
    // covers only the bytes read so far and serves to compare it within its cohort.
    _slots._values[index] = _scratch.finish();
    slot.state = ended ? DuplicateSlots::State::DONE : DuplicateSlots::State::PARTIAL;
}

void FileDigester::read_cohort_round(const DuplicateSlots::Cohort& cohort)
{
    const std::uint64_t start = _slots._slots[cohort.members.front()].fed;
    const std::uint64_t length = round_length(start);
    std::optional<std::size_t> leader;
    for (std::size_t index : cohort.members) {
        // A member that parts from the leader is digested but does not replace it. With contents
        // A, B, B the first file leads and both others are digested; resolve_cohort() then brings
        // the two B files together by value.
        if (leader && _follow(index, *leader, start, length))
            continue;
        // Each digested member starts from a clone, as the cohort's stream must stay at the start
        // of the round for those after it. A member that cannot be read does not become leader;
        // the next one is tried.
        if (_digest_round(index, cohort.stream->clone(), start, length) && !leader)
            leader = index;
    }
}

bool FileDigester::_digest_round(std::size_t index, Sha256Stream stream, std::uint64_t start, std::uint64_t length)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    slot.fed = start;
    bool ended = false;
    try {
        ended = feed_file(stream, _path_of(index, _path), start, length, slot.fed, _slots._cancel_event, _buffer.data(),
                          _buffer.size());
    } catch (const fs::filesystem_error&) {
        count_read(slot.fed - start);
        slot.state = DuplicateSlots::State::FAILED;
        slot.stream.reset();
        return false;
    }
    count_read(slot.fed - start);
    if (ended) {
        _slots._values[index] = stream.finish();
        slot.stream.reset();
        slot.state = DuplicateSlots::State::DONE;
    } else {
        // The clone gives the value to compare now, while the stream itself is kept to be fed in
        // the next round. The state stays PARTIAL, which every member of a split-off cohort
        // already is.
        _slots._values[index] = stream.clone().finish();
        slot.stream = std::move(stream);
    }
    return true;
}

bool FileDigester::_follow(std::size_t index, std::size_t leader, std::uint64_t start, std::uint64_t length)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    const DuplicateSlots::Slot& model = _slots._slots[leader];
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(_slots._candidates[index].size, 0));
    // Counted up front from the measured size, whatever the comparison finds. For size 70000,
    // start 69632 and length 32768, 368 bytes remain, so 736 are counted. The test keeps the
    // unsigned subtraction from wrapping when the file is no longer than `start`.
    count_read(2 * std::min(length, size > start ? size - start : 0));
    // Both paths are in use during the call, so each needs a string of its own.
    switch (compare_ranges(_path_of(leader, _other_path), _path_of(index, _path), start, length, _slots._cancel_event,
                           _other_buffer.data(), _buffer.data(), _buffer.size())) {
    case RangeComparison::SAME:
        // Takes over DONE or PARTIAL from the leader, but no stream: in resolve_cohort() the equal
        // value puts both in one run, where the leader's stream serves the new cohort.
        slot.state = model.state;
        _slots._values[index] = _slots._values[leader];
        slot.fed = model.fed;
        slot.stream.reset();
        return true;
    case RangeComparison::SECOND_UNREADABLE:
        slot.state = DuplicateSlots::State::FAILED;
        slot.stream.reset();
        return true;
    case RangeComparison::DIFFERENT:
    case RangeComparison::FIRST_UNREADABLE:
        // The slot is left as it was, so the caller can digest this member from the start of the
        // round.
        break;
    }
    return false;
}

} // namespace brisolt
