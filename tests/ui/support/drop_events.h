#pragma once

// Synthesised drag-and-drop events for widget tests (header-only: every widget test
// executable links the same small support library).

#include <memory>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace brisolt::test {

inline std::unique_ptr<QMimeData> url_data(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

inline std::unique_ptr<QMimeData> text_data(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

/// Sends a drag-enter with `data`; returns whether the target accepted it.
inline bool send_drag_enter(QWidget* target, const QMimeData* data)
{
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

/// Sends a drop with `data`; returns whether the target accepted it.
inline bool send_drop(QWidget* target, const QMimeData* data)
{
    QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

inline void send_drag_leave(QWidget* target)
{
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

/// A whole drag: enter, then a drop when the enter was accepted. Returns whether the drop
/// happened and was accepted.
inline bool drop_urls(QWidget* target, const QList<QUrl>& urls)
{
    const auto data = url_data(urls);
    return send_drag_enter(target, data.get()) && send_drop(target, data.get());
}

} // namespace brisolt::test
