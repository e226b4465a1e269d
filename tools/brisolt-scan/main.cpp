// brisolt-scan: duplicates, storage, search and digests from the command line, as JSON.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/brisolt-scan/scan_arguments.h"
#include "tools/brisolt-scan/scan_commands.h"

namespace {

// Set by Ctrl+C; the engines test it like the window's cancel button. Storing into a
// lock-free atomic is safe in a signal handler.
brisolt::CancelFlag* interrupt_flag = nullptr;

extern "C" void on_interrupt(int)
{
    if (interrupt_flag != nullptr)
        interrupt_flag->set();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace brisolt::scan;
    std::ios::sync_with_stdio(false);
    ScanRequest request;
    try {
        request = parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "brisolt-scan: " << error.what() << " (see brisolt-scan --help)\n";
        return EXIT_USAGE;
    }
    auto flag = std::make_shared<brisolt::CancelFlag>();
    interrupt_flag = flag.get();
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    try {
        return run_command(request, std::cout, std::cerr, flag);
    } catch (const std::exception& error) {
        std::cerr << "brisolt-scan: " << error.what() << '\n';
        return 3;
    }
}
