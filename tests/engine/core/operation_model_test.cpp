/*
 * Checks what a FileItem works out for itself when it is built: from a file on disk it reads the
 * size and derives extension and category, and for a path with no file it keeps the values passed
 * in.
 */
#include "engine/core/operation_model.h"

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

class FileItemTest : public test::TempTree
{
};

TEST_F(FileItemTest, ExistingFileGetsItsLowercasedExtensionCategoryAndSize)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* category;
    } cases[] = {
        {"photo.JPG", ".jpg", "images"},
        {"\xC3\x89t\xC3\xA9.\xC3\x89PUB", ".\xC3\xA9pub", "other"},                          // Été.ÉPUB
        {"\xCE\xA6\xCE\xA9\xCE\xA4\xCE\x9F.\xCE\xA3\xCE\x9A", ".\xCF\x83\xCE\xBA", "other"}, // ΦΩΤΟ.ΣΚ
        {"README", "", "other"},
    };
    for (const auto& c : cases) {
        // The content is five bytes long, which is the size expected below.
        const FileItem item(write_file(c.name, "12345"));
        EXPECT_EQ(item.extension, c.extension) << c.name;
        EXPECT_EQ(item.category, c.category) << c.name;
        EXPECT_EQ(item.size_bytes, 5) << c.name;
    }
}

TEST_F(FileItemTest, MissingFileKeepsTheGivenValues)
{
    // No file is written here, so 7, .Given and given must survive; .Given even keeps its capital.
    const FileItem item(path("gone.JPG"), std::nullopt, FileState::PENDING, {}, 7, {}, ".Given", "given");
    EXPECT_EQ(item.size_bytes, 7);
    EXPECT_EQ(item.extension, ".Given");
    EXPECT_EQ(item.category, "given");
}

} // namespace
} // namespace brisolt
