/*
 * Checks the built-in table of file categories and the editable CategoryMap that starts as a copy
 * of it. The table tests pin its order, size and lookup results; the map tests cover edits, the
 * round trip through text and the input that must be refused.
 */
#include "engine/core/file_categories.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(FileCategories, TableHasEightCategoriesAndEachExtensionOnce)
{
    ASSERT_EQ(FILE_CATEGORIES.size(), 8u);
    const char* order[] = {"documents", "images", "audio", "video", "archives", "code", "executables", "fonts"};
    std::set<std::string_view> seen;
    std::size_t total = 0;
    // The order, the total and the uniqueness are all pinned, so adding an extension to the table
    // means updating the total below.
    for (std::size_t i = 0; i < FILE_CATEGORIES.size(); ++i) {
        EXPECT_EQ(FILE_CATEGORIES[i].name, order[i]);
        EXPECT_TRUE(std::is_sorted(FILE_CATEGORIES[i].extensions.begin(), FILE_CATEGORIES[i].extensions.end()))
            << FILE_CATEGORIES[i].name << " must stay sorted for the lookup";
        for (auto ext : FILE_CATEGORIES[i].extensions) {
            EXPECT_TRUE(seen.insert(ext).second) << ext << " appears twice";
            EXPECT_EQ(ext.front(), '.');
            ++total;
        }
    }
    EXPECT_EQ(total, 87u);
}

// The whole string is looked up, leading dot included, so .tar.gz and jpg both give other although
// .gz and .jpg are known.
TEST(FileCategories, CategorizeExtension)
{
    // Any letter case, beyond ASCII too: capital I with dot above (U+0130) lowers to a plain i.
    struct Case
    {
        const char* ext;
        const char* category;
    } cases[] = {
        {".JPG", "images"},      {".jpg", "images"},      {".gz", "archives"},     {".tar.gz", "other"},
        {"jpg", "other"},        {"", "other"},           {".", "other"},          {".Woff2", "fonts"},
        {".yml", "code"},        {".csv", "documents"},   {".opus", "audio"},      {".m4v", "video"},
        {".deb", "executables"}, {".\u0130CO", "images"}, {".\u00C9PUB", "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categorize_extension(c.ext), c.category) << c.ext;
}

TEST(CategoryMapTest, StartsAsTheTableAndRoundTripsAsText)
{
    const CategoryMap defaults = CategoryMap::defaults();
    ASSERT_EQ(defaults.rows().size(), FILE_CATEGORIES.size());
    for (const char* extension : {".jpg", ".PDF", ".rs", ".woff2", ".xyz", ""})
        EXPECT_EQ(defaults.categorize(extension), categorize_extension(extension)) << extension;
    EXPECT_EQ(CategoryMap::from_text(defaults.to_text()), defaults);

    CategoryMap edited = defaults;
    ASSERT_TRUE(edited.add_category("ebooks"));
    // The spaces, the capital and the missing dot must all be normalized, or the lookup of .EPUB
    // below would not find the entry.
    ASSERT_TRUE(edited.add_extension("ebooks", " Epub "));
    // Adding an extension that another category holds moves it instead of failing.
    ASSERT_TRUE(edited.add_extension("images", "pdf"));
    EXPECT_EQ(edited.categorize(".EPUB"), "ebooks");
    EXPECT_EQ(edited.categorize(".pdf"), "images") << "an extension belongs to one category";
    EXPECT_EQ(CategoryMap::from_text(edited.to_text()), edited);
    EXPECT_FALSE(edited == defaults);
}

TEST(CategoryMapTest, RefusesNamesAndExtensionsThatCannotBeUsed)
{
    CategoryMap map = CategoryMap::defaults();
    // The refused names include one already in the table, the fallback name other, and names with
    // a slash, a colon or a trailing dot.
    for (const char* name : {"", "images", "other", "a/b", "..", "dots.", "x:y"})
        EXPECT_FALSE(map.add_category(name)) << name;
    for (const char* extension : {"", ".", "a b", "tar.gz", "a/b"})
        EXPECT_FALSE(map.add_extension("images", extension)) << extension;
    EXPECT_FALSE(map.add_extension("missing", ".x"));
    // A refused edit must leave the map exactly as it was.
    EXPECT_EQ(map, CategoryMap::defaults());
    // In order: a line without a colon, a category given twice, a bad category name and a bad
    // extension. One bad line refuses the whole text.
    for (const char* text : {"no colon here", "images: .jpg\nimages: .png", "a/b: .x", "x: a/b"})
        EXPECT_FALSE(CategoryMap::from_text(text)) << text;
}

} // namespace
} // namespace brisolt
