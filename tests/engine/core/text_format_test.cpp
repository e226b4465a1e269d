/*
 * Checks how numbers and text are prepared for display: grouping of counts, fixed decimals that
 * ignore the locale, and UTF-8 checks in which a stray byte is replaced by U+FFFD for display and
 * counted as one character.
 */
#include "engine/core/text_format.h"

#include <clocale>
#include <limits>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(TextFormat, FormatCountGroupsByComma)
{
    EXPECT_EQ(format_count(0), "0");
    EXPECT_EQ(format_count(999), "999");
    EXPECT_EQ(format_count(1000), "1,000");
    EXPECT_EQ(format_count(12345), "12,345");
    EXPECT_EQ(format_count(1234567), "1,234,567");
    EXPECT_EQ(format_count(-1234), "-1,234");
    // The lowest value has no positive counterpart in 64 bits, so flipping the sign first would
    // overflow.
    EXPECT_EQ(format_count(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST(TextFormat, FixedIgnoresTheLocale)
{
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; the result must not depend on it
    EXPECT_EQ(format_fixed(12.345, 1), "12.3");
    EXPECT_EQ(format_fixed(0.05, 2), "0.05");
    EXPECT_EQ(format_fixed(1023.96, 1), "1024.0");
    EXPECT_EQ(format_fixed(3.0, 0), "3");
    // The locale is shared by the whole process, so it is put back for later tests.
    std::setlocale(LC_ALL, "C");
}

TEST(TextFormat, Utf8Validation)
{
    EXPECT_TRUE(is_valid_utf8("plain"));
    EXPECT_TRUE(is_valid_utf8("a\xC3\xB1o \xF0\x9F\x93\x81"));
    EXPECT_FALSE(is_valid_utf8("bad\xFF"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));     // overlong slash
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(is_valid_utf8("\xC3"));         // cut short
    // The literals are split because \xFFb would be read as one hex escape.
    EXPECT_EQ(display_text("a\xFF"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8_length("a\xC3\xB1o"), 3u);
    EXPECT_EQ(utf8_length("\xFF\xFE"), 2u);
}

} // namespace
} // namespace brisolt
