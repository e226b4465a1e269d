/*
 * Drives a BaseWorker through start, progress, cancel, end, restart and destruction, with small
 * workers whose run is scripted by the test. Most tests create a worker under a shared_ptr, set
 * its callbacks, start it, hold the run at a gate while they check the live state, then open the
 * gate and wait. Two views are compared throughout: state(), which moves as soon as start() or
 * cancel() acts, and the record from get_result(), whose state and data change when a run ends.
 * Plain locals written by callbacks are read after wait(), since the callbacks run on the worker's
 * thread.
 */
#include "engine/workers/worker_base.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/workers/worker_result.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Bounds the waits on futures, so it is reached when something is broken and not in a normal run.
// The calls to wait(20.0) carry their own limit in seconds and do not follow a change made here.
constexpr auto DEADLINE = std::chrono::seconds(20);

/// A one-shot gate: the run blocks on it until the test opens it (bounded, so a faulty
/// worker fails the test instead of hanging it).
class Gate
{
public:
    // A promise takes one value, so a second open() throws std::future_error. A test that needs to
    // block a later run has to build a new Gate.
    void open() { _promise.set_value(); }
    // Returns false on timeout. The run bodies ignore that, so a gate left shut lets the run go on
    // after the deadline and return its value as usual.
    bool pass() const { return _future.wait_for(DEADLINE) == std::future_status::ready; }

private:
    // Has to be declared before _future, whose initialiser takes its future from this promise;
    // members are initialised in declaration order.
    std::promise<void> _promise;
    // Shared, because waiting on it does not use it up: pass() may be called again after the gate
    // has opened and then returns at once.
    std::shared_future<void> _future = _promise.get_future().share();
};

/// A worker whose run is a function given by the test.
class TestWorker final : public BaseWorker
{
public:
    using Body = std::function<WorkerData(TestWorker&)>;

    // The constructor is private, so a TestWorker made here has a shared owner, which start()
    // depends on. Plain new is used because std::make_shared cannot reach a private constructor.
    // If `destroyed` is given, the promise it points to must outlive the worker.
    static std::shared_ptr<TestWorker> create(Body body, std::promise<void>* destroyed = nullptr)
    {
        return std::shared_ptr<TestWorker>(new TestWorker(std::move(body), destroyed));
    }
    ~TestWorker() override
    {
        // Signals from the destructor body, when the last owner has let go but the members and the
        // base part still exist.
        if (_destroyed)
            _destroyed->set_value();
    }

    // Lets a run body, which is a lambda and not a member, send progress the way a derived worker
    // would.
    void report(std::int64_t current, std::int64_t total, const std::string& message)
    {
        _progress_callback(current, total, message);
    }
    // Reads the cancel flag itself, which is separate from state(): the tests use it to see
    // whether start() cleared it.
    bool flag_set() const { return _is_cancelled(); }
    int runs() const { return _runs.load(); }

protected:
    WorkerData run() override
    {
        // Counted before the body is called, so a run that throws counts too. A start() that is
        // ignored leaves the number unchanged.
        ++_runs;
        // The body receives the worker as an argument. Capturing a shared_ptr to it inside the
        // body would make the worker own itself and keep it from being destroyed.
        return _body(*this);
    }

private:
    TestWorker(Body body, std::promise<void>* destroyed) : _body(std::move(body)), _destroyed(destroyed) {}

    // Stays in place after a run, so a restarted worker calls the same function again, with the
    // same captured variables.
    Body _body;
    std::promise<void>* _destroyed;
    std::atomic<int> _runs{0};
};

/// A worker that keeps the base run().
class BareWorker final : public BaseWorker
{
public:
    static std::shared_ptr<BareWorker> create() { return std::shared_ptr<BareWorker>(new BareWorker()); }

private:
    BareWorker() = default;
};

// The total serves as a marker: each test picks a number and later checks that this very value
// reached the record or a callback.
WorkerData result_with_total(std::int64_t total)
{
    OperationResult result;
    result.total = total;
    return result;
}

