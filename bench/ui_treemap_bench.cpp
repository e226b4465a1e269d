// How long the Storage page's map takes on a tree of a million files (offscreen platform,
// painted into a QImage of 1200 x 700):
//   BM_TreemapFirstPaint  a new tree: rows worked out, laid out and painted
//   BM_TreemapDrill       one folder down on a tree already on show: laid out and painted
//   BM_TreemapRepaint     the same folder again at another size
// The tree is made in memory (1,000 folders of 1,000 files, two levels deep), or scanned from
// the folder named by BRISOLT_TREEMAP_TREE (for instance bench/data/million).
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>

#include "bench/window_bench.h"
#include "engine/storage/storage.h"
#include "ui/styles.h"
#include "ui/widgets/treemap_widget.h"

#include <benchmark/benchmark.h>

namespace {

using brisolt::FolderIndex;
using brisolt::FolderTree;

std::shared_ptr<const FolderTree> made_tree()
{
    brisolt::FolderTreeBuilder builder("/bench", brisolt::SizeKind::apparent);
    std::uint32_t seed = 42;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int top = 0; top < 100; ++top) {
        const FolderIndex folder = builder.add_folder(FolderTree::ROOT, "top" + std::to_string(top));
        for (int sub = 0; sub < 10; ++sub) {
            const FolderIndex inner = builder.add_folder(folder, "sub" + std::to_string(sub));
            for (int file = 0; file < 1000; ++file) {
                // Mostly small files, a few large: sizes spread over six orders of magnitude.
                const std::int64_t size = static_cast<std::int64_t>(next() % 4096) << (next() % 12);
                builder.add_file(inner, "file" + std::to_string(file) + ".dat", size,
                                 static_cast<std::uint8_t>(next() % 9));
            }
        }
    }
    return std::make_shared<const FolderTree>(builder.take());
}

std::shared_ptr<const FolderTree> bench_tree()
{
    static const std::shared_ptr<const FolderTree> tree = [] {
        if (const char* folder = std::getenv("BRISOLT_TREEMAP_TREE")) {
            brisolt::StorageScanOptions options;
            options.keep_tree = true;
            brisolt::StorageAnalyzer analyzer;
            return std::make_shared<const FolderTree>(std::move(analyzer.analyze_directory(folder, options).tree));
        }
        return made_tree();
    }();
    return tree;
}

void BM_TreemapFirstPaint(benchmark::State& state)
{
    const auto tree = bench_tree();
    QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        brisolt::TreemapWidget map;
        map.set_tree(std::make_shared<brisolt::ShownTree>(tree));
        map.render_to(image);
        benchmark::DoNotOptimize(map.cells().size());
    }
    state.counters["files"] = static_cast<double>(tree->file_count(FolderTree::ROOT));
}
BENCHMARK(BM_TreemapFirstPaint)->Unit(benchmark::kMillisecond);

void BM_TreemapDrill(benchmark::State& state)
{
    const auto tree = bench_tree();
    QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
    brisolt::TreemapWidget map;
    map.set_tree(std::make_shared<brisolt::ShownTree>(tree));
    map.render_to(image);
    const FolderIndex down = tree->child(FolderTree::ROOT, 0);
    for (auto _ : state) {
        map.set_folder(down);
        map.render_to(image);
        state.PauseTiming();
        map.set_folder(FolderTree::ROOT);
        map.render_to(image);
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(map.cells().size());
}
BENCHMARK(BM_TreemapDrill)->Unit(benchmark::kMillisecond);

void BM_TreemapRepaint(benchmark::State& state)
{
    const auto tree = bench_tree();
    QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
    QImage other(1199, 700, QImage::Format_ARGB32_Premultiplied);
    brisolt::TreemapWidget map;
    map.set_tree(std::make_shared<brisolt::ShownTree>(tree));
    bool flip = false;
    for (auto _ : state) {
        map.render_to(flip ? image : other);
        flip = !flip;
    }
}
BENCHMARK(BM_TreemapRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return brisolt::bench::run_window_benchmarks(argc, argv);
}
