/*
 * Checks Regex through searching, replacing and the refusal of bad input. A pattern that does not
 * compile leaves an object with ok() false and a reason in error(), and such an object finds
 * nothing and returns texts unchanged. Replacements have their own check, because their group
 * numbers depend on the compiled pattern.
 */
#include "engine/text/regex.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct ReplaceCase
{
    const char* name;
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
    std::size_t matches;
};

// In unused_group_empty the b matches through the second group, so $1 stands for nothing and "<>"
// remains. In anchored, ^ holds only at the start of the text: the second IMG_ stays although it
// follows directly on the first match.
const ReplaceCase REPLACE_CASES[] = {
    {"groups_swap", "(\\w+)-(\\w+)", "foto-2024", "$2_$1", "2024_foto", 1},
    {"whole_match", "\\d+", "img12 img3", "[$0]", "img[12] img[3]", 2},
    {"dollar_escape", "x", "axb", "$$", "a$b", 1},
    {"backslash_literal", "x", "axb", "\\1", "a\\1b", 1},
    {"unused_group_empty", "(a)|(b)", "b", "<$1>", "<>", 1},
    {"no_match", "zzz", "foto", "y", "foto", 0},
    {"utf8_classes", "é+", "cafééé", "e", "cafe", 1},
    {"anchored", "^IMG_", "IMG_IMG_1", "", "IMG_1", 1},
};

class RegexReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(RegexReplaceTest, ReplacesEveryMatch)
{
    const ReplaceCase& c = GetParam();
    const Regex regex(c.pattern);
    ASSERT_TRUE(regex.ok()) << regex.error();
    // Starts at a value that no row expects, so a count left unwritten fails.
    std::size_t matches = 99;
    EXPECT_EQ(regex.replace_all(c.text, c.replacement, &matches), c.expected);
    EXPECT_EQ(matches, c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexReplaceTest, ::testing::ValuesIn(REPLACE_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RegexTest, InvalidPatternsSayWhyAndChangeNothing)
{
    for (const char* pattern : {"(", "[a-", "a{2,1}", "(?<=a)b", "\\1"}) {
        const Regex regex(pattern);
        EXPECT_FALSE(regex.ok()) << pattern;
        EXPECT_FALSE(regex.error().empty()) << pattern;
        EXPECT_FALSE(regex.search("a(b"));
        EXPECT_EQ(regex.replace_all("a(b", "x"), "a(b");
    }
}

TEST(RegexTest, ReplacementBeyondTheGroupsIsRefused)
{
    const Regex regex("(a)");
    // The result is true when there is something to complain about, not when the replacement is
    // fine.
    EXPECT_FALSE(regex.check_replacement("$1"));
    EXPECT_TRUE(regex.check_replacement("$2"));
    EXPECT_TRUE(regex.check_replacement("cost $"));
    std::size_t matches = 7;
    EXPECT_EQ(regex.replace_all("aaa", "$2", &matches), "aaa");
    EXPECT_EQ(matches, 0u);
}

TEST(RegexTest, NestedRepetitionOnALongNameEnds)
{
    // Exponential for a backtracking matcher; linear here.
    const std::string name = std::string(100'000, 'a') + "!";
    const Regex regex("(a+)+$");
    ASSERT_TRUE(regex.ok());
    EXPECT_FALSE(regex.search(name));
    EXPECT_EQ(Regex("(a|aa)+b").replace_all(name, "x"), name);
}

TEST(RegexTest, HugeProgramsAreRefusedNotBuilt)
{
    // Nested counts multiply: 1000 * 1000 * 1000 is a billion copies of a.
    EXPECT_FALSE(Regex("((a{1000}){1000}){1000}").ok());
}

TEST(RegexTest, IgnoreCase)
{
    EXPECT_TRUE(Regex("jpe?g$", true).search("FOTO.JPG"));
    EXPECT_FALSE(Regex("jpe?g$").search("FOTO.JPG"));
}

} // namespace
} // namespace brisolt
