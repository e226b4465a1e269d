#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QMetaType>
#include <QObject>
#include <QString>

#include "engine/workers/worker_base.h"
#include "engine/workers/worker_data.h"

// The meta-object code copies a WorkerData for queued delivery: it needs the records whole.
Q_MOC_INCLUDE("engine/workers/worker_result.h")

namespace brisolt {

/// Turns the four callbacks of a worker into signals that are handled on the GUI thread.
///
/// The bridge is created on the GUI thread and lives there. The callbacks that
/// worker_callbacks() hands out run on the worker thread and do nothing but hand their
/// values to the bridge: completed, error and cancelled are emitted there at once and
/// reach receivers on the GUI thread through queued connections, in emission order.
///
/// Progress is coalesced: a report only stores its values and, when no delivery is on its
/// way yet, posts one; the delivery emits `progress` on the GUI thread with the latest
/// values. After each delivery the next waits out a short interval (50 ms), then delivers
/// whatever came meanwhile. So a worker that reports faster
/// than a screen can show never floods the event queue nor keeps the GUI thread busy (a
/// click on Cancel is never stuck behind thousands of reports), the GUI always shows the
/// newest values, and a final report (completed, error, cancelled) comes after the
/// delivery of every progress report made before it.
///
/// Lifetime: detach() (also run by the destructor) cuts every callback handed out so far
/// off the bridge; a worker thread that outlives the bridge then reports into nothing.
class SignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

    /// Four callbacks for one worker's set_callbacks. Safe to call from any thread once
    /// handed out; they never touch a widget.
    struct Callbacks
    {
        ProgressCallback on_progress;
        BaseWorker::CompletedCallback on_completed;
        BaseWorker::ErrorCallback on_error;
        BaseWorker::CancelledCallback on_cancelled;
    };
    Callbacks worker_callbacks();

    /// Stops every callback handed out so far from reaching this bridge. GUI thread.
    void detach();

Q_SIGNALS:
    /// The latest progress values (total 0: amount of work not known yet).
    void progress(qint64 current, qint64 total, const QString& message);
    /// A run completed; carries its result (an alternative of WorkerData).
    void completed(const brisolt::WorkerData& result);
    /// A run failed with this text (possibly empty).
    void error(const QString& message);
    /// A run ended because it was cancelled; carries what it had done before (an
    /// alternative of WorkerData, std::monostate when it handed nothing over).
    void cancelled(const brisolt::WorkerData& partial);

private:
    struct Link;

    void _deliver_progress();
    void _interval_over();

    std::shared_ptr<Link> _link;
};

} // namespace brisolt
