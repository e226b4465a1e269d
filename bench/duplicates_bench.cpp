// The duplicate detector on one tree under each digest schedule: the plain order (every
// candidate read whole on the calling thread), first-chunk screening, and screening with
// two helper threads. The tree is $BRISOLT_DUPLICATES_TREE (bench/compare.sh generates
// them under bench/data/); otherwise a small tree is generated under the temporary folder.
#include "engine/duplicates/duplicates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

fs::path tree()
{
    static const fs::path root = [] {
        if (const char* given = std::getenv("BRISOLT_DUPLICATES_TREE"))
            return fs::path(given);
        const fs::path generated = fs::temp_directory_path() / "brisolt-duplicates-bench";
        if (!fs::exists(generated)) {
            fs::create_directories(generated);
            for (int i = 0; i < 2000; ++i) {
                std::ofstream out(generated / ("f" + std::to_string(i)), std::ios::binary);
                const std::string block(4096, static_cast<char>(i % 700));
                for (int k = 0; k < 16 + i % 3; ++k)
                    out << block;
            }
        }
        return generated;
    }();
    return root;
}

void BM_ScanDirectory(benchmark::State& state)
{
    brisolt::DuplicateDetector detector;
    detector.set_hashing_options({static_cast<unsigned>(state.range(0)), state.range(1) != 0});
    std::int64_t groups = 0;
    for (auto _ : state)
        groups = static_cast<std::int64_t>(detector.scan_directory(tree()).groups.size());
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_ScanDirectory)
    ->ArgNames({"threads", "screen"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
