/*
 * Runs test bodies in a child process without root rights, so that permission bits count even when
 * the suite runs as root.
 */
#include "tests/support/unprivileged.h"

#include <unistd.h>

#include "tests/support/child_process.h"

#include <sys/stat.h>

namespace brisolt::test {

bool running_as_root()
{
    return ::geteuid() == 0;
}

std::optional<std::string> run_unprivileged(const std::function<std::string()>& body)
{
    ChildOptions options;
    options.unprivileged = true;
    return run_in_child(body, options);
}

std::optional<std::string> run_with_unreadable_folder(const std::filesystem::path& folder,
                                                      const std::function<std::string()>& body)
{
    ::chmod(folder.c_str(), 0);
    auto text = run_unprivileged([&]() -> std::string {
        std::error_code error;
        // Guards against a false pass: where the lock has no effect, the body would run against an
        // ordinary folder and prove nothing.
        if (std::filesystem::directory_iterator(folder, error); !error)
            return "locked folder is readable";
        return body();
    });
    ::chmod(folder.c_str(), 0755);
    return text;
}

} // namespace brisolt::test
