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
/// Elements are numbered from 0 in the order they were first inserted.
class StringSet
{
public:
    /// Makes room for `count` elements without growing the table.
    void reserve(std::size_t count);

    bool contains(std::string_view text) const;
    /// Adds `text`; false when it was there already.
    bool insert(std::string_view text);
    /// Adds `text` when it is missing, and returns its number either way.
    std::size_t intern(std::string_view text);

    /// The element numbered `number`, valid until the next insertion.
    std::string_view operator[](std::size_t number) const;

    std::size_t size() const { return _elements.size(); }
    bool empty() const { return _elements.empty(); }

private:
    struct Element
    {
        std::size_t offset = 0; ///< where it starts in _bytes
        std::size_t length = 0;
        std::size_t hash = 0;
    };

    /// The slot holding `text`, or the empty slot where it would go.
    std::size_t _find(std::string_view text, std::size_t hash) const;
    void _rehash(std::size_t capacity);

    std::vector<Element> _elements;    ///< by number
    std::vector<std::uint32_t> _slots; ///< number + 1, or 0 when empty; a power of two in size, at most half full
    std::string _bytes;
};

} // namespace brisolt
