/*
 * Checks the wildcard matcher, mostly through a table of pattern, name and expected answer that
 * runs against both the reusable WildcardPattern and the one-call wildcard_match. Further tests
 * cover what a table shows poorly: reuse of one pattern, time spent on hostile patterns, broken
 * UTF-8 in either input, and agreement with utf8_length on what counts as one character. Patterns
 * must match the whole name, and malformed sets are taken as literal text instead of being
 * rejected.
 */
#include "engine/search/wildcard.h"

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/text_format.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// The name field becomes part of the GoogleTest test name, so it must be unique in the table and
// use only letters, digits and underscores.
struct Case
{
    const char* name;
    const char* pattern;
    const char* subject;
    bool expected;
};

// Some literals are split because a hex escape takes in every hex digit after it: written in one
// piece, \xB1 followed by "a" would be read as a single, too large escape. Set ranges go by
// character code: in "[--0]" the range runs from "-" (2D) to "0" (30) and so holds "/" (2F), and
// "[]-a]" runs from "]" (5D) to "a" (61) and holds "_" (5F).
const Case kCases[] = {
    {"EmptyPatternMatchesOnlyEmpty", "", "", true},
    {"EmptyPatternRejectsName", "", "a", false},
    {"LiteralWholeName", "report.txt", "report.txt", true},
    {"LiteralIsNotASubstring", "report", "report.txt", false},
    {"CaseSensitive", "*.jpg", "photo.JPG", false},
    {"StarSuffix", "*.jpg", "photo.jpg", true},
    {"StarMatchesNothing", "a*b", "ab", true},
    {"StarMatchesLeadingDot", "*rc", ".bashrc", true},
    {"StarMatchesDots", "a*z", "a.b.c.z", true},
    {"StarAlone", "*", "", true},
    {"ManyStars", "***", "anything", true},
    {"QuestionTwo", "report_??", "report_01", true},
    {"QuestionTooShort", "report_??", "report_1", false},
    {"QuestionTooLong", "report_??", "report_001", false},
    {"QuestionTakesAccentedLetter", "ca?a",
     "ca\xC3\xB1"
     "a",
     true},
    {"QuestionTakesEmoji", "?", "\xF0\x9F\x93\x81", true},
    {"QuestionTakesOneStrayByte", "a?b",
     "a\xFF"
     "b",
     true},
    {"QuestionDoesNotTakeTwoStrayBytes", "a?b",
     "a\xFF\xFE"
     "b",
     false},
    {"StrayByteMatchesItself", "a\xFF*",
     "a\xFF"
     "b",
     true},
    {"StrayByteIsNotACharacter", "a\xFF", "a\xC3\xBF", false},
    {"SetMember", "file[0-9].txt", "file7.txt", true},
    {"SetNonMember", "file[0-9].txt", "fileX.txt", false},
    {"SetList", "[abc]", "b", true},
    {"SetAccentedMember", "[\xC3\xB1n]o", "\xC3\xB1o", true},
    {"SetAccentedRange", "[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
    {"NegatedSet", "[!0-9]x", "ax", true},
    {"NegatedSetRejects", "[!0-9]x", "5x", false},
    {"NegatedSetTakesOneCharacter", "[!a]", "\xC3\xA9", true},
    {"LeadingBracketIsMember", "[]]", "]", true},
    {"LeadingBracketAfterBang", "[!]]", "a", true},
    {"LeadingBracketAfterBangRejects", "[!]]", "]", false},
    {"BracketThenRange", "[]-a]", "_", true},
    {"LeadingHyphenIsLiteral", "[-a]", "-", true},
    {"TrailingHyphenIsLiteral", "[a-]", "-", true},
    {"TrailingHyphenKeepsMember", "[a-]", "a", true},
    {"HyphenRangeStart", "[--0]", "/", true},
    {"RangeThenHyphen", "[a-c-e]", "-", true},
    {"RangeThenHyphenNotRange", "[a-c-e]", "d", false},
    {"ReversedRangeMatchesNothing", "[z-a]", "m", false},
    {"ReversedRangeMatchesNotItsEnds", "[z-a]", "z", false},
    {"ReversedRangeKeepsOtherMembers", "[z-ax]", "x", true},
    {"NegatedReversedRangeMatchesAll", "[!z-a]", "m", true},
    {"UnclosedSetIsLiteral", "a[b", "a[b", true},
    {"UnclosedSetDoesNotActAsSet", "a[b", "ab", false},
    {"LoneBracketIsLiteral", "[", "[", true},
    {"EmptyBracketsAreLiteral", "[]", "[]", true},
    {"BangBracketsAreLiteral", "[!]", "[!]", true},
    {"LoneBang", "!", "!", true},
    {"BangOutsideSetIsLiteral", "!a", "b", false},
    {"BackslashIsLiteral", "a\\*", "a\\xyz", true},
    {"BackslashDoesNotEscape", "a\\*", "a*", false},
    {"BackslashInSet", "[\\]", "\\", true},
    {"StarInsideSetIsLiteral", "[*]", "*", true},
    {"StarInsideSetIsNotAStar", "[*]", "ab", false},
    {"BacktrackAfterPartialMatch", "*ab", "aab", true},
    {"BacktrackAcrossSets", "*[0-9][0-9].log", "run-1-23.log", true},
    {"MultipleStarsInOrder", "*a*b*c", "xaybzc", true},
    {"MultipleStarsWrongOrder", "*a*b*c", "xcybza", false},
    {"TrailingStarAfterLiteral", "a*", "a", true},
    {"QuestionAfterStarNeedsOne", "*?", "", false},
};

class WildcardCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(WildcardCases, Matches)
{
    const Case& c = GetParam();
    EXPECT_EQ(WildcardPattern(c.pattern).matches(c.subject), c.expected)
        << "pattern '" << c.pattern << "' name '" << c.subject << "'";
    // The one-call form must give the same answer as the prepared pattern.
    EXPECT_EQ(wildcard_match(c.pattern, c.subject), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WildcardCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return row.param.name; });

TEST(Wildcard, PatternIsReusable)
{
    const WildcardPattern pattern("*.txt");
    EXPECT_TRUE(pattern.matches("a.txt"));
    EXPECT_FALSE(pattern.matches("a.md"));
    // Matches after a failed match on the same object, so a failure must leave nothing behind in
    // the pattern.
    EXPECT_TRUE(pattern.matches(".txt"));
}

// A recursive matcher needs exponential time here; this one is bounded by pattern x name.
// The deadline is generous (the bounded matcher takes microseconds); it only catches a hang.
TEST(Wildcard, HostilePatternsStayBounded)
{
    const std::string long_name(4000, 'a');
    const auto started = std::chrono::steady_clock::now();
    // There is no "b" in the name, so the match has to fail, but only after the stars have been
    // tried. The next pattern differs in its last letter and succeeds.
    EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*a*a*b", long_name));
    EXPECT_TRUE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*a*a*a", long_name));

    std::string many_stars;
    // Builds 2000 pairs of "*a", which need at least 2000 letters; the name has 4000, so they
    // match until a final "b" is added.
    for (int i = 0; i < 2000; ++i)
        many_stars += "*a";
    EXPECT_FALSE(wildcard_match(many_stars + "b", long_name));
    EXPECT_TRUE(wildcard_match(many_stars, long_name));

    // None of these brackets is closed, so each is literal and the text matches itself. Looking
    // for a closing bracket from each one to the end would take about 200 million steps (20000
    // times 20000, halved).
    std::string unclosed_sets(20000, '[');
    EXPECT_TRUE(wildcard_match(unclosed_sets, unclosed_sets));
    EXPECT_FALSE(wildcard_match(unclosed_sets, "["));

    // The one useful member, "a", comes after 50000 others; the set takes the "a" of "abc" and the
    // star takes "bc".
    const std::string huge_set = "[" + std::string(50000, 'x') + "a]*";
    EXPECT_TRUE(wildcard_match(huge_set, "abc"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(Wildcard, ArbitraryBytesNeverBreakTheMatcher)
{
    // Truncated sequences, overlongs, surrogates and lone continuation bytes in both inputs.
    const char* awkward[] = {"\xC3",         "\xE2\x82", "\xF0\x9F\x93", "\xC0\xAF",
                             "\xED\xA0\x80", "\x80\x80", "[\xFF-",       "*[!"};
    for (const char* pattern : awkward) {
        for (const char* name : awkward) {
            // Making one side a std::string compares the text; two const char pointers would
            // compare addresses.
            const bool same = std::string(pattern) == name;
            // A pattern without wildcards or sets matches exactly its own bytes.
            if (std::string(pattern).find_first_of("*?[") == std::string::npos) {
                EXPECT_EQ(wildcard_match(pattern, name), same) << pattern << " / " << name;
            }
        }
    }
    // Each byte of a cut-off sequence counts as one character: one for "\xC3", two for "\xE2\x82".
    // A negated set takes such a byte as well.
    EXPECT_TRUE(wildcard_match("?", "\xC3"));
    EXPECT_TRUE(wildcard_match("??", "\xE2\x82"));
    EXPECT_TRUE(wildcard_match("[!x]", "\x80"));
}

// The matcher splits names into characters as text_format counts them: `?` takes exactly
// the names that utf8_length counts as one character, `??` those it counts as two.
TEST(Wildcard, QuestionMarksAgreeWithUtf8Length)
{
    std::vector<std::string> names;
    for (int first = 0; first < 256; ++first) {
        // Covers every name of one or two bytes, 256 plus 65536 of them, including the zero byte.
        // The strings are built with explicit lengths, so a zero byte does not end them.
        names.emplace_back(1, static_cast<char>(first));
        for (int second = 0; second < 256; ++second)
            names.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    // Sequences of three and four bytes are too many to try in full, so a few chosen ones are
    // added by hand.
    for (const char* edge :
         {"\xE0\xA0\x80", "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xED\xA0\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80",
          "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF0\x9F\x93", "\xE2\x82\x41"})
        names.emplace_back(edge);
    const WildcardPattern one("?");
    const WildcardPattern two("??");
    int mismatches = 0;
    for (const std::string& name : names) {
        const std::size_t length = utf8_length(name);
        // The counter rises only when one of the two patterns disagrees with utf8_length, because
        // && skips it otherwise. Ten names at most are described, to keep a general failure
        // readable; the final check still sees the full count.
        if ((one.matches(name) != (length == 1) || two.matches(name) != (length == 2)) && ++mismatches <= 10)
            ADD_FAILURE() << "name of " << name.size() << " bytes, utf8_length " << length << ", first byte "
                          << static_cast<int>(static_cast<unsigned char>(name[0]));
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace brisolt
