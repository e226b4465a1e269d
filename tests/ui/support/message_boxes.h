#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace brisolt::test {

/// Answers every modal message box that appears while it lives, as a user would: with
/// `answer` when the box has that button, otherwise by closing it. Records the title and
/// text of each box, in order. GUI thread only.
class ModalAnswers
{
public:
    explicit ModalAnswers(QMessageBox::StandardButton answer = QMessageBox::Yes) : _answer(answer)
    {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            QMessageBox* box = open_modal_box();
            if (box == nullptr)
                return;
            titles << box->windowTitle();
            texts << box->text();
            if (QAbstractButton* button = box->button(_answer))
                button->click();
            else
                box->reject();
        });
        _timer.start();
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    QStringList titles; ///< window title of each box answered
    QStringList texts;  ///< text of each box answered

private:
    /// The message box on show that blocks the window, if any.
    static QMessageBox* open_modal_box()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && box->isModal())
                return box;
        }
        return nullptr;
    }

    QMessageBox::StandardButton _answer;
    QTimer _timer;
};

} // namespace brisolt::test
