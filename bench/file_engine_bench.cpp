// Benchmarks of the file engine on generated data in the system temporary folder:
//   BM_PreviewRenamePrefix  preview_rename of 10,000 files in one folder (prefix mode)
//   BM_PreviewRenameAllColliding  preview_rename of 2,000 to 16,000 files in one folder with
//                           a pattern without placeholders: every file after the first
//                           takes a numbered name; the last preview stays alive while
//                           the next is made, as in the window (freeing each one before
//                           the next lets the allocator hand the pages back and fault
//                           them in again, which then costs more than the preview)
//   BM_PreviewRenameRegex   preview_rename_with_refusals of the same 10,000 files with a
//                           regular expression and capture groups
//   BM_PreviewRenameDateToken  the same with a pattern holding a date token and a number,
//                           the files' times read anew (arg 0) or kept from the first
//                           preview, as the page keeps them between keystrokes (arg 1)
//   BM_ComputeFileHash      compute_file_hash of a 1 GiB file in the page cache, beside
//                           `openssl speed -evp sha256 -bytes 65536` on one core
// Helper modes used by bench/organize_vs_mv.sh (not benchmarks):
//   file_engine_bench --make-organize-tree DIR      writes 10,000 small files into DIR
//   file_engine_bench --organize SRC DEST           organizes every file of SRC into DEST by
//                                                   category and prints the wall time in ms

#include "engine/files/file_engine.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/files/file_hash.h"

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

constexpr int RENAME_FILES = 10'000;
constexpr int ORGANIZE_FILES = 10'000;
constexpr std::uintmax_t HASH_FILE_BYTES = std::uintmax_t{1} << 30;

