// The Rename page and the window while a batch runs (offscreen platform, application
// style sheet installed):
//   BM_RenameKeystroke       one keystroke in the prefix field with 10,000 listed files:
//                            preview recomputed (existence tests included), the list of
//                            200 rows rebuilt (rows in view built, the rest on scrolling),
//                            old rows deleted, page laid out and painted
//   BM_RenamePreviewEngineOnly  the engine's share of that keystroke
//   BM_RenameWindowRun       a 10,000-file rename through the window, start to final
//                            report; counters: longest stall of the GUI thread, how often
//                            the progress bar was painted, how many progress reports
//                            reached the panel
//   BM_RenameCancelLatency   a click on "Cancelar" posted while the 10,000-file rename
//                            runs: time until the window handles it, and until the
//                            worker's final report has ended the operation
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "engine/files/file_engine.h"
#include "ui/main_window.h"
#include "ui/styles.h"
#include "ui/views/rename_view.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <benchmark/benchmark.h>

namespace fs = std::filesystem;

namespace {

constexpr int FILE_COUNT = 10000;
constexpr int DEADLINE_MS = 120000;

fs::path g_scratch;

brisolt::PathList make_files(const fs::path& folder)
{
    fs::create_directories(folder);
    brisolt::PathList files;
    files.reserve(FILE_COUNT);
    for (int index = 0; index < FILE_COUNT; ++index) {
        files.push_back(folder / ("IMG_" + std::to_string(100000 + index) + ".jpg"));
        std::ofstream(files.back()) << index;
    }
    return files;
}

/// Counts the paint events of one widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

/// Measures the longest time between two turns of the GUI thread's event loop.
class StallMeter
{
public:
    StallMeter()
    {
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            longest_ns = std::max(longest_ns, now - _last);
            _last = now;
        });
        _clock.start();
        _timer.start();
    }

    qint64 longest_ns = 0;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
};

bool wait_until_idle(const brisolt::MainWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    while (window.operation_active() && clock.elapsed() < DEADLINE_MS)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return !window.operation_active();
}

void BM_RenameKeystroke(benchmark::State& state)
{
    const brisolt::PathList files = make_files(g_scratch / "keystroke");
    brisolt::RenameView view;
    view.resize(1040, 680);
    view.show();
    view.add_files(files);
    QApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        // Alternately type one character and erase it again: each is one keystroke.
        if (typed)
            view.prefix_input->backspace();
        else
            view.prefix_input->insert(QStringLiteral("a"));
        typed = !typed;
        QApplication::processEvents(); // deferred deletion of the old rows, layout, paint
    }
    if (!typed) {
        view.prefix_input->insert(QStringLiteral("a"));
        QApplication::processEvents();
    }
    state.counters["rows_listed"] = static_cast<double>(view.preview->row_count());
    state.counters["rows_built"] = static_cast<double>(view.preview->built_row_count());
}
BENCHMARK(BM_RenameKeystroke)->Unit(benchmark::kMillisecond);

/// The engine's share of a keystroke: preview_rename of the 10,000 files alone.
void BM_RenamePreviewEngineOnly(benchmark::State& state)
{
    const brisolt::PathList files = make_files(g_scratch / "engine-only");
    brisolt::FileEngine engine;
    brisolt::RenameOperation operation;
    bool typed = false;
    for (auto _ : state) {
        operation.prefix = typed ? "a" : "";
        typed = !typed;
        benchmark::DoNotOptimize(engine.preview_rename(files, operation));
    }
}
BENCHMARK(BM_RenamePreviewEngineOnly)->Unit(benchmark::kMillisecond);

void BM_RenameWindowRun(benchmark::State& state)
{
    brisolt::MainWindow window;
    window.show();
    QApplication::processEvents();
    PaintCounter paints;
    window.progress->progress_bar->installEventFilter(&paints);
    int reports = 0;
    QObject::connect(window.progress->progress_bar, &QProgressBar::valueChanged, [&reports] { ++reports; });
    double longest_stall_ms = 0;
    int run = 0;
    for (auto _ : state) {
        const brisolt::PathList files = make_files(g_scratch / ("run-" + std::to_string(run++)));
        brisolt::RenameOperation operation;
        operation.prefix = "r_";
        paints.paints = 0;
        reports = 0;
        StallMeter stalls;
        const auto start = std::chrono::steady_clock::now();
        Q_EMIT window.rename_view->renameRequested(files, operation);
        if (!wait_until_idle(window))
            state.SkipWithError("the rename did not end");
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        longest_stall_ms = std::max(longest_stall_ms, static_cast<double>(stalls.longest_ns) / 1e6);
    }
    state.counters["longest_gui_stall_ms"] = longest_stall_ms;
    state.counters["bar_paints"] = paints.paints;
    state.counters["bar_value_changes"] = reports;
}
BENCHMARK(BM_RenameWindowRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenameCancelLatency(benchmark::State& state)
{
    brisolt::MainWindow window;
    window.show();
    QApplication::processEvents();
    double worst_reaction_ms = 0;
    double worst_end_ms = 0;
    int run = 0;
    for (auto _ : state) {
        const brisolt::PathList files = make_files(g_scratch / ("cancel-" + std::to_string(run++)));
        brisolt::RenameOperation operation;
        operation.prefix = "c_";
        Q_EMIT window.rename_view->renameRequested(files, operation);
        QElapsedTimer clock;
        clock.start();
        while (window.progress->progress_bar->value() < 20 && window.operation_active() &&
               clock.elapsed() < DEADLINE_MS)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!window.operation_active()) {
            state.SkipWithError("the rename ended before the cancel");
            break;
        }
        qint64 reacted_ns = -1;
        const auto connection = QObject::connect(window.progress, &brisolt::ProgressPanel::cancelRequested,
                                                 [&] { reacted_ns = clock.nsecsElapsed(); });
        const qint64 clicked_ns = clock.nsecsElapsed();
        QMetaObject::invokeMethod(
            window.progress->cancel, [&window] { window.progress->cancel->click(); }, Qt::QueuedConnection);
        wait_until_idle(window);
        const qint64 ended_ns = clock.nsecsElapsed();
        QObject::disconnect(connection);
        const double reaction_ms = static_cast<double>(reacted_ns - clicked_ns) / 1e6;
        state.SetIterationTime(reaction_ms / 1e3);
        worst_reaction_ms = std::max(worst_reaction_ms, reaction_ms);
        worst_end_ms = std::max(worst_end_ms, static_cast<double>(ended_ns - clicked_ns) / 1e6);
    }
    state.counters["worst_cancel_reaction_ms"] = worst_reaction_ms;
    state.counters["worst_cancel_to_end_ms"] = worst_end_ms;
}
BENCHMARK(BM_RenameCancelLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string scratch = (fs::temp_directory_path() / "brisolt-ui-rename-bench-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr)
        return 1;
    g_scratch = scratch;
    // Settings and history.json go to the scratch folder, never to a real profile.
    ::setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromUtf8(brisolt::APP_QSS));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_scratch);
    return 0;
}
