#pragma once

// Small helpers shared by the widget tests.

#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QMenu>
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

/// The context menu on show, or null.
inline QMenu* open_menu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

/// Triggers the enabled action `text` of the menu on show and closes the menu; whether
/// there was such an action.
inline bool choose(const QString& text)
{
    QMenu* menu = open_menu();
    if (menu == nullptr)
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == text && action->isEnabled()) {
            menu->close();
            action->trigger();
            return true;
        }
    }
    menu->close();
    return false;
}

} // namespace brisolt::test
