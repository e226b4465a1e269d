/*
 * Checks how new file names are made, judged and kept apart in a batch rename. generate_new_name
 * applies one RenameOperation to a path and its index, and validate_filename returns a message or
 * nothing for the result. check_collision and UsedTargets then turn a wanted path into a free one
 * by adding a counter. For UsedTargets, a deliberately simple search, PlainClaims, serves as the
 * model: both claim the same targets in the same order and must give the same paths, first on
 * worked cases and then on random batches.
 */
#include "engine/files/rename_rules.h"

#include <random>
#include <set>

#include "engine/core/name_parts.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Leaves the remaining fields at their defaults. The suffix, replace and number cases rely on
// this, as their expected names keep the extension without asking for it.
RenameOperation with_mode(const std::string& mode)
{
    RenameOperation operation;
    operation.mode = mode;
    return operation;
}

// With keep_extension false the extension is dropped: "vacaciones.jpg" with prefix "x_" gives
// "x_vacaciones".
RenameOperation prefix(const std::string& text, bool keep_extension = true)
{
    RenameOperation operation = with_mode("prefix");
    operation.prefix = text;
    operation.preserve_extension = keep_extension;
    return operation;
}

RenameOperation suffix(const std::string& text)
{
    RenameOperation operation = with_mode("suffix");
    operation.suffix = text;
    return operation;
}

RenameOperation replace(const std::string& find, const std::string& by)
{
    RenameOperation operation = with_mode("replace");
    operation.find_text = find;
    operation.replace_text = by;
    return operation;
}

// The number written is start plus the file's index, padded with zeros: start 1 and padding 3 give
// "012" at index 11.
RenameOperation number(std::int64_t start, std::int64_t padding)
{
    RenameOperation operation = with_mode("number");
    operation.start_number = start;
    operation.padding = padding;
    return operation;
}

// The pattern makes the whole name, so the extension appears only where {ext} stands. {index} is
// the bare zero-based index while {number} adds the start and is padded: "{index}{index}{number}"
// at index 3 gives "3", "3" and "04", so "3304".
RenameOperation custom(const std::string& pattern, std::int64_t start = 1, std::int64_t padding = 2,
                       bool keep_extension = true)
{
    RenameOperation operation = with_mode("custom");
    operation.custom_pattern = pattern;
    operation.start_number = start;
    operation.padding = padding;
    operation.preserve_extension = keep_extension;
    return operation;
}

// One worked name: the file, the operation, the file's zero-based place in the batch and the name
// that must come out.
struct NameCase
{
    const char* label;
    const char* file;
    RenameOperation operation;
    std::int64_t index;
    const char* expected;
};

