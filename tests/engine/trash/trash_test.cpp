/*
 * Checks delete_files against a real trash folder inside a temporary tree. Each deletion runs in a
 * child process, because the trash location is read from the environment once per process; the
 * child describes its result as lines of text, and the test process parses them back into a
 * DeleteRun. The tests then compare that record with the files on disk, which both processes see.
 * Covered are records, progress reports, errors, cancelling, volumes without a trash, and
 * permanent deletion when the caller allows it.
 */
#include "engine/trash/trash.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/progress_log.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace brisolt {
namespace {

using test::command_output;

using test::Report;

/// What a deletion run in a child process did, read back in the test process.
struct DeleteRun
{
    std::vector<Report> reports;
    std::vector<fs::path> deleted;
    std::vector<std::pair<fs::path, std::string>> errors;
    // Stays at -1 when the child sent no result, which sets a lost run apart from an empty request
    // with its 0.
    std::int64_t requested = -1;
    bool permanently = false;
};

/// Runs delete_files and writes what it did as tab-separated lines (names hold no tabs).
std::string run_and_describe(const std::vector<fs::path>& files, const std::function<bool()>& is_cancelled,
                             WhenNoTrash when_no_trash = WhenNoTrash::FAIL)
{
    test::ProgressLog log;
    const DeleteResult result = delete_files(files, is_cancelled, log.callback(), when_no_trash);
    std::ostringstream out;
    // One line per item, with a tag first: R report, N requested, P permanently, D deleted, E
    // error. The order of the fields must match parse, and a message with a tab or a line break
    // would be split there.
    for (const Report& report : log.reports)
        out << "R\t" << report.current << '\t' << report.total << '\t' << report.message << '\n';
    out << "N\t" << result.requested << '\n';
    out << "P\t" << result.permanently << '\n';
    // native() writes the raw bytes, so a name that is not UTF-8 comes back unchanged.
    for (const fs::path& p : result.deleted)
        out << "D\t" << p.native() << '\n';
    for (const auto& [p, message] : result.errors)
        out << "E\t" << p.native() << '\t' << message << '\n';
    return out.str();
}

// Reads the lines of run_and_describe. An empty text gives a DeleteRun with its defaults, and
// lines with an unknown tag are skipped.
DeleteRun parse(const std::string& text)
{
    DeleteRun run;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // getline yields no field after a trailing tab, so an error with an empty message arrives
        // as two fields; the E branch checks the size for that reason.
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields[0] == "R")
            run.reports.push_back({std::stoll(fields[1]), std::stoll(fields[2]), fields[3]});
        else if (fields[0] == "N")
            run.requested = std::stoll(fields[1]);
        else if (fields[0] == "P")
            run.permanently = fields[1] == "1";
        else if (fields[0] == "D")
            run.deleted.emplace_back(fields[1]);
        else if (fields[0] == "E")
            run.errors.emplace_back(fields[1], fields.size() > 2 ? fields[2] : "");
    }
    return run;
}

class TrashTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Set before anything could ask GIO; the runs below inherit it in fresh processes.
        data_home = path("xdg-data");
        fs::create_directories(data_home);
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        write_file("files/.keep", ""); // the files to delete live beside the trash, one volume
    }

    DeleteRun remove(
        const std::vector<fs::path>& files, std::function<bool()> is_cancelled = [] { return false; },
        WhenNoTrash when_no_trash = WhenNoTrash::FAIL)
    {
        // GIO reads XDG_DATA_HOME once per process, so every run gets a process of its own,
        // however the tests are started.
        const auto text = test::run_in_child([&] { return run_and_describe(files, is_cancelled, when_no_trash); });
        // An EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns one. After a crash the caller gets the default DeleteRun.
        EXPECT_TRUE(text.has_value()) << "the deletion run crashed";
        return parse(text.value_or(""));
    }

    // A trashed a.txt is expected at Trash/files/a.txt, and its record at
    // Trash/info/a.txt.trashinfo. This holds only while the name is still free in the trash.
    fs::path trashed(const std::string& name) const { return data_home / "Trash" / "files" / name; }
    fs::path trash_info(const std::string& name) const { return data_home / "Trash" / "info" / (name + ".trashinfo"); }

    fs::path data_home;
};

