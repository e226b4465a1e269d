/*
 * Checks compare_ranges on small files, with buffers of five bytes so that even short contents
 * need several reads. The table covers the results for readable and missing files; a separate test
 * covers folders and the cancel flag, where the call throws instead of returning a result.
 */
#include "engine/duplicates/range_comparison.h"

#include <array>
#include <string>

#include "engine/files/file_hash.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct Case
{
    const char* name;
    const char* first; // contents; nullptr: no such file
    const char* second;
    // Counted from 0. Offset 2 with length 8 covers bytes 2 to 9, so a difference at byte 9
    // counts; with length 7 the stretch ends at byte 8. When both files end before the offset
    // there is nothing to compare, and abc and xyz at offset 10 are the same.
    std::uint64_t offset;
    std::uint64_t length; // 0: to the end
    RangeComparison expected;
};

// A five-byte buffer makes every stretch longer than five take several reads.
const Case CASES[] = {
    {"equal_files", "abcdefghijklm", "abcdefghijklm", 0, 0, RangeComparison::SAME},
    {"last_byte_differs", "abcdefghijklm", "abcdefghijklX", 0, 0, RangeComparison::DIFFERENT},
    {"difference_before_the_stretch", "Xbcdefghijklm", "abcdefghijklm", 3, 0, RangeComparison::SAME},
    {"difference_after_the_stretch", "abcdefghijklX", "abcdefghijklm", 2, 7, RangeComparison::SAME},
    {"difference_on_the_stretch_end", "abcdefghiXklm", "abcdefghijklm", 2, 8, RangeComparison::DIFFERENT},
    {"second_is_a_prefix", "abcdefghijklm", "abcdefghij", 0, 0, RangeComparison::DIFFERENT},
    {"first_is_a_prefix", "abcde", "abcdefghijklm", 0, 0, RangeComparison::DIFFERENT},
    {"both_end_inside_the_stretch", "abcdefgh", "abcdefgh", 4, 100, RangeComparison::SAME},
    {"both_end_before_the_stretch", "abc", "xyz", 10, 5, RangeComparison::SAME},
    {"empty_files", "", "", 0, 0, RangeComparison::SAME},
    {"first_missing", nullptr, "abc", 0, 0, RangeComparison::FIRST_UNREADABLE},
    {"second_missing", "abc", nullptr, 0, 0, RangeComparison::SECOND_UNREADABLE},
};

// TempTree is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RangeComparisonTest : public test::TempTree, public ::testing::WithParamInterface<Case>
{
protected:
    // A null pointer writes nothing but still returns the path, which gives a missing file; an
    // empty string creates an empty one.
    std::string file(const char* name, const char* bytes)
    {
        if (bytes != nullptr)
            write_file(name, bytes);
        return path(name).native();
    }

    // Thirteen bytes take reads of 5, 5 and 3. Each file has its own buffer because the two pieces
    // must be in memory together.
    std::array<unsigned char, 5> first_buffer{};
    std::array<unsigned char, 5> second_buffer{};
    CancelFlag cancel;
};

TEST_P(RangeComparisonTest, Compares)
{
    const Case& row = GetParam();
    EXPECT_EQ(compare_ranges(file("first", row.first), file("second", row.second), row.offset, row.length, cancel,
                             first_buffer.data(), second_buffer.data(), first_buffer.size()),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeComparisonTest, ::testing::ValuesIn(CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// A suite of its own, since GoogleTest does not let TEST_F and TEST_P share one. Its tests have no
// parameter, so they must not call GetParam.
class RangeComparisonFailureTest : public RangeComparisonTest
{
};

TEST_F(RangeComparisonFailureTest, FolderCannotBeReadAndTheFlagStops)
{
    const std::string same = file("same", "abcdefghijklm");
    make_tree({"folder"}, {});
    const auto compare = [&](const std::string& a, const std::string& b) {
        return compare_ranges(a, b, 0, 0, cancel, first_buffer.data(), second_buffer.data(), first_buffer.size());
    };
    EXPECT_EQ(compare(path("folder").native(), same), RangeComparison::FIRST_UNREADABLE);
    EXPECT_EQ(compare(same, path("folder").native()), RangeComparison::SECOND_UNREADABLE);
    // Set last because the flag stays set and would stop the comparisons above. The files are
    // equal, so without the flag the result would be SAME.
    cancel.set();
    EXPECT_THROW(compare(same, same), HashInterrupted);
}

} // namespace
} // namespace brisolt
