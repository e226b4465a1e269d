#include "ui/plain_text.h"

#include <QLabel>
#include <QTextDocument>

namespace brisolt {

QLabel* show_plain(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* plain_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    show_plain(label);
    label->setText(text);
    return label;
}

QString plain_tool_tip(const QString& text)
{
    // A tool tip has no text format of its own: it is rich text exactly when this guess says
    // so, and then the escaped form below is what shows the characters as they are.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=white-space:pre>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plain_button_text(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace brisolt
