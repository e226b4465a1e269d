/*
 * Turns the command line into a ScanRequest, or throws UsageError with a message for the user. The
 * first argument picks the command, and one pass over the rest then sorts them into flags, options
 * with a value, and positionals. Flags are recognised first; other options go to the function of
 * the chosen command, whose false return means that the option is unknown there. Positionals and
 * checks that span several options wait until the pass is over, because options may come in any
 * order and on either side of the paths.
 */
#include "tools/brisolt-scan/scan_arguments.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <map>

#include "engine/core/calendar_time.h"
#include "engine/text/regex.h"

namespace brisolt::scan {

// The header's extern declaration must stay visible here: a const pointer at namespace scope would
// otherwise have internal linkage, and other files could not link to it.
const char* const USAGE =
    "usage: brisolt-scan COMMAND [OPTIONS] [--progress]\n"
    "       brisolt-scan --help | --version\n"
    "  brisolt-scan duplicates DIR... [--min-size BYTES] [--no-recursive] [--exclude PATTERN]...\n"
    "      [--keep newest|oldest|shortest-path|longest-path | --keep-in DIR] [--reference DIR]...\n"
    "      [--cache | --no-cache]\n"
    "  brisolt-scan storage DIR [--top N] [--tree DEPTH] [--disk-usage] [--snapshot FILE] [--compare FILE]\n"
    "  brisolt-scan search DIR [--name PATTERN | --regex EXPR] [--ignore-case] [--ext EXT] [--min-kb N]\n"
    "      [--max-mb N] [--newer WHEN] [--older WHEN] [--hidden | --no-hidden] [--exclude DIR]...\n"
    "  brisolt-scan hash FILE...\n"
    "Prints the result as JSON on standard output; --progress reports progress on standard error.\n"
    "duplicates: --keep and --keep-in keep one copy of each group and list the others under \"selected\";\n"
    "files inside a --reference folder are never selected. --exclude leaves out folders when PATTERN holds\n"
    "a '/' (\"build/\" by name, \"*/src/gen\" by path) and files by name otherwise (\"*.tmp\").\n"
    "Digests are kept between scans in $XDG_CACHE_HOME/brisolt-files/ unless --no-cache is given.\n"
    "search: --name matches the whole file name with * ? [...]; --regex finds EXPR anywhere in it;\n"
    "--ignore-case applies to either. --newer and --older take a date (YYYY-MM-DD, local time, 1970 to\n"
    "2100) or a number of days: --newer 7 keeps files modified in the last 7 days, --older 2024-01-01\n"
    "those modified before that day. --no-hidden leaves out names beginning with a dot and everything\n"
    "in hidden folders; --exclude leaves out a folder with everything in it.\n"
    "storage: --tree lists under \"folders\" every folder down to DEPTH levels (0: DIR only) with its size and\n"
    "file count; --disk-usage counts the bytes set aside on disk instead of the files' lengths; --snapshot keeps\n"
    "the scan in FILE; --compare lists under \"comparison\" what grew, shrank, appeared or went since the scan\n"
    "kept in FILE (of the same DIR).\n";

namespace {

// Holds just the commands spelled as plain words; HELP and VERSION are reached through options in
// parse_arguments().
const std::map<std::string, Command> COMMANDS = {
    {"duplicates", Command::DUPLICATES},
    {"storage", Command::STORAGE},
    {"search", Command::SEARCH},
    {"hash", Command::HASH},
};

// Accepts a string only if from_chars reads it to its last character: "12k" stops early, a leading
// space or '+' does not parse, and a number too big for 64 bits reports an error. "-5" does parse
// and is turned down by the sign check. `limit` is inclusive and lets callers keep later
// arithmetic or casts in range.
std::int64_t parse_count(const std::string& option, const std::string& text, std::int64_t limit)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0 || value > limit)
        throw UsageError("option " + option + " needs a whole number from 0 to " + std::to_string(limit) + ", not '" +
                         text + "'");
    return value;
}

