#include "engine/files/rename_rules.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"
#include "engine/core/text_format.h"
#include "engine/files/rename_order.h"
#include "engine/text/regex.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::int64_t PADDING_LIMIT = 4096;
/// '/' everywhere, and the platform's own separator where it differs.
constexpr bool is_separator(char c)
{
    return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}
constexpr std::string_view FORBIDDEN_CHARACTERS("<>:\"/\\|?*\0", 10);

/// One flag per byte value, built once: the test runs on every name of every preview.
const std::array<bool, 256> FORBIDDEN_TABLE = [] {
    std::array<bool, 256> table{};
    for (const char c : FORBIDDEN_CHARACTERS)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool is_forbidden(char c)
{
    return FORBIDDEN_TABLE[static_cast<unsigned char>(c)];
}

/// Replaces every occurrence of `from` in `text`, left to right, without scanning the
/// inserted text again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result.append(to);
    }
    result.append(text, start);
    return result;
}

std::string fill_pattern(std::string_view pattern, const RenameOperation& operation, const NameParts& parts,
                         std::int64_t index, std::int64_t number)
{
    std::string name = replace_all(pattern, "{name}", parts.stem);
    name = replace_all(name, "{ext}", parts.extension);
    name = replace_all(name, "{number}", number_text(number, operation.padding));
    return replace_all(name, "{index}", std::to_string(index));
}

/// Fills the date tokens of a pattern; sets `refusal` or `note` as generate_name() says.
class DateTokens
{
public:
    DateTokens(const std::filesystem::path& path, const FileFacts* facts, const RenameOperation& operation)
        : _path(path), _facts(facts), _needs(rename_fact_needs(operation))
    {
    }

    std::string fill(std::string_view pattern, GeneratedName& out)
    {
        std::string text;
        text.reserve(pattern.size() + 16);
        std::size_t start = 0;
        for (std::size_t open; (open = pattern.find('{', start)) != std::string_view::npos;) {
            const std::size_t close = pattern.find('}', open);
            const std::optional<std::string> value = close == std::string_view::npos
                                                         ? std::nullopt
                                                         : _value(pattern.substr(open + 1, close - open - 1), out);
            text.append(pattern, start, open - start);
            if (!value) {
                text.push_back('{');
                start = open + 1;
                continue;
            }
            text.append(*value);
            start = close + 1;
        }
        text.append(pattern, start);
        return text;
    }

private:
    /// The text of the token spelled `inside` its braces, or nullopt when it is none.
    std::optional<std::string> _value(std::string_view inside, GeneratedName& out)
    {
        const std::size_t colon = inside.find(':');
        const std::string_view kind = inside.substr(0, colon);
        if (kind != "date" && kind != "photo")
            return std::nullopt;
        const std::string_view format = colon == std::string_view::npos ? "%Y-%m-%d" : inside.substr(colon + 1);
        const FileFacts& facts = _read();
        std::optional<CalendarTime> time = facts.modified;
        if (kind == "photo") {
            if (facts.photo_taken)
                time = facts.photo_taken;
            else if (time && !out.note)
                out.note = std::string(PHOTO_DATE_FALLBACK);
        }
        if (!time) {
            if (!out.refusal)
                out.refusal = "Token {" + std::string(kind) + "} has no value";
            return std::string();
        }
        return format_calendar_time(*time, format);
    }

    const FileFacts& _read()
    {
        if (_facts == nullptr) {
            _own = read_file_facts(_path, _needs);
            _facts = &*_own;
        }
        return *_facts;
    }

    const std::filesystem::path& _path;
    const FileFacts* _facts;
    FactNeeds _needs;
    std::optional<FileFacts> _own;
};

/// What prefix, suffix and replace act on, cut out of the name and put back after.
struct Subject
{
    std::string before; ///< kept in front of the text
    std::string text;
    std::string after; ///< kept behind it
};

Subject subject_of(const NameParts& parts, const std::string& applies_to)
{
    if (applies_to == "both")
        return {{}, parts.stem + parts.extension, {}};
    if (applies_to == "extension")
        return {parts.stem + ".", parts.extension.substr(1), {}};
    return {{}, parts.stem, parts.extension};
}

std::string case_of(std::string_view text, const std::string& letter_case)
{
    if (letter_case == "lower")
        return lowercase(text);
    if (letter_case == "upper")
        return uppercase(text);
    if (letter_case == "title")
        return title_case(text);
    if (letter_case == "sentence")
        return sentence_case(text);
    return std::string(text);
}

