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

} // namespace
} // namespace brisolt
