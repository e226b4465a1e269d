#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt::scan {

/// `bytes` as a quoted JSON string. Valid UTF-8 is written as it stands (control
/// characters, quotes and backslashes escaped); every byte that is not part of a valid
/// UTF-8 sequence becomes the escape \udcXX, XX being the byte in lowercase hex (0x80-0xff
/// map to U+DC80-U+DCFF, the "surrogate escape" convention). A reader that maps those
/// code points back to bytes recovers the exact name; they never stand for text.
std::string json_string(std::string_view bytes);

/// Writes one JSON document to a stream, indented by two spaces. Calls must nest properly
/// (a key before each value inside an object); the writer does not check.
class JsonWriter
{
public:
    explicit JsonWriter(std::ostream& out) : _out(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(const std::filesystem::path& path) { value(std::string_view(path.native())); }
    void value(std::int64_t number);
    void value(bool flag);

    /// Ends the document with a newline.
    void finish();

private:
    void _before_value();
    void _newline();

    std::ostream& _out;
    std::vector<bool> _has_items; // per open container: whether it holds an item yet
    bool _after_key = false;
};

} // namespace brisolt::scan
