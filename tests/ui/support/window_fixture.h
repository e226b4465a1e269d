#pragma once

#include <memory>

#include <QLabel>
#include <QString>
#include <QTest>

#include "tests/support/temp_tree.h"
#include "ui/main_window.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt::test {

/// How long a test waits for one operation of the window to end.
inline constexpr int DEADLINE_MS = 30000;

/// A temporary tree and a fresh main window for each test. TearDown waits for a running
/// operation to end before the window goes, so no worker outlives its test.
class WindowOnTree : public TempTree
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        window = std::make_unique<MainWindow>();
    }

    void TearDown() override
    {
        if (window)
            wait_until_idle();
        window.reset();
        TempTree::TearDown();
    }

    /// Runs the event loop until no operation runs, for at most DEADLINE_MS; whether it ended.
    bool wait_until_idle() const
    {
        return QTest::qWaitFor([this] { return !window->operation_active(); }, DEADLINE_MS);
    }

    /// The status line of the progress panel.
    QString status() const { return window->progress->status_label->text(); }

    std::unique_ptr<MainWindow> window;
};

} // namespace brisolt::test
