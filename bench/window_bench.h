#pragma once

// The start of every benchmark of the window: an application on the offscreen platform
// (unless QT_QPA_PLATFORM names another, such as xcb under a real X server) with the
// window's style, then the registered benchmarks.

#include <cstdlib>
#include <functional>
#include <optional>

#include <QApplication>
#include <QString>

#include "ui/styles.h"

#include <benchmark/benchmark.h>

namespace brisolt::bench {

/// Runs the benchmarks that `argv` selects in a styled application and returns the exit
/// code. `own_mode`, called once the application exists, may run a mode of the program's
/// own instead (and return its exit code); nullopt lets the benchmarks run.
inline int run_window_benchmarks(int argc, char** argv,
                                 const std::function<std::optional<int>(int, char**)>& own_mode = {})
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromUtf8(APP_QSS));
    if (own_mode) {
        if (const std::optional<int> code = own_mode(argc, argv))
            return *code;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace brisolt::bench