/// `name` with letter_case applied to what case_applies_to names.
std::string with_case(const std::string& name, const RenameOperation& operation)
{
    if (operation.letter_case.empty() || operation.letter_case == "keep")
        return name;
    if (operation.case_applies_to == "both")
        return case_of(name, operation.letter_case);
    const NameParts parts = split_name(name);
    if (operation.case_applies_to == "extension")
        return parts.stem + case_of(parts.extension, operation.letter_case);
    return case_of(parts.stem, operation.letter_case) + parts.extension;
}

/// The replace mode on `text`: plain, or by the expression.
std::string replaced(const std::string& text, const RenameOperation& operation, const NameContext& context,
                     GeneratedName& out)
{
    if (!operation.use_regex)
        return replace_all(text, operation.find_text, operation.replace_text);
    if (operation.find_text.empty())
        return text;
    std::optional<Regex> own;
    const Regex* regex = context.regex;
    if (regex == nullptr)
        regex = &own.emplace(operation.find_text);
    if (!regex->ok()) {
        out.refusal = regex_refusal(regex->error());
        return text;
    }
    if (auto error = regex->check_replacement(operation.replace_text)) {
        out.refusal = replacement_refusal(*error);
        return text;
    }
    std::size_t matches = 0;
    std::string result = regex->replace_all(text, operation.replace_text, &matches);
    if (matches == 0)
        out.note = std::string(REGEX_MATCHES_NOTHING);
    return result;
}

std::string joined(std::string_view first, std::string_view second, std::string_view third)
{
    std::string text;
    text.reserve(first.size() + second.size() + third.size());
    text.append(first).append(second).append(third);
    return text;
}

/// The first free <folder>/<stem>_<n><ext> of the taken path spelled `whole`, trying
/// n = `counter`, `counter` + 1, ...; `counter` is left at the n chosen. Candidates stay
/// text: parsing one into a path costs more than testing it.
template <typename Taken>
std::string numbered_target(std::string_view whole, std::uint64_t& counter, const Taken& taken)
{
    const std::string_view extension = extension_of(file_name_of_text(whole));
    const std::string_view head = whole.substr(0, whole.size() - extension.size());
    std::string text;
    for (;; ++counter) {
        const std::string number = std::to_string(counter);
        text.clear();
        text.reserve(whole.size() + 1 + number.size());
        text.append(head).append("_").append(number).append(extension);
        if (!taken(text))
            return text;
    }
}

/// `target` when it is free, otherwise the first free <folder>/<stem>_<n><ext>.
template <typename InUse, typename Present>
fs::path free_target(const fs::path& target, const InUse& in_use, const Present& present)
{
    const auto taken = [&](const fs::path& candidate) { return in_use(candidate) || present(candidate); };
    if (!taken(target))
        return target;
    const auto taken_text = [&](const std::string& candidate) { return taken(fs::path(candidate)); };
    std::uint64_t counter = 1;
    return fs::path(numbered_target(target.native(), counter, taken_text));
}

} // namespace

std::string_view file_name_of(const fs::path& path)
{
    return file_name_of_text(path.native());
}

std::string_view file_name_of_text(std::string_view whole)
{
    std::size_t start = whole.size();
    while (start > 0 && !is_separator(whole[start - 1]))
        --start;
    return whole.substr(start);
}

std::string number_text(std::int64_t number, std::int64_t padding)
{
    std::string digits = std::to_string(number);
    // Any width past this makes a name too long for every file system; the name is
    // refused all the same, without building megabytes of zeros first.
    const std::size_t width = static_cast<std::size_t>(std::clamp<std::int64_t>(padding, 0, PADDING_LIMIT));
    if (digits.size() >= width)
        return digits;
    const std::size_t sign = number < 0 ? 1 : 0;
    digits.insert(sign, width - digits.size(), '0');
    return digits;
}

std::string generate_new_name(const fs::path& path, const RenameOperation& operation, std::int64_t index)
{
    NameContext context;
    context.index = index;
    context.number_position = index;
    return generate_name(path, operation, context).name;
}

std::string replacement_refusal(const std::string& error)
{
    return "Invalid replacement: " + error;
}

