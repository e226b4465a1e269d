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

/// `text` with every letter in its uppercase form: the reverse of lowercase() (where two
/// capitals share one lowercase form, the one in the ASCII or older block), plus the final
/// sigma to capital sigma. Letters without a one-to-one uppercase form ("ß") stay as they
/// are, and so do bytes that are not well-formed UTF-8.
std::string uppercase(std::string_view text);

/// `text` with the first letter of every word in uppercase and the other letters in
/// lowercase. A word is a run of letters, digits and apostrophes: "mi_foto de-2024"
/// gives "Mi_Foto De-2024".
std::string title_case(std::string_view text);

/// `text` in lowercase with its first letter in uppercase when nothing but punctuation
/// comes before it: "MI FOTO" gives "Mi foto", "2PAC" gives "2pac".
std::string sentence_case(std::string_view text);

/// `text` without the white space at its start and end: ASCII spaces, tabs and line ends,
/// and the other Unicode white space characters (U+0085, the no-break space U+00A0,
/// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). A view into `text`.
std::string_view trim_white_space(std::string_view text);

} // namespace brisolt
