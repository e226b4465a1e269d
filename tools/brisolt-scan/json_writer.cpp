#include "tools/brisolt-scan/json_writer.h"

namespace brisolt::scan {
namespace {

constexpr char HEX[] = "0123456789abcdef";

/// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 when it is not one
/// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t utf8_sequence(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return length;
}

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
        const std::size_t length = utf8_sequence(bytes);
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
