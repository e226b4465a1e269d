#include "engine/core/utf8.h"

#include <string>

#include "engine/core/text_format.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    const char* name;
    std::string bytes;
    std::size_t length; ///< of the sequence that starts `bytes`; 0: none does
};

const Case kCases[] = {
    {"Empty", "", 0},
    {"Ascii", "a", 1},
    {"Nul", std::string(1, '\0'), 1},
    {"AsciiLast", "\x7F", 1},
    {"OnlyTheFirstSequence", "ab", 1},
    {"TwoBytesFirst", "\xC2\x80", 2},
    {"TwoBytesLast", "\xDF\xBF", 2},
    {"TwoBytesThenMore", "\xC3\xB1o", 2},
    {"ThreeBytesFirst", "\xE0\xA0\x80", 3},
    {"ThreeBytesBeforeSurrogates", "\xED\x9F\xBF", 3},
    {"ThreeBytesAfterSurrogates", "\xEE\x80\x80", 3},
    {"ThreeBytesLast", "\xEF\xBF\xBF", 3},
    {"FourBytesFirst", "\xF0\x90\x80\x80", 4},
    {"FourBytesEmoji", "\xF0\x9F\x93\x81", 4},
    {"FourBytesLast", "\xF4\x8F\xBF\xBF", 4},
    {"OverlongTwoBytesNul", "\xC0\x80", 0},
    {"OverlongTwoBytesSlash", "\xC0\xAF", 0},
    {"OverlongTwoBytesC1", "\xC1\xBF", 0},
    {"OverlongThreeBytes", "\xE0\x80\x80", 0},
    {"OverlongThreeBytesHighest", "\xE0\x9F\xBF", 0},
    {"OverlongFourBytes", "\xF0\x80\x80\x80", 0},
    {"OverlongFourBytesHighest", "\xF0\x8F\xBF\xBF", 0},
    {"SurrogateFirst", "\xED\xA0\x80", 0},
    {"SurrogateLast", "\xED\xBF\xBF", 0},
    {"BeyondUnicode", "\xF4\x90\x80\x80", 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80", 0},
    {"LeadFE", "\xFE", 0},
    {"LeadFF", "\xFF", 0},
    {"LoneContinuationFirst", "\x80", 0},
    {"LoneContinuationLast", "\xBF", 0},
    {"ContinuationsOnly", "\x80\x80\x80\x80", 0},
    {"TwoBytesCutShort", "\xC3", 0},
    {"ThreeBytesCutShort", "\xE2\x82", 0},
    {"FourBytesCutShort", "\xF0\x9F\x93", 0},
    {"SecondByteAscii", "\xC3\x41", 0},
    {"SecondByteLead", "\xC3\xC3\xB1", 0},
    {"ThirdByteAscii", "\xE2\x82\x41", 0},
    {"FourthByteAscii", "\xF0\x9F\x93\x41", 0},
    {"FourthByteLead", "\xF0\x9F\x93\xF0", 0},
};

class Utf8Sequence : public ::testing::TestWithParam<Case>
{
};

TEST_P(Utf8Sequence, LengthOfTheLeadingSequence)
{
    const Case& c = GetParam();
    EXPECT_EQ(utf8_sequence_length(c.bytes), c.length);
    if (c.length == 0)
        return;
    // Only the leading sequence is read: what follows a valid one does not change it.
    EXPECT_EQ(utf8_sequence_length(c.bytes + "\xFF"), c.length);
    // Every shorter piece of a multi-byte sequence is cut short.
    for (std::size_t size = 1; size < c.length; ++size)
        EXPECT_EQ(utf8_sequence_length(c.bytes.substr(0, size)), 0U) << size << " bytes";
}

// The whole-text operations read the same sequences: a row that is one sequence and nothing
// else is valid and one character; in a row that starts with no sequence the first byte is
// stray, so the text is not valid and shows that byte as U+FFFD.
TEST_P(Utf8Sequence, TextOperationsAgree)
{
    const Case& c = GetParam();
    if (c.bytes.empty()) {
        EXPECT_TRUE(is_valid_utf8(c.bytes));
        EXPECT_EQ(utf8_length(c.bytes), 0U);
    } else if (c.length == 0) {
        EXPECT_FALSE(is_valid_utf8(c.bytes));
        EXPECT_EQ(display_text(c.bytes).rfind("\xEF\xBF\xBD", 0), 0U) << "the first byte shows as U+FFFD";
    } else {
        EXPECT_TRUE(is_valid_utf8(c.bytes.substr(0, c.length)));
        EXPECT_EQ(utf8_length(c.bytes.substr(0, c.length)), 1U);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return row.param.name; });

} // namespace
} // namespace brisolt
