// The Search page's table of results with 1,000,000 results (offscreen platform, the page
// at 1440x900, the application style sheet):
//   BM_TableShowAndPaint  show_search_results, then the page laid out and rendered once (grab):
//                         what the user waits for between the result and its first rows
//   BM_TableSortBySize    a click on the size header, alternately ascending and descending,
//                         then the rows rendered once
//   BM_TableScroll        one page down from a random place, rendered once
// The results are made up (no file is touched): the page shows the sizes and times the
// search measured.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include "bench/window_bench.h"
#include "engine/search/search.h"
#include "ui/styles.h"
#include "ui/views/search_results_model.h"
#include "ui/views/search_view.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RESULTS = 1000000;

const brisolt::SearchResults& million_results()
{
    static const brisolt::SearchResults results = [] {
        brisolt::SearchResults made;
        std::mt19937_64 rng(20240611);
        made.files.reserve(RESULTS);
        for (int i = 0; i < RESULTS; ++i) {
            made.files.emplace_back("/home/user/data/d" + std::to_string(i % 97) + "/e" + std::to_string(i % 13) +
                                    "/file_" + std::to_string(rng() % 10000000) + ".txt");
            made.sizes.push_back(static_cast<std::int64_t>(rng() % (64LL << 20)));
            made.modified_ns.push_back(static_cast<std::int64_t>(1600000000LL + rng() % 100000000LL) * 1000000000LL);
        }
        return made;
    }();
    return results;
}

brisolt::SearchView& page()
{
    static brisolt::SearchView* view = [] {
        auto* made = new brisolt::SearchView;
        made->resize(1440, 900);
        made->show();
        QApplication::processEvents();
        return made;
    }();
    return *view;
}

void render(QWidget* widget)
{
    QApplication::processEvents();
    benchmark::DoNotOptimize(widget->grab());
}

void BM_TableShowAndPaint(benchmark::State& state)
{
    const brisolt::SearchResults& results = million_results();
    brisolt::SearchView& view = page();
    for (auto _ : state) {
        state.PauseTiming();
        view.show_results(brisolt::PathList{});
        QApplication::processEvents();
        state.ResumeTiming();
        view.show_search_results(results);
        render(&view);
    }
    state.counters["rows"] = view.results_table->model()->rowCount();
}
BENCHMARK(BM_TableShowAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_TableSortBySize(benchmark::State& state)
{
    brisolt::SearchView& view = page();
    if (view.results_table->model()->rowCount() != RESULTS)
        view.show_search_results(million_results());
    bool ascending = true;
    for (auto _ : state) {
        view.results_table->sortByColumn(brisolt::SearchResultsModel::SIZE,
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        render(view.results_table->viewport());
        ascending = !ascending;
    }
}
BENCHMARK(BM_TableSortBySize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_TableScroll(benchmark::State& state)
{
    brisolt::SearchView& view = page();
    if (view.results_table->model()->rowCount() != RESULTS)
        view.show_search_results(million_results());
    QScrollBar* bar = view.results_table->verticalScrollBar();
    std::mt19937 rng(7);
    for (auto _ : state) {
        bar->setValue(static_cast<int>(rng() % static_cast<unsigned>(bar->maximum())));
        render(view.results_table->viewport());
    }
}
BENCHMARK(BM_TableScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return brisolt::bench::run_window_benchmarks(argc, argv);
}