/// A fresh folder under the temporary folder, removed when the program ends.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& tag)
    {
        std::string pattern = (fs::temp_directory_path() / ("brisolt-bench-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        _root = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    const fs::path& root() const { return _root; }

private:
    fs::path _root;
};

void write_bytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_PreviewRenamePrefix(benchmark::State& state)
{
    static const ScratchFolder folder("rename");
    static std::vector<fs::path> files;
    if (files.empty()) {
        for (int i = 0; i < RENAME_FILES; ++i) {
            files.push_back(folder.root() / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
            write_bytes(files.back(), {});
        }
    }
    brisolt::RenameOperation operation;
    operation.prefix = "2024_";
    brisolt::FileEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.preview_rename(files, operation));
    state.counters["files"] = RENAME_FILES;
}
BENCHMARK(BM_PreviewRenamePrefix)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreviewRenameAllColliding(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const ScratchFolder folder("collide");
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder.root() / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
        write_bytes(files.back(), {});
    }
    brisolt::RenameOperation operation;
    operation.mode = "custom";
    operation.custom_pattern = "foto.jpg";
    brisolt::FileEngine engine;
    // As in the window, the preview on show lives until the next one replaces it.
    brisolt::PathPairs shown;
    for (auto _ : state) {
        brisolt::PathPairs next = engine.preview_rename(files, operation);
        benchmark::DoNotOptimize(next.data());
        shown = std::move(next);
    }
    state.counters["files"] = count;
}
BENCHMARK(BM_PreviewRenameAllColliding)->Unit(benchmark::kMillisecond)->Arg(2'000)->Arg(8'000)->Arg(16'000);

/// The 10,000 files of the rename benchmarks.
const std::vector<fs::path>& rename_files()
{
    static const ScratchFolder folder("rename-options");
    static std::vector<fs::path> files;
    if (files.empty()) {
        for (int i = 0; i < RENAME_FILES; ++i) {
            files.push_back(folder.root() / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
            write_bytes(files.back(), {});
        }
    }
    return files;
}

void BM_PreviewRenameRegex(benchmark::State& state)
{
    const std::vector<fs::path>& files = rename_files();
    brisolt::RenameOperation operation;
    operation.mode = "replace";
    operation.use_regex = true;
    operation.find_text = "^IMG_(\\d{2})(\\d+)$";
    operation.replace_text = "foto_$2_$1";
    brisolt::FileEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.preview_rename_with_refusals(files, operation));
    state.counters["files"] = RENAME_FILES;
}
BENCHMARK(BM_PreviewRenameRegex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreviewRenameDateToken(benchmark::State& state)
{
    const std::vector<fs::path>& files = rename_files();
    brisolt::RenameOperation operation;
    operation.mode = "custom";
    operation.custom_pattern = "{date:%Y%m%d}_{number}{ext}";
    operation.date_tokens = true;
    brisolt::FileEngine engine;
    brisolt::FileFactsCache kept;
    const bool keep = state.range(0) != 0;
    for (auto _ : state) {
        brisolt::FileFactsCache fresh;
        benchmark::DoNotOptimize(engine.preview_rename_with_refusals(files, operation, keep ? &kept : &fresh));
    }
    state.counters["files"] = RENAME_FILES;
}
BENCHMARK(BM_PreviewRenameDateToken)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->MinTime(2.0);

/// The single-core SHA-256 figure of `openssl speed` for 64 KiB blocks, in bytes per second.
double openssl_sha256_rate()
{
    FILE* pipe = ::popen("openssl speed -seconds 3 -evp sha256 -bytes 65536 2>/dev/null", "r");
    if (pipe == nullptr)
        return 0;
    std::array<char, 512> line{};
    double kilobytes_per_second = 0;
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) {
        // The result line: "sha256   1234567.89k" (thousands of bytes per second).
        const std::string text(line.data());
        if (text.rfind("sha256", 0) == 0 || text.rfind("SHA256", 0) == 0)
            kilobytes_per_second = std::strtod(text.substr(text.find_last_of(' ') + 1).c_str(), nullptr);
    }
    ::pclose(pipe);
    return kilobytes_per_second * 1000;
}

/// CPU time of the calling thread, user and system, in seconds.
double thread_cpu_seconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_ComputeFileHash(benchmark::State& state)
{
    static const ScratchFolder folder("hash");
    const fs::path file = folder.root() / "one-gib.bin";
    if (!fs::exists(file)) {
        std::string block(1 << 20, '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 2654435761u >> 13);
        std::ofstream out(file, std::ios::binary);
        for (std::uintmax_t written = 0; written < HASH_FILE_BYTES; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out.close();
        brisolt::compute_file_hash(file); // warms the page cache
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(brisolt::compute_file_hash(file));
    const double cpu = thread_cpu_seconds() - cpu_start;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto bytes = static_cast<double>(state.iterations()) * static_cast<double>(HASH_FILE_BYTES);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));

    // `openssl speed` divides by CPU user time unless told otherwise; our CPU figure also
    // carries the kernel's copy out of the page cache, so the comparison is conservative.
    // The wall figure is what a user waits, and equals the CPU figure on an idle machine.
    static const double openssl = openssl_sha256_rate(); // once: it takes a few seconds
    state.counters["wall_GBps"] = bytes / elapsed.count() / 1e9;
    state.counters["cpu_GBps"] = bytes / cpu / 1e9;
    state.counters["openssl_GBps"] = openssl / 1e9;
    state.counters["cpu_ratio"] = openssl > 0 ? bytes / cpu / openssl : 0;
}
BENCHMARK(BM_ComputeFileHash)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

const char* const ORGANIZE_EXTENSIONS[] = {".txt", ".jpg", ".mp3", ".mp4", ".zip", ".py", ".exe", ".ttf", ".xyz"};

int make_organize_tree(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string content(200, 'd');
    const std::size_t kinds = std::size(ORGANIZE_EXTENSIONS);
    for (int i = 0; i < ORGANIZE_FILES; ++i)
        write_bytes(folder / ("file_" + std::to_string(i) + ORGANIZE_EXTENSIONS[static_cast<std::size_t>(i) % kinds]),
                    content);
    return 0;
}

int organize_tree(const fs::path& source, const fs::path& destination)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source))
        files.push_back(entry.path());
    brisolt::MoveOperation operation;
    operation.mode = "category";
    operation.target_dir = destination;
    brisolt::FileEngine engine;
    const brisolt::OperationResult result = engine.execute_organize(files, operation);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::cout << elapsed.count() << "\n";
    if (result.successful != static_cast<std::int64_t>(files.size())) {
        std::cerr << "organize moved " << result.successful << " of " << files.size() << " files\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--make-organize-tree" && argc == 3)
        return make_organize_tree(argv[2]);
    if (mode == "--organize" && argc == 4)
        return organize_tree(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
