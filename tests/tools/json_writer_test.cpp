/*
 * Checks the JSON output of brisolt-scan at two levels. A table and a sweep of byte strings test
 * how json_string escapes single texts, the sweep using is_valid_utf8 as its yardstick. A nested
 * document then goes through JsonWriter and is read back with nlohmann::json, an independent
 * parser.
 */
#include "tools/brisolt-scan/json_writer.h"

#include <sstream>
#include <vector>

#include "engine/core/text_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brisolt::scan {
namespace {

struct Case
{
    const char* name;
    std::string bytes;
    std::string json;
};

const Case CASES[] = {
    {"plain", "photo.jpg", R"("photo.jpg")"},
    {"quotes_and_backslash", "a\"b\\c", R"("a\"b\\c")"},
    {"controls", std::string("tab\there\nnul\0!", 14), R"("tab\there\nnul\u0000!")"},
    {"accents_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
    {"latin1_byte", "caf\xe9.txt", R"("caf\udce9.txt")"},
    {"stray_continuation", "\x80x", R"("\udc80x")"},
    {"overlong_slash", "\xc0\xaf", R"("\udcc0\udcaf")"},
    {"encoded_surrogate", "\xed\xa0\x80", R"("\udced\udca0\udc80")"},
    {"cut_short", "ok\xe2\x82", R"("ok\udce2\udc82")"},
    {"beyond_unicode", "\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
};

class JsonStringTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(JsonStringTest, EscapesWhatIsNotUtf8)
{
    EXPECT_EQ(json_string(GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Names, JsonStringTest, ::testing::ValuesIn(CASES),
                         [](const auto& row) { return std::string(row.param.name); });

/// Short byte strings made of 'A' and bytes 80-FF: every one- and two-byte string, then
/// every lead byte from E0 on followed by the edges of the second-byte ranges.
std::vector<std::string> byte_sweep()
{
    std::vector<char> bytes{'A'};
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes.push_back(static_cast<char>(b));
    // Values on both sides of the limits for a second byte: E0 needs A0 or more, ED at most 9F, F0
    // 90 or more and F4 at most 8F.
    const char edges[] = {'A', '\x80', '\x8F', '\x90', '\x9F', '\xA0', '\xBF', '\xC0'};
    std::vector<std::string> sweep;
    for (char first : bytes) {
        sweep.emplace_back(1, first);
        for (char second : bytes)
            sweep.push_back({first, second});
    }
    // Trying all bytes in four places would be far too many strings; the edges keep this part to
    // 32 * (64 + 512) = 18432.
    for (int lead = 0xE0; lead <= 0xFF; ++lead) {
        for (char second : edges) {
            for (char third : edges) {
                sweep.push_back({static_cast<char>(lead), second, third});
                for (char fourth : edges)
                    sweep.push_back({static_cast<char>(lead), second, third, fourth});
            }
        }
    }
    return sweep;
}

// None of the swept bytes needs a JSON escape of its own, so a string comes out unchanged
// exactly when the writer found no stray byte in it; that must be when it is valid UTF-8.
TEST(JsonStringSweep, EscapesExactlyWhatIsNotValidUtf8)
{
    int mismatches = 0;
    for (const std::string& bytes : byte_sweep()) {
        const bool unchanged = json_string(bytes) == '"' + bytes + '"';
        // Mismatches are all counted, but only the first ten are printed, so a broken writer does
        // not flood the log.
        if (unchanged != is_valid_utf8(bytes) && ++mismatches <= 10)
            ADD_FAILURE() << "json_string " << json_string(bytes) << ", is_valid_utf8 " << is_valid_utf8(bytes);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(JsonWriterTest, NestedDocumentParsesBack)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.begin_object();
    json.key("empty_list");
    json.begin_array();
    json.end_array();
    json.key("numbers");
    json.begin_array();
    json.value(std::int64_t{-1});
    // This is 2^53 + 1, which a double cannot hold; it comes back exact only if it was written as
    // an integer.
    json.value(std::int64_t{9007199254740993});
    json.end_array();
    json.key("nested");
    json.begin_object();
    json.key("flag");
    json.value(true);
    json.key("path");
    json.value(std::filesystem::path("/tmp/a b/\xc3\xa9.txt"));
    json.end_object();
    json.key("empty_object");
    json.begin_object();
    json.end_object();
    json.end_object();
    // Comes after the outermost object is closed; the output must then end in a line break.
    json.finish();

    const auto parsed = nlohmann::json::parse(out.str());
    EXPECT_EQ(parsed["empty_list"], nlohmann::json::array());
    EXPECT_EQ(parsed["numbers"][0], -1);
    EXPECT_EQ(parsed["numbers"][1].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(parsed["nested"]["flag"], true);
    EXPECT_EQ(parsed["nested"]["path"], "/tmp/a b/\xc3\xa9.txt");
    EXPECT_EQ(parsed["empty_object"], nlohmann::json::object());
    EXPECT_EQ(out.str().back(), '\n');
}

} // namespace
} // namespace brisolt::scan
