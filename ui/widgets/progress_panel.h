#pragma once

#include <optional>

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace brisolt {

class ElidingLabel;

/// What the progress panel shows besides its bar: work under way (with Cancel) or an
/// ending (with the follow-up buttons).
enum class ProgressState
{
    PREPARING,  ///< the operation starts; an empty status reads "Preparando…"
    PROCESSING, ///< a progress report; an empty status keeps the one on show
    COMPLETE,   ///< "Completado · " and the status; full bar; all three follow-ups
    FAILED,     ///< "Error: " and the status; "Nueva operación" only
    CANCELLED,  ///< "Cancelado", then " · " and the status when there is one; "Nueva operación" only
    PARTIAL,    ///< the status alone (the counts of done and failed say it); full bar; all three follow-ups
};

/// The strip under the section pages that reports the one running operation: its name,
/// a status line, a bar, a Cancel button while work runs and three follow-up buttons once
/// it has ended (and "Ver detalles" when the window has failures to list). It decides nothing: the window sets its
/// texts and picks its state, and listens to its five button signals. It never shows or hides itself as a whole. GUI
/// thread only.
class ProgressPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    /// Sets the operation name; sets the status line too when `status` is not empty.
    void set_operation(const QString& operation, const QString& status = {});

    /// Shows that a cancellation is under way: status "Cancelando de forma segura…",
    /// Cancel button disabled and reading "Cancelando…", busy bar. Buttons keep their
    /// visibility.
    void set_cancelling();

    /// Sets the bar (no value: busy indicator; a value: 0..100, its whole-number part),
    /// then the texts and buttons of `state`. A value outside the enumeration changes the
    /// bar only. `file` is a ready-made status text (progress message, result summary or
    /// error text). Every state hides "Ver detalles". An ending keeps the start of its
    /// status when it must be shortened, and shows the whole of it as the tool tip.
    void update_progress(std::optional<double> value, const QString& file = {},
                         ProgressState state = ProgressState::PROCESSING);

    /// Shows or hides "Ver detalles", the button that asks for the list of failures of
    /// the operation that has ended.
    void show_details_button(bool shown);

    // Child widgets, owned by the panel.
    QLabel* operation_label = nullptr;
    QLabel* status_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* open_btn = nullptr;
    QPushButton* open_folder_btn = nullptr;
    QPushButton* new_btn = nullptr;
    QPushButton* details_btn = nullptr;

Q_SIGNALS:
    void cancelRequested();
    void detailsRequested();
    void openRequested();
    void openFolderRequested();
    void newRequested();

private:
    void _build();
    void _set_bar(std::optional<double> value);
    void _show_running(const QString& file, bool preparing);
    void _show_ended(const QString& status, bool complete);
    void _reset_cancel_button();

    ElidingLabel* _status = nullptr; ///< status_label as what it is (owned by the panel)
};

} // namespace brisolt