/// A time given to --newer or --older: a date from 1970 to 2100 (its start in local time), or
/// a number of days before now.
std::int64_t parse_when(const std::string& option, const std::string& text)
{
    constexpr std::int64_t DAY = 86400;
    // A generous hundred years, 36600 days, which keeps the multiplication by DAY far from
    // overflow.
    constexpr std::int64_t MOST_DAYS = 100 * 366;
    // Digits alone are taken as days, so "2024" means 2024 days ago and not the year. "7" gives
    // the current time minus 604800 seconds. A date has dashes and falls through to the calendar
    // branch.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        const std::int64_t days = parse_count(option, text, MOST_DAYS);
        return static_cast<std::int64_t>(std::time(nullptr)) - days * DAY;
    }
    const std::optional<CalendarTime> date = parse_photo_time(text);
    // The year is tested before local_seconds() is called, so a date outside the range is never
    // converted. Text that is no date, a year out of range and a failed conversion all end as an
    // empty optional and share the one error below.
    const std::optional<std::int64_t> seconds =
        date && date->year >= 1970 && date->year <= 2100 ? local_seconds(*date) : std::nullopt;
    if (!seconds)
        throw UsageError("option " + option + " needs a date from 1970-01-01 to 2100-12-31 (YYYY-MM-DD) or a number " +
                         "of days, not '" + text + "'");
    return *seconds;
}

// IN_FOLDER is left out because it needs a folder as well; it is set through --keep-in.
const std::map<std::string, KeepRule> KEEP_RULES = {
    {"newest", KeepRule::NEWEST},
    {"oldest", KeepRule::OLDEST},
    {"shortest-path", KeepRule::SHORTEST_PATH},
    {"longest-path", KeepRule::LONGEST_PATH},
};

/// The options of each command that take a value.
bool takes_value(Command command, const std::string& option)
{
    // Used only when an option is the last argument and has no value, to tell a missing value from
    // an unknown option. Keep it in step with the apply_*_option functions: if --name were dropped
    // here, a trailing --name would be applied with an empty pattern instead of being reported.
    switch (command) {
    case Command::DUPLICATES:
        return option == "--min-size" || option == "--keep" || option == "--keep-in" || option == "--reference" ||
               option == "--exclude";
    case Command::STORAGE:
        return option == "--top" || option == "--tree" || option == "--snapshot" || option == "--compare";
    case Command::SEARCH:
        return option == "--name" || option == "--regex" || option == "--ext" || option == "--min-kb" ||
               option == "--max-mb" || option == "--newer" || option == "--older" || option == "--exclude";
    default:
        return false;
    }
}

void set_keep_rule(ScanRequest& request, KeepRule rule)
{
    // The two sides differ exactly when one rule is IN_FOLDER and the other is not, so the clash
    // is caught in either order. Repeating the same option is allowed and the last one wins:
    // --keep newest --keep oldest keeps the oldest.
    if (request.keep_rule && (*request.keep_rule == KeepRule::IN_FOLDER) != (rule == KeepRule::IN_FOLDER))
        throw UsageError("options --keep and --keep-in cannot be used together");
    request.keep_rule = rule;
}

bool apply_duplicates_option(ScanRequest& request, const std::string& option, const std::string& value)
{
    if (option == "--min-size") {
        request.min_size = parse_count(option, value, std::numeric_limits<std::int64_t>::max());
    } else if (option == "--exclude") {
        if (value.empty())
            throw UsageError("option --exclude needs a pattern");
        request.exclusions.push_back(value);
    } else if (option == "--keep") {
        const auto rule = KEEP_RULES.find(value);
        if (rule == KEEP_RULES.end())
            throw UsageError("option --keep needs newest, oldest, shortest-path or longest-path, not '" + value + "'");
        set_keep_rule(request, rule->second);
    } else if (option == "--keep-in" || option == "--reference") {
        if (value.empty())
            throw UsageError("option " + option + " needs a folder");
        // Returns before the keep rule is touched, so reference folders can be combined with
        // --keep or with --keep-in.
        if (option == "--reference") {
            request.reference_folders.emplace_back(value);
            return true;
        }
        // Called before the folder is stored, so that a clash with an earlier --keep throws first.
        set_keep_rule(request, KeepRule::IN_FOLDER);
        request.keep_folder = value;
    } else {
        return false;
    }
    return true;
}

