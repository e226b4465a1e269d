#pragma once

#include <cstdint>

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace brisolt {

/// The large in-page status card of the Duplicates, Storage and Search views: a turning
/// spinner, a title, the current phase, a bar with a percentage, a counter line and the
/// four most recent file names taken from progress messages.
///
/// Driven by its view (start/stop from the busy state, update_scan from progress) and by
/// the main window (set_cancelling, and start with deletion texts). Once set_cancelling
/// has been called, reports that were already on their way are not shown: the panel keeps
/// its cancelling look until the next start or stop, since flipping back to "running"
/// would suggest the cancel was ignored.
/// GUI thread only; child widgets are owned by the panel.
class LiveScanPanel : public QFrame
{
    Q_OBJECT

public:
    explicit LiveScanPanel(const QString& title = QStringLiteral("Analizando archivos"), QWidget* parent = nullptr);

    /// Shows the panel in its initial running state with the given texts, an empty recent
    /// list and a busy bar; restarts a panel that already runs. The spinner goes on from
    /// the frame it last showed.
    void start(const QString& title, const QString& phase);
    /// Stops the spinner and hides the panel; texts stay until the next start.
    void stop();
    /// Shows that a cancellation was asked for; the spinner keeps turning.
    void set_cancelling();
    /// Shows one progress report (current, total, message) as the engines send them:
    /// total 0 means the amount of work is not yet known.
    void update_scan(std::int64_t current, std::int64_t total, const QString& message);

    bool is_cancelling() const { return _cancelling; }

    /// The four spinner frames, in turning order.
    static const QStringList& frames();
    static constexpr int MAX_RECENT = 4;
    static constexpr int SPINNER_INTERVAL_MS = 110;
    static constexpr int MIN_HEIGHT = 210;

    QLabel* spinner = nullptr;
    QLabel* title_label = nullptr;
    QLabel* phase_label = nullptr;
    QLabel* counter_label = nullptr;
    QLabel* percent_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QWidget* recent_container = nullptr;
    QVBoxLayout* recent_layout = nullptr;
    QLabel* placeholder = nullptr;

    /// The recent-item labels on show, newest first (at most MAX_RECENT).
    const QList<QLabel*>& recent_labels() const { return _recent_labels; }

private:
    void _build(const QString& title);
    QLayout* _build_progress_row();
    void _animate();
    void _add_recent(const QString& item);
    void _clear_recent();
    void _show_counts(std::int64_t current, std::int64_t total);

    int _frame_index = 0;
    bool _cancelling = false;
    QString _last_item;
    QList<QLabel*> _recent_labels;
    QTimer* _timer = nullptr; ///< owned by the panel (Qt parent)
};

} // namespace brisolt
