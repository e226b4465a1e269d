#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace brisolt {

/// A 64-bit checksum of byte runs, word by word: enough to tell a damaged or cut file, and
/// fast on a file of a few hundred megabytes. The runs may come in pieces of any size only
/// where each piece but the last is a whole number of words long.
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

    /// The checksum of `bytes` taken whole.
    static std::uint64_t of(std::string_view bytes)
    {
        Checksum checksum;
        checksum.add(bytes);
        return checksum.value();
    }

private:
    void _mix(std::uint64_t word)
    {
        _value = (_value ^ word) * 0x100000001b3ULL;
        _value ^= _value >> 29;
    }

    std::uint64_t _value = 0xcbf29ce484222325ULL;
};

} // namespace brisolt
