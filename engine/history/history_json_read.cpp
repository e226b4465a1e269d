// The reading half of history_json.h.
//
// The document is read as a stream of parser events straight into the record, without a
// tree: a tree of a large history costs several times the file in memory, and one of a
// hostile file (millions of empty arrays, or brackets nested a million deep) many times
// more. Members that are not part of the history are skipped as they stream by.
#include "engine/history/history_json.h"

#include <limits>

#include "engine/core/text_format.h"

#include <nlohmann/json.hpp>

namespace brisolt {
namespace {

using Json = nlohmann::json;

/// What a value stands for, from where it sits in the document.
enum class Slot
{
    document,   ///< the whole document: must be an object
    lone_entry, ///< a document that is one entry object (history_entry_loads_back)
    ignored,    ///< a member the history does not use, and anything inside it
    entry_list, ///< the top-level "entries"
    entry,      ///< one element of the entry list
    id,         ///< the members of an entry
    operation_type,
    timestamp,
    description,
    pair_list, ///< the "entries" of an entry
    pair,      ///< one element of a pair list
    path,      ///< one element of a pair
    limit,     ///< the top-level "max_entries"
};

/// One open object or array: what it is, and for an object, where its next value goes.
struct Frame
{
    Slot container;
    Slot member = Slot::ignored;
};

/// An entry being read, with what the members seen so far said. As in a parsed tree, the
/// last of duplicate members decides.
struct EntryDraft
{
    HistoryEntry entry;
    bool has_id = false, has_type = false, has_timestamp = false, has_pairs = false;
    bool bad_id = false, bad_type = false, bad_timestamp = false, bad_pairs = false, bad_description = false;

    bool valid() const
    {
        return has_id && has_type && has_timestamp && has_pairs && !bad_id && !bad_type && !bad_timestamp &&
               !bad_pairs && !bad_description;
    }
};

/// Turns parser events into a HistoryRecord (or one entry) under the loader's rules.
/// Returning false from an event stops the parse: done for an input nested deeper than
/// MAX_HISTORY_DEPTH and for a document that cannot be a history at all.
class HistoryReader : public nlohmann::json_sax<Json>
{
public:
    explicit HistoryReader(Slot root) : _root(root) {}

    HistoryRecord& record() { return _record; }
    /// The entry of a lone-entry document, when it was valid.
    std::optional<HistoryEntry>& lone_entry() { return _lone_entry; }
    /// Whether the members read broke no rule (the parse itself must have succeeded too).
    bool valid() const { return !_bad_entries && !_bad_limit; }

