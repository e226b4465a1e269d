#pragma once

#include <string>
#include <string_view>

namespace brisolt {

/// `text` with every letter in its lowercase form, by the simple (one code point to one
/// code point) Unicode mappings: "ÉPUB" gives "épub", "ΣΟΦΊΑ" gives "σοφία" (the medial
/// sigma everywhere, so that the result does not depend on the letters around one), and
/// U+0130, capital I with dot above, gives plain "i". ASCII text changes in its letters
/// A-Z only. Bytes that are not well-formed UTF-8 are kept as they are, and so is the rest
/// around them. This is the one lowercasing of names and extensions: extensions are
/// compared, grouped and shown in this form.
std::string lowercase(std::string_view text);

/// `text` without the white space at its start and end: ASCII spaces, tabs and line ends,
/// and the other Unicode white space characters (U+0085, the no-break space U+00A0,
/// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). A view into `text`.
std::string_view trim_white_space(std::string_view text);

} // namespace brisolt
