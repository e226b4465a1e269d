/*
 * Finds which files of a bucket stay alike by digesting them in rounds and dropping a file once
 * its digest differs from the rest. After each read_round the caller reports to round_finished;
 * the call that completes a cohort returns its number for resolve_cohort, which names the files
 * for the next round. take_digests comes last. FileDigester writes directly into the slots, whose
 * state, stream and byte count carry a file from round to round.
 */
#include "engine/duplicate_slots.h"

#include <algorithm>
#include <filesystem>

#include "engine/file_hash.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Bytes read by the round that starts at byte `fed` (after the first chunk). Files that
/// only start alike usually part within the next few kilobytes; real copies must be read to
/// the end anyway, in rounds growing eightfold so that only a few are needed.
std::uint64_t round_length(std::uint64_t fed)
{
    // Walks the round ends from the first chunk until one round starts at `fed`: 4096 bytes at
    // 65536, 32768 at 69632, 262144 at 102400. Every file of a cohort thus reads the same stretch,
    // which keeps their digests comparable.
    std::uint64_t length = 4096;
    for (std::uint64_t end = HASH_CHUNK_SIZE + length; end < fed + length; end += length)
        length *= 8;
    return length;
}

} // namespace

DuplicateSlots::DuplicateSlots(const std::vector<HashCandidate>& candidates,
                               const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event,
                               bool screen_first_chunk)
    : _candidates(candidates), _bucket_ends(bucket_ends), _cancel_event(cancel_event),
      _screen(screen_first_chunk), _slots(candidates.size()), _cohorts(bucket_ends.size())
{
    // Cohort b starts as bucket b. The ends are cumulative: {2, 5} puts candidates 0-1 in the
    // first and 2-4 in the second.
    for (std::size_t b = 0; b < bucket_ends.size(); ++b) {
        Cohort& cohort = _cohorts[b];
        for (std::size_t i = bucket_begin(b); i < bucket_end(b); ++i) {
            cohort.members.push_back(i);
            _slots[i].cohort = b;
        }
        cohort.left = cohort.members.size();
    }
}

std::uint64_t DuplicateSlots::next_read_size(std::size_t index) const
{
    // A negative size counts as 0; converted as it is, it would become a huge unsigned number.
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(_candidates[index].size, 0));
    if (_slots[index].state != State::PENDING)
        return round_length(_slots[index].fed);
    return _screen ? std::min<std::uint64_t>(size, HASH_CHUNK_SIZE) : size;
}

std::optional<std::size_t> DuplicateSlots::round_finished(std::size_t index)
{
    const std::size_t cohort = _slots[index].cohort;
    // Failed reads must be counted here too, or the cohort would never reach zero and never be
    // split.
    if (--_cohorts[cohort].left == 0)
        return cohort;
    return std::nullopt;
}

std::vector<std::size_t> DuplicateSlots::resolve_cohort(std::size_t cohort)
{
    // Readable members ordered by the digest of what was read of them, so that files still
    // alike sit side by side.
    std::vector<std::size_t> readable;
    for (std::size_t i : _cohorts[cohort].members) {
        if (_slots[i].state == State::DONE || _slots[i].state == State::PARTIAL)
            readable.push_back(i);
    }
    // Frees the list but keeps the empty entry, because cohorts are known by their position.
    _cohorts[cohort].members = {};
    std::stable_sort(readable.begin(), readable.end(),
                     [&](std::size_t a, std::size_t b) { return _slots[a].value < _slots[b].value; });
    std::vector<std::size_t> next;
    for (std::size_t k = 0; k < readable.size();) {
        std::size_t end = k + 1;
        while (end < readable.size() && _slots[readable[end]].value == _slots[readable[k]].value)
            ++end;
        Cohort alike;
        for (std::size_t j = k; j < end; ++j) {
            Slot& slot = _slots[readable[j]];
            // A file read to its end still counts towards the group's size but needs no further
            // round.
            if (slot.state != State::PARTIAL)
                continue;
            // With partial digests A, A, B, the two A files go on together and B is settled here.
            if (end - k == 1) {
                slot.state = State::SETTLED;
                slot.stream.reset();
                continue;
            }
            // This is the position the new cohort gets from the push_back below, so no other
            // cohort may be added in between.
            slot.cohort = _cohorts.size();
            alike.members.push_back(readable[j]);
        }
        if (!alike.members.empty()) {
            alike.left = alike.members.size();
            next.insert(next.end(), alike.members.begin(), alike.members.end());
            _cohorts.push_back(std::move(alike));
        }
        k = end;
    }
    // Groups were collected in digest order; this restores candidate order.
    std::sort(next.begin(), next.end());
    return next;
}

std::vector<std::optional<Sha256Digest>> DuplicateSlots::take_digests()
{
    std::vector<std::optional<Sha256Digest>> digests(_slots.size());
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].state == State::DONE)
            digests[i] = _slots[i].value;
    }
    // Drops all slots, so no call that looks up a slot may follow.
    _slots.clear();
    return digests;
}

FileDigester::FileDigester(DuplicateSlots& slots) : _slots(slots), _buffer(HASH_CHUNK_SIZE) {}

void FileDigester::read_round(std::size_t index)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    try {
        if (slot.state == DuplicateSlots::State::PENDING)
            _first_round(index);
        else
            _next_round(index);
    } catch (const fs::filesystem_error&) {
        // The error stops here and only this candidate is lost: resolve_cohort skips it and it
        // ends without a digest. Other exceptions pass through.
        slot.state = DuplicateSlots::State::FAILED;
        slot.stream.reset();
    }
}

void FileDigester::_first_round(std::size_t index)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    const bool screen =
        _slots._screen && _slots._candidates[index].size > static_cast<std::int64_t>(HASH_CHUNK_SIZE);
    // A file of exactly one chunk is not screened: it is read whole at once, with a limit of 0.
    const std::uint64_t limit = screen ? HASH_CHUNK_SIZE : 0;
    _scratch.reset();
    const bool ended = feed_file(_scratch, _slots._candidates[index].path, 0, limit, slot.fed,
                                 _slots._cancel_event, _buffer.data(), _buffer.size());
    // Only a file that may need another round keeps a digest of its own.
    if (!ended)
        slot.stream = _scratch.clone();
    slot.value = _scratch.finish();
    slot.state = ended ? DuplicateSlots::State::DONE : DuplicateSlots::State::PARTIAL;
}

// Needs a PARTIAL slot, as the other states hold no stream to continue.
void FileDigester::_next_round(std::size_t index)
{
    DuplicateSlots::Slot& slot = _slots._slots[index];
    const bool ended = feed_file(*slot.stream, _slots._candidates[index].path, slot.fed,
                                 round_length(slot.fed), slot.fed, _slots._cancel_event, _buffer.data(),
                                 _buffer.size());
    if (ended) {
        slot.value = slot.stream->finish();
        slot.stream.reset();
        slot.state = DuplicateSlots::State::DONE;
    } else {
        // Finishes a copy, so that the slot's own stream can take in the next stretch.
        slot.value = slot.stream->clone().finish();
    }
}

} // namespace brisolt
