// The reading half of history_json.h.
#include "engine/history/history_json.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/text_format.h"

namespace brisolt {
namespace {

using Json = nlohmann::json;

/// The raw text of a floating-point "max_entries" of the top-level object (the last
/// one, as the parsed tree keeps the last of duplicate members). The parser turns an
/// integer too large for 64 bits into a floating-point number, so the text is the
/// only way to tell "1e30" (refused) from thirty digits (an integer, if an unusable one).
class LimitTextProbe : public nlohmann::json_sax<Json>
{
public:
    const std::string& text() const { return _text; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& raw) override
    {
        if (_depth == 1 && _at_limit)
            _text = raw;
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return _enter(); }
    bool key(string_t& name) override
    {
        if (_depth == 1)
            _at_limit = name == "max_entries";
        return true;
    }
    bool end_object() override { return _leave(); }
    bool start_array(std::size_t) override { return _enter(); }
    bool end_array() override { return _leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool _enter()
    {
        ++_depth;
        return true;
    }
    bool _leave()
    {
        --_depth;
        return true;
    }

    int _depth = 0;
    bool _at_limit = false;
    std::string _text;
};

bool written_as_integer(std::string_view document)
{
    LimitTextProbe probe;
    Json::sax_parse(document.begin(), document.end(), &probe);
    const std::string& text = probe.text();
    return !text.empty() && text.find_first_of(".eE") == std::string::npos;
}

/// The limit, or nullopt for a value that breaks the rules.
std::optional<std::int64_t> read_limit(const Json& value, std::string_view document)
{
    constexpr auto LARGEST = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value.is_number_unsigned()) {
        const auto limit = value.get<std::uint64_t>();
        return limit >= 1 && limit <= LARGEST ? static_cast<std::int64_t>(limit) : DEFAULT_MAX_ENTRIES;
    }
    if (value.is_number_integer()) {
        const auto limit = value.get<std::int64_t>();
        return limit >= 1 ? limit : DEFAULT_MAX_ENTRIES;
    }
    if (value.is_number_float() && written_as_integer(document))
        return DEFAULT_MAX_ENTRIES; // an integer beyond 64 bits: unusable as a limit
    return std::nullopt;
}

/// Copies the string member `name` into `out`; false when it is there but not a string,
/// or missing while `required`.
bool read_text(const Json& object, const char* name, bool required, std::string& out)
{
    const auto it = object.find(name);
    if (it == object.end())
        return !required;
    if (!it->is_string())
        return false;
    out = it->get_ref<const std::string&>();
    return true;
}

bool read_pairs(const Json& object, std::vector<HistoryPair>& out)
{
    const auto it = object.find("entries");
    if (it == object.end() || !it->is_array())
        return false;
    out.reserve(it->size());
    for (const auto& pair : *it) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return false;
        out.emplace_back(pair[0].get_ref<const std::string&>(), pair[1].get_ref<const std::string&>());
    }
    return true;
}

std::optional<HistoryEntry> read_entry(const Json& object)
{
    HistoryEntry entry;
    if (!object.is_object() || !read_text(object, "id", true, entry.id) ||
        !read_text(object, "operation_type", true, entry.operation_type) ||
        !read_text(object, "timestamp", true, entry.timestamp) || !read_pairs(object, entry.entries) ||
        !read_text(object, "description", false, entry.description))
        return std::nullopt;
    return entry;
}

bool read_entries(const Json& document, std::vector<HistoryEntry>& out)
{
    const auto it = document.find("entries");
    if (it == document.end())
        return true;
    if (!it->is_array())
        return false;
    out.reserve(it->size());
    for (const auto& element : *it) {
        auto entry = read_entry(element);
        if (!entry)
            return false;
        out.push_back(std::move(*entry));
    }
    return true;
}

/// Parses strictly (no comments, nothing after the value); a discarded value on error.
Json parse_json(std::string_view bytes)
{
    try {
        return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    } catch (const Json::exception&) {
        return Json(Json::value_t::discarded);
    }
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

} // namespace

std::optional<HistoryRecord> parse_history(std::string_view bytes)
{
    if (starts_with_bom(bytes) || holds_nul(bytes) || !is_valid_utf8(bytes))
        return std::nullopt;
    const Json document = parse_json(bytes);
    if (!document.is_object())
        return std::nullopt;
    HistoryRecord record;
    if (!read_entries(document, record.entries))
        return std::nullopt;
    const auto limit = document.find("max_entries");
    if (limit != document.end()) {
        const auto value = read_limit(*limit, bytes);
        if (!value)
            return std::nullopt;
        record.max_entries = *value;
    }
    return record;
}

bool history_entry_loads_back(std::string_view fragment, const HistoryEntry& entry)
{
    if (holds_nul(fragment) || !is_valid_utf8(fragment))
        return false;
    const auto loaded = read_entry(parse_json(fragment));
    return loaded && *loaded == entry;
}

} // namespace brisolt