// Placeholders are filled in one pass, so text that comes from the file is not expanded again: for
// "a{ext}.txt" the pattern "{name}" gives "a{ext}" at first sight, yet the expected name shows
// "a.txt".
const NameCase NAME_CASES[] = {
    {"prefix", "vacaciones.jpg", prefix("2024_"), 0, "2024_vacaciones.jpg"},
    {"suffix", "vacaciones.jpg", suffix("_final"), 0, "vacaciones_final.jpg"},
    {"replace_word", "vacaciones.jpg", replace("vacaciones", "viaje"), 0, "viaje.jpg"},
    {"replace_every_occurrence", "foto foto.png", replace("foto", "img"), 0, "img img.png"},
    {"replace_without_overlap", "aaa.txt", replace("aa", "b"), 0, "ba.txt"},
    {"replace_empty_find", "vacaciones.jpg", replace("", "x"), 0, "vacaciones.jpg"},
    {"replace_is_case_sensitive", "Foto.jpg", replace("foto", "x"), 0, "Foto.jpg"},
    {"replace_never_touches_extension", "jpg.jpg", replace("jpg", "png"), 0, "png.jpg"},
    {"number_padded", "vacaciones.jpg", number(1, 3), 0, "vacaciones_001.jpg"},
    {"number_at_index_11", "vacaciones.jpg", number(1, 3), 11, "vacaciones_012.jpg"},
    {"number_never_cut", "vacaciones.jpg", number(123, 2), 0, "vacaciones_123.jpg"},
    {"number_without_extension", "README", number(1, 2), 0, "README_01"},
    {"number_negative_sign_first", "a.txt", number(-5, 3), 0, "a_-05.txt"},
    {"number_zero_padding", "a.txt", number(7, 0), 0, "a_7.txt"},
    {"custom_number_name_ext", "vacaciones.jpg", custom("{number} - {name}{ext}"), 4, "05 - vacaciones.jpg"},
    {"custom_name_only", "vacaciones.jpg", custom("{name}"), 0, "vacaciones"},
    {"custom_index", "vacaciones.jpg", custom("foto_{index}{ext}"), 2, "foto_2.jpg"},
    {"custom_placeholder_inside_stem", "a{ext}.txt", custom("{name}"), 0, "a.txt"},
    {"custom_ext_dropped", "a.txt", custom("{name}{ext}", 1, 2, false), 0, "a"},
    {"custom_other_braces_kept", "a.txt", custom("{date}-{name}"), 0, "{date}-a"},
    {"custom_repeated_placeholders", "a.txt", custom("{index}{index}{number}"), 3, "3304"},
    {"prefix_without_extension", "vacaciones.jpg", prefix("x_", false), 0, "x_vacaciones"},
    {"prefix_dotfile", ".bashrc", prefix("old"), 0, "old.bashrc"},
    {"suffix_double_extension", "archive.tar.gz", suffix("_v2"), 0, "archive.tar_v2.gz"},
    {"unknown_mode", "vacaciones.jpg", with_mode("shout"), 0, "vacaciones.jpg"},
    {"only_the_last_component", "dir.d/file", prefix("p_"), 0, "p_file"},
};

class GenerateNewNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(GenerateNewNameTest, MatchesTheWorkedName)
{
    // The path has a folder in front, but the expected value is the bare name. In "dir.d/file" the
    // period belongs to the folder and must not be taken for an extension.
    const NameCase& c = GetParam();
    EXPECT_EQ(generate_new_name(fs::path("/photos") / c.file, c.operation, c.index), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, GenerateNewNameTest, ::testing::ValuesIn(NAME_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

std::string repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The name is a std::string and not a C string so that one case can hold a NUL byte in the middle.
struct ValidationCase
{
    const char* label;
    std::string name;
    const char* expected; ///< nullptr when the name is acceptable
};

// The limit counts bytes: 251 letters plus ".txt" make 255 and pass, 252 make 256 and fail. The
// accented case has only 130 characters, but 126 of them take two bytes, which again gives 256.
// Where two rules are broken, the order of the checks shows: "a:b." reports the invalid character
// and not the trailing period.
const ValidationCase VALIDATION_CASES[] = {
    {"empty", "", "Generated name is empty"},
    {"dot", ".", "Generated name is empty"},
    {"dot_dot", "..", "Generated name is empty"},
    {"colon", "a:b.txt", "Generated name contains invalid characters"},
    {"slash", "a/b.txt", "Generated name contains invalid characters"},
    {"backslash", "a\\b", "Generated name contains invalid characters"},
    {"quote", "say\"hi\"", "Generated name contains invalid characters"},
    {"pipe_question_star", "a|b?c*", "Generated name contains invalid characters"},
    {"angle_brackets", "<a>", "Generated name contains invalid characters"},
    {"nul_byte", std::string("a\0b", 3), "Generated name contains invalid characters"},
    {"invalid_wins_over_trailing_period", "a:b.", "Generated name contains invalid characters"},
    {"trailing_period", "vacaciones.", "Generated name cannot end with a space or period"},
    {"trailing_space", "vacaciones ", "Generated name cannot end with a space or period"},
    {"trailing_mix", "a . .", "Generated name cannot end with a space or period"},
    {"three_dots", "...", "Generated name cannot end with a space or period"},
    {"too_long", std::string(252, 'x') + ".txt", "Generated name is longer than 255 bytes"},
    {"longest_allowed", std::string(251, 'x') + ".txt", nullptr},
    {"too_long_in_bytes_not_characters", repeat("\xC3\xA9", 126) + ".txt", "Generated name is longer than 255 bytes"},
    {"plain", "vacaciones.jpg", nullptr},
    {"accents_and_spaces", "canción de verano.mp3", nullptr},
    {"leading_periods", "..plan.md", nullptr},
    {"control_characters_left_to_the_file_system", "a\tb", nullptr},
};

class ValidateFilenameTest : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(ValidateFilenameTest, GivesTheExpectedMessage)
{
    const ValidationCase& c = GetParam();
    const auto message = validate_filename(c.name);
    if (c.expected == nullptr)
        EXPECT_EQ(message, std::nullopt);
    else
        EXPECT_EQ(message, std::optional<std::string>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Names, ValidateFilenameTest, ::testing::ValuesIn(VALIDATION_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(RenameRulesTest, WorkedInvalidSettings)
{
    // Generating never refuses: bad settings only show when the result is validated. The empty
    // pattern yields "", "{name}." yields "a." and the prefix yields "12:30 a.txt" with its colon.
    EXPECT_EQ(validate_filename(generate_new_name("a.txt", custom(""))), "Generated name is empty");
    EXPECT_EQ(validate_filename(generate_new_name("a.txt", custom("{name}."))),
              "Generated name cannot end with a space or period");
    EXPECT_EQ(validate_filename(generate_new_name("a.txt", prefix("12:30 "))),
              "Generated name contains invalid characters");
}

TEST(RenameRulesTest, NumberTextPadsAfterTheSignAndNeverCuts)
{
    EXPECT_EQ(number_text(5, 3), "005");
    // The width includes the sign, so -5 at width 3 gets one zero and at width 2 none.
    EXPECT_EQ(number_text(-5, 3), "-05");
    EXPECT_EQ(number_text(-5, 2), "-5");
    EXPECT_EQ(number_text(12345, 2), "12345");
    EXPECT_EQ(number_text(0, 1), "0");
    EXPECT_EQ(number_text(1, -4), "1");
    // Written out in full, this width would take a terabyte, so the check asks only for a length
    // that validation will reject.
    EXPECT_GT(number_text(1, std::int64_t{1} << 40).size(), MAX_NAME_BYTES) << "a huge width still makes a long name";
}

TEST(RenameRulesTest, FileNameOfMatchesTheLastComponent)
{
    // std::filesystem is the reference. A trailing slash leaves an empty name, a double slash
    // counts as one separator, and bytes that are not UTF-8 must come through unchanged.
    for (const char* text : {"/photos/a.txt", "a.txt", "dir/", "/", "", "../x/.bashrc", "caf\xE9/n\xFF.txt", "a//b"})
        EXPECT_EQ(file_name_of(text), fs::path(text).filename().native()) << text;
}

TEST(RenameRulesTest, RecordablePathsAreUtf8)
{
    EXPECT_EQ(check_recordable_path("/home/ana/canción.mp3"), std::nullopt);
    // In UTF-8 the byte E9 opens a three-byte character, and the period after it cannot continue
    // one.
    EXPECT_EQ(check_recordable_path("/home/ana/caf\xE9.txt"),
              "Path is not valid UTF-8 and cannot be recorded in the history");
    EXPECT_NE(check_recordable_path("/home/\xFF/a.txt"), std::nullopt) << "a folder counts as well";
}

class CheckCollisionTest : public test::TempTree
{
};

TEST_F(CheckCollisionTest, FreeTargetIsKept)
{
    EXPECT_EQ(check_collision(path("foto.jpg"), {}), path("foto.jpg"));
}

TEST_F(CheckCollisionTest, CounterGoesBeforeTheExtension)
{
    write_file("archive.tar.gz");
    write_file("notes");
    write_file(".bashrc");
    // Only the last extension is split off, so the counter lands after "archive.tar". A leading
    // period starts no extension, which is why ".bashrc" gets its counter at the end.
    EXPECT_EQ(check_collision(path("archive.tar.gz"), {}), path("archive.tar_1.gz"));
    EXPECT_EQ(check_collision(path("notes"), {}), path("notes_1"));
    EXPECT_EQ(check_collision(path(".bashrc"), {}), path(".bashrc_1"));
}

TEST_F(CheckCollisionTest, SkipsNamesTakenOnDiskOrInTheSet)
{
    write_file("foto.jpg");
    write_file("foto_2.jpg");
    const PathSet used{path("foto_1.jpg"), path("foto_3.jpg")};
    // Counters 1 and 3 are taken in the set and 2 on disk, so 4 is the first free one.
    EXPECT_EQ(check_collision(path("foto.jpg"), used), path("foto_4.jpg"));
    // A number already in the name is not counted on: "foto_3" is treated as a whole stem and gets
    // its own counter.
    EXPECT_EQ(check_collision(path("foto_3.jpg"), used), path("foto_3_1.jpg"));
    EXPECT_EQ(used.size(), 2u) << "the caller adds the result";
}

TEST_F(CheckCollisionTest, BrokenLinkCountsAsAbsent)
{
    make_symlink("gone.jpg", "nowhere.jpg");
    make_symlink("here.jpg", "real.jpg");
    write_file("real.jpg");
    // Existence is tested through the link, so one whose target is missing leaves its name free,
    // while here.jpg leads to a real file and is taken.
    EXPECT_EQ(check_collision(path("gone.jpg"), {}), path("gone.jpg"));
    EXPECT_EQ(check_collision(path("here.jpg"), {}), path("here_1.jpg"));
}

TEST_F(CheckCollisionTest, RelativeTargetWithoutFolder)
{
    // Taken through the set alone. The result must stay a bare relative name, with no folder put
    // in front.
    EXPECT_EQ(check_collision("file.txt", PathSet{"file.txt"}), fs::path("file_1.txt"));
}

/// The plain search for a free name, from 1 on every call: the model that the batch sets
/// must agree with, however they speed the search up.
class PlainClaims
{
public:
    // Returns the target itself if it is free, else the first free numbered form, and records the
    // result so that later claims avoid it. Nothing is created on disk.
    fs::path claim(const fs::path& target)
    {
        const NameParts parts = split_name(target.filename().native());
        fs::path candidate = target;
        // The counter goes up only after a taken candidate, so the unnumbered target is tried
        // first, then _1, _2 and so on. The number always follows the original stem, never the
        // previous candidate.
        for (int counter = 1; _taken(candidate); ++counter)
            candidate = target.parent_path() / (parts.stem + "_" + std::to_string(counter) + parts.extension);
        _claimed.insert(candidate.native());
        return candidate;
    }

private:
    bool _taken(const fs::path& candidate) const
    {
        // With an error code, exists returns false instead of throwing. A name too long for the
        // file system therefore counts as free, as does a link to nothing.
        std::error_code ec;
        return _claimed.count(candidate.native()) != 0 || fs::exists(candidate, ec);
    }

    // Paths are kept as their exact bytes, so letter case counts and two spellings of one path
    // would be two entries.
    std::set<std::string> _claimed;
};

struct ClaimCase
{
    const char* label;
    std::vector<std::string> on_disk;      ///< files there before the batch
    std::vector<std::string> broken_links; ///< links to nothing, there before the batch
    std::vector<std::string> targets;      ///< claimed in this order
    std::vector<std::string> expected;     ///< what each claim gives
};

// GoogleTest finds this overload through the namespace of ClaimCase, so it has to stay beside the
// type. Failure messages then show the label instead of the raw bytes of the struct.
void PrintTo(const ClaimCase& c, std::ostream* out)
{
    *out << c.label;
}

// With a four-byte extension this fills the limit exactly, and adding "_1" goes two bytes past it.
// It must stay above CLAIM_CASES, which uses it while being initialised: within one source file
// such objects are built in order of definition.
const std::string LONGEST_STEM(MAX_NAME_BYTES - 4, 'n');

// Several cases would catch a search that only remembers the last number per name. In
// "numbered_name_claimed_between_collisions" a_1 is given out, a_3 is then claimed directly, and
// the next two claims of a.txt must give a_2 and a_4. In "collision_result_then_wanted_as_such"
// a_1.txt has already been handed out when it is asked for, so it counts on its own stem and
// becomes a_1_1.txt.
const ClaimCase CLAIM_CASES[] = {
    {"equal_targets_count_up", {"a.txt"}, {}, {"a.txt", "a.txt", "a.txt"}, {"a_1.txt", "a_2.txt", "a_3.txt"}},
    {"disk_holds_some_numbers",
     {"a.txt", "a_1.txt", "a_3.txt"},
     {},
     {"a.txt", "a.txt", "a.txt"},
     {"a_2.txt", "a_4.txt", "a_5.txt"}},
    {"numbered_name_claimed_first",
     {"a.txt"},
     {},
     {"a_2.txt", "a.txt", "a.txt", "a.txt"},
     {"a_2.txt", "a_1.txt", "a_3.txt", "a_4.txt"}},
    {"collision_result_then_wanted_as_such",
     {},
     {},
     {"a.txt", "a.txt", "a_1.txt", "a.txt", "a_1.txt"},
     {"a.txt", "a_1.txt", "a_1_1.txt", "a_2.txt", "a_1_2.txt"}},
    {"numbered_name_claimed_between_collisions",
     {},
     {},
     {"a.txt", "a.txt", "a_3.txt", "a.txt", "a.txt"},
     {"a.txt", "a_1.txt", "a_3.txt", "a_2.txt", "a_4.txt"}},
    {"names_ending_in_a_number",
     {"a_1.txt"},
     {},
     {"a_1.txt", "a_1.txt", "a.txt", "a.txt"},
     {"a_1_1.txt", "a_1_2.txt", "a.txt", "a_2.txt"}},
    {"each_extension_counts_alone",
     {},
     {},
     {"a.txt", "a.jpg", "a", "a.txt", "a.jpg", "a", "a.txt"},
     {"a.txt", "a.jpg", "a", "a_1.txt", "a_1.jpg", "a_1", "a_2.txt"}},
    {"counter_before_the_last_extension",
     {"x.tar.gz", "x.tar_1.gz"},
     {},
     {"x.tar.gz", "x.tar.gz"},
     {"x.tar_2.gz", "x.tar_3.gz"}},
    {"leading_period_is_no_extension", {".bashrc"}, {}, {".bashrc", ".bashrc"}, {".bashrc_1", ".bashrc_2"}},
    {"letter_case_counts_here",
     {},
     {},
     {"a.txt", "A.txt", "a.txt", "A.txt", "a.TXT"},
     {"a.txt", "A.txt", "a_1.txt", "A_1.txt", "a.TXT"}},
    {"folders_count_apart",
     {"d/a.txt", "e/a.txt"},
     {},
     {"d/a.txt", "e/a.txt", "d/a.txt", "e/a.txt"},
     {"d/a_1.txt", "e/a_1.txt", "d/a_2.txt", "e/a_2.txt"}},
    {"broken_link_is_free", {"a.txt"}, {"a_1.txt", "a_2.txt"}, {"a.txt", "a_1.txt"}, {"a_1.txt", "a_1_1.txt"}},
    {"interleaved_targets",
     {"b.txt"},
     {},
     {"a.txt", "b.txt", "a.txt", "b.txt", "a.txt"},
     {"a.txt", "b_1.txt", "a_1.txt", "b_2.txt", "a_2.txt"}},
    {"longest_name_grows_past_the_limit",
     {LONGEST_STEM + ".txt"},
     {},
     {LONGEST_STEM + ".txt", LONGEST_STEM + ".txt"},
     {LONGEST_STEM + "_1.txt", LONGEST_STEM + "_2.txt"}},
};

// TempTree already is a GoogleTest fixture. TestWithParam would bring in a second Test base and
// make its members ambiguous, so only the parameter interface is added.
class UsedTargetsTest : public test::TempTree, public ::testing::WithParamInterface<ClaimCase>
{
protected:
    void make_disk(const ClaimCase& c)
    {
        for (const std::string& file : c.on_disk)
            write_file(file);
        // No case creates a file called "nowhere", so these links stay broken.
        for (const std::string& link : c.broken_links)
            make_symlink(link, "nowhere");
    }

    /// What `claim` gives for each target, as names relative to the tree.
    template <typename Claim>
    std::vector<std::string> claims(const std::vector<std::string>& targets, Claim claim) const
    {
        std::vector<std::string> names;
        // The relative name is worked out from the text of the paths alone, so the claimed files
        // need not exist.
        for (const std::string& target : targets)
            names.push_back(claim(path(target)).lexically_relative(root()).native());
        return names;
    }
};

TEST_P(UsedTargetsTest, EverySetGivesThePlainSearchResult)
{
    const ClaimCase& c = GetParam();
    // The disk is set up once for all three runs. That works because a claim only reserves a name:
    // each new set starts from the same files.
    make_disk(c);
    PlainClaims plain;
    // The model is checked first, so a wrong expectation in the table is not mistaken for a fault
    // in the sets.
    EXPECT_EQ(claims(c.targets, [&](const fs::path& target) { return plain.claim(target); }), c.expected)
        << "the model itself";
    UsedTargets preview = UsedTargets::for_preview(c.targets.size());
    EXPECT_EQ(claims(c.targets, [&](const fs::path& target) { return preview.claim(target); }), c.expected)
        << "the set of a preview";
    UsedTargets execution;
    EXPECT_EQ(claims(c.targets, [&](const fs::path& target) { return execution.claim(target); }), c.expected)
        << "the set of an execution";
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UsedTargetsTest, ::testing::ValuesIn(CLAIM_CASES),
                         [](const auto& row) { return std::string(row.param.label); });

class UsedTargetsMixTest : public test::TempTree
{
};

TEST_F(UsedTargetsMixTest, RandomBatchesMatchThePlainSearch)
{
    // Names that are each other's numbered forms, in two folders, some of them on disk.
    const std::vector<std::string> pool = {"a.txt",    "a_1.txt",    "a_2.txt", "a_1_1.txt", "a_3.txt",
                                           "A.txt",    "a",          "a_1",     ".a",        ".a_1",
                                           "x.tar.gz", "x.tar_1.gz", "d/a.txt", "d/a_1.txt", "d/a_2.txt"};
    // A fixed seed repeats the same batches on each run. The standard defines the output of
    // mt19937 but not that of its distributions, so the plain remainder used below gives the same
    // picks on every platform.
    std::mt19937 random(20240611);
    for (int round = 0; round < 150; ++round) {
        // A folder per round keeps files written in earlier rounds from affecting this one.
        const fs::path folder = "round" + std::to_string(round);
        for (const std::string& name : pool) {
            if (random() % 3 == 0)
                write_file(folder / name);
        }
        // Forty targets from fifteen names guarantee repeats, and with them collisions, in every
        // round.
        std::vector<fs::path> targets(40);
        for (fs::path& target : targets)
            target = path(folder / pool[random() % pool.size()]);
        PlainClaims plain;
        UsedTargets preview = UsedTargets::for_preview(targets.size());
        // Both sets claim in step and the first difference ends the test, since later claims would
        // depend on results that had already parted.
        for (std::size_t index = 0; index < targets.size(); ++index)
            ASSERT_EQ(preview.claim(targets[index]), plain.claim(targets[index]))
                << "round " << round << ", claim " << index << "\n"
                << test::describe(list_tree());
    }
}

TEST_F(UsedTargetsMixTest, ExecutionSetSeesNamesVacatedMeanwhile)
{
    make_tree({}, {"a.txt", "a_1.txt"});
    UsedTargets used;
    // Both a.txt and a_1.txt are on disk, so the first free number is 2.
    EXPECT_EQ(used.claim(path("a.txt")), path("a_2.txt"));
    fs::remove(path("a_1.txt"));
    // The answer has to come from a fresh look at the disk: a set that carried on after 2, or
    // remembered a_1.txt as taken, would give a_3.txt.
    EXPECT_EQ(used.claim(path("a.txt")), path("a_1.txt")) << "an execution renames one file after the other";
}

} // namespace
} // namespace brisolt