/// Records every callback in order; safe to read after wait().
struct Recorder
{
    // Guards the three fields below, as callbacks write them on the worker's thread. It is not
    // recursive, so code holding it must not call add() or taken().
    std::mutex mutex;
    std::vector<std::string> events;
    WorkerData data;
    std::string error;

    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(event));
    }
    // Hands out a copy, so the comparison in the test runs without the lock.
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // The callbacks capture this Recorder by address, so it has to stay alive until the worker's
    // last callback has returned.
    void attach(BaseWorker& worker)
    {
        worker.set_callbacks(
            [this](std::int64_t current, std::int64_t total, const std::string& message) {
                // Example: current 2, total 3 and message "first" give "progress 2/3 first".
                add("progress " + std::to_string(current) + "/" + std::to_string(total) + " " + message);
            },
            [this](const WorkerData& value) {
                // add() takes and releases the mutex by itself, so it must come before the lock
                // below; the other way round the thread would deadlock on itself.
                add("completed");
                std::lock_guard<std::mutex> lock(mutex);
                data = value;
            },
            [this](const std::string& message) {
                add("error:" + message);
                std::lock_guard<std::mutex> lock(mutex);
                error = message;
            },
            [this](const WorkerData& value) {
                add("cancelled");
                std::lock_guard<std::mutex> lock(mutex);
                data = value;
            });
    }
};

// Gives -1 for an empty value or another result type, so a missing result shows up as a failed
// comparison instead of an exception from std::get.
std::int64_t total_of(const WorkerData& data)
{
    const auto* result = std::get_if<OperationResult>(&data);
    return result ? result->total : -1;
}

TEST(WorkerStateTest, TextValues)
{
    EXPECT_EQ(to_string(WorkerState::IDLE), "idle");
    EXPECT_EQ(to_string(WorkerState::RUNNING), "running");
    EXPECT_EQ(to_string(WorkerState::COMPLETED), "completed");
    EXPECT_EQ(to_string(WorkerState::CANCELLED), "cancelled");
    EXPECT_EQ(to_string(WorkerState::ERROR), "error");
}

TEST(BaseWorkerTest, FreshWorkerIsIdleAndWaitReturnsAtOnce)
{
    auto worker = TestWorker::create([](TestWorker&) { return result_with_total(1); });
    EXPECT_EQ(worker->state(), WorkerState::IDLE);
    EXPECT_FALSE(worker->is_running());
    EXPECT_TRUE(worker->wait());
    // A limit of zero is a poll: with no thread alive it still reports true.
    EXPECT_TRUE(worker->wait(0.0));
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.state, WorkerState::IDLE);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(record.data));
    EXPECT_EQ(record.error_message, "");
    EXPECT_EQ(record.progress_current, 0);
    EXPECT_EQ(record.progress_total, 0);
    EXPECT_EQ(worker->runs(), 0);
}

TEST(BaseWorkerTest, RunThatReturnsWithFlagClearCompletes)
{
    Gate gate;
    auto worker = TestWorker::create([&](TestWorker&) {
        gate.pass();
        return result_with_total(7);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    // Read straight after start() with no synchronisation, so it holds only if RUNNING is set
    // before start() returns. The closed gate keeps the run from ending first.
    EXPECT_EQ(worker->state(), WorkerState::RUNNING);
    EXPECT_TRUE(worker->is_running());
    // The record keeps its previous values until the run ends.
    EXPECT_EQ(worker->get_result().state, WorkerState::IDLE);
    gate.open();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::COMPLETED);
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.state, WorkerState::COMPLETED);
    EXPECT_EQ(total_of(record.data), 7);
    // Comparing the whole list also proves that no other callback came before or after the single
    // "completed".
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"completed"});
    EXPECT_EQ(total_of(recorder.data), 7);
}

TEST(BaseWorkerTest, StartWhileRunningStartsNoSecondThread)
{
    Gate gate;
    auto worker = TestWorker::create([&](TestWorker&) {
        gate.pass();
        return result_with_total(1);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    worker->start();
    worker->start();
    gate.open();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->runs(), 1);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"completed"});
}

