#include "tests/support/unprivileged.h"

#include <unistd.h>

#include "tests/support/child_process.h"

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

} // namespace brisolt::test