bool apply_search_option(ScanRequest& request, const std::string& option, const std::string& value)
{
    constexpr std::int64_t BIG = std::numeric_limits<std::int64_t>::max();
    if (option == "--name" || option == "--regex") {
        // Both options write the same field, so a later one overwrites an earlier one.
        // check_search() therefore relies on separate booleans to see that both were given.
        request.name_pattern = value;
        request.name_is_regex = option == "--regex";
    } else if (option == "--ext") {
        request.extension = value;
    } else if (option == "--min-kb") {
        // Dividing the limit by the unit ensures that the value times 1024 still fits in 64 bits;
        // --max-mb does the same with 1048576.
        request.min_kb = parse_count(option, value, BIG / 1024);
    } else if (option == "--max-mb") {
        request.max_mb = parse_count(option, value, BIG / 1048576);
    } else if (option == "--newer") {
        // Stored as an absolute time, so a number of days is counted from the moment of parsing.
        request.newer = parse_when(option, value);
    } else if (option == "--older") {
        request.older = parse_when(option, value);
    } else if (option == "--exclude") {
        if (value.empty())
            throw UsageError("option --exclude needs a folder");
        request.excluded_folders.emplace_back(value);
    } else {
        return false;
    }
    return true;
}

bool apply_storage_option(ScanRequest& request, const std::string& option, const std::string& value)
{
    if (option == "--top" || option == "--tree") {
        // The limit is the largest int, so the cast cannot lose digits.
        const int count = static_cast<int>(parse_count(option, value, std::numeric_limits<int>::max()));
        if (option == "--top")
            request.top_n = count;
        else
            request.tree_depth = count;
    } else if (option == "--snapshot" || option == "--compare") {
        if (value.empty())
            throw UsageError("option " + option + " needs a file");
        (option == "--snapshot" ? request.snapshot_file : request.compare_file) = value;
    } else {
        return false;
    }
    return true;
}

/// Applies one option that takes a value; false when the option is unknown to `command`.
bool apply_valued(ScanRequest& request, const std::string& option, const std::string& value)
{
    // HASH reaches the default branch, as it has no options with a value; the caller then reports
    // the option as unknown.
    switch (request.command) {
    case Command::DUPLICATES:
        return apply_duplicates_option(request, option, value);
    case Command::STORAGE:
        return apply_storage_option(request, option, value);
    case Command::SEARCH:
        return apply_search_option(request, option, value);
    default:
        return false;
    }
}

// Depends on the command already stored in the request, so the command must be set before options
// are read. A flag of another command is not recognised here and ends up reported as unknown.
bool is_flag(const ScanRequest& request, const std::string& option)
{
    if (option == "--progress")
        return true;
    if (request.command == Command::SEARCH)
        return option == "--ignore-case" || option == "--hidden" || option == "--no-hidden";
    if (request.command == Command::STORAGE)
        return option == "--disk-usage";
    return request.command == Command::DUPLICATES &&
           (option == "--no-recursive" || option == "--cache" || option == "--no-cache");
}

// Expects an option that is_flag() has accepted: the last branch takes whatever is left to be
// --cache or --no-cache. A new flag needs its own branch above it, or it would switch the cache
// off. Of two opposite flags, the last one given wins.
void apply_flag(ScanRequest& request, const std::string& option)
{
    if (option == "--progress")
        request.progress = true;
    else if (option == "--no-recursive")
        request.recursive = false;
    else if (option == "--ignore-case")
        request.ignore_case = true;
    else if (option == "--hidden" || option == "--no-hidden")
        request.skip_hidden = option == "--no-hidden";
    else if (option == "--disk-usage")
        request.disk_usage = true;
    else
        request.use_cache = option == "--cache";
}

