/*
 * Checks how a file name is cut into stem and extension, with the same table run through
 * split_name and extension_of so that the two cannot disagree. The extension keeps its period and
 * its letter case.
 */
#include "engine/core/name_parts.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    const char* label;
    const char* name;
    const char* stem;
    const char* extension;
};

// In every row stem plus extension gives back the name. Periods at the start belong to the stem,
// so .bashrc has no extension, while the last period in ..plan.md splits it.
const Case kCases[] = {
    {"plain", "report.txt", "report", ".txt"},
    {"double_extension", "archive.tar.gz", "archive.tar", ".gz"},
    {"case_kept", "Photo.JPG", "Photo", ".JPG"},
    {"dotfile", ".bashrc", ".bashrc", ""},
    {"no_period", "README", "README", ""},
    {"trailing_period", "notes.", "notes", "."},
    {"leading_run_then_extension", "..plan.md", "..plan", ".md"},
    {"only_periods", "...", "...", ""},
    {"empty", "", "", ""},
    {"utf8", "canci\xC3\xB3n.Mp3", "canci\xC3\xB3n", ".Mp3"},
};

class NamePartsTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(NamePartsTest, SplitsStemAndExtension)
{
    const auto parts = split_name(GetParam().name);
    EXPECT_EQ(parts.stem, GetParam().stem);
    EXPECT_EQ(parts.extension, GetParam().extension);
    EXPECT_EQ(extension_of(GetParam().name), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Names, NamePartsTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace
} // namespace brisolt