TEST(BaseWorkerTest, CancelWhileRunningEndsCancelledAndHandsThePartialValueOver)
{
    Gate gate;
    // Tells the test that the body has begun, so that cancel() meets a run in progress.
    std::promise<void> entered;
    auto worker = TestWorker::create([&](TestWorker&) {
        entered.set_value();
        gate.pass();
        return result_with_total(3);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_EQ(entered.get_future().wait_for(DEADLINE), std::future_status::ready);
    worker->cancel();
    EXPECT_TRUE(worker->flag_set());
    // Cancelled at once, though the thread is still running.
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    EXPECT_FALSE(worker->is_running());
    // wait() follows the thread and not the state: the state already says cancelled, yet the
    // thread is held at the gate.
    EXPECT_FALSE(worker->wait(0.0));
    gate.open();
    ASSERT_TRUE(worker->wait());
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.state, WorkerState::CANCELLED);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(record.data)) << "the record keeps completed values only";
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"cancelled"});
    EXPECT_EQ(total_of(recorder.data), 3) << "on_cancelled receives what the run returned";
}

TEST(BaseWorkerTest, FlagSetByTheRunItselfEndsCancelled)
{
    auto worker = TestWorker::create([](TestWorker& self) {
        // Cancelling from the worker's own thread must not block. The outcome is settled after the
        // body returns, by looking at the flag, so the returned value goes to on_cancelled.
        self.cancel();
        return result_with_total(2);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"cancelled"});
}

struct FailureCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    std::function<void()> thrower;
    const char* expected_text;
    // Sets the cancel flag before the throw, to show that an exception outranks it: the run ends
    // in ERROR and on_cancelled is not called.
    bool cancel_first;
};

class RunFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(RunFailureTest, EndsInErrorWithTheExceptionText)
{
    const FailureCase& row = GetParam();
    auto worker = TestWorker::create([&](TestWorker& self) -> WorkerData {
        if (row.cancel_first)
            self.cancel();
        row.thrower();
        return result_with_total(1);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::ERROR);
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.state, WorkerState::ERROR);
    EXPECT_EQ(record.error_message, row.expected_text);
    // For a row without text the expected event is the bare "error:", so an empty message still
    // has to be reported once.
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{std::string("error:") + row.expected_text});
}

// The expected text is what() for a standard exception. A thrown int has no text to offer, so
// those rows expect an empty string.
const FailureCase FAILURE_CASES[] = {
    {"RuntimeError", [] { throw std::runtime_error("disk on fire"); }, "disk on fire", false},
    {"ErrorWhileCancelledIsNoCancel", [] { throw std::runtime_error("late failure"); }, "late failure", true},
    {"ExceptionWithoutText", [] { throw std::runtime_error(""); }, "", false},
    {"NonStandardException", [] { throw 42; }, "", false},
    {"NonStandardWhileCancelled", [] { throw 42; }, "", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, RunFailureTest, ::testing::ValuesIn(FAILURE_CASES),
                         [](const ::testing::TestParamInfo<FailureCase>& row_info) { return row_info.param.name; });

TEST(BaseWorkerTest, BaseRunEndsInErrorWithEmptyText)
{
    auto worker = BareWorker::create();
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::ERROR);
    EXPECT_EQ(worker->get_result().error_message, "");
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"error:"});
}

TEST(BaseWorkerTest, FailingCompletedCallbackIsFollowedByError)
{
    auto worker = TestWorker::create([](TestWorker&) { return result_with_total(5); });
    std::vector<std::string> events; // touched on the worker thread only, read after wait
    worker->set_callbacks(
        {},
        [&](const WorkerData&) {
            events.push_back("completed");
            // The run itself succeeded, but the throw turns the outcome round: the error callback
            // follows, and both state and record end as ERROR with this text.
            throw std::runtime_error("receiver broke");
        },
        [&](const std::string& message) { events.push_back("error:" + message); });
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(events, (std::vector<std::string>{"completed", "error:receiver broke"}));
    EXPECT_EQ(worker->state(), WorkerState::ERROR);
    EXPECT_EQ(worker->get_result().state, WorkerState::ERROR);
    EXPECT_EQ(worker->get_result().error_message, "receiver broke");
}

