/*
 * Tests parse_arguments, which turns the words after the program name into a request or throws
 * UsageError. The first tests read the fields of accepted command lines: options, repeated options
 * and defaults. A table of refused command lines then pins the exact text of each message, so
 * rewording one in the parser means changing its row here.
 */
#include "tools/brisolt-scan/scan_arguments.h"

#include <ctime>

#include <gtest/gtest.h>

namespace brisolt::scan {
namespace {

using Args = std::vector<std::string>;

TEST(ScanArgumentsTest, EachCommandWithItsOptions)
{
    // The value of an option may be the next word, as here, or follow an equals sign, as in
    // --top=5 below; both forms are mixed throughout.
    auto request = parse_arguments({"duplicates", "/data", "--min-size", "100", "--no-recursive", "--progress"});
    EXPECT_EQ(request.command, Command::DUPLICATES);
    EXPECT_EQ(request.directory, "/data");
    EXPECT_EQ(request.min_size, 100);
    EXPECT_FALSE(request.recursive);
    EXPECT_TRUE(request.progress);

    // The option stands before the folder here: its value must not be taken for DIR, nor DIR for a
    // value.
    request = parse_arguments({"storage", "--top=5", "dir"});
    EXPECT_EQ(request.command, Command::STORAGE);
    EXPECT_EQ(request.top_n, 5);
    EXPECT_EQ(request.directory, "dir");
    EXPECT_FALSE(request.progress);
    EXPECT_FALSE(request.tree_depth.has_value());
    EXPECT_FALSE(request.disk_usage);

    request = parse_arguments({"storage", "dir", "--tree", "0", "--disk-usage", "--snapshot=s", "--compare", "c"});
    // Depth 0 is a real request and differs from no --tree at all, which leaves tree_depth without
    // a value.
    EXPECT_EQ(request.tree_depth, 0);
    EXPECT_TRUE(request.disk_usage);
    EXPECT_EQ(request.snapshot_file, "s");
    EXPECT_EQ(request.compare_file, "c");

    request = parse_arguments({"search", "d", "--name", "*.jpg", "--ext", "JPG", "--min-kb", "1", "--max-mb=2"});
    EXPECT_EQ(request.command, Command::SEARCH);
    EXPECT_EQ(request.name_pattern, "*.jpg");
    // The extension is kept as typed; the parser does not change its letter case.
    EXPECT_EQ(request.extension, "JPG");
    EXPECT_EQ(request.min_kb, 1);
    EXPECT_EQ(request.max_mb, 2);

    request = parse_arguments({"search", "d", "--regex", "^a(b|c)$", "--ignore-case", "--no-hidden", "--exclude", "x",
                               "--exclude=/y z", "--newer", "1970-01-02", "--older=2100-12-31"});
    // --regex fills the same field as --name, and name_is_regex tells the two apart. That is why
    // the bad cases refuse them together.
    EXPECT_EQ(request.name_pattern, "^a(b|c)$");
    EXPECT_TRUE(request.name_is_regex);
    EXPECT_TRUE(request.ignore_case);
    EXPECT_TRUE(request.skip_hidden);
    // A repeated --exclude adds to the list in the order given, and a space inside a value stays.
    EXPECT_EQ(request.excluded_folders, (std::vector<std::filesystem::path>{"x", "/y z"}));
    // Local midnights, whatever the zone: within 14 hours of UTC's.
    EXPECT_NEAR(static_cast<double>(*request.newer), 86400.0, 14 * 3600.0);
    // 4133894400 is 2100-12-31 00:00 in UTC, the last date accepted. The tolerance of 14 hours,
    // 50400 seconds, covers the time zone of the machine running the test.
    EXPECT_NEAR(static_cast<double>(*request.older), 4133894400.0, 14 * 3600.0);
    EXPECT_FALSE(parse_arguments({"search", "d", "--no-hidden", "--hidden"}).skip_hidden) << "the last one counts";

    // Taken before parsing, so the parser's own clock may read slightly later; the tolerance of 5
    // seconds below absorbs that.
    const auto now = static_cast<double>(std::time(nullptr));
    request = parse_arguments({"search", "d", "--newer", "7", "--older", "0"});
    // A bare number counts days back from now: 7 means 604800 seconds ago and 0 means this moment.
    EXPECT_NEAR(static_cast<double>(*request.newer), now - 7 * 86400.0, 5.0);
    EXPECT_NEAR(static_cast<double>(*request.older), now, 5.0);

    // After "--" a word is a file even if it starts with a dash. The byte FF is not valid UTF-8
    // and must survive unchanged, since a Linux file name may contain it.
    request = parse_arguments({"hash", "a", "--", "-b", "c\xff"});
    EXPECT_EQ(request.command, Command::HASH);
    EXPECT_EQ(request.files, (std::vector<std::filesystem::path>{"a", "-b", "c\xff"}));

    EXPECT_EQ(parse_arguments({"--help"}).command, Command::HELP);
    // Help wins over the missing DIR, which would be an error for storage otherwise.
    EXPECT_EQ(parse_arguments({"storage", "-h"}).command, Command::HELP);
    EXPECT_EQ(parse_arguments({"--version"}).command, Command::VERSION);
}

TEST(ScanArgumentsTest, KeepRulesAndReferenceFolders)
{
    const std::pair<const char*, KeepRule> rules[] = {{"newest", KeepRule::NEWEST},
                                                      {"oldest", KeepRule::OLDEST},
                                                      {"shortest-path", KeepRule::SHORTEST_PATH},
                                                      {"longest-path", KeepRule::LONGEST_PATH}};
    for (const auto& [word, rule] : rules)
        EXPECT_EQ(parse_arguments({"duplicates", "d", "--keep", word}).keep_rule, rule) << word;

    // --keep-in sets both the rule and its folder. None of the folders given to options may end up
    // as the folder to scan.
    auto request = parse_arguments({"duplicates", "d", "--keep-in=k", "--reference", "r1", "--reference=r2"});
    EXPECT_EQ(request.keep_rule, KeepRule::IN_FOLDER);
    EXPECT_EQ(request.keep_folder, "k");
    EXPECT_EQ(request.reference_folders, (std::vector<std::filesystem::path>{"r1", "r2"}));
    EXPECT_EQ(request.directory, "d");

    request = parse_arguments({"duplicates", "d", "--reference", "r"});
    EXPECT_FALSE(request.keep_rule.has_value()) << "a reference folder alone chooses nothing";
}

TEST(ScanArgumentsTest, DuplicatesTakeSeveralFoldersExclusionsAndTheCacheSwitch)
{
    // Folders are collected wherever they stand: "c" comes after two exclusions and still counts
    // as the third.
    auto request =
        parse_arguments({"duplicates", "a", "b", "--exclude", "*.tmp", "--exclude=.git/", "c", "--no-cache"});
    EXPECT_EQ(request.directories, (std::vector<std::filesystem::path>{"a", "b", "c"}));
    // The single field holds the first of the folders.
    EXPECT_EQ(request.directory, "a");
    // Patterns stay as typed, including the slash at the end of ".git/".
    EXPECT_EQ(request.exclusions, (std::vector<std::string>{"*.tmp", ".git/"}));
    EXPECT_FALSE(request.use_cache);
    EXPECT_TRUE(parse_arguments({"duplicates", "a", "--no-cache", "--cache"}).use_cache) << "the last one counts";
    EXPECT_TRUE(parse_arguments({"duplicates", "a"}).use_cache);
}

// Pins the values a request has when its options are left out, so a change of default shows up
// here.
TEST(ScanArgumentsTest, DefaultsFollowTheEngines)
{
    const auto duplicates = parse_arguments({"duplicates", "d"});
    EXPECT_TRUE(duplicates.recursive);
    EXPECT_EQ(duplicates.min_size, 0);
    EXPECT_FALSE(duplicates.keep_rule.has_value());
    EXPECT_TRUE(duplicates.reference_folders.empty());
    EXPECT_EQ(parse_arguments({"storage", "d"}).top_n, 20);
}

// A command line that must be refused, with the complete text of the error. The name becomes part
// of the test's name, so it must be unique and use only letters, digits and underscores.
struct BadCase
{
    const char* name;
    Args args;
    const char* message;
};

// The upper limits in the messages differ by option. The one for --min-kb is the largest number of
// KB whose size in bytes still fits in 64 signed bits: 9223372036854775807 / 1024, rounded down.
// For --newer, plain digits count as days, so 99999999 gets the message about the range up to
// 36600, while "-3" gets the one about dates. 2024-02-30 has the right form but names no real day.
// --exclude asks for a pattern with duplicates and for a folder with search.
const BadCase BAD_CASES[] = {
    {"nothing", {}, "missing command (duplicates, storage, search or hash)"},
    {"unknown_command", {"dupes", "d"}, "unknown command 'dupes' (expected duplicates, storage, search or hash)"},
    {"no_dir", {"storage"}, "storage needs exactly one DIR, got 0"},
    {"two_dirs", {"search", "a", "b"}, "search needs exactly one DIR, got 2"},
    {"no_file", {"hash"}, "hash needs at least one FILE"},
    {"option_of_another_command", {"duplicates", "d", "--top", "3"}, "unknown option --top for duplicates"},
    {"unknown_option", {"search", "d", "--size", "3"}, "unknown option --size for search"},
    {"missing_value", {"storage", "d", "--top"}, "option --top needs a value"},
    {"negative",
     {"duplicates", "d", "--min-size=-1"},
     "option --min-size needs a whole number from 0 to 9223372036854775807, not '-1'"},
    {"junk_after_digits",
     {"storage", "d", "--top", "5x"},
     "option --top needs a whole number from 0 to 2147483647, not '5x'"},
    {"too_big",
     {"storage", "d", "--top", "99999999999"},
     "option --top needs a whole number from 0 to 2147483647, not '99999999999'"},
    {"empty_number",
     {"search", "d", "--min-kb="},
     "option --min-kb needs a whole number from 0 to 9007199254740991, not ''"},
    {"flag_with_value", {"duplicates", "d", "--no-recursive=yes"}, "option --no-recursive takes no value"},
    {"unknown_keep_rule",
     {"duplicates", "d", "--keep", "largest"},
     "option --keep needs newest, oldest, shortest-path or longest-path, not 'largest'"},
    {"keep_rule_letter_case",
     {"duplicates", "d", "--keep=Newest"},
     "option --keep needs newest, oldest, shortest-path or longest-path, not 'Newest'"},
    {"keep_without_value", {"duplicates", "d", "--keep"}, "option --keep needs a value"},
    {"duplicates_without_dir", {"duplicates", "--min-size", "1"}, "duplicates needs at least one DIR"},
    {"exclude_empty", {"duplicates", "d", "--exclude="}, "option --exclude needs a pattern"},
    {"cache_of_another_command", {"storage", "d", "--no-cache"}, "unknown option --no-cache for storage"},
    {"reference_without_value", {"duplicates", "d", "--reference"}, "option --reference needs a value"},
    {"keep_in_empty", {"duplicates", "d", "--keep-in="}, "option --keep-in needs a folder"},
    {"keep_and_keep_in",
     {"duplicates", "d", "--keep", "oldest", "--keep-in", "k"},
     "options --keep and --keep-in cannot be used together"},
    {"keep_in_and_keep",
     {"duplicates", "d", "--keep-in", "k", "--keep", "oldest"},
     "options --keep and --keep-in cannot be used together"},
    {"keep_for_storage", {"storage", "d", "--keep", "newest"}, "unknown option --keep for storage"},
    {"name_and_regex",
     {"search", "d", "--regex", "a", "--name", "b"},
     "options --name and --regex cannot be used together"},
    {"invalid_regex", {"search", "d", "--regex", "(a"}, "option --regex: missing ): (a"},
    {"regex_for_storage", {"storage", "d", "--regex", "a"}, "unknown option --regex for storage"},
    {"hidden_for_duplicates", {"duplicates", "d", "--no-hidden"}, "unknown option --no-hidden for duplicates"},
    {"exclude_empty_folder", {"search", "d", "--exclude="}, "option --exclude needs a folder"},
    {"date_before_1970",
     {"search", "d", "--newer", "1969-12-31"},
     "option --newer needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number of days, not '1969-12-31'"},
    {"date_after_2100",
     {"search", "d", "--older", "2101-01-01"},
     "option --older needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number of days, not '2101-01-01'"},
    {"not_a_date",
     {"search", "d", "--older", "2024-02-30"},
     "option --older needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number of days, not '2024-02-30'"},
    {"words",
     {"search", "d", "--newer=yesterday"},
     "option --newer needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number of days, not 'yesterday'"},
    {"negative_days",
     {"search", "d", "--newer=-3"},
     "option --newer needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number of days, not '-3'"},
    {"too_many_days",
     {"search", "d", "--newer", "99999999"},
     "option --newer needs a whole number from 0 to 36600, not '99999999'"},
    {"tree_without_depth", {"storage", "d", "--tree"}, "option --tree needs a value"},
    {"tree_negative",
     {"storage", "d", "--tree=-1"},
     "option --tree needs a whole number from 0 to 2147483647, not '-1'"},
    {"snapshot_empty", {"storage", "d", "--snapshot="}, "option --snapshot needs a file"},
    {"disk_usage_with_value", {"storage", "d", "--disk-usage=1"}, "option --disk-usage takes no value"},
    {"disk_usage_for_search", {"search", "d", "--disk-usage"}, "unknown option --disk-usage for search"},
};

class ScanArgumentsBadTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(ScanArgumentsBadTest, OneLineMessage)
{
    try {
        parse_arguments(GetParam().args);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        // Compares the characters, not the pointers, and the whole message rather than a part of
        // it.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Makes a separate test of each row, so a failure names its case and the other rows still run.
INSTANTIATE_TEST_SUITE_P(Cases, ScanArgumentsBadTest, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt::scan
