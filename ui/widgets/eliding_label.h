#pragma once

#include <QLabel>

namespace brisolt {

/// A one-line label that shortens its text with "…" in the middle when it is narrower
/// than the text, instead of widening its layout; text() keeps the whole text. GUI thread
/// only.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brisolt
