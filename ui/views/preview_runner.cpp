/*
 * Runs preview jobs one at a time on a single worker thread and hands each result back to the
 * object's own thread through a queued call. A request overwrites the one waiting slot and takes a
 * new generation number, which travels with the job; a result is emitted only while its number is
 * still the newest.
 */
#include "ui/views/preview_runner.h"

#include <memory>
#include <utility>

namespace brisolt {

PreviewRunner::PreviewRunner(QObject* parent) : QObject(parent)
{
}

PreviewRunner::~PreviewRunner()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
        _waiting = nullptr;
    }
    _wake.notify_one();
    if (_thread.joinable())
        _thread.join();
    // Deliveries the thread posted meanwhile go with this object: Qt discards the
    // events posted to a receiver that is deleted.
}

void PreviewRunner::request(Job job)
{
    const std::uint64_t generation = ++_requested;
    {
        const std::lock_guard lock(_mutex);
        _waiting = std::move(job);
        _waiting_generation = generation;
    }
    if (!_thread.joinable())
        _thread = std::thread([this] { _run(); });
    _wake.notify_one();
}

void PreviewRunner::drop()
{
    // With job 4 running, both counters become 5: pending() turns false and result 4 is discarded
    // on arrival.
    _delivered = ++_requested;
    const std::lock_guard lock(_mutex);
    _waiting = nullptr;
}

void PreviewRunner::_run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || _waiting; });
        if (_stopping)
            return;
        const Job job = std::exchange(_waiting, nullptr);
        const std::uint64_t generation = _waiting_generation;
        // Unlocked while the job runs, so request() and drop() need not wait for it.
        lock.unlock();
        auto preview = std::make_shared<const Preview>(job());
        QMetaObject::invokeMethod(
            this, [this, generation, preview] { _deliver(generation, *preview); }, Qt::QueuedConnection);
        lock.lock();
    }
}

void PreviewRunner::_deliver(std::uint64_t generation, const Preview& preview)
{
    if (generation != _requested)
        return; // overtaken by a later request, or dropped
    _delivered = generation;
    Q_EMIT previewReady(preview);
}

} // namespace brisolt
