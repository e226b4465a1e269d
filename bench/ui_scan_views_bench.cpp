// How long the scan pages take to show a result (offscreen platform):
//   BM_DuplicatesShowResults  DuplicatesView::show_results of 2,000 groups of 2 to 4 files
//   BM_StorageShowResults     StorageView::show_results of 9 categories and 20 largest files
//   BM_SearchShowResults      SearchView::show_results of 500 real files (sizes measured)
// Each *AndPaint variant also lays out and renders the shown page once (grab), which is
// what the user waits for before the result appears.
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "engine/duplicates.h"
#include "engine/storage.h"
#include "ui/styles.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"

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
    const char* categories[] = {"documents", "images", "audio",      "video", "archives",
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

template <typename View, typename Result>
void run_show(benchmark::State& state, const Result& result, bool paint)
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

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromUtf8(brisolt::APP_QSS));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
