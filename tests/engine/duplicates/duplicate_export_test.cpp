/*
 * Checks the text that duplicate groups turn into when exported as CSV and as JSON. Single fields
 * run through a table of csv_field cases, while whole documents are built from two groups that a
 * fixture fills afresh for each test. Both exporters take pairs of a group pointer and one checked
 * flag per file, and write them in the order of the list. Whole documents are compared byte for
 * byte, line ends included: CRLF for CSV, LF for JSON.
 */
#include "engine/duplicates/duplicate_export.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// One csv_field call and the exact bytes expected back. The name ends up in the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct FieldCase
{
    const char* name;
    std::string field;
    std::string written;
};

// Quoting and defusing are separate steps: +1 only gains an apostrophe, while =HYPERLINK("x")
// gains one and, because it holds quotes, is also wrapped with those quotes doubled. A sign counts
// only as the first character, so /t/=x stays as it is.
const FieldCase FIELD_CASES[] = {
    {"plain", "/home/ana/IMG_001.jpg", "/home/ana/IMG_001.jpg"},
    {"comma", "/t/a,b.txt", "\"/t/a,b.txt\""},
    {"quote", "/t/say \"hi\".txt", "\"/t/say \"\"hi\"\".txt\""},
    {"newline", "/t/two\nlines", "\"/t/two\nlines\""},
    {"carriage_return", "/t/cr\rname", "\"/t/cr\rname\""},
    {"markup", "/t/<b>bold</b>&amp;", "/t/<b>bold</b>&amp;"},
    {"formula_equals", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
    {"formula_plus", "+1", "'+1"},
    {"formula_minus", "-1", "'-1"},
    {"formula_at", "@SUM(A1)", "'@SUM(A1)"},
    {"formula_tab", "\tx", "'\tx"},
    {"formula_sign_inside_is_fine", "/t/=x", "/t/=x"},
    {"stray_byte_kept", "/t/caf\xe9", "/t/caf\xe9"},
    {"empty", "", ""},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// FieldCase.
void PrintTo(const FieldCase& row, std::ostream* out)
{
    *out << row.name;
}

class CsvFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(CsvFieldTest, QuotesAndDefusesAsNeeded)
{
    EXPECT_EQ(csv_field(GetParam().field), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest, ::testing::ValuesIn(FIELD_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

class DuplicateExportTest : public ::testing::Test
{
protected:
    DuplicateExportTest()
    {
        first.hash_value = "aa11";
        first.size_bytes = 10;
        first.files = {"/t/a,1.txt", "/t/say \"hi\"\n<b>x</b>.txt"};
        second.hash_value = "bb22";
        second.size_bytes = 0;
        second.files = {"/t/caf\xe9", "/t/z"};
    }

    DuplicateGroup first;
    DuplicateGroup second;
};

TEST_F(DuplicateExportTest, CsvHasOneLinePerFileInTheOrderGiven)
{
    // The second group is passed first: the group column numbers positions in the list from 1, so
    // bb22 gets 1 and aa11 gets 2.
    const std::string csv = duplicates_csv({{&second, {false, true}}, {&first, {true, false}}});
    EXPECT_EQ(csv, "group,hash,size_bytes,path,checked\r\n"
                   "1,bb22,0,/t/caf\xe9,false\r\n"
                   "1,bb22,0,/t/z,true\r\n"
                   "2,aa11,10,\"/t/a,1.txt\",true\r\n"
                   "2,aa11,10,\"/t/say \"\"hi\"\"\n<b>x</b>.txt\",false\r\n");
    EXPECT_EQ(duplicates_csv({}), "group,hash,size_bytes,path,checked\r\n");
}

TEST_F(DuplicateExportTest, JsonEscapesTextAndStrayBytes)
{
    const std::string json = duplicates_json({{&first, {false, true}}, {&second, {false, false}}});
    EXPECT_EQ(json, "[\n"
                    "  {\n"
                    "    \"hash\": \"aa11\",\n"
                    "    \"size_bytes\": 10,\n"
                    "    \"files\": [\n"
                    "      {\"path\": \"/t/a,1.txt\", \"checked\": false},\n"
                    "      {\"path\": \"/t/say \\\"hi\\\"\\n<b>x</b>.txt\", \"checked\": true}\n"
                    "    ]\n"
                    "  },\n"
                    "  {\n"
                    "    \"hash\": \"bb22\",\n"
                    "    \"size_bytes\": 0,\n"
                    "    \"files\": [\n"
                    "      {\"path\": \"/t/caf\\udce9\", \"checked\": false},\n"
                    "      {\"path\": \"/t/z\", \"checked\": false}\n"
                    "    ]\n"
                    "  }\n"
                    "]\n");
    EXPECT_EQ(duplicates_json({}), "[]\n");
}

TEST_F(DuplicateExportTest, JsonKeepsValidUtf8AndEscapesControls)
{
    DuplicateGroup group;
    group.hash_value = "cc";
    group.files = {"/t/\xc3\xa9t\xc3\xa9\\\x01\x7f"};
    const std::string json = duplicates_json({{&group, {true}}});
    EXPECT_NE(json.find("\"/t/\xc3\xa9t\xc3\xa9\\\\\\u0001\\u007f\""), std::string::npos) << json;
}

} // namespace
} // namespace brisolt
