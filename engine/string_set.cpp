/*
 * Looks up strings by linear probing in a power-of-two table whose slots point into one shared
 * byte buffer. insert() grows the table before it probes, so _find() can count on meeting an empty
 * slot. Each slot keeps its hash, which lets _rehash() move slots without reading the bytes again.
 */
#include "engine/string_set.h"

#include <functional>

namespace brisolt {
namespace {

constexpr std::size_t MIN_CAPACITY = 16;

std::size_t hash_of(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

} // namespace

void StringSet::reserve(std::size_t count)
{
    // Doubling keeps the size a power of two, as the masks need: a count of 100 gives 256.
    std::size_t capacity = MIN_CAPACITY;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > _slots.size())
        _rehash(capacity);
}

bool StringSet::contains(std::string_view text) const
{
    // With no slots, the mask in _find() would wrap around and index out of range.
    return !_slots.empty() && _slots[_find(text, hash_of(text))].offset != EMPTY;
}

bool StringSet::insert(std::string_view text)
{
    // Counts the coming element, so the ninth takes 16 slots to 32. This must precede _find(), as
    // growing moves the slots.
    if (2 * (_count + 1) > _slots.size())
        _rehash(_slots.empty() ? MIN_CAPACITY : 2 * _slots.size());
    const std::size_t hash = hash_of(text);
    Slot& slot = _slots[_find(text, hash)];
    if (slot.offset != EMPTY)
        return false;
    slot = {_bytes.size(), text.size(), hash};
    _bytes.append(text);
    ++_count;
    return true;
}

std::size_t StringSet::_find(std::string_view text, std::size_t hash) const
{
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = _slots[index];
        if (slot.offset == EMPTY)
            return index;
        if (slot.hash == hash && std::string_view(_bytes).substr(slot.offset, slot.length) == text)
            return index;
    }
}

void StringSet::_rehash(std::size_t capacity)
{
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.offset == EMPTY)
            continue;
        // Stored elements are distinct, so the first empty slot will do.
        std::size_t index = slot.hash & mask;
        while (_slots[index].offset != EMPTY)
            index = (index + 1) & mask;
        _slots[index] = slot;
    }
}

} // namespace brisolt
