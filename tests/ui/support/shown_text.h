#pragma once

// What a widget really shows of a text, for tests of names that look like markup.

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace brisolt::test {

/// File names that Qt would take for markup or for a shortcut mark, each a valid name.
inline const char* const MARKUP_NAMES[] = {
    "<b>big.bin", "<font color=#ffffff>invisible.txt", "<h1>Huge.txt", "&lt;i&gt;.txt", "Tom & Jerry  (2).txt",
};

/// The characters a user sees of `text` shown in `format`: rich text, given or guessed by
/// Qt as a label or a tool tip guesses it, is reduced to the characters it renders.
inline QString text_as_shown(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

/// The characters a label shows.
inline QString label_as_shown(const QLabel* label)
{
    return text_as_shown(label->text(), label->textFormat());
}

/// The characters a button shows: "&&" stands for one "&", a lone "&" marks the shortcut
/// letter and is not drawn.
inline QString button_as_shown(const QAbstractButton* button)
{
    const QString text = button->text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

} // namespace brisolt::test
