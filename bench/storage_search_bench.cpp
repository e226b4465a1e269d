// The wildcard matcher, the storage analyzer and the search engine, side by side with
// `du -sb` and `find` over the same tree. The tree is $BRISOLT_BENCH_TREE when set
// (bench/make_trees.py DEST small builds 200,000 files in nested folders); otherwise a tree
// of 20,000 files is generated once under the temporary folder with a fixed seed.
#include "engine/storage/storage.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/search/search.h"
#include "engine/search/wildcard.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

extern char** environ;

namespace {

const char* const EXTENSIONS[] = {".txt", ".pdf", ".jpg", ".png", ".mp3", ".zip", ".cpp", ".json", ""};

/// 20,000 files of 0 to 8 KiB (sparse, so generating is quick) in three levels of folders.
fs::path generate_tree()
{
    const fs::path root = fs::temp_directory_path() / "brisolt-storage-search-bench";
    // The marker is created after the last file, so a run that was interrupted halfway is
    // generated again instead of being measured as a smaller tree.
    if (fs::exists(root / ".complete"))
        return root;
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        // The digits of i choose the folder: file 1234 goes to d4/e3/f12. That makes 2,000 leaf
        // folders of ten files each.
        const fs::path folder = root / ("d" + std::to_string(i % 10)) / ("e" + std::to_string(i / 10 % 10)) /
                                ("f" + std::to_string(i / 100 % 20));
        fs::create_directories(folder);
        // One of the nine endings is empty, so some files have no extension.
        const std::string name = "file_" + std::to_string(i) + EXTENSIONS[rng() % std::size(EXTENSIONS)];
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)::ftruncate(fd, static_cast<off_t>(rng() % 8192));
            ::close(fd);
        }
    }
    ::close(::open((root / ".complete").c_str(), O_WRONLY | O_CREAT, 0644));
    return root;
}

const fs::path& tree()
{
    // Settled on the first call and kept for the process, so the later benchmarks measure the same
    // tree.
    static const fs::path root = [] {
        const char* given = std::getenv("BRISOLT_BENCH_TREE");
        return given != nullptr ? fs::path(given) : generate_tree();
    }();
    return root;
}

/// Runs a command with its output thrown away and waits for it.
bool run_quietly(std::vector<std::string> args)
{
    // posix_spawnp wants mutable char pointers, which is why args is taken by value. The pointers
    // lead into its strings, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected, so error messages of the command still show.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid is waited for only after a successful start, and status is read only
    // once waitpid has filled it.
    return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- the matcher -------------------------------------------------------------------------

std::vector<std::string> sample_names()
{
    std::mt19937 rng(7);
    std::vector<std::string> names;
    // The accented letter is written as its two UTF-8 bytes. The hex escape ends at the n, which
    // is no hex digit; a letter from a to f there would be read as part of it.
    for (int i = 0; i < 1000; ++i)
        names.push_back("IMG_" + std::to_string(rng() % 100000) + "_vacaci\xC3\xB3n" +
                        EXTENSIONS[rng() % std::size(EXTENSIONS)]);
    return names;
}

void BM_WildcardMatch(benchmark::State& state, const char* pattern_text)
{
    // Built once outside the loop, so only matching is timed, not the preparation of the pattern.
    const brisolt::WildcardPattern pattern(pattern_text);
    const std::vector<std::string> names = sample_names();
    for (auto _ : state) {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(pattern.matches(name));
    }
    // Each iteration matches all 1,000 names, so the rate reported is names per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}
BENCHMARK_CAPTURE(BM_WildcardMatch, suffix, "*.jpg");
BENCHMARK_CAPTURE(BM_WildcardMatch, sets, "IMG_[0-9][0-9]*[!x].??g");
// The ? stands where the names have the accented letter, so a match depends on ? taking a whole
// character and not one byte.
BENCHMARK_CAPTURE(BM_WildcardMatch, accented, "*vacaci?n*");
// No sample name can match: each has just two lowercase a and no b, so this times the failing
// case.
BENCHMARK_CAPTURE(BM_WildcardMatch, many_stars, "*a*a*a*a*b");

// A name of 4,000 characters against a pattern of 40 stars: bounded by pattern x name.
void BM_WildcardHostile(benchmark::State& state)
{
    // The name is all a and the pattern ends in b, so the match must fail, however the stars
    // divide the name. Naive backtracking would try a huge number of divisions.
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "*a";
    const brisolt::WildcardPattern compiled(pattern + "b");
    const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.matches(name));
}
// The pattern stays at 81 characters while the name grows 16 times from 250 to 4,000, so time in
// step with pattern x name should grow about 16 times too.
BENCHMARK(BM_WildcardHostile)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// --- storage, beside du -sb ------------------------------------------------------------------

void BM_StorageAnalyze(benchmark::State& state)
{
    brisolt::StorageAnalyzer analyzer;
    std::int64_t files = 0;
    for (auto _ : state) {
        const brisolt::StorageScanResult result = analyzer.analyze_directory(tree());
        // Overwritten on every pass, so the counter shows the files of one scan, not a sum over
        // iterations.
        files = result.info.total_files;
        benchmark::DoNotOptimize(result.info.total_size);
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_StorageAnalyze)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetDirectorySize(benchmark::State& state)
{
    brisolt::StorageAnalyzer analyzer;
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.get_directory_size(tree()));
}
BENCHMARK(BM_GetDirectorySize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuSb(benchmark::State& state)
{
    // With -b, du adds up apparent sizes, so the holes in the sparse generated files count in
    // full.
    for (auto _ : state) {
        if (!run_quietly({"du", "-sb", tree().string()}))
            state.SkipWithError("du -sb failed");
    }
}
BENCHMARK(BM_DuSb)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- search, beside find with the same tests -------------------------------------------------

void BM_Search(benchmark::State& state)
{
    brisolt::SearchEngine engine;
    brisolt::SearchCriteria criteria;
    criteria.directory = tree();
    criteria.name_pattern = "*1*";
    criteria.extension = "txt";
    criteria.min_size_kb = 1;
    criteria.max_size_mb = 1;
    std::size_t found = 0;
    for (auto _ : state)
        found = engine.search(criteria).files.size();
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindSameTests(benchmark::State& state)
{
    for (auto _ : state) {
        // No shell is involved, so find receives the patterns unexpanded. The size tests are
        // strict: more than 1023 and less than 1048577 bytes, which means 1 KiB to 1 MiB with both
        // ends included.
        if (!run_quietly({"find", tree().string(), "-name", "*1*", "-iname", "*.txt", "-size", "+1023c", "-size",
                          "-1048577c", "-print"}))
            state.SkipWithError("find failed");
    }
}
BENCHMARK(BM_FindSameTests)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
