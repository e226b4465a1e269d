#pragma once

#include <QLabel>

namespace brisolt {

/// A one-line label that shortens its text with "…" (in the middle unless told otherwise)
/// when it is narrower than the text, instead of widening its layout; text() keeps the
/// whole text. GUI thread only.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    /// Where the "…" goes: Qt::ElideMiddle keeps a file name's end, Qt::ElideRight keeps
    /// the start of a summary whose first words matter most.
    void set_elide_mode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode _mode = Qt::ElideMiddle;
};

} // namespace brisolt