TEST_F(TrashTest, SendsFilesToTheTrashWithTheirRecords)
{
    const fs::path a = write_file("files/a.txt", "first");
    const fs::path spaced = write_file("files/with space.txt", "second");
    const fs::path bad = write_file("files/caf\xE9.bin", "third");

    const DeleteRun run = remove({a, spaced, bad});
    EXPECT_EQ(run.requested, 3);
    EXPECT_THAT(run.deleted, ElementsAre(a, spaced, bad));
    EXPECT_THAT(run.errors, IsEmpty());
    // The first number counts files already deleted and the message names the one about to go, so
    // the message is one ahead. The lone byte E9 appears in the message as the replacement
    // character U+FFFD, while run.deleted keeps the original byte.
    EXPECT_THAT(run.reports, ElementsAre(Report{0, 3, "Enviando a la papelera 1 de 3 · a.txt"},
                                         Report{1, 3, "Enviando a la papelera 2 de 3 · with space.txt"},
                                         Report{2, 3, "Enviando a la papelera 3 de 3 · caf\xEF\xBF\xBD.bin"},
                                         Report{3, 3, "Finalizando eliminación…"}));
    for (const fs::path& original : {a, spaced, bad}) {
        const std::string name = original.filename().native();
        EXPECT_FALSE(fs::exists(original)) << name;
        EXPECT_TRUE(fs::is_regular_file(trashed(name))) << name;
        EXPECT_TRUE(fs::is_regular_file(trash_info(name))) << name;
    }
    // Read back under its raw name, to show that content and name both survived the move.
    EXPECT_EQ(read_all(fs::relative(trashed("caf\xE9.bin"), root())), "third");
    const std::string info = read_all(fs::relative(trash_info("with space.txt"), root()));
    EXPECT_THAT(info, HasSubstr("[Trash Info]"));
    EXPECT_THAT(info, HasSubstr("with%20space.txt"));
    EXPECT_THAT(info, HasSubstr("DeletionDate="));
    // The record escapes the byte itself, as %E9, and not the replacement character from the
    // message.
    EXPECT_THAT(read_all(fs::relative(trash_info("caf\xE9.bin"), root())), HasSubstr("caf%E9.bin"));
}

TEST_F(TrashTest, TheDesktopListsTrashedFiles)
{
    if (!command_output("command -v gio >/dev/null && command -v dbus-run-session >/dev/null"))
        GTEST_SKIP() << "gio or dbus-run-session is not installed (packages libglib2.0-bin, dbus-bin)";
    // The trash listing is served by gvfs on a session bus; the bus and gvfs inherit XDG_DATA_HOME.
    const std::string list = "dbus-run-session -- gio trash --list 2>/dev/null";
    // A trial run before anything is trashed: a desktop that cannot list the trash skips the test
    // and does not fail it.
    if (!command_output(list))
        GTEST_SKIP() << "the trash cannot be listed here (package gvfs missing?)";

    const fs::path a = write_file("files/listed one.txt", "1");
    const fs::path b = write_file("files/listed-two.md", "2");
    const DeleteRun run = remove({a, b});
    ASSERT_THAT(run.deleted, ElementsAre(a, b));
    const auto listing = command_output(list);
    ASSERT_TRUE(listing.has_value());
    // Looks for the full original path, which the desktop can know only from the record, not from
    // the file's place in the trash.
    EXPECT_THAT(*listing, HasSubstr(a.string()));
    EXPECT_THAT(*listing, HasSubstr(b.string()));
}