GeneratedName generate_name(const fs::path& path, const RenameOperation& operation, const NameContext& context)
{
    GeneratedName out;
    NameParts parts = split_name(file_name_of(path));
    if (!operation.preserve_extension)
        parts.extension.clear();
    const std::string& mode = operation.mode;
    const std::int64_t number = operation.start_number + context.number_position * operation.step;
    std::string name;
    if ((mode == "prefix" || mode == "suffix" || mode == "replace") && operation.applies_to == "extension" &&
        parts.extension.empty()) {
        name = parts.stem; // no extension to change
    } else if (mode == "prefix" || mode == "suffix" || mode == "replace") {
        Subject subject = subject_of(parts, operation.applies_to);
        if (mode == "prefix")
            subject.text = operation.prefix + subject.text;
        else if (mode == "suffix")
            subject.text += operation.suffix;
        else
            subject.text = replaced(subject.text, operation, context, out);
        name = joined(subject.before, subject.text, subject.after);
    } else if (mode == "number") {
        name = parts.stem + "_" + number_text(number, operation.padding) + parts.extension;
    } else if (mode == "custom") {
        const std::string pattern =
            !operation.date_tokens || operation.custom_pattern.find('{') == std::string::npos
                ? operation.custom_pattern
                : DateTokens(path, context.facts, operation).fill(operation.custom_pattern, out);
        name = fill_pattern(pattern, operation, parts, context.index, number);
    } else {
        name = parts.stem + parts.extension;
    }
    out.name = with_case(name, operation);
    return out;
}

std::optional<std::string> validate_filename(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return "Generated name is empty";
    if (std::any_of(name.begin(), name.end(), is_forbidden))
        return "Generated name contains invalid characters";
    if (name.back() == ' ' || name.back() == '.')
        return "Generated name cannot end with a space or period";
    if (name.size() > MAX_NAME_BYTES)
        return "Generated name is longer than 255 bytes";
    return std::nullopt;
}

std::optional<std::string> check_recordable_path(const fs::path& path)
{
    return check_recordable_text(path.native());
}

std::optional<std::string> check_recordable_text(std::string_view bytes)
{
    // Most paths are ASCII; that test is a fraction of the full decoding on every keystroke.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii && !is_valid_utf8(bytes))
        return "Path is not valid UTF-8 and cannot be recorded in the history";
    return std::nullopt;
}

bool path_present(const fs::path& path) noexcept
{
    std::error_code ec;
    return fs::exists(fs::status(path, ec));
}

fs::path check_collision(const fs::path& target_path, const PathSet& existing_paths)
{
    return free_target(
        target_path, [&](const fs::path& candidate) { return existing_paths.count(candidate) != 0; }, path_present);
}

UsedTargets UsedTargets::for_preview(std::size_t files)
{
    // A listing pays off against about two lookups per entry it reads; a few entries per
    // file keep the listings cheaper than the lookups they replace, even where the
    // folders hold many files that are not in the batch.
    constexpr std::size_t LISTED_ENTRIES_PER_FILE = 4;
    UsedTargets used{PresenceProbe(files * LISTED_ENTRIES_PER_FILE)};
    used.reserve(files);
    used._remember_counters = true;
    return used;
}

fs::path UsedTargets::claim(fs::path target_path)
{
    std::optional<std::string> numbered = _claim(target_path.native());
    return numbered ? fs::path(std::move(*numbered)) : target_path;
}

fs::path UsedTargets::claim_text(std::string target)
{
    std::optional<std::string> numbered = _claim(target);
    return fs::path(numbered ? std::move(*numbered) : std::move(target));
}

std::optional<std::string> UsedTargets::_claim(const std::string& target)
{
    std::string buffer;
    const std::string_view key = path_key_of_text(target, buffer);
    if (!_keys.contains(key) && !_probe.present_text(target)) {
        _keys.insert(key);
        return std::nullopt;
    }
    const auto taken = [this, &buffer](const std::string& candidate) {
        return _keys.contains(path_key_of_text(candidate, buffer)) || _probe.present_text(candidate);
    };
    std::uint64_t from_one = 1;
    std::uint64_t* counter = &from_one;
    if (_remember_counters) {
        // Every name below the remembered counter was taken when it was tried, and stays
        // taken: the set only grows and the disk is read as a snapshot. Going on from there
        // gives the name that counting from 1 would give, without trying the names before
        // it again; counting from 1 for every file makes a batch of equal targets quadratic.
        const std::size_t number = _numbered.intern(target);
        if (number == _next_counter.size())
            _next_counter.push_back(1);
        counter = &_next_counter[number];
    }
    std::string numbered = numbered_target(target, *counter, taken);
    ++*counter; // the name just chosen is taken from now on
    _keys.insert(path_key_of_text(numbered, buffer));
    return numbered;
}

} // namespace brisolt
