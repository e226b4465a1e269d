#pragma once

#include <string>

#include "ui/path_list.h"

namespace brisolt {

/// What the command line asks the program to do.
struct LaunchRequest
{
    enum class Action
    {
        OPEN_WINDOW,   ///< start the window, with `paths` handed over when there are any
        PRINT_HELP,    ///< print help_text() and end
        PRINT_VERSION, ///< print the name and version and end
        REFUSE,        ///< print `error` and the hint to --help, and end with status 2
    };
    Action action = Action::OPEN_WINDOW;
    /// Files and folders named on the command line, in order, as bytes (names that are not
    /// UTF-8 are kept exactly). This is what a file manager's "Open with" hands over.
    PathList paths;
    std::string error;
};

/// Reads the program's arguments: "-h"/"--help", "-v"/"--version", "--" (everything after
/// it is a path, even when it begins with "-"), and paths. The options QApplication reads
/// itself (such as "-platform xcb" or "-style fusion") are passed over with their values.
/// Needs no QApplication, so that help and version work without a display.
LaunchRequest parse_command_line(int argc, const char* const* argv);

/// The text "--help" prints.
std::string help_text(const std::string& program);

/// The files a handed-over list contributes, as a drop does: a folder contributes the
/// regular files directly inside it, a file itself; missing paths contribute nothing.
PathList handed_over_files(const PathList& paths);

} // namespace brisolt
