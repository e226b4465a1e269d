#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "engine/core/operation_model.h"

namespace brisolt {

/// Computes previews on a thread of its own, so that a page stays responsive while a
/// large batch is previewed after every keystroke. Only the newest request counts: one
/// that a later request overtakes before it starts is never run, and the result of one
/// overtaken while it runs is dropped. So typing several characters during a preview
/// costs at most one more preview, and the preview shown is always that of the newest
/// request.
///
/// Created and used on the GUI thread; previewReady is emitted there. The thread starts
/// with the first request; the destructor waits for the job that runs, if any.
class PreviewRunner : public QObject
{
    Q_OBJECT

public:
    /// A preview computed on the runner's thread. It must not touch widgets, and it owns
    /// or shares (read-only) everything it reads.
    using Job = std::function<Preview()>;

    explicit PreviewRunner(QObject* parent = nullptr);
    ~PreviewRunner() override;
    PreviewRunner(const PreviewRunner&) = delete;
    PreviewRunner& operator=(const PreviewRunner&) = delete;

    /// Runs `job` in place of any request still waiting or running.
    void request(Job job);
    /// Forgets the newest request: its result is never delivered.
    void drop();
    /// Whether the newest request has not been delivered yet (nor dropped).
    bool pending() const { return _delivered != _requested; }

Q_SIGNALS:
    /// The result of the newest request, on the GUI thread.
    void previewReady(const brisolt::Preview& preview);

private:
    void _run();
    void _deliver(std::uint64_t generation, const Preview& preview);

    // GUI thread only.
    std::uint64_t _requested = 0; ///< generation of the newest request
    std::uint64_t _delivered = 0; ///< generation of the newest request delivered or dropped

    // Shared with the runner's thread, under _mutex.
    std::mutex _mutex;
    std::condition_variable _wake;
    Job _waiting; ///< the job to run next, or empty
    std::uint64_t _waiting_generation = 0;
    bool _stopping = false;

    std::thread _thread; ///< started by the first request
};

} // namespace brisolt
