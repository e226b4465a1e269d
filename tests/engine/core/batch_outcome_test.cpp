/*
 * Checks the user-visible text made from an error code, one table row per test.
 */
#include "engine/core/batch_outcome.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

struct MessageCase
{
    const char* name;
    std::error_code error;
    const char* expected;
};

// The system text for EACCES already equals the prefix, so it must not appear twice; EPERM has a
// different text, which follows the prefix.
const MessageCase MESSAGE_CASES[] = {
    {"access_refused_said_once", {EACCES, std::generic_category()}, "Permission denied"},
    {"access_refused_system_category", {EACCES, std::system_category()}, "Permission denied"},
    {"not_permitted_keeps_the_system_text",
     {EPERM, std::generic_category()},
     "Permission denied: Operation not permitted"},
    {"other_failure_is_the_system_text", {ENOENT, std::generic_category()}, "No such file or directory"},
    {"read_only_volume", {EROFS, std::generic_category()}, "Read-only file system"},
};

class FailureMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(FailureMessageTest, SaysEachThingOnce)
{
    EXPECT_EQ(failure_message(GetParam().error), GetParam().expected);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FailureMessageTest, ::testing::ValuesIn(MESSAGE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
