/*
 * Checks that OrderedMap iterates in the order keys were first inserted, offers the usual lookups,
 * and counts that order when two maps are compared.
 */
#include "engine/core/ordered_map.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

std::vector<std::string> keys_of(const OrderedMap<std::string, int>& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

TEST(OrderedMap, KeepsFirstInsertionOrderWhateverTheUpdates)
{
    OrderedMap<std::string, int> map;
    map["zeta"] += 1;
    map["alpha"] += 2;
    // The empty string is a key like the others, and += relies on a new value starting at zero.
    map[""] += 3;
    map["zeta"] += 10; // an update does not move the key
    EXPECT_EQ(keys_of(map), (std::vector<std::string>{"zeta", "alpha", ""}));
    EXPECT_EQ(map.at("zeta"), 11);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_TRUE(map.contains(""));
    EXPECT_EQ(map.count("beta"), 0u);
    EXPECT_EQ(map.find("beta"), map.end());
    EXPECT_EQ(map.find("alpha")->second, 2);
    EXPECT_THROW(map.at("beta"), std::out_of_range);
}

TEST(OrderedMap, EqualityIncludesOrder)
{
    OrderedMap<std::string, int> a, b, c;
    a["x"] = 1;
    a["y"] = 2;
    b["x"] = 1;
    b["y"] = 2;
    // Same pairs as a, inserted the other way round; std::map would call the two equal.
    c["y"] = 2;
    c["x"] = 1;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const OrderedMap<std::string, int> copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_TRUE((OrderedMap<std::string, int>().empty()));
}

} // namespace
} // namespace brisolt
