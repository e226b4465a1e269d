#pragma once

// Small helpers shared by the widget tests.

#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QString>

namespace brisolt::test {

/// A UTF-8 literal as a QString: q("Índice").
inline QString q(const char* text)
{
    return QString::fromUtf8(text);
}

/// Deletes now every object whose deleteLater() is pending.
inline void flush_deferred_deletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The frames a list layout holds, in order (stretches and other items are skipped).
inline std::vector<QFrame*> frames_in(const QLayout* layout)
{
    std::vector<QFrame*> frames;
    for (int index = 0; index < layout->count(); ++index) {
        if (auto* frame = qobject_cast<QFrame*>(layout->itemAt(index)->widget()))
            frames.push_back(frame);
    }
    return frames;
}

} // namespace brisolt::test
