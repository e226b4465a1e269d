/*
 * Pins down the JSON text of the history in both directions. Writing is compared with a golden
 * file and with an independent JSON library, and reading is checked through round trips, a table
 * of accepted and refused inputs, and a nesting cap. Two sample records feed the writing and
 * round-trip tests: golden_record holds a NUL, which can be written but not loaded, and
 * loadable_record is the same record without it.
 */
#include "engine/history/history_json.h"

#include <fstream>
#include <sstream>

#include "tests/support/source_tree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisolt {
namespace {

const std::filesystem::path DATA_DIR = test::source_path("tests/engine/history/data");

std::string read_data(const std::string& name)
{
    // Binary mode keeps line endings as they are, which a byte-for-byte comparison needs. A file
    // that cannot be opened yields an empty string, so the golden test asserts on that first.
    std::ifstream in(DATA_DIR / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The record that data/history_golden.json holds: every escape, non-ASCII text,
/// a Windows path, an empty pair list and both timestamp forms.
HistoryRecord golden_record()
{
    // The last path is built with an explicit length of 13 (3 + 1 + 1 + 1 + 3 + 1 + 3 bytes),
    // since a plain C string would end at the NUL. The literal is split after \x7f because the "e"
    // of "end" would otherwise be read as another hex digit.
    HistoryEntry rename{
        "0f8fad5b-d9cb-469f-a165-70867728950e",
        "rename",
        "2026-03-14T09:26:53.589793",
        {{"/home/ana/Fotos/IMG 0001.jpg", "/home/ana/Fotos/viaje_01.jpg"},
         {"/home/ana/Música/año \"nuevo\"/canción 🎵.mp3", "/home/ana/Música/tab\there\nline\rcr\bback\fform.mp3"},
         {"C:\\Users\\Ana\\informe.txt", std::string("ctl\x01\x1f\0del\x7f"
                                                     "end",
                                                     13)}},
        ""};
    HistoryEntry move{"7c9e6679-7425-40de-944b-e07fc1f90ae7", "move", "2026-03-14T09:26:53", {}, "a/b <nota>"};
    HistoryRecord record;
    record.entries = {rename, move};
    return record;
}

/// The golden record without its NUL character, which a path may not hold.
HistoryRecord loadable_record()
{
    HistoryRecord record = golden_record();
    // Replaces the 13-byte string with the same text less the NUL. The literal is split before
    // "del" and "end" because "d" and "e" are hex digits and would extend the escapes.
    record.entries[0].entries[2].second = "ctl\x01\x1f"
                                          "del\x7f"
                                          "end";
    return record;
}

TEST(HistoryJsonTest, WritesTheGoldenLayoutByteForByte)
{
    const std::string golden = read_data("history_golden.json");
    ASSERT_FALSE(golden.empty()) << "missing " << DATA_DIR / "history_golden.json";
    EXPECT_EQ(serialize_history(golden_record()), golden);
}

TEST(HistoryJsonTest, LayoutAgreesWithAnOrderKeepingJsonLibrary)
{
    // An independent writer of the same layout: two-space indentation, non-ASCII as is.
    const HistoryRecord record = golden_record();
    // ordered_json keeps members in the order they are inserted, while the library's default type
    // sorts them by key. The assignments below therefore spell out the member order of the file.
    nlohmann::ordered_json document;
    document["entries"] = nlohmann::ordered_json::array();
    for (const auto& entry : record.entries) {
        nlohmann::ordered_json object;
        object["id"] = entry.id;
        object["operation_type"] = entry.operation_type;
        object["timestamp"] = entry.timestamp;
        // Created before the loop so that an entry without pairs, such as the move, still gets an
        // empty array instead of lacking the member.
        object["entries"] = nlohmann::ordered_json::array();
        for (const auto& [original, renamed] : entry.entries)
            object["entries"].push_back({original, renamed});
        object["description"] = entry.description;
        document["entries"].push_back(object);
    }
    document["max_entries"] = record.max_entries;
    // dump throws on strings that are not valid UTF-8, so the golden record has to stay valid for
    // this comparison.
    EXPECT_EQ(serialize_history(record), document.dump(2));
}

TEST(HistoryJsonTest, EmptyHistoryAndEveryControlCharacterRoundTrip)
{
    HistoryRecord empty;
    empty.max_entries = 7;
    // An empty list stays on one line as [], and no newline follows the closing brace.
    EXPECT_EQ(serialize_history(empty), "{\n  \"entries\": [],\n  \"max_entries\": 7\n}");

    std::string controls;
    // Starts at 1 because a path with a NUL does not load; that character is added separately at
    // the end of the test.
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    HistoryRecord record = loadable_record();
    // The second path adds what lies outside the control range: a backslash, a quote, a slash,
    // DEL, and a two-byte and a four-byte UTF-8 character.
    record.entries[1].entries.push_back({controls, "\\\"/\x7f\xc3\xa9\xf0\x9f\x8e\xb5"});
    record.max_entries = 3;
    const std::string text = serialize_history(record);
    const auto loaded = parse_history(text);
    ASSERT_TRUE(loaded.has_value()) << text;
    EXPECT_EQ(*loaded, record);
    EXPECT_NE(text.find("\\u0001\\u0002"), std::string::npos);
    EXPECT_NE(text.find("\\u000b\\f\\r\\u000e"), std::string::npos) << "vertical tab has no short escape";

    // A NUL is written as the others are, but a path that holds one does not load: the
    // system would take the path only up to it.
    record.entries[1].entries.back().first.insert(0, 1, '\0');
    const std::string with_nul = serialize_history(record);
    EXPECT_NE(with_nul.find("\\u0000\\u0001"), std::string::npos);
    EXPECT_FALSE(parse_history(with_nul).has_value());
}

TEST(HistoryJsonTest, EntryThatIsNotUtf8IsLeftOutOfTheFile)
{
    HistoryRecord record = golden_record();
    // The byte 0xe9 opens a three-byte UTF-8 sequence, but a plain "." follows, so the path is not
    // valid UTF-8.
    record.entries[0].entries[0].second = "/home/ana/caf\xe9.txt";
    EXPECT_FALSE(serialize_history_entry(record.entries[0]).has_value());
    EXPECT_FALSE(checked_history_fragment(record.entries[0]).has_value());
    const auto loaded = parse_history(serialize_history(record));
    ASSERT_TRUE(loaded.has_value());
    // The whole entry is dropped, not just the bad pair, and the rest of the record still loads.
    // Writing the bad bytes out would make the entire file unreadable, since the parser refuses
    // invalid UTF-8 anywhere.
    ASSERT_EQ(loaded->entries.size(), 1u);
    EXPECT_EQ(loaded->entries[0], record.entries[1]);
}

TEST(HistoryJsonTest, CheckedFragmentIsTheEntryText)
{
    const HistoryEntry entry = loadable_record().entries[0];
    const auto fragment = checked_history_fragment(entry);
    ASSERT_TRUE(fragment.has_value());
    EXPECT_EQ(fragment, serialize_history_entry(entry));
    EXPECT_TRUE(history_entry_loads_back(*fragment, entry));
    HistoryEntry other = entry;
    // With one pair fewer the entry no longer equals what the fragment parses to, so a lost pair
    // is noticed.
    other.entries.pop_back();
    EXPECT_FALSE(history_entry_loads_back(*fragment, other));

    const HistoryEntry with_nul = golden_record().entries[0];
    // A NUL is valid UTF-8 and has an escape, so plain serialising succeeds; it is the loading
    // back that fails, and with it the checked fragment.
    EXPECT_TRUE(serialize_history_entry(with_nul).has_value());
    EXPECT_FALSE(checked_history_fragment(with_nul).has_value()) << "kept out of the file, which must load";
}

TEST(HistoryJsonTest, ReadsAnyLayoutAndMemberOrder)
{
    const std::string text =
        "\r\n{\t\"max_entries\" : 5 , \"other\": {\"x\": [1, 2.5, null]},\r\n\"entries\":[{\"entries\":[[\"a\\/b\","
        "\"\\u00e9\\ud83c\\udfb5\"]],\"timestamp\":\"t\",\"operation_type\":\"move\",\"id\":\"i\",\"extra\":true}]}  ";
    const auto loaded = parse_history(text);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->max_entries, 5);
    ASSERT_EQ(loaded->entries.size(), 1u);
    const HistoryEntry expected{"i", "move", "t", {{"a/b", "\xc3\xa9\xf0\x9f\x8e\xb5"}}, ""};
    EXPECT_EQ(loaded->entries[0], expected);
}

struct LoadCase
{
    const char* name;
    // A std::string and not a C string, so that a case can hold a NUL byte.
    std::string bytes;
    bool loads;                                     ///< whether parse_history accepts the bytes
    std::int64_t max_entries = DEFAULT_MAX_ENTRIES; ///< the limit, when it loads
};

// Must stay above LOAD_CASES: both are initialised at run time, in the order they are defined in
// this file, and the table copies this text. It has no description, which makes it the case for
// that member being optional.
const std::string ENTRY = R"({"id": "i", "operation_type": "rename", "timestamp": "t", "entries": [["a", "b"]]})";

std::string with_entry(const std::string& entry)
{
    return R"({"entries": [)" + entry + "]}";
}

// Everything around the pair is valid, so a refusal comes from the pair text alone.
std::string with_pair(const std::string& pair)
{
    return with_entry(R"({"id": "i", "operation_type": "rename", "timestamp": "t", "entries": [)" + pair + "]}");
}

std::string with_limit(const std::string& limit)
{
    return R"({"entries": [], "max_entries": )" + limit + "}";
}

// Limits that are whole numbers but not usable (0, -0, -3 or anything beyond int64) still load and
// fall back to DEFAULT_MAX_ENTRIES, which is why those rows give no fourth value;
// 9223372036854775807 still fits and is kept. A fraction or exponent refuses the file even when
// the value is whole, as in 100.0 or 1e2. That rule covers the top-level max_entries, not a member
// of the same name deeper down. Invalid UTF-8 refuses the file even inside an unknown member.
const LoadCase LOAD_CASES[] = {
    {"EmptyObject", "{}", true},
    {"OneEntry", with_entry(ENTRY), true},
    {"NullDescriptionRefused", with_entry(R"({"id": "i", "operation_type": "rename", "timestamp": "t",
                                              "entries": [], "description": null})"),
     false},
    {"EmptyFile", "", false},
    {"OnlySpaces", "  \n", false},
    {"ByteOrderMark", "\xEF\xBB\xBF{}", false},
    {"InvalidUtf8InString", "{\"entries\": [], \"x\": \"\xff\"}", false},
    {"OverlongUtf8", "{\"x\": \"\xc0\xaf\"}", false},
    {"EncodedSurrogate", "{\"x\": \"\xed\xa0\x80\"}", false},
    {"EscapedLoneSurrogate", R"({"x": "\ud800"})", false},
    {"Truncated", R"({"entries": [)", false},
    {"TrailingText", "{} x", false},
    {"TwoDocuments", "{}{}", false},
    {"Comment", "/* c */ {}", false},
    {"NulByteAfterDocument", std::string("{}\0{", 4), false},
    {"TopLevelArray", "[]", false},
    {"TopLevelString", R"("entries")", false},
    {"TopLevelNull", "null", false},
    {"EntriesObject", R"({"entries": {}})", false},
    {"EntriesNull", R"({"entries": null})", false},
    {"ElementNumber", with_entry("1"), false},
    {"ElementArray", with_entry(R"(["i", "rename"])"), false},
    {"MissingId", with_entry(R"({"operation_type": "rename", "timestamp": "t", "entries": []})"), false},
    {"MissingType", with_entry(R"({"id": "i", "timestamp": "t", "entries": []})"), false},
    {"MissingTimestamp", with_entry(R"({"id": "i", "operation_type": "rename", "entries": []})"), false},
    {"MissingPairs", with_entry(R"({"id": "i", "operation_type": "rename", "timestamp": "t"})"), false},
    {"IdNumber", with_entry(R"({"id": 1, "operation_type": "rename", "timestamp": "t", "entries": []})"), false},
    {"TimestampNull", with_entry(R"({"id": "i", "operation_type": "r", "timestamp": null, "entries": []})"), false},
    {"DescriptionNumber",
     with_entry(R"({"id": "i", "operation_type": "r", "timestamp": "t", "entries": [], "description": 1})"), false},
    {"PairsString", with_entry(R"({"id": "i", "operation_type": "r", "timestamp": "t", "entries": "ab"})"), false},
    {"PairOfOne", with_pair(R"(["a"])"), false},
    {"PairOfThree", with_pair(R"(["a", "b", "c"])"), false},
    {"PairWithNumber", with_pair(R"(["a", 1])"), false},
    {"PairWithNull", with_pair(R"([null, "b"])"), false},
    {"PairAsObject", with_pair(R"({"a": "b"})"), false},
    {"PairAsString", with_pair(R"("a")"), false},
    {"EmptyPair", with_pair("[]"), false},
    {"LimitFive", with_limit("5"), true, 5},
    {"LimitLargest", with_limit("9223372036854775807"), true, 9223372036854775807},
    {"LimitZero", with_limit("0"), true},
    {"LimitMinusZero", with_limit("-0"), true},
    {"LimitNegative", with_limit("-3"), true},
    {"LimitBeyondInt64", with_limit("9223372036854775808"), true},
    {"LimitBeyondUint64", with_limit("99999999999999999999999"), true},
    {"LimitWithFraction", with_limit("100.0"), false},
    {"LimitWithExponent", with_limit("1e2"), false},
    {"LimitWithCapitalExponent", with_limit("1E2"), false},
    {"LimitHugeExponent", with_limit("1e30"), false},
    {"LimitNegativeFraction", with_limit("-1.5"), false},
    {"LimitString", with_limit(R"("100")"), false},
    {"LimitBoolean", with_limit("true"), false},
    {"LimitNull", with_limit("null"), false},
    {"NestedLimitFloatIgnored", R"({"other": {"max_entries": 1.5}, "max_entries": 2})", true, 2},
};

class HistoryLoadRules : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(HistoryLoadRules, AcceptsOrRefuses)
{
    const LoadCase& c = GetParam();
    const auto loaded = parse_history(c.bytes);
    ASSERT_EQ(loaded.has_value(), c.loads) << c.bytes;
    // A refused row has no record to look at, so its max_entries value goes unused.
    if (loaded) {
        EXPECT_EQ(loaded->max_entries, c.max_entries);
    }
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, which
// binds the name of every row in the table.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryLoadRules, ::testing::ValuesIn(LOAD_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// For example, nested(3) gives {"other": [[]]}: the object plus two arrays. The depth must be at
// least 2, because 1 leaves the member without a value and 0 wraps around in the subtraction.
std::string nested(std::size_t depth)
{
    // The top-level object is one level.
    return R"({"other": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(HistoryJsonTest, NestingIsCapped)
{
    // The cap itself is still allowed; one level more is refused, although that text is
    // well-formed JSON too.
    const auto at_cap = parse_history(nested(MAX_HISTORY_DEPTH));
    ASSERT_TRUE(at_cap.has_value());
    EXPECT_TRUE(at_cap->entries.empty());
    EXPECT_FALSE(parse_history(nested(MAX_HISTORY_DEPTH + 1)).has_value());
    // Far deeper input is refused as soon as it passes the cap, without a crash.
    EXPECT_FALSE(parse_history(nested(200000)).has_value());
    // The brackets are never closed, so this text would be refused at any cap. What counts is
    // getting an answer at all: a parser that recursed once per bracket would run out of stack
    // long before the end.
    EXPECT_FALSE(parse_history(std::string(50000000, '[')).has_value());
}

} // namespace
} // namespace brisolt
