#include "engine/history/history_json.h"

#include "engine/core/text_format.h"
#include "engine/platform/text_line_end.h"

namespace brisolt {
namespace {

// A hand-written writer rather than a JSON library's dump(): the layout is fixed down
// to the byte, and a save joins entry texts made once instead of rebuilding a tree of
// a hundred thousand strings.

/// Appends `text` as a JSON string: the quotation mark, the backslash and control
/// characters escaped; everything else, non-ASCII included, copied as it is.
void append_string(std::string& out, std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    std::size_t plain_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, plain_start, i - plain_start);
        plain_start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    out.append(text, plain_start, std::string_view::npos);
    out += '"';
}

/// Writes lines at a fixed indentation, ending each line before the next one starts.
class LineWriter
{
public:
    explicit LineWriter(std::string& out) : _out(out), _eol(text_line_end()) {}

    /// Starts a new line at `level` (two spaces each); the first line gets no line end
    /// before it.
    void line(int level)
    {
        if (_started)
            _out += _eol;
        _started = true;
        _out.append(static_cast<std::size_t>(level) * 2, ' ');
    }
    /// Starts a line holding `"name": ` at `level`.
    void member(int level, std::string_view name)
    {
        line(level);
        append_string(_out, name);
        _out += ": ";
    }
    void text(std::string_view value) { append_string(_out, value); }
    void raw(std::string_view value) { _out += value; }
    void raw(char value) { _out += value; }

private:
    std::string& _out;
    std::string_view _eol;
    bool _started = false;
};

constexpr int ENTRY_LEVEL = 2; // top object, "entries" array, then each entry

void write_pair(LineWriter& writer, const HistoryPair& pair, bool last)
{
    writer.line(ENTRY_LEVEL + 2);
    writer.raw('[');
    writer.line(ENTRY_LEVEL + 3);
    writer.text(pair.first);
    writer.raw(',');
    writer.line(ENTRY_LEVEL + 3);
    writer.text(pair.second);
    writer.line(ENTRY_LEVEL + 2);
    writer.raw(last ? "]" : "],");
}

void write_pairs(LineWriter& writer, const std::vector<HistoryPair>& pairs)
{
    writer.member(ENTRY_LEVEL + 1, "entries");
    if (pairs.empty()) {
        writer.raw("[],");
        return;
    }
    writer.raw('[');
    for (std::size_t i = 0; i < pairs.size(); ++i)
        write_pair(writer, pairs[i], i + 1 == pairs.size());
    writer.line(ENTRY_LEVEL + 1);
    writer.raw("],");
}

bool entry_is_utf8(const HistoryEntry& entry)
{
    for (const auto& [original, renamed] : entry.entries) {
        if (!is_valid_utf8(original) || !is_valid_utf8(renamed))
            return false;
    }
    return is_valid_utf8(entry.id) && is_valid_utf8(entry.operation_type) && is_valid_utf8(entry.timestamp) &&
           is_valid_utf8(entry.description);
}

std::size_t estimated_size(const HistoryEntry& entry)
{
    std::size_t size = 256 + entry.description.size();
    for (const auto& [original, renamed] : entry.entries)
        size += original.size() + renamed.size() + 64;
    return size;
}

} // namespace

std::optional<std::string> serialize_history_entry(const HistoryEntry& entry)
{
    if (!entry_is_utf8(entry))
        return std::nullopt;
    std::string out;
    out.reserve(estimated_size(entry));
    LineWriter writer(out);
    writer.line(ENTRY_LEVEL);
    writer.raw('{');
    writer.member(ENTRY_LEVEL + 1, "id");
    writer.text(entry.id);
    writer.raw(',');
    writer.member(ENTRY_LEVEL + 1, "operation_type");
    writer.text(entry.operation_type);
    writer.raw(',');
    writer.member(ENTRY_LEVEL + 1, "timestamp");
    writer.text(entry.timestamp);
    writer.raw(',');
    write_pairs(writer, entry.entries);
    writer.member(ENTRY_LEVEL + 1, "description");
    writer.text(entry.description);
    writer.line(ENTRY_LEVEL);
    writer.raw('}');
    return out;
}

std::optional<std::string> checked_history_fragment(const HistoryEntry& entry)
{
    auto fragment = serialize_history_entry(entry);
    if (!fragment || !history_entry_loads_back(*fragment, entry))
        return std::nullopt;
    return fragment;
}

HistoryDocument::HistoryDocument(const std::vector<std::optional<std::string>>& fragments, std::int64_t max_entries)
{
    const std::string eol(text_line_end());
    _opening = "{" + eol + "  \"entries\": [";
    _first = eol;
    _separator = "," + eol;
    _pieces.reserve(2 * fragments.size() + 2);
    _pieces.emplace_back(_opening);
    for (const auto& fragment : fragments) {
        if (!fragment)
            continue;
        _pieces.emplace_back(_pieces.size() == 1 ? _first : _separator);
        _pieces.emplace_back(*fragment);
    }
    const bool empty = _pieces.size() == 1;
    _closing = (empty ? "]," : eol + "  ],") + eol + "  \"max_entries\": " + std::to_string(max_entries) + eol + "}";
    _pieces.emplace_back(_closing);
}

std::string HistoryDocument::text() const
{
    std::size_t size = 0;
    for (const auto piece : _pieces)
        size += piece.size();
    std::string out;
    out.reserve(size);
    for (const auto piece : _pieces)
        out += piece;
    return out;
}

std::string assemble_history(const std::vector<std::optional<std::string>>& fragments, std::int64_t max_entries)
{
    return HistoryDocument(fragments, max_entries).text();
}

std::string serialize_history(const HistoryRecord& record)
{
    std::vector<std::optional<std::string>> fragments;
    fragments.reserve(record.entries.size());
    for (const auto& entry : record.entries)
        fragments.push_back(serialize_history_entry(entry));
    return assemble_history(fragments, record.max_entries);
}

} // namespace brisolt
