// Walking a tree with iter_entries, side by side with `find DIR -printf ''`.
// The tree is $BRISOLT_WALK_TREE when set (bench/walk_vs_find.sh builds 200,000 files);
// otherwise a small tree is generated under the temporary folder.
#include "engine/walk/scanning.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

// posix_spawnp takes the child's environment as an argument, and POSIX leaves it to the program to
// declare environ itself.
extern char** environ;

namespace {

fs::path tree()
{
    // The lambda runs on the first call only, so both benchmarks walk the same root, and they call
    // this before their timed loops.
    static const fs::path root = [] {
        if (const char* given = std::getenv("BRISOLT_WALK_TREE"))
            return fs::path(given);
        const fs::path generated = fs::temp_directory_path() / "brisolt-walk-bench";
        if (!fs::exists(generated)) {
            for (int i = 0; i < 5000; ++i) {
                // Ten folders with ten subfolders each, 50 files in every subfolder: file 1234
                // goes to 4/3/f1234.
                const fs::path folder = generated / std::to_string(i % 10) / std::to_string(i / 10 % 10);
                fs::create_directories(folder);
                std::ofstream(folder / ("f" + std::to_string(i)));
            }
        }
        return generated;
    }();
    return root;
}

void BM_IterEntriesWalk(benchmark::State& state)
{
    const fs::path root = tree();
    std::int64_t entries = 0;
    for (auto _ : state) {
        for (const auto& entry : brisolt::iter_entries(root, true))
            benchmark::DoNotOptimize(entry.is_file);
        ++entries;
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_IterEntriesWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindPrintf(benchmark::State& state)
{
    const std::string root = tree().string();
    for (auto _ : state) {
        const char* argv[] = {"find", root.c_str(), "-printf", "", nullptr};
        pid_t pid = 0;
        // The result is an error number, not -1 with errno, and pid is only meaningful on success,
        // so a failure leaves before waitpid.
        if (::posix_spawnp(&pid, "find", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            state.SkipWithError("cannot start find");
            return;
        }
        // Waiting keeps the whole run of find inside the timed iteration and reaps the child.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
// Wall time, since the work is done in a child process whose CPU time this thread is not charged
// for.
BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
