// The cost of recording into a full history: 100 entries of 1,000 pairs each, about
// 15 MB of history.json. Each recording drops the oldest entry and rewrites the whole
// file crash-safely (temporary file, fsync, rename, folder fsync).
#include "engine/history/history.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/history/history_json.h"

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

constexpr int ENTRIES = 100;
constexpr int PAIRS = 1000;

brisolt::PathPairs batch(int number)
{
    brisolt::PathPairs pairs;
    pairs.reserve(PAIRS);
    const std::string folder = "/home/ana/Pictures/Holiday " + std::to_string(2000 + number % 100) + "/";
    for (int i = 0; i < PAIRS; ++i) {
        char original[32];
        char renamed[32];
        std::snprintf(original, sizeof original, "IMG_20260314_%06d.jpg", number * PAIRS + i);
        std::snprintf(renamed, sizeof renamed, "Trip %04d (%d).jpg", i, number);
        pairs.emplace_back(folder + original, folder + renamed);
    }
    return pairs;
}

/// A fresh folder under `base`, removed when the benchmark ends.
class ScratchFolder
{
public:
    explicit ScratchFolder(const fs::path& base) : _path(base / ("brisolt-history-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~ScratchFolder() { fs::remove_all(_path); }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

fs::path base_folder(const benchmark::State& state)
{
    return state.range(0) == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
}

/// One recording (serialise and check the new entry, save the whole file) into a full
/// history. Argument 0: the system temporary folder (a disk); 1: /dev/shm (memory).
void BM_RecordIntoFullHistory(benchmark::State& state)
{
    const ScratchFolder folder(base_folder(state));
    const fs::path file = folder.path() / "history.json";
    brisolt::HistoryManager history(file);
    for (int i = 0; i < ENTRIES; ++i)
        history.record_rename(batch(i));
    const brisolt::PathPairs pairs = batch(ENTRIES);
    for (auto _ : state)
        history.record_rename(pairs);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_RecordIntoFullHistory)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The part of a recording done before the lock: the new entry's text and its check.
void BM_EntryTextAndCheck(benchmark::State& state)
{
    brisolt::HistoryEntry entry{"0f8fad5b-d9cb-469f-a165-70867728950e", "rename", "2026-03-14T09:26:53.589793", {}, ""};
    for (const auto& [original, renamed] : batch(1))
        entry.entries.emplace_back(original.string(), renamed.string());
    for (auto _ : state)
        benchmark::DoNotOptimize(brisolt::checked_history_fragment(entry));
}
BENCHMARK(BM_EntryTextAndCheck)->Unit(benchmark::kMillisecond);

/// Loading the full history at start-up.
void BM_LoadFullHistory(benchmark::State& state)
{
    const ScratchFolder folder(base_folder(state));
    const fs::path file = folder.path() / "history.json";
    {
        brisolt::HistoryManager history(file);
        for (int i = 0; i < ENTRIES; ++i)
            history.record_rename(batch(i));
    }
    for (auto _ : state) {
        brisolt::HistoryManager history(file);
        benchmark::DoNotOptimize(history.can_undo());
    }
}
BENCHMARK(BM_LoadFullHistory)->ArgName("shm")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
