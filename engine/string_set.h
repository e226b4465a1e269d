#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// A set of byte strings, stored one after another in one buffer and found by open
/// addressing. Adding an element allocates nothing but the occasional growth of the
/// buffer and the table: previews rebuild sets of one element per file, or per entry of
/// a folder, on every keystroke, where a node per element would cost more than the rest.
class StringSet
{
public:
    /// Makes room for `count` elements without growing the table.
    void reserve(std::size_t count);

    bool contains(std::string_view text) const;
    /// Adds `text`; false when it was there already.
    bool insert(std::string_view text);

    std::size_t size() const { return _count; }
    bool empty() const { return _count == 0; }

private:
    static constexpr std::size_t EMPTY = ~std::size_t{0};

    struct Slot
    {
        std::size_t offset = EMPTY; ///< where the element starts in _bytes, or EMPTY
        std::size_t length = 0;
        std::size_t hash = 0;
    };

    /// The slot holding `text`, or the empty slot where it would go.
    std::size_t _find(std::string_view text, std::size_t hash) const;
    void _rehash(std::size_t capacity);

    std::vector<Slot> _slots; ///< a power of two in size, at most half full
    std::string _bytes;
    std::size_t _count = 0;
};

} // namespace brisolt