TEST(BaseWorkerTest, FailingCancelledCallbackIsFollowedByError)
{
    auto worker = TestWorker::create([](TestWorker& self) {
        self.cancel();
        return result_with_total(5);
    });
    std::vector<std::string> events;
    worker->set_callbacks(
        {}, {}, [&](const std::string& message) { events.push_back("error:" + message); },
        [&](const WorkerData&) {
            events.push_back("cancelled");
            // Not a std::exception, so the error that follows has empty text, as with a run that
            // throws an int.
            throw 1;
        });
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(events, (std::vector<std::string>{"cancelled", "error:"}));
    EXPECT_EQ(worker->state(), WorkerState::ERROR);
}

TEST(BaseWorkerTest, FailingErrorCallbackDoesNotEndTheProcess)
{
    // The return type is spelled out because the body has no return statement; it would otherwise
    // be deduced as void and not fit Body.
    auto worker = TestWorker::create([](TestWorker&) -> WorkerData { throw std::runtime_error("first"); });
    // An exception that leaves a thread's function calls std::terminate, so the worker has to
    // swallow this one. The record keeps "first", the error of the run, and not "second".
    worker->set_callbacks({}, {}, [](const std::string&) { throw std::runtime_error("second"); });
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::ERROR);
    EXPECT_EQ(worker->get_result().error_message, "first");
}

TEST(BaseWorkerTest, CancelBeforeStartThenStartRunsNormally)
{
    // Starts as true, the wrong answer, so the check below fails if the run never writes it.
    bool flag_seen_by_run = true;
    auto worker = TestWorker::create([&](TestWorker& self) {
        flag_seen_by_run = self.flag_set();
        return result_with_total(4);
    });
    Recorder recorder;
    recorder.attach(*worker);
    // With no thread alive, cancel() still sets the flag and the state, but no run and no callback
    // follow. The next start() clears the flag, or this run would end cancelled.
    worker->cancel();
    EXPECT_TRUE(worker->flag_set());
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    EXPECT_EQ(worker->runs(), 0);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_FALSE(flag_seen_by_run);
    EXPECT_EQ(worker->state(), WorkerState::COMPLETED);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"completed"});
}

TEST(BaseWorkerTest, CancelAfterCompletionChangesOnlyTheState)
{
    auto worker = TestWorker::create([](TestWorker&) { return result_with_total(9); });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    // The run is over, so its record stays COMPLETED with 9 and on_cancelled is not called. From
    // here state() and the record disagree.
    worker->cancel();
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.state, WorkerState::COMPLETED);
    EXPECT_EQ(total_of(record.data), 9);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"completed"});
}

TEST(BaseWorkerTest, EndedWorkerCanRunAgainAndKeepsTheOldRecordMeanwhile)
{
    std::atomic<int> value{1};
    // Null for the first run, which therefore passes straight through. It is a plain pointer read
    // on the worker's thread, so it is replaced only between wait() and the next start().
    std::unique_ptr<Gate> gate;
    auto worker = TestWorker::create([&](TestWorker&) {
        if (gate)
            gate->pass();
        return result_with_total(value.load());
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    gate = std::make_unique<Gate>();
    value = 2;
    worker->start();
    EXPECT_EQ(worker->state(), WorkerState::RUNNING);
    // The second run is held at its gate, so the record still shows the first one, with total 1;
    // it turns to 2 when that run ends.
    EXPECT_EQ(worker->get_result().state, WorkerState::COMPLETED);
    EXPECT_EQ(total_of(worker->get_result().data), 1);
    gate->open();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(total_of(worker->get_result().data), 2);
    EXPECT_EQ(worker->runs(), 2);
    EXPECT_EQ(recorder.taken(), (std::vector<std::string>{"completed", "completed"}));
}

TEST(BaseWorkerTest, RestartIsIgnoredWhileTheCancelledThreadIsStillAlive)
{
    Gate gate;
    std::promise<void> entered;
    auto worker = TestWorker::create([&](TestWorker&) {
        // Also guards against a second run: set_value() would throw on the second call.
        entered.set_value();
        gate.pass();
        return result_with_total(1);
    });
    Recorder recorder;
    recorder.attach(*worker);
    worker->start();
    ASSERT_EQ(entered.get_future().wait_for(DEADLINE), std::future_status::ready);
    worker->cancel();
    worker->start(); // the old thread still runs: ignored
    EXPECT_EQ(worker->state(), WorkerState::CANCELLED);
    // An ignored start() must leave the flag alone. Were it cleared, the old run would end as
    // completed although it had been cancelled.
    EXPECT_TRUE(worker->flag_set());
    gate.open();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->runs(), 1);
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"cancelled"});
}

