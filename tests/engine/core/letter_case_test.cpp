/*
 * Checks the text helpers that change letter case and trim white space against tables of byte
 * strings. Each row becomes one named test: the fixture carries the row, the TEST_P body calls the
 * function and compares, and the instantiation turns the row's name into the test name. Two themes
 * run through the tables: a letter becomes exactly one letter, and bytes that are not valid UTF-8
 * pass through unchanged while the valid text around them is still handled.
 */
#include "engine/core/letter_case.h"

#include <string>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    // Becomes the last part of the test name, so it must be unique within its table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* label;
    std::string text;
    std::string expected;
};

// UTF-8 spelled out in bytes, so that the file's own encoding cannot matter.
const Case kLowercaseCases[] = {
    {"ascii_letters_only", ".JPG MiXeD_09-~", ".jpg mixed_09-~"},
    {"ascii_lower_stays", "already.lower", "already.lower"},
    {"latin1_capitals", "\xC3\x89t\xC3\xA9.\xC3\x89PUB", "\xC3\xA9t\xC3\xA9.\xC3\xA9pub"}, // Été.ÉPUB
    {"latin_extended_pairs", "\xC4\x80\xC4\x82\xC4\x84", "\xC4\x81\xC4\x83\xC4\x85"},      // ĀĂĄ
    {"y_diaeresis_moves_down", "\xC5\xB8", "\xC3\xBF"},                                    // Ÿ -> ÿ
    {"capital_sharp_s", "\xE1\xBA\x9E", "\xC3\x9F"},                                       // ẞ -> ß
    {"sharp_s_stays", "\xC3\x9F", "\xC3\x9F"},                                             // ß
    {"dotted_capital_i_is_plain_i", "\xC4\xB0STANBUL", "istanbul"},                        // İSTANBUL
    {"kelvin_sign_is_ascii_k", "\xE2\x84\xAA", "k"},                                       // K (U+212A)
    {"longer_in_utf8", "\xC8\xBA", "\xE2\xB1\xA5"},                                        // Ⱥ -> ⱥ
    {"greek_sigma_always_medial", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91\xCE\xA3",      // ΣΟΦΊΑΣ
     "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1\xCF\x83"},                                  // σοφίασ
    {"cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98.\xD0\x81\xD0\x96", "\xD0\xBF\xD1\x80\xD0\xB8.\xD1\x91\xD0\xB6"}, // ПРИ.ЁЖ
    {"armenian", "\xD4\xB1\xD4\xB2", "\xD5\xA1\xD5\xA2"},                                                   // ԱԲ
    {"four_byte_deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"}, // 𐐀 -> 𐐨
    {"cjk_has_no_case", "\xE6\x96\x87.TXT", "\xE6\x96\x87.txt"},   // 文.TXT
    {"invalid_bytes_stay", "\xFF\xC3X\x80\xC3\x89", "\xFF\xC3x\x80\xC3\xA9"},
    {"cut_short_at_end", "A\xC3", "a\xC3"},
    {"overlong_stays", "\xC0\x81Z", "\xC0\x81z"},
    {"surrogate_stays", "\xED\xA0\x80Q", "\xED\xA0\x80q"},
    {"empty", "", ""},
};

class LowercaseTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(LowercaseTest, LowersEveryLetterAndKeepsStrayBytes)
{
    EXPECT_EQ(lowercase(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, LowercaseTest, ::testing::ValuesIn(kLowercaseCases),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(Lowercase, AsciiIsLoweredLikeBeforeForEveryByte)
{
    for (int byte = 0; byte < 0x80; ++byte) {
        // Built with a count, so that byte 0 gives a one-character string holding NUL and not an
        // empty one.
        const std::string one(1, static_cast<char>(byte));
        // For byte 65, 'A', this is 65 - 65 + 97 = 97, 'a'; a byte outside A to Z, such as 91,
        // must come back as it is.
        const char expected = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : one[0];
        EXPECT_EQ(lowercase(one), std::string(1, expected)) << byte;
    }
}

// The stray-byte rows guard against trimming byte by byte: A0 is the second half of U+00A0 (C2
// A0), yet alone after x it is not a space and stays. A trim from the end must therefore recognise
// a whole sequence before it removes anything.
const Case kTrimCases[] = {
    {"ascii_blanks", " \t.jpg\r\n", ".jpg"},
    {"no_break_spaces", "\xC2\xA0\xC3\xA9pub\xC2\xA0", "\xC3\xA9pub"},        // épub between U+00A0
    {"ideographic_and_em_space", "\xE3\x80\x80x\xE2\x80\x83", "x"},           // U+3000 x U+2003
    {"narrow_and_next_line", "\xE2\x80\xAF\xC2\x85*.md\xE2\x80\xA8", "*.md"}, // U+202F U+0085 .. U+2028
    {"inner_spaces_stay", " a\xC2\xA0 b ", "a\xC2\xA0 b"},
    {"zero_width_space_is_not_space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"}, // U+200B
    {"stray_continuation_byte_stays", "x\xA0", "x\xA0"},
    {"cut_short_lead_stays", "\xC2x\xC2", "\xC2x\xC2"},
    {"nothing_but_space", "\xC2\xA0 \xE3\x80\x80", ""},
    {"empty", "", ""},
};

class TrimWhiteSpaceTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TrimWhiteSpaceTest, TrimsUnicodeWhiteSpaceAtBothEnds)
{
    EXPECT_EQ(trim_white_space(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TrimWhiteSpaceTest, ::testing::ValuesIn(kTrimCases),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace
} // namespace brisolt

namespace brisolt {
namespace {

// One input with its result from each of three functions. This reopens the same unnamed namespace,
// so the type needs a name other than Case.
struct CaseChange
{
    const char* name;
    const char* text;
    const char* upper;
    const char* title;
    const char* sentence;
};

// In title case a word starts after a space, hyphen or underscore, but not after an apostrophe, a
// digit or a stray byte: img10x gives Img10x. Uppercase leaves ß alone rather than writing SS. The
// stray-byte literals are split because a hex escape takes every hex digit that follows, so \xffb
// would be read as one escape.
const CaseChange kCaseChanges[] = {
    {"ascii", "mi FOTO de-2024_final", "MI FOTO DE-2024_FINAL", "Mi Foto De-2024_Final", "Mi foto de-2024_final"},
    {"accents", "ÉTÉ à paris", "ÉTÉ À PARIS", "Été À Paris", "Été à paris"},
    {"greek_final_sigma", "σοφίας", "ΣΟΦΊΑΣ", "Σοφίας", "Σοφίας"},
    {"apostrophe_keeps_word", "l'été d'or", "L'ÉTÉ D'OR", "L'été D'or", "L'été d'or"},
    {"digits_keep_word", "2pac img10x", "2PAC IMG10X", "2pac Img10x", "2pac img10x"},
    {"sharp_s_stays", "straße", "STRAßE", "Straße", "Straße"},
    {"kelvin_round_trip", "k", "K", "K", "K"},
    {"stray_bytes_kept",
     "a\xff"
     "b",
     "A\xff"
     "B",
     "A\xff"
     "b",
     "A\xff"
     "b"},
    {"empty", "", "", "", ""},
};

class CaseChangeTest : public ::testing::TestWithParam<CaseChange>
{
};

TEST_P(CaseChangeTest, ChangesLettersOnly)
{
    const CaseChange& c = GetParam();
    EXPECT_EQ(uppercase(c.text), c.upper);
    EXPECT_EQ(title_case(c.text), c.title);
    EXPECT_EQ(sentence_case(c.text), c.sentence);
}

INSTANTIATE_TEST_SUITE_P(Texts, CaseChangeTest, ::testing::ValuesIn(kCaseChanges),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace brisolt
