#include "ui/signal_bridge.h"

#include <mutex>
#include <utility>

namespace brisolt {

/// What the callbacks share with the bridge: the bridge while it is attached, and the
/// latest progress report waiting for delivery. Every field is guarded by `mutex`, which
/// is held while a callback posts to the bridge, so the bridge cannot go away meanwhile.
struct SignalBridge::Link
{
    std::mutex mutex;
    SignalBridge* bridge = nullptr;
    bool delivery_pending = false;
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
        if (link->bridge == nullptr || link->delivery_pending)
            return;
        link->delivery_pending = true;
        QMetaObject::invokeMethod(link->bridge, &SignalBridge::_deliver_progress, Qt::QueuedConnection);
    };
    callbacks.on_completed = [link](const WorkerData& data) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge != nullptr)
            Q_EMIT link->bridge->completed(data);
    };
    callbacks.on_error = [link](const std::string& message) {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge != nullptr)
            Q_EMIT link->bridge->error(QString::fromStdString(message));
    };
    callbacks.on_cancelled = [link] {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->bridge != nullptr)
            Q_EMIT link->bridge->cancelled();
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
        _link->delivery_pending = false;
        current = _link->current;
        total = _link->total;
        message = std::move(_link->message);
    }
    Q_EMIT progress(current, total, QString::fromStdString(message));
}

} // namespace brisolt