TEST(BaseWorkerTest, ProgressIsStoredBeforeTheCallbackRuns)
{
    std::shared_ptr<TestWorker> worker = TestWorker::create([](TestWorker& self) {
        self.report(0, 3, "first");
        self.report(2, 3, "second · b.txt");
        // An empty message replaces the earlier one instead of leaving it, so the record ends with
        // "3/3 " and nothing after the space.
        self.report(3, 3, "");
        return result_with_total(3);
    });
    std::vector<std::string> seen_in_record;
    // The callback is stored inside the worker, so capturing a shared_ptr there would form a cycle
    // and the worker would not be freed.
    std::weak_ptr<TestWorker> weak = worker;
    Recorder recorder;
    worker->set_callbacks(
        [&, weak](std::int64_t current, std::int64_t total, const std::string& message) {
            const WorkerResult record = weak.lock()->get_result(); // no lock is held here
            // Compares what the record holds at the moment of the callback with its arguments. For
            // report(0, 3, "first") both sides must read "0/3 first"; a record updated afterwards
            // would lag one step behind.
            seen_in_record.push_back(std::to_string(record.progress_current) + "/" +
                                     std::to_string(record.progress_total) + " " + record.progress_message);
            recorder.add("progress " + std::to_string(current) + "/" + std::to_string(total) + " " + message);
        },
        [&](const WorkerData&) { recorder.add("completed"); });
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(seen_in_record, (std::vector<std::string>{"0/3 first", "2/3 second · b.txt", "3/3 "}));
    EXPECT_EQ(recorder.taken(), (std::vector<std::string>{"progress 0/3 first", "progress 2/3 second · b.txt",
                                                          "progress 3/3 ", "completed"}));
    const WorkerResult record = worker->get_result();
    EXPECT_EQ(record.progress_current, 3);
    EXPECT_EQ(record.progress_total, 3);
    EXPECT_EQ(record.progress_message, "");
}

TEST(BaseWorkerTest, FinalCallbackRunsUnderTheLockThatGuardsTheRecord)
{
    Gate leave_callback;
    std::promise<void> in_callback;
    auto worker = TestWorker::create([](TestWorker&) { return result_with_total(6); });
    worker->set_callbacks({}, [&](const WorkerData&) {
        in_callback.set_value();
        leave_callback.pass();
    });
    worker->start();
    ASSERT_EQ(in_callback.get_future().wait_for(DEADLINE), std::future_status::ready);
    // std::launch::async forces a real thread. A deferred task would make wait_for return
    // deferred, not timeout, and would not run until get().
    auto reader = std::async(std::launch::async, [&] { return worker->get_result(); });
    // The reader cannot take the lock while on_completed runs.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    leave_callback.open();
    ASSERT_EQ(reader.wait_for(DEADLINE), std::future_status::ready);
    const WorkerResult record = reader.get();
    EXPECT_EQ(record.state, WorkerState::COMPLETED);
    EXPECT_EQ(total_of(record.data), 6);
    EXPECT_TRUE(worker->wait(20.0));
}

TEST(BaseWorkerTest, SetCallbacksReplacesAllFour)
{
    auto worker = TestWorker::create([](TestWorker& self) {
        self.report(1, 1, "x");
        return result_with_total(1);
    });
    Recorder recorder;
    recorder.attach(*worker);
    // The empty progress function replaces the recorder's, so the report from the run reaches no
    // callback, while the record still takes its message "x".
    worker->set_callbacks({}, [&](const WorkerData&) { recorder.add("second completed"); });
    worker->start();
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(recorder.taken(), std::vector<std::string>{"second completed"});
    EXPECT_EQ(worker->get_result().progress_message, "x");
}

