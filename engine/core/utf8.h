#pragma once

#include <cstddef>
#include <string_view>

namespace brisolt {

/// Length in bytes (1 to 4) of the well-formed UTF-8 sequence at the start of `bytes`, or 0
/// when `bytes` is empty or does not start with one: a continuation byte (80-BF), a lead
/// byte that only starts overlong forms (C0, C1) or nothing at all (F5-FF), an overlong
/// form (E0 80-9F .., F0 80-8F ..), a surrogate (ED A0-BF ..), a value above U+10FFFF
/// (F4 90-BF ..), a wrong continuation byte, or a sequence cut short. Bytes after the
/// first sequence are not looked at.
///
/// The one definition of valid UTF-8 for the engine and the tools: validation, display
/// text, the JSON writer and the wildcard matcher all read names through it, so that
/// they agree byte for byte on which bytes are stray. Inline because the matcher calls
/// it for every character of every name it tests.
inline std::size_t utf8_sequence_length(std::string_view bytes) noexcept
{
    if (bytes.empty())
        return 0;
    const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // below: overlong
        high = lead == 0xED ? 0x9F : high; // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;   // below: overlong
        high = lead == 0xF4 ? 0x8F : high; // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace brisolt
