#pragma once

#include <QCheckBox>

class QFontMetrics;

namespace brisolt {

/// `path` shortened with "…" to fit `width` pixels in `metrics`: the file name stays whole
/// and the folders lose their middle ("/home/ana/…/2019/IMG_001.jpg"), so that copies of one
/// name in different folders still look different; a name too long for that loses its own
/// middle. The whole path when it fits.
QString elide_path(const QString& path, const QFontMetrics& metrics, int width);

/// A check box for a file path that takes what width its layout gives it, drawing the path
/// shortened by elide_path, with the whole path as its tool tip. text() keeps the whole path
/// (with "&" doubled, as for any button that shows a name). A disabled box still asks for
/// its context menu, so a file that cannot be checked can still be opened or copied.
/// GUI thread only.
class PathCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    /// `path` is the text to show, exactly as it should read.
    explicit PathCheckBox(const QString& path, QWidget* parent = nullptr);

    /// The path as it reads.
    const QString& path() const { return _path; }
    /// What is drawn now at the box's current width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int _text_width() const;

    QString _path;
};

} // namespace brisolt
