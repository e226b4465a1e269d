#include "ui/views/preview_runner.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

constexpr int DEADLINE_MS = 10000;

/// Holds jobs back until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            const std::lock_guard lock(_mutex);
            _open = true;
        }
        _opened.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(_mutex);
        _opened.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
};

Preview pairs_named(const char* name)
{
    return {{{name, std::string(name) + ".new"}}, {}, {}};
}

class PreviewRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(runner.get(), &PreviewRunner::previewReady, &receiver,
                         [this](const Preview& preview) { delivered.push_back(preview); });
    }

    void TearDown() override
    {
        gate.open(); // a job still held would keep the runner's destructor waiting
        runner.reset();
    }

    /// Asks for a job that waits at the gate and then gives `name`'s pairs, and waits
    /// until the runner's thread is inside it.
    void request_held(const char* name)
    {
        runner->request([this, name] {
            started = true;
            gate.pass();
            return pairs_named(name);
        });
        ASSERT_TRUE(QTest::qWaitFor([this] { return started.load(); }, DEADLINE_MS));
    }

    bool settle() const
    {
        return QTest::qWaitFor([this] { return !runner->pending(); }, DEADLINE_MS);
    }

    Gate gate;
    std::atomic<bool> started{false};
    std::unique_ptr<PreviewRunner> runner = std::make_unique<PreviewRunner>();
    QObject receiver;
    std::vector<Preview> delivered;
};

TEST_F(PreviewRunnerTest, OnlyTheNewestRequestIsDelivered)
{
    request_held("first");
    std::atomic<bool> overtaken_ran{false};
    runner->request([&overtaken_ran] {
        overtaken_ran = true;
        return pairs_named("second");
    });
    runner->request([] { return pairs_named("third"); });
    EXPECT_TRUE(runner->pending());

    gate.open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delivered, std::vector<Preview>{pairs_named("third")});
    EXPECT_FALSE(overtaken_ran) << "a request overtaken before it starts is never run";
}

TEST_F(PreviewRunnerTest, ADroppedRequestIsNeverDelivered)
{
    request_held("dropped");
    runner->drop();
    EXPECT_FALSE(runner->pending());
    gate.open();
    // Deliveries come in the order the jobs ran: once the next one is in, the dropped
    // one has had its turn.
    runner->request([] { return pairs_named("next"); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(delivered, std::vector<Preview>{pairs_named("next")});
}

TEST_F(PreviewRunnerTest, EachRequestAfterADeliveryIsDeliveredToo)
{
    runner->request([] { return pairs_named("one"); });
    ASSERT_TRUE(settle());
    runner->request([] { return Preview{}; });
    ASSERT_TRUE(settle());
    EXPECT_EQ(delivered, (std::vector<Preview>{pairs_named("one"), Preview{}}));
}

TEST_F(PreviewRunnerTest, DeletingTheRunnerWaitsForItsJobAndDiscardsTheResult)
{
    request_held("late");
    gate.open();
    runner.reset(); // waits for the job, whose delivery is posted to the runner
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}

} // namespace
} // namespace brisolt