/// Checks what only the whole search command line tells: the pattern options given and
/// whether the expression compiles.
void check_search(const ScanRequest& request, bool named, bool regex_given)
{
    if (named && regex_given)
        throw UsageError("options --name and --regex cannot be used together");
    // The expression is compiled just to report its error early, and the result is dropped. This
    // has to wait for the end of the command line, because --ignore-case may follow --regex and is
    // passed to the compiler too.
    if (request.name_is_regex) {
        const Regex regex(request.name_pattern, request.ignore_case);
        if (!regex.ok())
            throw UsageError("option --regex: " + regex.error());
    }
}

void take_positionals(ScanRequest& request, const std::vector<std::string>& positionals, const std::string& name)
{
    if (request.command == Command::HASH) {
        if (positionals.empty())
            throw UsageError("hash needs at least one FILE");
        request.files.assign(positionals.begin(), positionals.end());
        return;
    }
    if (request.command == Command::DUPLICATES) {
        if (positionals.empty())
            throw UsageError(name + " needs at least one DIR");
        request.directories.assign(positionals.begin(), positionals.end());
        // `directory` repeats the first entry of `directories`.
        request.directory = positionals.front();
        return;
    }
    // Reached by STORAGE and SEARCH, which work on a single folder.
    if (positionals.size() != 1)
        throw UsageError(name + " needs exactly one DIR, got " + std::to_string(positionals.size()));
    request.directory = positionals.front();
}

} // namespace

ScanRequest parse_arguments(const std::vector<std::string>& args)
{
    ScanRequest request;
    if (args.empty())
        throw UsageError("missing command (duplicates, storage, search or hash)");
    // A fresh request already has HELP as its command, so it can be returned untouched.
    if (args[0] == "--help" || args[0] == "-h")
        return request;
    if (args[0] == "--version") {
        request.command = Command::VERSION;
        return request;
    }
    const auto command = COMMANDS.find(args[0]);
    if (command == COMMANDS.end())
        throw UsageError("unknown command '" + args[0] + "' (expected duplicates, storage, search or hash)");
    request.command = command->second;

    std::vector<std::string> positionals;
    bool options_ended = false;
    bool named = false; // --name given
    bool regex_given = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are too short to be options and count as positionals,
        // as does everything after "--".
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Returns a new request, dropping what was read so far, so "storage --help" works without
        // a DIR. Arguments are read in order, though: a faulty option before --help still throws,
        // and in "search --name --help" the second word is the pattern.
        if (arg == "--help" || arg == "-h")
            return ScanRequest{};
        // Splits at the first '=' only: --regex=a=b gives the option --regex and the value a=b.
        // Without '=', find() returns npos and substr() takes the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (is_flag(request, option)) {
            if (equals != std::string::npos)
                throw UsageError("option " + option + " takes no value");
            apply_flag(request, option);
            continue;
        }
        // The next argument is taken as the value even if it begins with a dash, and ++i keeps the
        // loop from reading it again. An unknown option may swallow an argument this way, which
        // does no harm because apply_valued() then returns false and parsing ends with an error.
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else if (takes_value(request.command, option))
            throw UsageError("option " + option + " needs a value");
        if (!apply_valued(request, option, value))
            throw UsageError("unknown option " + option + " for " + args[0]);
        // Remembered apart from the request, since an empty pattern from "--name=" looks the same
        // there as no --name at all.
        named = named || option == "--name";
        regex_given = regex_given || option == "--regex";
    }
    // Runs after the loop, so a faulty option is reported before a missing or surplus path.
    take_positionals(request, positionals, args[0]);
    if (request.command == Command::SEARCH)
        check_search(request, named, regex_given);
    return request;
}

} // namespace brisolt::scan