TEST(BaseWorkerTest, WaitHonoursItsTimeout)
{
    Gate gate;
    auto worker = TestWorker::create([&](TestWorker&) {
        gate.pass();
        return result_with_total(1);
    });
    worker->start();
    EXPECT_FALSE(worker->wait(0.0));
    // A negative limit acts like zero and does not mean waiting without end; calling wait() with
    // no argument does that.
    EXPECT_FALSE(worker->wait(-1.0));
    EXPECT_FALSE(worker->wait(0.01));
    EXPECT_EQ(worker->state(), WorkerState::RUNNING);
    // Opened from another thread because the unlimited wait() below blocks this one. It does not
    // matter which of the two comes first.
    auto opener = std::async(std::launch::async, [&] { gate.open(); });
    EXPECT_TRUE(worker->wait()); // no limit: returns once the run has ended
    EXPECT_EQ(worker->state(), WorkerState::COMPLETED);
    opener.get();
}

TEST(BaseWorkerTest, WaitFromTheWorkersOwnThreadReturnsAtOnce)
{
    std::shared_ptr<TestWorker> worker;
    std::promise<bool> waited;
    worker = TestWorker::create([&](TestWorker& self) {
        // Waiting here for its own thread to end could not succeed, so wait() gives false at once.
        // The promise carries that answer to the test thread.
        waited.set_value(self.wait());
        return result_with_total(1);
    });
    worker->start();
    auto future = waited.get_future();
    ASSERT_EQ(future.wait_for(DEADLINE), std::future_status::ready);
    EXPECT_FALSE(future.get());
    ASSERT_TRUE(worker->wait(20.0));
    EXPECT_EQ(worker->state(), WorkerState::COMPLETED);
}

TEST(BaseWorkerTest, DroppedWorkerFinishesItsRunAndDiesOnItsThread)
{
    Gate gate;
    std::promise<void> destroyed;
    std::promise<std::int64_t> completed;
    auto worker = TestWorker::create(
        [&](TestWorker&) {
            gate.pass();
            return result_with_total(11);
        },
        &destroyed);
    // After the reset below there is no worker to ask for its record, so the value is taken out
    // through the callback.
    worker->set_callbacks({}, [&](const WorkerData& data) { completed.set_value(total_of(data)); });
    worker->start();
    std::weak_ptr<TestWorker> weak = worker;
    worker.reset();
    // The run cannot end before the gate opens, so this check does not race with the destruction.
    EXPECT_FALSE(weak.expired()); // the thread still holds it
    gate.open();
    auto result = completed.get_future();
    ASSERT_EQ(result.wait_for(DEADLINE), std::future_status::ready);
    EXPECT_EQ(result.get(), 11);
    // Waiting for the destructor also keeps the gate and the promises, captured by reference,
    // alive for as long as the worker can use them.
    ASSERT_EQ(destroyed.get_future().wait_for(DEADLINE), std::future_status::ready);
    // The owner count drops to zero before the destructor starts, so the signal above already
    // implies this.
    EXPECT_TRUE(weak.expired());
}

TEST(BaseWorkerTest, WorkerNotOwnedBySharedPointerFailsToStart)
{
    // Only reachable by misuse; start() must not crash or hang on it.
    class Unshared final : public BaseWorker
    {
    protected:
        WorkerData run() override { return result_with_total(1); }
    };
    // Lives on the stack with no shared_ptr owner, so the thread has nothing it could share to
    // keep the worker alive.
    Unshared worker;
    // A marker that tells "callback not called" apart from an error with empty text; the wording
    // of the error is left open.
    std::string error = "unset";
    worker.set_callbacks({}, {}, [&](const std::string& message) { error = message; });
    worker.start();
    EXPECT_EQ(worker.state(), WorkerState::ERROR);
    // Read without a wait(), so the error callback must have run by the time start() returns.
    EXPECT_NE(error, "unset");
    EXPECT_TRUE(worker.wait(0.0));
}

} // namespace
} // namespace brisolt
