/*
 * Checks StringSet as a set of byte strings that also numbers its elements from 0 in the order
 * they arrive. The first test uses awkward keys one by one; the second runs thousands of inserts
 * side by side with std::set and compares each answer.
 */
#include "engine/core/string_set.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(StringSetTest, KeepsEachByteStringOnce)
{
    StringSet set;
    EXPECT_FALSE(set.contains("a"));
    EXPECT_TRUE(set.insert("a"));
    EXPECT_FALSE(set.insert("a"));
    EXPECT_TRUE(set.insert(""));
    EXPECT_TRUE(set.insert("ab")) << "a longer string that starts with an element";
    // The length is given because a plain literal would end at the NUL and repeat "a".
    EXPECT_TRUE(set.insert(std::string("a\0b", 3)));
    EXPECT_TRUE(set.insert("caf\xe9"));
    EXPECT_TRUE(set.insert("A")) << "letter case counts";
    EXPECT_EQ(set.size(), 6u);
    for (const std::string& element : {std::string("a"), std::string(), std::string("ab"), std::string("a\0b", 3),
                                       std::string("caf\xe9"), std::string("A")})
        EXPECT_TRUE(set.contains(element)) << element;
    EXPECT_FALSE(set.contains("b"));
    EXPECT_FALSE(set.contains(std::string_view("a\0", 2)));

    // Numbers follow the order of first insertion.
    EXPECT_EQ(set.intern("ab"), 2u);
    // Not present yet, so intern adds it; six elements hold 0 to 5, which makes its number 6.
    EXPECT_EQ(set.intern("b"), 6u);
    EXPECT_EQ(set.size(), 7u);
    EXPECT_EQ(set[0], "a");
    EXPECT_EQ(set[3], std::string_view("a\0b", 3));
    EXPECT_EQ(set[6], "b");
}

TEST(StringSetTest, GrowsAndAgreesWithAStandardSet)
{
    // Ten thousand names like a folder's, inserted in two rounds with overlap; with and
    // without room made first.
    for (const bool reserved : {false, true}) {
        StringSet set;
        if (reserved)
            set.reserve(5000);
        std::set<std::string> expected;
        for (int round = 0; round < 2; ++round) {
            // Round 0 takes i from 0 to 7499, round 1 from 5000 to 12499, so 5000 to 7499 come
            // twice and must be refused the second time.
            for (int i = round * 5000; i < 5000 + round * 5000 + 2500; ++i) {
                // 7 and 10007 share no factor, so this scatters the names without a clash until i
                // reaches 10007, where they start to repeat: i = 1430 gives 10010 % 10007 = 3,
                // IMG_3.jpg.
                const std::string name = "IMG_" + std::to_string(i * 7 % 10007) + ".jpg";
                EXPECT_EQ(set.insert(name), expected.insert(name).second) << name;
            }
        }
        EXPECT_EQ(set.size(), expected.size());
        std::set<std::string> numbered; // every number names one element, once
        for (std::size_t number = 0; number < set.size(); ++number)
            numbered.insert(std::string(set[number]));
        EXPECT_EQ(numbered, expected);
        for (int i = 0; i < 10007; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            EXPECT_EQ(set.contains(name), expected.count(name) == 1) << name;
        }
    }
}

} // namespace
} // namespace brisolt
