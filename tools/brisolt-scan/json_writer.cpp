/*
 * Turns values into JSON text and streams them out as they arrive, without building the document
 * in memory. Values, keys and opening brackets first pass through _before_value(), which places
 * commas, newlines and indentation from a stack holding one flag per open container. Text and keys
 * go through json_string(), which quotes and escapes them before they reach the stream.
 */
#include "tools/brisolt-scan/json_writer.h"

#include "engine/core/utf8.h"

namespace brisolt::scan {
namespace {

constexpr char HEX[] = "0123456789abcdef";

void append_escape(std::string& out, unsigned code)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HEX[(code >> shift) & 0xf];
}

void append_ascii(std::string& out, char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\t':
        out += "\\t";
        break;
    case '\r':
        out += "\\r";
        break;
    default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            append_escape(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
}

} // namespace

std::string json_string(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    while (!bytes.empty()) {
        const std::size_t length = utf8_sequence_length(bytes);
        // Only one byte is consumed here, so decoding resumes at the very next byte and a valid
        // sequence after a stray byte is kept as text.
        if (length == 0) {
            append_escape(out, 0xdc00u | static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
        } else if (length == 1) {
            append_ascii(out, bytes[0]);
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    out += '"';
    return out;
}

void JsonWriter::_newline()
{
    _out << '\n' << std::string(2 * _has_items.size(), ' ');
}

void JsonWriter::_before_value()
{
    // The key has already placed the comma and the indentation; its value stays on the same line.
    if (_after_key) {
        _after_key = false;
        return;
    }
    if (_has_items.empty())
        return;
    if (_has_items.back())
        _out << ',';
    _has_items.back() = true;
    _newline();
}

void JsonWriter::begin_object()
{
    _before_value();
    _out << '{';
    _has_items.push_back(false);
}

void JsonWriter::end_object()
{
    // The container is popped before the newline, so the closing brace lines up with the line that
    // opened the object. An empty object stays {} on one line. An object must be open, as back()
    // needs an element.
    const bool had_items = _has_items.back();
    _has_items.pop_back();
    if (had_items)
        _newline();
    _out << '}';
}

void JsonWriter::begin_array()
{
    _before_value();
    _out << '[';
    _has_items.push_back(false);
}

void JsonWriter::end_array()
{
    const bool had_items = _has_items.back();
    _has_items.pop_back();
    if (had_items)
        _newline();
    _out << ']';
}

void JsonWriter::key(std::string_view name)
{
    _before_value();
    _out << json_string(name) << ": ";
    _after_key = true;
}

void JsonWriter::value(std::string_view text)
{
    _before_value();
    _out << json_string(text);
}

void JsonWriter::value(std::int64_t number)
{
    _before_value();
    _out << number;
}

void JsonWriter::value(bool flag)
{
    _before_value();
    _out << (flag ? "true" : "false");
}

void JsonWriter::finish()
{
    _out << '\n';
    _out.flush();
}

} // namespace brisolt::scan
