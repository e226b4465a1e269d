/*
 * Checks how command-line arguments become an action with a list of paths, and how handed-over
 * paths become a list of files. The first part needs no disk; the second builds a temporary tree.
 */
#include "app/command_line.h"

#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using Action = LaunchRequest::Action;

// Puts a program name in front, as in a real argv. No null pointer follows the last argument, so
// the count alone marks the end.
LaunchRequest parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "brisolt-files");
    return parse_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, ReadsOptionsAndPaths)
{
    struct Case
    {
        std::vector<const char*> arguments;
        Action action;
        PathList paths;
    };
    // After a double dash everything is a path, and so is a lone dash. Bytes that are not valid
    // UTF-8 pass unchanged. Qt's own options are dropped together with their values, so fusion and
    // xcb do not show up as paths.
    const Case cases[] = {
        {{}, Action::OPEN_WINDOW, {}},
        {{"a.txt", "folder"}, Action::OPEN_WINDOW, {"a.txt", "folder"}},
        {{"--help"}, Action::PRINT_HELP, {}},
        {{"a.txt", "-h"}, Action::PRINT_HELP, {}},
        {{"--version"}, Action::PRINT_VERSION, {}},
        {{"-v"}, Action::PRINT_VERSION, {}},
        {{"--frobnicate"}, Action::REFUSE, {}},
        {{"--", "-v", "--help"}, Action::OPEN_WINDOW, {"-v", "--help"}},
        {{"-"}, Action::OPEN_WINDOW, {"-"}},
        {{"caf\xe9.txt"}, Action::OPEN_WINDOW, {"caf\xe9.txt"}},
        {{"-style", "fusion", "a.txt", "--platform", "xcb", "-reverse"}, Action::OPEN_WINDOW, {"a.txt"}},
    };
    for (const Case& item : cases) {
        const LaunchRequest request = parse(item.arguments);
        const std::string shown = item.arguments.empty() ? "(none)" : item.arguments.front();
        EXPECT_EQ(request.action, item.action) << shown;
        EXPECT_EQ(request.paths, item.paths) << shown;
    }
    EXPECT_EQ(parse({"--frobnicate"}).error, "unknown option: --frobnicate");
}

class HandedOverFiles : public test::TempTree
{
};

TEST_F(HandedOverFiles, AFolderGivesTheFilesDirectlyInsideItAndMissingPathsGiveNothing)
{
    make_tree({"photos/sub"}, {"photos/b.jpg", "photos/a.jpg", "photos/sub/deep.jpg", "notes.txt"});
    write_file("odd\xff.txt", "x");

    const PathList files =
        handed_over_files({path("notes.txt"), path("photos"), path("missing.txt"), path("odd\xff.txt")});

    // Arguments keep their order, while the files of a folder come sorted by name although b.jpg
    // was listed first. The file in the subfolder is left out.
    const PathList expected{path("notes.txt"), path("photos/a.jpg"), path("photos/b.jpg"), path("odd\xff.txt")};
    EXPECT_EQ(files, expected);
}

} // namespace
} // namespace brisolt
