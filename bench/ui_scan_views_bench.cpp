// How long the scan pages take to show a result (offscreen platform):
//   BM_DuplicatesShowResults  DuplicatesView::show_results of 2,000 groups of 2 to 4 files
//   BM_StorageShowResults     StorageView::show_results of 9 categories and 20 largest files
//   BM_SearchShowResults      SearchView::show_results of 500 real files (sizes measured)
// The paint:1 variants also lay out and render the shown page once (grab), which is what
// the user waits for before the result appears.
//
// Helper mode used by bench/window_vs_cli.sh (not a benchmark):
//   ui_scan_views_bench --window-duplicates DIR   runs a duplicate scan of DIR from the real
//       window (button click to shown result) and prints the wall time in ms, the longest
//       stall of the GUI thread's event loop in ms (how late a cancel click could be
//       handled), the number of groups and the number of progress reports shown.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "bench/window_bench.h"
#include "engine/duplicates/duplicates.h"
#include "engine/storage/storage.h"
#include "ui/main_window.h"
#include "ui/styles.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/progress_panel.h"

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

constexpr int DUPLICATE_GROUPS = 2000;
constexpr int SEARCH_FILES = 500;

brisolt::DuplicateScanResult duplicate_result()
{
    brisolt::DuplicateScanResult result;
    for (int g = 0; g < DUPLICATE_GROUPS; ++g) {
        brisolt::DuplicateGroup group;
        group.hash_value = std::string(64, "0123456789abcdef"[g % 16]);
        group.size_bytes = 1000 + g * 37;
        for (int f = 0; f < 2 + g % 3; ++f)
            group.files.push_back(fs::path("/home/user/Pictures/holiday-2024/album-" + std::to_string(g)) /
                                  ("IMG_" + std::to_string(f) + ".jpg"));
        result.groups.push_back(std::move(group));
    }
    return result;
}

brisolt::StorageScanResult storage_result()
{
    brisolt::StorageScanResult result;
    const char* categories[] = {"documents", "images",      "audio", "video", "archives",
                                "code",      "executables", "fonts", "other"};
    std::int64_t bytes = 1 << 20;
    for (const char* name : categories) {
        result.info.by_category[name] = bytes;
        result.info.by_category_count[name] = bytes / 1000;
        result.info.total_size += bytes;
        bytes = bytes * 3 / 2;
    }
    for (int i = 0; i < 20; ++i)
        result.info.largest_files.emplace_back(fs::path("/data/media/file-" + std::to_string(i) + ".mkv"),
                                               (20 - i) * 1000000LL);
    result.info.total_files = 123456;
    result.directories_scanned = 4567;
    return result;
}

class SearchFiles
{
public:
    SearchFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "brisolt-bench-search-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        _root = pattern;
        for (int i = 0; i < SEARCH_FILES; ++i) {
            const fs::path file = _root / ("result-" + std::to_string(i) + ".txt");
            std::ofstream(file) << std::string(static_cast<std::size_t>(i * 13 % 5000), 'x');
            _files.push_back(file);
        }
    }
    ~SearchFiles()
    {
        std::error_code error;
        fs::remove_all(_root, error);
    }
    const brisolt::PathList& files() const { return _files; }

private:
    fs::path _root;
    brisolt::PathList _files;
};

template <typename View, typename Result> void run_show(benchmark::State& state, const Result& result, bool paint)
{
    View view;
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        view.show_results(result);
        if (paint)
            benchmark::DoNotOptimize(view.grab());
        state.PauseTiming();
        QApplication::processEvents(); // runs the deferred deletion of the previous rows
        state.ResumeTiming();
    }
}

void BM_DuplicatesShowResults(benchmark::State& state)
{
    run_show<brisolt::DuplicatesView>(state, duplicate_result(), state.range(0) != 0);
}
BENCHMARK(BM_DuplicatesShowResults)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StorageShowResults(benchmark::State& state)
{
    run_show<brisolt::StorageView>(state, storage_result(), state.range(0) != 0);
}
BENCHMARK(BM_StorageShowResults)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchShowResults(benchmark::State& state)
{
    static SearchFiles files;
    run_show<brisolt::SearchView>(state, files.files(), state.range(0) != 0);
}
BENCHMARK(BM_SearchShowResults)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMillisecond)->Iterations(20);

