#include "tools/brisolt-scan/scan_arguments.h"

#include <charconv>
#include <limits>
#include <map>

namespace brisolt::scan {

const char* const USAGE =
    "usage: brisolt-scan COMMAND [OPTIONS] [--progress]\n"
    "       brisolt-scan --help | --version\n"
    "  brisolt-scan duplicates DIR [--min-size BYTES] [--no-recursive]\n"
    "  brisolt-scan storage DIR [--top N]\n"
    "  brisolt-scan search DIR [--name PATTERN] [--ext EXT] [--min-kb N] [--max-mb N]\n"
    "  brisolt-scan hash FILE...\n"
    "Prints the result as JSON on standard output; --progress reports progress on standard error.\n";

namespace {

const std::map<std::string, Command> COMMANDS = {
    {"duplicates", Command::DUPLICATES},
    {"storage", Command::STORAGE},
    {"search", Command::SEARCH},
    {"hash", Command::HASH},
};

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

/// Applies one option that takes a value; false when the option is unknown to `command`.
bool apply_valued(ScanRequest& request, const std::string& option, const std::string& value)
{
    constexpr std::int64_t BIG = std::numeric_limits<std::int64_t>::max();
    switch (request.command) {
    case Command::DUPLICATES:
        if (option != "--min-size")
            return false;
        request.min_size = parse_count(option, value, BIG);
        return true;
    case Command::STORAGE:
        if (option != "--top")
            return false;
        request.top_n = static_cast<int>(parse_count(option, value, std::numeric_limits<int>::max()));
        return true;
    case Command::SEARCH:
        if (option == "--name")
            request.name_pattern = value;
        else if (option == "--ext")
            request.extension = value;
        else if (option == "--min-kb")
            request.min_kb = parse_count(option, value, BIG / 1024);
        else if (option == "--max-mb")
            request.max_mb = parse_count(option, value, BIG / 1048576);
        else
            return false;
        return true;
    default:
        return false;
    }
}

bool is_flag(const ScanRequest& request, const std::string& option)
{
    return option == "--progress" || (option == "--no-recursive" && request.command == Command::DUPLICATES);
}

void apply_flag(ScanRequest& request, const std::string& option)
{
    if (option == "--progress")
        request.progress = true;
    else
        request.recursive = false;
}

void take_positionals(ScanRequest& request, const std::vector<std::string>& positionals, const std::string& name)
{
    if (request.command == Command::HASH) {
        if (positionals.empty())
            throw UsageError("hash needs at least one FILE");
        request.files.assign(positionals.begin(), positionals.end());
        return;
    }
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
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h")
            return ScanRequest{};
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (is_flag(request, option)) {
            if (equals != std::string::npos)
                throw UsageError("option " + option + " takes no value");
            apply_flag(request, option);
            continue;
        }
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else if (apply_valued(request, option, "0"))
            throw UsageError("option " + option + " needs a value");
        if (!apply_valued(request, option, value))
            throw UsageError("unknown option " + option + " for " + args[0]);
    }
    take_positionals(request, positionals, args[0]);
    return request;
}

} // namespace brisolt::scan
