#include "engine/duplicate_slots.h"

#include <algorithm>
#include <filesystem>

#include "engine/file_hash.h"

namespace fs = std::filesystem;

namespace brisolt {

DuplicateSlots::DuplicateSlots(const std::vector<HashCandidate>& candidates,
                               const std::vector<std::size_t>& bucket_ends, const CancelFlag& cancel_event,
                               bool screen_first_chunk)
    : _candidates(candidates), _bucket_ends(bucket_ends), _cancel_event(cancel_event),
      _screen_first_chunk(screen_first_chunk), _slots(candidates.size()), _bucket_of(candidates.size()),
      _first_passes_left(bucket_ends.size())
{
    for (std::size_t b = 0; b < bucket_ends.size(); ++b) {
        _first_passes_left[b] = bucket_end(b) - bucket_begin(b);
        std::fill(_bucket_of.begin() + static_cast<std::ptrdiff_t>(bucket_begin(b)),
                  _bucket_of.begin() + static_cast<std::ptrdiff_t>(bucket_end(b)), b);
    }
}

std::vector<std::size_t> DuplicateSlots::resolve_bucket(std::size_t bucket)
{
    // Readable files of the bucket ordered by the digest of what was read of them, so that
    // files sharing it sit side by side.
    std::vector<std::size_t> readable;
    for (std::size_t i = bucket_begin(bucket); i < bucket_end(bucket); ++i) {
        if (_slots[i].state == State::DONE || _slots[i].state == State::PARTIAL)
            readable.push_back(i);
    }
    std::stable_sort(readable.begin(), readable.end(),
                     [&](std::size_t a, std::size_t b) { return _slots[a].value < _slots[b].value; });
    std::vector<std::size_t> rest;
    for (std::size_t k = 0; k < readable.size();) {
        std::size_t end = k + 1;
        while (end < readable.size() && _slots[readable[end]].value == _slots[readable[k]].value)
            ++end;
        for (std::size_t j = k; j < end; ++j) {
            Slot& slot = _slots[readable[j]];
            if (slot.state != State::PARTIAL)
                continue;
            if (end - k == 1) {
                slot.state = State::SETTLED;
                slot.stream.reset();
            } else {
                rest.push_back(readable[j]);
            }
        }
        k = end;
    }
    std::sort(rest.begin(), rest.end());
    return rest;
}

std::vector<std::optional<Sha256Digest>> DuplicateSlots::take_digests()
{
    std::vector<std::optional<Sha256Digest>> digests(_slots.size());
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].state == State::DONE)
            digests[i] = _slots[i].value;
    }
    _slots.clear();
    return digests;
}

FileDigester::FileDigester(DuplicateSlots& slots) : _slots(slots), _buffer(HASH_CHUNK_SIZE) {}

void FileDigester::first_pass(std::size_t index)
{
    const HashCandidate& candidate = _slots._candidates[index];
    DuplicateSlots::Slot& slot = _slots._slots[index];
    const bool screen = _slots._screen_first_chunk && candidate.size > static_cast<std::int64_t>(HASH_CHUNK_SIZE);
    try {
        _scratch.reset();
        const bool ended = feed_file(_scratch, fs::path(candidate.path), 0, screen ? HASH_CHUNK_SIZE : 0,
                                     _slots._cancel_event, _buffer.data(), _buffer.size());
        // Only a file that may need its rest read keeps a digest of its own.
        if (!ended)
            slot.stream = _scratch.clone();
        slot.value = _scratch.finish();
        slot.state = ended ? DuplicateSlots::State::DONE : DuplicateSlots::State::PARTIAL;
    } catch (const fs::filesystem_error&) {
        slot.state = DuplicateSlots::State::FAILED;
    }
}

void FileDigester::finish(std::size_t index)
{
    const HashCandidate& candidate = _slots._candidates[index];
    DuplicateSlots::Slot& slot = _slots._slots[index];
    try {
        feed_file(*slot.stream, fs::path(candidate.path), HASH_CHUNK_SIZE, 0, _slots._cancel_event, _buffer.data(),
                  _buffer.size());
        slot.value = slot.stream->finish();
        slot.state = DuplicateSlots::State::DONE;
    } catch (const fs::filesystem_error&) {
        slot.state = DuplicateSlots::State::FAILED;
    }
    slot.stream.reset();
}

} // namespace brisolt