/// One progress report as the window shows it during a duplicate scan: the live panel
/// and the progress panel take the new values, then the window repaints what changed.
void BM_LiveProgressReport(benchmark::State& state)
{
    brisolt::MainWindow window;
    window.resize(1200, 900);
    window.show();
    window.navigate(brisolt::Section::DUPLICATES);
    window.duplicates_view->live_panel->start(QStringLiteral("Buscando duplicados"), QStringLiteral("…"));
    window.progress->show();
    QApplication::processEvents();
    qint64 index = 0;
    for (auto _ : state) {
        ++index;
        const QString message = QStringLiteral("Calculando hash %1 de 100,000 · IMG_%2.jpg").arg(index).arg(index);
        window.progress->update_progress(static_cast<double>(index % 100), message, brisolt::ProgressState::PROCESSING);
        window.duplicates_view->update_scan_progress(index, 100000, message);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LiveProgressReport)->Unit(benchmark::kMillisecond);

double cpu_ms(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// CPU time of the calling thread (the GUI thread here), in ms.
double thread_cpu_ms()
{
    return cpu_ms(CLOCK_THREAD_CPUTIME_ID);
}

/// CPU time of every thread of the process, in ms.
double process_cpu_ms()
{
    return cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
}

int window_duplicates(const char* directory)
{
    brisolt::MainWindow window;
    window.resize(1200, 900);
    window.show();
    QApplication::processEvents();
    window.navigate(brisolt::Section::DUPLICATES);
    window.duplicates_view->set_folder(fs::path(directory));

    // A 5 ms timer: the longest gap between its ticks is the longest time a click would
    // wait for the GUI thread. It also watches the live counter and ends the wait. The
    // scan runs under a real event loop, which sleeps while nothing happens, as in the app.
    QElapsedTimer since_tick;
    qint64 longest_stall = 0;
    qint64 longest_stall_at = 0;
    qint64 longest_running_stall = 0; // while the scan runs, when a cancel click matters
    int reports = 0;
    QString last_counter;
    QElapsedTimer wall;
    QEventLoop scan_loop;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 stall = since_tick.restart();
        if (window.operation_active())
            longest_running_stall = std::max(longest_running_stall, stall);
        if (stall > longest_stall) {
            longest_stall = stall;
            longest_stall_at = wall.elapsed();
        }
        const QString counter = window.duplicates_view->live_panel->counter_label->text();
        if (counter != last_counter) {
            ++reports;
            last_counter = counter;
        }
        if (!window.operation_active())
            scan_loop.quit();
    });
    const double gui_cpu_start = thread_cpu_ms();
    const double process_cpu_start = process_cpu_ms();
    wall.start();
    since_tick.start();
    ticker.start();
    window.duplicates_view->scan_btn->click();
    scan_loop.exec();
    const qint64 elapsed = wall.elapsed();
    const double gui_cpu = thread_cpu_ms() - gui_cpu_start;
    const double process_cpu = process_cpu_ms() - process_cpu_start;
    QApplication::processEvents(); // a stall at the very end is counted too
    ticker.stop();
    const auto& result = window.duplicates_view->result();
    if (std::getenv("BRISOLT_BENCH_DETAIL") != nullptr && result) {
        const brisolt::DuplicateScanResult copy = *result;
        QElapsedTimer part;
        part.start();
        window.duplicates_view->show_results(copy);
        const qint64 show = part.restart();
        QApplication::processEvents();
        const qint64 events = part.restart();
        benchmark::DoNotOptimize(window.grab());
        std::printf("again: show_results %lld ms, events %lld ms, paint %lld ms\n", static_cast<long long>(show),
                    static_cast<long long>(events), static_cast<long long>(part.elapsed()));
    }
    std::printf("window_ms=%lld gui_thread_cpu_ms=%.0f process_cpu_ms=%.0f max_stall_while_running_ms=%lld "
                "max_stall_ms=%lld (at %lld ms) groups=%zu counter_changes=%d\n",
                static_cast<long long>(elapsed), gui_cpu, process_cpu, static_cast<long long>(longest_running_stall),
                static_cast<long long>(longest_stall), static_cast<long long>(longest_stall_at),
                result ? result->groups.size() : std::size_t{0}, reports);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return brisolt::bench::run_window_benchmarks(argc, argv, [](int count, char** arguments) -> std::optional<int> {
        if (count == 3 && std::string(arguments[1]) == "--window-duplicates")
            return window_duplicates(arguments[2]);
        return std::nullopt;
    });
}
