/*
 * Checks how SignalBridge carries reports from a worker thread to the GUI thread: progress is
 * merged and limited to one delivery per interval, and a final report comes after the latest
 * progress. The test body plays the GUI thread, so nothing arrives until it runs the event loop
 * with qWait, qWaitFor or processEvents. A Recorder, connected before any callback is called,
 * notes what arrives and in what order.
 */
#include "ui/signal_bridge.h"

#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "engine/workers/worker_result.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// Everything the bridge delivered on the GUI thread, in delivery order.
struct Recorder
{
    // The lambdas keep a pointer to this Recorder, and context ends the connections when it is
    // destroyed with it. As the receiver, context also decides the thread the lambdas run on, so a
    // Recorder must be built on the GUI thread.
    explicit Recorder(SignalBridge& bridge)
    {
        QObject::connect(&bridge, &SignalBridge::progress, &context,
                         [this](qint64 current, qint64 total, const QString& message) {
                             events.push_back("progress");
                             last_current = current;
                             last_total = total;
                             last_message = message;
                             // The flag can only turn false, so a single delivery on another
                             // thread is remembered.
                             on_gui_thread = on_gui_thread && QThread::currentThread() == qApp->thread();
                         });
        QObject::connect(&bridge, &SignalBridge::completed, &context, [this](const WorkerData& data) {
            events.push_back("completed");
            // The total is read only if the data holds an OperationResult; otherwise it stays at
            // -1.
            if (std::holds_alternative<OperationResult>(data))
                completed_total = std::get<OperationResult>(data).total;
            on_gui_thread = on_gui_thread && QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&bridge, &SignalBridge::error, &context,
                         [this](const QString& message) { events.push_back("error:" + message.toStdString()); });
        QObject::connect(&bridge, &SignalBridge::cancelled, &context, [this](const WorkerData& partial) {
            events.push_back("cancelled");
            if (std::holds_alternative<OperationResult>(partial))
                cancelled_total = std::get<OperationResult>(partial).total;
        });
    }

    QObject context;
    std::vector<std::string> events;
    // Starts at -1 because 0 is a value a worker may really report.
    qint64 last_current = -1;
    qint64 last_total = -1;
    QString last_message;
    std::int64_t completed_total = -1;
    std::int64_t cancelled_total = -1; ///< the total of the partial result a cancel carried
    bool on_gui_thread = true;
};

TEST(SignalBridgeTest, DeliversOnTheGuiThreadLatestProgressFirstThenTheFinalReport)
{
    SignalBridge bridge;
    Recorder recorder(bridge);
    const auto callbacks = bridge.worker_callbacks();

    std::thread worker([&callbacks] {
        for (int index = 1; index <= 5000; ++index)
            callbacks.on_progress(index, 5000, "Renombrando · f" + std::to_string(index));
        OperationResult result;
        result.total = 5000;
        callbacks.on_completed(WorkerData(result));
    });
    // Joining blocks the GUI thread, so all 5000 reports are made before it can take any in. One
    // delivery per report would record 5001 events.
    worker.join();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !recorder.events.empty() && recorder.events.back() == "completed"; }, 5000));

    ASSERT_GE(recorder.events.size(), 2U);
    EXPECT_EQ(recorder.events.back(), "completed");
    EXPECT_EQ(recorder.events.front(), "progress");
    EXPECT_LT(recorder.events.size(), 5001U) << "reports faster than the GUI are coalesced";
    EXPECT_EQ(recorder.last_current, 5000) << "the latest values always arrive";
    EXPECT_EQ(recorder.last_total, 5000);
    EXPECT_EQ(recorder.last_message, QStringLiteral("Renombrando · f5000"));
    EXPECT_EQ(recorder.completed_total, 5000);
    EXPECT_TRUE(recorder.on_gui_thread);
}

TEST(SignalBridgeTest, SteadyReportsReachTheGuiTwentyTimesASecondAtMost)
{
    SignalBridge bridge;
    Recorder recorder(bridge);
    const auto callbacks = bridge.worker_callbacks();
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::thread worker([&] {
        for (qint64 index = 1; !stop; ++index) {
            callbacks.on_progress(index, 0, "f");
            // Stored after the call returns, so once the thread is joined this is the index of the
            // last report made.
            sent = index;
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::qWait(300);
    // qWait may take longer than asked, so the limit uses the time really spent: 300 ms allow 300
    // / 50 + 2 = 8 deliveries.
    const qint64 waited = elapsed.elapsed();
    stop = true;
    worker.join();
    // join handles no events, so this counts only what arrived during the wait.
    const auto delivered = recorder.events.size();
    // Deliveries come at most once per 50 ms interval; a slow machine only makes them fewer.
    EXPECT_GE(delivered, 2U);
    EXPECT_LE(delivered, static_cast<std::size_t>(waited / 50 + 2)) << sent << " reports were sent";
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.last_current == sent; }, 1000))
        << "the last report arrives once its interval is over";
}

TEST(SignalBridgeTest, ReportWaitingForItsIntervalArrivesBeforeTheFinalReport)
{
    SignalBridge bridge;
    Recorder recorder(bridge);
    const auto callbacks = bridge.worker_callbacks();
    std::thread([&callbacks] { callbacks.on_progress(1, 2, "first"); }).join();
    // Waits for the first delivery, because that is what starts the interval the second report has
    // to fall into.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 1; }, 1000));
    std::thread worker([&callbacks] {
        callbacks.on_progress(2, 2, "second"); // within the interval after the first delivery
        OperationResult partial;
        partial.total = 2;
        callbacks.on_cancelled(WorkerData(partial));
    });
    worker.join();
    // A fixed wait, since the point is that nothing else comes: a timer still pending for the
    // second report would deliver it again here.
    QTest::qWait(120); // past the interval: nothing more may come
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress", "progress", "cancelled"}));
    EXPECT_EQ(recorder.last_message, QStringLiteral("second"));
    EXPECT_EQ(recorder.cancelled_total, 2) << "the partial result travels with the cancel";
}

TEST(SignalBridgeTest, ErrorAndCancelArriveInOrder)
{
    SignalBridge bridge;
    Recorder recorder(bridge);
    const auto callbacks = bridge.worker_callbacks();
    std::thread worker([&callbacks] {
        callbacks.on_progress(0, 0, "Enumerando archivos… 1");
        // An error does not close the bridge: the cancel after it must still arrive.
        callbacks.on_error("disk on fire");
        callbacks.on_cancelled(WorkerData());
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }, 5000));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress", "error:disk on fire", "cancelled"}));
    EXPECT_EQ(recorder.last_total, 0);
}

TEST(SignalBridgeTest, DetachedCallbacksReportIntoNothing)
{
    // Held by pointer so that the test can destroy the bridge while the callbacks live on.
    auto bridge = std::make_unique<SignalBridge>();
    Recorder recorder(*bridge);
    const auto callbacks = bridge->worker_callbacks();
    bridge->detach();
    std::thread worker([&callbacks] {
        callbacks.on_progress(1, 2, "x");
        callbacks.on_completed(WorkerData(OperationResult{}));
        callbacks.on_error("late");
        callbacks.on_cancelled(WorkerData());
    });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.events.empty());
    // The callbacks now outlive the bridge. Calling them must still be harmless, so they cannot
    // depend on the bridge object itself being there.
    bridge.reset();
    callbacks.on_progress(2, 2, "after the bridge is gone");
    callbacks.on_cancelled(WorkerData());
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
} // namespace brisolt