    bool null() override { return _scalar(); }
    bool boolean(bool) override { return _scalar(); }
    bool number_integer(number_integer_t value) override
    {
        if (_slot() != Slot::limit)
            return _scalar();
        _record.max_entries = value >= 1 ? value : DEFAULT_MAX_ENTRIES;
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        constexpr auto LARGEST = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (_slot() != Slot::limit)
            return _scalar();
        _record.max_entries = value >= 1 && value <= LARGEST ? static_cast<std::int64_t>(value) : DEFAULT_MAX_ENTRIES;
        return true;
    }
    bool number_float(number_float_t, const string_t& raw) override
    {
        // The parser reads an integer too large for 64 bits as a floating-point number;
        // its text tells it (an unusable limit) from one written with a fraction or an
        // exponent (refused).
        if (_slot() != Slot::limit || raw.find_first_of(".eE") != string_t::npos)
            return _scalar();
        _record.max_entries = DEFAULT_MAX_ENTRIES;
        return true;
    }
    bool string(string_t& value) override;
    bool binary(binary_t&) override { return _scalar(); }
    bool start_object(std::size_t) override;
    bool key(string_t& name) override;
    bool end_object() override { return _close(); }
    bool start_array(std::size_t) override;
    bool end_array() override { return _close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    Slot _slot() const;
    bool _scalar();
    bool _open(Slot container);
    bool _close();
    void _value_seen(Slot slot);
    void _finish_entry();
    void _finish_pair();

    Slot _root;
    std::vector<Frame> _frames;
    HistoryRecord _record;
    std::optional<HistoryEntry> _lone_entry;
    bool _bad_entries = false;
    bool _bad_limit = false;
    EntryDraft _draft;
    std::vector<std::string> _pair; ///< the paths of the pair being read
    bool _bad_pair = false;
};

/// Where the next value goes: the root, the member named last, or an array's element.
Slot HistoryReader::_slot() const
{
    if (_frames.empty())
        return _root;
    const Frame& top = _frames.back();
    switch (top.container) {
    case Slot::document:
    case Slot::lone_entry:
    case Slot::entry:
        return top.member;
    case Slot::entry_list:
        return Slot::entry;
    case Slot::pair_list:
        return Slot::pair;
    case Slot::pair:
        return Slot::path;
    default:
        return Slot::ignored;
    }
}

/// Marks a value of the wrong kind for its slot; a value of the right kind clears the mark
/// where it belongs (later duplicates decide).
void HistoryReader::_value_seen(Slot slot)
{
    switch (slot) {
    case Slot::entry_list:
        _record.entries.clear();
        _bad_entries = true;
        break;
    case Slot::entry:
        _bad_entries = true;
        break;
    case Slot::id:
        _draft.bad_id = true;
        break;
    case Slot::operation_type:
        _draft.bad_type = true;
        break;
    case Slot::timestamp:
        _draft.bad_timestamp = true;
        break;
    case Slot::description:
        _draft.bad_description = true;
        break;
    case Slot::pair_list:
        _draft.entry.entries.clear();
        _draft.bad_pairs = true;
        break;
    case Slot::pair:
        _draft.bad_pairs = true;
        break;
    case Slot::path:
        _bad_pair = true;
        _pair.emplace_back();
        break;
    case Slot::limit:
        _bad_limit = true;
        break;
    default:
        break;
    }
}

bool HistoryReader::_scalar()
{
    const Slot slot = _slot();
    if (slot == Slot::document || slot == Slot::lone_entry)
        return false; // the document must be an object
    _value_seen(slot);
    return true;
}

bool HistoryReader::string(string_t& value)
{
    const Slot slot = _slot();
    std::string* text = nullptr;
    switch (slot) {
    case Slot::id:
        text = &_draft.entry.id;
        _draft.has_id = true;
        _draft.bad_id = false;
        break;
    case Slot::operation_type:
        text = &_draft.entry.operation_type;
        _draft.has_type = true;
        _draft.bad_type = false;
        break;
    case Slot::timestamp:
        text = &_draft.entry.timestamp;
        _draft.has_timestamp = true;
        _draft.bad_timestamp = false;
        break;
    case Slot::description:
        text = &_draft.entry.description;
        _draft.bad_description = false;
        break;
    case Slot::path:
        // A path holding a NUL could not be handed to the system whole: the part before
        // the NUL would name another file.
        if (value.find('\0') != string_t::npos)
            _bad_pair = true;
        _pair.push_back(std::move(value));
        return true;
    default:
        return _scalar();
    }
    *text = std::move(value);
    return true;
}

bool HistoryReader::key(string_t& name)
{
    Frame& top = _frames.back();
    if (top.container == Slot::document) {
        top.member = name == "entries" ? Slot::entry_list : name == "max_entries" ? Slot::limit : Slot::ignored;
        if (top.member == Slot::limit)
            _bad_limit = false;
    } else if (top.container == Slot::entry || top.container == Slot::lone_entry) {
        top.member = name == "id"               ? Slot::id
                     : name == "operation_type" ? Slot::operation_type
                     : name == "timestamp"      ? Slot::timestamp
                     : name == "description"    ? Slot::description
                     : name == "entries"        ? Slot::pair_list
                                                : Slot::ignored;
    }
    return true;
}

bool HistoryReader::start_object(std::size_t)
{
    const Slot slot = _slot();
    switch (slot) {
    case Slot::document:
    case Slot::lone_entry:
        if (slot == Slot::lone_entry)
            _draft = EntryDraft{};
        return _open(slot);
    case Slot::entry:
        _draft = EntryDraft{};
        return _open(Slot::entry);
    default:
        _value_seen(slot);
        return _open(Slot::ignored);
    }
}

bool HistoryReader::start_array(std::size_t)
{
    const Slot slot = _slot();
    switch (slot) {
    case Slot::document:
    case Slot::lone_entry:
        return false;
    case Slot::entry_list:
        _record.entries.clear();
        _bad_entries = false;
        return _open(Slot::entry_list);
    case Slot::pair_list:
        _draft.entry.entries.clear();
        _draft.has_pairs = true;
        _draft.bad_pairs = false;
        return _open(Slot::pair_list);
    case Slot::pair:
        _pair.clear();
        _bad_pair = false;
        return _open(Slot::pair);
    default:
        _value_seen(slot);
        return _open(Slot::ignored);
    }
}

bool HistoryReader::_open(Slot container)
{
    if (_frames.size() >= MAX_HISTORY_DEPTH)
        return false;
    _frames.push_back({container});
    return true;
}

bool HistoryReader::_close()
{
    const Slot container = _frames.back().container;
    _frames.pop_back();
    if (container == Slot::entry || container == Slot::lone_entry)
        _finish_entry();
    else if (container == Slot::pair)
        _finish_pair();
    return true;
}

void HistoryReader::_finish_entry()
{
    const bool lone = _frames.empty();
    if (!_draft.valid()) {
        if (!lone)
            _bad_entries = true;
    } else if (lone) {
        _lone_entry = std::move(_draft.entry);
    } else if (!_bad_entries) {
        _record.entries.push_back(std::move(_draft.entry));
    }
    _draft = EntryDraft{};
}

void HistoryReader::_finish_pair()
{
    if (_bad_pair || _pair.size() != 2) {
        _draft.bad_pairs = true;
    } else if (!_draft.bad_pairs) {
        _draft.entry.entries.emplace_back(std::move(_pair[0]), std::move(_pair[1]));
    }
    _pair.clear();
}

bool starts_with_bom(std::string_view bytes)
{
    return bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

/// A raw NUL is never valid JSON (inside a string it must be escaped), but the parser
/// takes it for the end of the input and would accept "{}\0" followed by anything.
bool holds_nul(std::string_view bytes)
{
    return bytes.find('\0') != std::string_view::npos;
}

/// Runs the parser strictly (no comments, nothing after the value) over `bytes`.
bool read_document(std::string_view bytes, HistoryReader& reader)
{
    if (starts_with_bom(bytes) || holds_nul(bytes) || !is_valid_utf8(bytes))
        return false;
    try {
        return Json::sax_parse(bytes.begin(), bytes.end(), &reader) && reader.valid();
    } catch (const Json::exception&) {
        return false;
    }
}

} // namespace

std::optional<HistoryRecord> parse_history(std::string_view bytes)
{
    HistoryReader reader(Slot::document);
    if (!read_document(bytes, reader))
        return std::nullopt;
    return std::move(reader.record());
}

bool history_entry_loads_back(std::string_view fragment, const HistoryEntry& entry)
{
    HistoryReader reader(Slot::lone_entry);
    if (!read_document(fragment, reader))
        return false;
    const auto& loaded = reader.lone_entry();
    return loaded && *loaded == entry;
}

} // namespace brisolt
