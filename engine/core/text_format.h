#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brisolt {

/// Digits with thousands grouped by a comma whatever the locale: 12345 -> "12,345".
std::string format_count(std::int64_t value);

/// A double with a fixed number of decimals and a point, whatever the locale.
std::string format_fixed(double value, int decimals);

/// Whether `text` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF):
/// a run of sequences as utf8_sequence_length (utf8.h) accepts them.
bool is_valid_utf8(std::string_view text);

/// Text for display: valid UTF-8 sequences are kept, every byte that is not part of
/// one becomes U+FFFD. Only for showing; never turn the result back into a path.
std::string display_text(std::string_view bytes);

/// Counts UTF-8 characters; a stray byte counts as one character.
std::size_t utf8_length(std::string_view text);

} // namespace brisolt
