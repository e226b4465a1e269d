/*
 * Turns the argument array into a LaunchRequest and expands the paths it holds into a list of
 * files. Parsing touches neither Qt nor the disk, so main can call it before QApplication exists
 * and answer help or a wrong option at once. Folders are looked at later, in handed_over_files,
 * once the window is shown.
 */
#include "app/command_line.h"

#include <cstring>
#include <system_error>

#include "ui/views/file_selection.h"

namespace brisolt {
namespace {

/// How many arguments a Qt option takes ("-style fusion": 1), or -1 when `argument` is not
/// one of the options QApplication reads itself. Qt accepts them with one or two dashes.
int qt_option_values(const char* argument)
{
    static const char* const WITH_VALUE[] = {
        "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
        "display",     "geometry",           "title",         "name",   "visual"};
    static const char* const ALONE[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    // The caller guarantees a leading dash and one more character. "-style" and "--style" both
    // become "style"; a bare "--" becomes an empty name, matches nothing and yields -1, which
    // leaves it to the caller.
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    for (const char* option : WITH_VALUE)
        if (std::strcmp(name, option) == 0)
            return 1;
    for (const char* option : ALONE)
        if (std::strcmp(name, option) == 0)
            return 0;
    // The value sits in the same argument here, so "-style=fusion" takes 0 further ones where
    // "-style fusion" takes 1.
    if (std::strncmp(name, "style=", 6) == 0 || std::strncmp(name, "qmljsdebugger=", 14) == 0)
        return 0;
    return -1;
}

} // namespace

// The first help, version or unknown option returns at once and drops the paths gathered so far.
LaunchRequest parse_command_line(int argc, const char* const* argv)
{
    LaunchRequest request;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A lone "-" and an empty argument count as paths.
        if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            // For "-platform xcb a.txt", index moves from 1 to 2 and the loop steps to 3. A
            // missing last value just ends the loop.
            if (const int values = qt_option_values(argument); values >= 0)
                index += values; // QApplication reads it
            else if (std::strcmp(argument, "--") == 0)
                options_ended = true;
            else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
                return {LaunchRequest::Action::PRINT_HELP, {}, {}};
            else if (std::strcmp(argument, "-v") == 0 || std::strcmp(argument, "--version") == 0)
                return {LaunchRequest::Action::PRINT_VERSION, {}, {}};
            else
                return {LaunchRequest::Action::REFUSE, {}, std::string("unknown option: ") + argument};
            continue;
        }
        request.paths.emplace_back(argument);
    }
    return request;
}

std::string help_text(const std::string& program)
{
    return "Usage: " + program +
           " [FILE...] [FOLDER...]\n"
           "\n"
           "Everyday file housekeeping: rename in batches, organize, find duplicates,\n"
           "see what fills a folder, search.\n"
           "\n"
           "Files and folders given open in Rename; a folder contributes the files directly\n"
           "inside it.\n"
           "\n"
           "Options:\n"
           "  -h, --help       show this help and end\n"
           "  -v, --version    show the version and end\n"
           "  --               treat every later argument as a path\n";
}

PathList handed_over_files(const PathList& paths)
{
    PathList files;
    for (const std::filesystem::path& path : paths) {
        // With an error code, is_directory returns false for an unreadable or missing path instead
        // of throwing.
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            const PathList inside = regular_files_in(path);
            files.insert(files.end(), inside.begin(), inside.end());
        } else {
            files.push_back(path);
        }
    }
    return regular_files(files);
}

} // namespace brisolt
