#include "engine/platform/file_range_reader.h"

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Reads `file` from `offset` to its end: "read <bytes>", or "<path>: <message>".
std::string read_to_end(const fs::path& file, std::uint64_t offset = 0)
{
    try {
        FileRangeReader reader(file.native(), offset);
        std::string bytes;
        std::vector<char> buffer(4096);
        while (const std::size_t got = reader.read(buffer.data(), buffer.size()))
            bytes.append(buffer.data(), got);
        return "read " + bytes;
    } catch (const fs::filesystem_error& error) {
        return error.path1().string() + ": " + error.code().message();
    }
}

/// read_to_end in a child: a read that blocks or never ends fails at the limit instead
/// of hanging the test. `before` runs in the child first.
std::optional<std::string> read_in_child(const fs::path& file, const std::function<void()>& before = {})
{
    return test::run_in_child(
        [&] {
            if (before)
                before();
            return read_to_end(file);
        },
        {}, std::chrono::seconds(30));
}

class FileRangeReaderTest : public test::TempTree
{
};

TEST_F(FileRangeReaderTest, ReadsARegularFileFromTheOffset)
{
    const fs::path file = write_file("plain.txt", "abcdef");
    EXPECT_EQ(read_to_end(file, 2), "read cdef");
    EXPECT_EQ(read_to_end(file, 6), "read ");
    EXPECT_EQ(read_to_end(path("missing")), path("missing").string() + ": No such file or directory");
    EXPECT_EQ(read_to_end(root()), root().string() + ": Is a directory");
}

TEST_F(FileRangeReaderTest, NamedPipeWithAWriterIsRefusedToo)
{
    // With a writer the open would not block, but the first read would wait for its data.
    const fs::path pipe = path("pipe");
    ASSERT_EQ(test::make_named_pipe(pipe), "");
    const auto outcome = read_in_child(pipe, [&] { ::open(pipe.c_str(), O_RDWR | O_CLOEXEC); });
    ASSERT_TRUE(outcome.has_value()) << "reading did not return";
    EXPECT_EQ(*outcome, pipe.string() + ": Not a regular file: a named pipe (FIFO)");
}

using SpecialFileRangeReaderTest = test::SpecialFileTest;

TEST_P(SpecialFileRangeReaderTest, IsRefusedBeforeAnyReadThroughALinkToo)
{
    for (const fs::path& file : {special(), link()}) {
        const auto outcome = read_in_child(file);
        ASSERT_TRUE(outcome.has_value()) << "reading did not return: " << file;
        EXPECT_EQ(*outcome, file.string() + ": " + GetParam().refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileRangeReaderTest, ::testing::ValuesIn(test::SPECIAL_FILE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
