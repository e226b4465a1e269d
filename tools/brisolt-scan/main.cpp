// brisolt-scan: duplicates, storage, search and digests from the command line, as JSON.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/brisolt-scan/scan_arguments.h"
#include "tools/brisolt-scan/scan_commands.h"
#include "tools/brisolt-scan/scan_interrupt.h"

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
    // Ctrl+C sets the flag that the engines test like the window's cancel button, and ends
    // the process shortly after in any case.
    const auto flag = std::make_shared<brisolt::CancelFlag>();
    if (!stop_on_interrupt(flag, EXIT_CANCELLED)) {
        std::cerr << "brisolt-scan: cannot handle Ctrl+C: " << std::strerror(errno) << '\n';
        return 3;
    }
    try {
        return run_command(request, std::cout, std::cerr, flag);
    } catch (const std::exception& error) {
        std::cerr << "brisolt-scan: " << error.what() << '\n';
        return 3;
    }
}