TEST_F(TrashTest, MissingFilesEndInErrorsAndTheRunGoesOn)
{
    const fs::path a = write_file("files/a", "1");
    // path() only forms the name; nothing is created there.
    const fs::path gone = path("files/gone");
    const fs::path c = write_file("files/c", "3");

    const DeleteRun run = remove({a, gone, c});
    EXPECT_THAT(run.deleted, ElementsAre(a, c));
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0].first, gone);
    EXPECT_THAT(run.errors[0].second, HasSubstr("No such file"));
    // Closes at 2 of 3, since a file that failed is not counted as done.
    EXPECT_EQ(run.reports.back(), (Report{2, 3, "Finalizando eliminación…"}));
}

TEST_F(TrashTest, AVolumeWithoutTrashRefusesTheFileWhichStays)
{
    // /dev/shm is a tmpfs that the desktop never keeps a trash on.
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm on this system";
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/dev/shm/brisolt-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path shm_dir = pattern;
    // Clears the folder also when an ASSERT leaves the test early. The error_code form of
    // remove_all keeps file system errors from being thrown out of the destructor.
    struct RemovedAtTheEnd
    {
        fs::path folder;
        ~RemovedAtTheEnd()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } const removed{shm_dir};
    const fs::path on_shm = shm_dir / "keep-me.txt";
    std::FILE* f = std::fopen(on_shm.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("precious", f);
    std::fclose(f);
    // Whatever the caller allows for a run without any trash.
    for (const WhenNoTrash when_no_trash : {WhenNoTrash::FAIL, WhenNoTrash::DELETE_PERMANENTLY}) {
        SCOPED_TRACE(when_no_trash == WhenNoTrash::FAIL ? "FAIL" : "DELETE_PERMANENTLY");
        // The first round moved this file away, so it is written anew. Its old copy and record are
        // removed, or the second round would find the name taken and the check on
        // trashed("here.txt") would prove nothing.
        const fs::path here = write_file("files/here.txt", "x");
        fs::remove(trashed("here.txt"));
        fs::remove(trash_info("here.txt"));

        const DeleteRun run = remove(
            {on_shm, here}, [] { return false; }, when_no_trash);
        EXPECT_TRUE(fs::exists(on_shm)) << "a refused file must never be deleted permanently";
        // False in both rounds: permission to delete permanently applies when there is no trash at
        // all, not when one volume lacks it.
        EXPECT_FALSE(run.permanently);
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0].first, on_shm);
        EXPECT_FALSE(run.errors[0].second.empty());
        EXPECT_THAT(run.deleted, ElementsAre(here)); // the trash itself stays in use for the rest
        EXPECT_TRUE(fs::exists(trashed("here.txt")));
    }
}

TEST_F(TrashTest, CancelSeenBeforeTheSecondFileStopsTheRun)
{
    const fs::path a = write_file("files/a", "1");
    const fs::path b = write_file("files/b", "2");
    const fs::path c = write_file("files/c", "3");
    int asked = 0;
    // The first question, before a, gives 1 >= 2 and lets it go; the second, before b, gives 2 >=
    // 2 and stops. The count rises in the child, so asked must not be read here afterwards.
    const DeleteRun run = remove({a, b, c}, [&asked] { return ++asked >= 2; });
    EXPECT_THAT(run.deleted, ElementsAre(a));
    EXPECT_THAT(run.errors, IsEmpty());
    // No report for b, as the question comes before its message. The closing report still arrives,
    // with the 1 file that was done.
    EXPECT_THAT(run.reports, ElementsAre(Report{0, 3, "Enviando a la papelera 1 de 3 · a"},
                                         Report{1, 3, "Finalizando eliminación…"}));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
}

TEST_F(TrashTest, EmptyRequestOnlyCloses)
{
    const DeleteRun run = remove({});
    // 0 and not -1 shows that the child really reported back.
    EXPECT_EQ(run.requested, 0);
    EXPECT_THAT(run.reports, ElementsAre(Report{0, 0, "Finalizando eliminación…"}));
}

