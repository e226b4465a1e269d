#include "ui/signal_bridge.h"

#include <mutex>
#include <utility>

#include <QTimer>

#include "engine/workers/worker_result.h"

namespace brisolt {
namespace {

// At most twenty deliveries a second: counters change too fast to read beyond that, and
// each delivery redraws parts of the window (a new recent-item label among them), which
// at a higher rate keeps the GUI thread busy and takes a core from the worker.
constexpr int PROGRESS_INTERVAL_MS = 50;

} // namespace

/// What the callbacks share with the bridge: the bridge while it is attached, and the
/// latest progress report waiting for delivery. Every field is guarded by `mutex`, which
/// is held while a callback posts to the bridge, so the bridge cannot go away meanwhile.
struct SignalBridge::Link
{
    std::mutex mutex;
    SignalBridge* bridge = nullptr;
    bool scheduled = false; // a delivery is posted, or the interval after one is running
    bool fresh = false;     // the values below have not been delivered yet
    qint64 current = 0;
    qint64 total = 0;
    std::string message;
};

SignalBridge::SignalBridge(QObject* parent) : QObject(parent), _link(std::make_shared<Link>())
{
    qRegisterMetaType<WorkerData>("brisolt::WorkerData");
    _link->bridge = this;
}

SignalBridge::~SignalBridge()
{
    detach();
}

void SignalBridge::detach()
{
    std::lock_guard<std::mutex> lock(_link->mutex);
    _link->bridge = nullptr;
}

SignalBridge::Callbacks SignalBridge::worker_callbacks()
{
    const std::shared_ptr<Link> link = _link;
    Callbacks callbacks;
    callbacks.on_progress = [link](std::int64_t current, std::int64_t total, const std::string& message) {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->current = current;
        link->total = total;
        link->message = message;
        link->fresh = true;
        if (link->bridge == nullptr || link->scheduled)
            return;
        link->scheduled = true;
        QMetaObject::invokeMethod(link->bridge, &SignalBridge::_deliver_progress, Qt::QueuedConnection);
    };
    // A final report first sends on the progress still waiting for its interval, so that
    // the last values arrive, and arrive before it.
    const auto flush = [](Link& held) {
        if (held.fresh)
            QMetaObject::invokeMethod(held.bridge, &SignalBridge::_deliver_progress, Qt::QueuedConnection);
    };
    callbacks.on_completed = [link, flush](const WorkerData& data) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge == nullptr)
            return;
        flush(*link);
        Q_EMIT link->bridge->completed(data);
    };
    callbacks.on_error = [link, flush](const std::string& message) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge == nullptr)
            return;
        flush(*link);
        Q_EMIT link->bridge->error(QString::fromStdString(message));
    };
    callbacks.on_cancelled = [link, flush](const WorkerData& partial) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge == nullptr)
            return;
        flush(*link);
        Q_EMIT link->bridge->cancelled(partial);
    };
    return callbacks;
}

void SignalBridge::_deliver_progress()
{
    qint64 current = 0;
    qint64 total = 0;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(_link->mutex);
        if (!_link->fresh)
            return; // a flush already delivered these values
        _link->fresh = false;
        current = _link->current;
        total = _link->total;
        message = std::move(_link->message);
    }
    Q_EMIT progress(current, total, QString::fromStdString(message));
    QTimer::singleShot(PROGRESS_INTERVAL_MS, this, &SignalBridge::_interval_over);
}

void SignalBridge::_interval_over()
{
    {
        std::lock_guard<std::mutex> lock(_link->mutex);
        if (!_link->fresh) {
            _link->scheduled = false;
            return;
        }
    }
    _deliver_progress();
}

} // namespace brisolt
