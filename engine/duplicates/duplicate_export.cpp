/*
 * Renders duplicate groups and their check marks as CSV or JSON text, built whole in memory and
 * returned to the caller. Both formats walk the groups in the order given and differ in how they
 * escape: CSV fields are quoted only when needed, while JSON strings go through an escaper that
 * copes with paths that are not valid UTF-8.
 */
#include "engine/duplicates/duplicate_export.h"

#include <cstdio>

#include "engine/core/utf8.h"

namespace brisolt {
namespace {

// Spreadsheets may evaluate a cell that begins with one of these characters instead of showing it
// as text.
bool starts_like_formula(std::string_view field)
{
    if (field.empty())
        return false;
    switch (field.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

std::string hex_escape(unsigned int code)
{
    // Holds the six characters of an escape and the terminating null, given a code of at most
    // 0xFFFF.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    return buffer;
}

/// `bytes` as a quoted JSON string; stray bytes become \udcXX.
std::string json_string(std::string_view bytes)
{
    std::string out = "\"";
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence_length(bytes);
        const auto byte = static_cast<unsigned char>(bytes.front());
        if (length == 0) {
            out += hex_escape(0xDC00U + byte);
            bytes.remove_prefix(1);
            continue;
        }
        if (byte == '"' || byte == '\\')
            out += {'\\', static_cast<char>(byte)};
        else if (byte == '\n')
            out += "\\n";
        else if (byte == '\r')
            out += "\\r";
        else if (byte == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            out += hex_escape(byte);
        else
            out.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return out + '"';
}

} // namespace

std::string csv_field(std::string_view field)
{
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =a"b
    // becomes "'=a""b".
    std::string text = starts_like_formula(field) ? "'" : "";
    text.append(field);
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::string duplicates_csv(const std::vector<ExportedGroup>& groups)
{
    std::string out = "group,hash,size_bytes,path,checked\r\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The pointer is dereferenced unchecked, so each exported group must point to a live
        // group.
        const DuplicateGroup& group = *groups[g].group;
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            // `checked` may be shorter than the file list; files past its end count as unchecked.
            const bool checked = f < groups[g].checked.size() && groups[g].checked[f];
            out += std::to_string(g + 1) + ',' + csv_field(group.hash_value) + ',' + std::to_string(group.size_bytes) +
                   ',' + csv_field(group.files[f].native()) + ',' + (checked ? "true" : "false") + "\r\n";
        }
    }
    return out;
}

std::string duplicates_json(const std::vector<ExportedGroup>& groups)
{
    if (groups.empty())
        return "[]\n";
    std::string out = "[\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const DuplicateGroup& group = *groups[g].group;
        out += "  {\n    \"hash\": " + json_string(group.hash_value) + ",\n";
        out += "    \"size_bytes\": " + std::to_string(group.size_bytes) + ",\n    \"files\": [";
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            const bool checked = f < groups[g].checked.size() && groups[g].checked[f];
            // The comma goes before every file but the first, so none trails the last one, which
            // JSON forbids.
            out += f == 0 ? "\n" : ",\n";
            out += "      {\"path\": " + json_string(group.files[f].native()) +
                   ", \"checked\": " + (checked ? "true" : "false") + "}";
        }
        out += group.files.empty() ? "]\n  }" : "\n    ]\n  }";
        out += g + 1 < groups.size() ? ",\n" : "\n";
    }
    return out + "]\n";
}

} // namespace brisolt
