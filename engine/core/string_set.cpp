/*
 * Keeps distinct strings end to end in one buffer and finds them through a slot table with linear
 * probing. insert() and intern() share one path: grow if needed, hash, probe, then append when the
 * slot is empty. Elements are never removed, so a probe can stop at the first empty slot.
 */
#include "engine/core/string_set.h"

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
    std::size_t capacity = MIN_CAPACITY;
    // For 20 elements the capacity goes 16, 32, 64, as 32 is still below 40.
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > _slots.size())
        _rehash(capacity);
    _elements.reserve(count);
}

bool StringSet::contains(std::string_view text) const
{
    return !_slots.empty() && _slots[_find(text, hash_of(text))] != 0;
}

bool StringSet::insert(std::string_view text)
{
    const std::size_t before = size();
    intern(text);
    return size() != before;
}

std::size_t StringSet::intern(std::string_view text)
{
    // Growth comes before the probe because _rehash() would invalidate the slot reference. With 16
    // slots, adding to 8 elements gives 18 > 16 and doubles the table.
    if (2 * (size() + 1) > _slots.size())
        _rehash(_slots.empty() ? MIN_CAPACITY : 2 * _slots.size());
    const std::size_t hash = hash_of(text);
    std::uint32_t& slot = _slots[_find(text, hash)];
    if (slot == 0) {
        // The offset is the buffer's size before the append.
        _elements.push_back({_bytes.size(), text.size(), hash});
        _bytes.append(text);
        slot = static_cast<std::uint32_t>(_elements.size());
    }
    return slot - 1;
}

std::string_view StringSet::operator[](std::size_t number) const
{
    const Element& element = _elements[number];
    return std::string_view(_bytes).substr(element.offset, element.length);
}

std::size_t StringSet::_find(std::string_view text, std::size_t hash) const
{
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const std::uint32_t slot = _slots[index];
        if (slot == 0)
            return index;
        const Element& element = _elements[slot - 1];
        if (element.hash == hash && std::string_view(_bytes).substr(element.offset, element.length) == text)
            return index;
    }
}

void StringSet::_rehash(std::size_t capacity)
{
    _slots.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    // Elements are distinct and carry their hash, so no string is read or compared here.
    for (std::size_t number = 0; number < _elements.size(); ++number) {
        std::size_t index = _elements[number].hash & mask;
        while (_slots[index] != 0)
            index = (index + 1) & mask;
        _slots[index] = static_cast<std::uint32_t>(number + 1);
    }
}

} // namespace brisolt