TEST_F(TrashTest, WithoutAnyTrashNothingIsDeletedUnlessTheCallerSaysSo)
{
    // A data folder that is a plain file: no trash can ever be created below it.
    const fs::path blocked = write_file("not-a-folder", "");
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    // Written after the switch of XDG_DATA_HOME, which takes effect because the run below starts
    // in a process that has not read it yet.
    const fs::path a = write_file("files/a", "1");
    const fs::path b = write_file("files/b", "2");

    const DeleteRun run = remove({a, b});
    EXPECT_THAT(run.deleted, IsEmpty());
    EXPECT_FALSE(run.permanently);
    // Each file gets its own error, so a caller can show which ones stayed behind.
    EXPECT_THAT(run.errors, ElementsAre(std::pair(a, std::string(TRASH_NOT_AVAILABLE)),
                                        std::pair(b, std::string(TRASH_NOT_AVAILABLE))));
    EXPECT_EQ(read_all("files/a"), "1");
    EXPECT_EQ(read_all("files/b"), "2");
    EXPECT_EQ(run.reports.back(), (Report{0, 2, "Finalizando eliminación…"}));
}

TEST_F(TrashTest, WithoutAnyTrashFilesAreDeletedPermanentlyWhenTheCallerSaysSo)
{
    const fs::path blocked = write_file("not-a-folder", "");
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    const fs::path a = write_file("files/a", "1");
    const fs::path gone = path("files/gone");

    const DeleteRun run = remove(
        {a, gone}, [] { return false; }, WhenNoTrash::DELETE_PERMANENTLY);
    // Describes the mode of the run, not its success: it is true although one of the two files
    // failed.
    EXPECT_TRUE(run.permanently);
    EXPECT_THAT(run.deleted, ElementsAre(a));
    EXPECT_FALSE(fs::exists(a));
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0].first, gone);
    EXPECT_THAT(run.errors[0].second, HasSubstr("No such file"));
    // The wording differs from a move to the trash, so the user can see that these files are gone
    // for good. The count stays at 1 after the missing file.
    EXPECT_THAT(run.reports,
                ElementsAre(Report{0, 2, "Eliminando 1 de 2 · a"}, Report{1, 2, "Eliminando 2 de 2 · gone"},
                            Report{1, 2, "Finalizando eliminación…"}));
}

TEST_F(TrashTest, FileThatMayNotBeMovedStaysWithAnError)
{
    const fs::path locked = write_file("files/locked/held.txt", "x");
    const fs::path free_file = write_file("files/free.txt", "y");
    open_to_everyone();
    ::chmod(path("files/locked").c_str(), 0555); // the name cannot be removed from here

    // Permission bits do not stop root, so the run must happen without privileges for the locked
    // folder to have an effect.
    const auto text = test::run_unprivileged([&]() -> std::string {
        // This text has no known tag, so parse turns it into an empty run; the checks below then
        // fail and print it as the reason.
        if (::access(path("files/locked").c_str(), W_OK) == 0)
            return "locked folder is writable";
        return run_and_describe({locked, free_file}, [] { return false; });
    });
    ::chmod(path("files/locked").c_str(), 0755);
    // Comes after the folder is writable again, so that an early return does not leave a locked
    // folder behind for the clean-up.
    ASSERT_TRUE(text.has_value());
    const DeleteRun run = parse(*text);
    // The file after the locked one still goes to the trash: one refusal does not end the run.
    EXPECT_THAT(run.deleted, ElementsAre(free_file)) << *text;
    ASSERT_EQ(run.errors.size(), 1u) << *text;
    EXPECT_EQ(run.errors[0].first, locked);
    EXPECT_TRUE(fs::exists(locked));
}

} // namespace
} // namespace brisolt
