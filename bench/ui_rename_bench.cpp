// The Rename page and the window while a batch runs (offscreen platform, application
// style sheet installed):
//   BM_RenameKeystroke       one keystroke in the prefix field with 10,000 listed files,
//                            until its preview shows: preview recomputed off the GUI
//                            thread (existence tests included), the list of 200 rows
//                            rebuilt (rows in view built, the rest on scrolling), old
//                            rows deleted, page laid out and painted; counter: longest
//                            stall of the GUI thread
//   BM_RenameTyping          five characters typed into the prefix field with 10,000
//                            listed files, the event loop turning between keys, until the
//                            preview of the final text shows; counters: longest stall of
//                            the GUI thread, and whether the preview shown was the final one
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
#include <ctime>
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

#include "bench/window_bench.h"
#include "engine/files/file_engine.h"
#include "ui/main_window.h"
#include "ui/styles.h"
#include "ui/views/rename_view.h"
#include "ui/widgets/file_row.h"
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

/// CPU time of the calling thread, in nanoseconds.
qint64 thread_cpu_ns()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// Measures the longest time between two turns of the GUI thread's event loop, as wall
/// time and as the GUI thread's own CPU time (what a turn costs; on a busy machine the
/// wall time also holds the time the thread waited for a core).
class StallMeter
{
public:
    StallMeter()
    {
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            const qint64 cpu = thread_cpu_ns();
            longest_ns = std::max(longest_ns, now - _last);
            longest_cpu_ns = std::max(longest_cpu_ns, cpu - _last_cpu);
            _last = now;
            _last_cpu = cpu;
        });
        _clock.start();
        _last_cpu = thread_cpu_ns();
        _timer.start();
    }

    qint64 longest_ns = 0;
    qint64 longest_cpu_ns = 0;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _last_cpu = 0;
};

/// Turns the event loop until the page shows the preview of its current settings.
bool wait_for_preview(const brisolt::RenameView& view)
{
    QElapsedTimer clock;
    clock.start();
    while (view.preview_pending() && clock.elapsed() < DEADLINE_MS)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents(); // deferred deletion of the old rows, layout, paint
    return !view.preview_pending();
}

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
    wait_for_preview(view);
    bool typed = false;
    StallMeter stalls;
    for (auto _ : state) {
        // Alternately type one character and erase it again: each is one keystroke.
        if (typed)
            view.prefix_input->backspace();
        else
            view.prefix_input->insert(QStringLiteral("a"));
        typed = !typed;
        if (!wait_for_preview(view))
            state.SkipWithError("the preview did not come");
    }
    if (!typed) {
        view.prefix_input->insert(QStringLiteral("a"));
        wait_for_preview(view);
    }
    state.counters["rows_listed"] = static_cast<double>(view.preview->row_count());
    state.counters["rows_built"] = static_cast<double>(view.preview->built_row_count());
    state.counters["longest_gui_stall_ms"] = static_cast<double>(stalls.longest_ns) / 1e6;
    state.counters["longest_gui_turn_cpu_ms"] = static_cast<double>(stalls.longest_cpu_ns) / 1e6;
}
BENCHMARK(BM_RenameKeystroke)->Unit(benchmark::kMillisecond);

void BM_RenameTyping(benchmark::State& state)
{
    const brisolt::PathList files = make_files(g_scratch / "typing");
    brisolt::RenameView view;
    view.resize(1040, 680);
    view.show();
    view.add_files(files);
    wait_for_preview(view);
    const QString typed = QStringLiteral("abcde");
    bool final_shown = true;
    StallMeter stalls;
    for (auto _ : state) {
        view.prefix_input->clear();
        for (const QChar character : typed) {
            view.prefix_input->insert(character);
            QApplication::processEvents();
        }
        if (!wait_for_preview(view))
            state.SkipWithError("the preview did not come");
        const auto& shown = view.preview->row(0)->new_path();
        final_shown = final_shown && shown && shown->filename().string().rfind(typed.toStdString(), 0) == 0;
    }
    state.counters["longest_gui_stall_ms"] = static_cast<double>(stalls.longest_ns) / 1e6;
    state.counters["longest_gui_turn_cpu_ms"] = static_cast<double>(stalls.longest_cpu_ns) / 1e6;
    state.counters["final_preview_shown"] = final_shown ? 1 : 0;
}
BENCHMARK(BM_RenameTyping)->Unit(benchmark::kMillisecond);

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

    const int code = brisolt::bench::run_window_benchmarks(argc, argv);
    fs::remove_all(g_scratch);
    return code;
}
