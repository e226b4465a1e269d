/*
 * Checks the helpers that make Qt widgets show file names literally in labels, tool tips and
 * buttons. Each text goes through a helper and is read back as the user would see it.
 */
#include "ui/plain_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "tests/ui/support/shown_text.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(PlainText, MarkupNamesShowExactlyInLabelsToolTipsAndButtons)
{
    QWidget parent;
    for (const char* name : test::MARKUP_NAMES) {
        const QString text = QString::fromUtf8(name);
        const QLabel* label = plain_label(text, &parent);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(test::label_as_shown(label), text) << name;
        EXPECT_EQ(test::text_as_shown(plain_tool_tip(text)), text) << name;
        // In a button's text Qt takes a single & as the mark of a shortcut key, so the name can't
        // be passed as it is.
        const QCheckBox box(plain_button_text(text));
        EXPECT_EQ(test::button_as_shown(&box), text) << name;
    }
}

TEST(PlainText, ToolTipsKeepSpacesAndLineBreaks)
{
    // The tag makes Qt treat the tip as rich text, which would otherwise collapse the double
    // spaces and the line break.
    const QString text = QStringLiteral("<b>a  b\n  c.txt: Permission denied");
    EXPECT_EQ(test::text_as_shown(plain_tool_tip(text)), text);
}

TEST(PlainText, TextsThatQtTakesAsPlainStayUnchanged)
{
    for (const char* text : {"Quitar", "a & b", "1 < 2", "x &amp; y.txt", ""}) {
        EXPECT_EQ(plain_tool_tip(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
    }
    EXPECT_EQ(plain_button_text(QStringLiteral("/data/report.txt")), QStringLiteral("/data/report.txt"));
}

} // namespace
} // namespace brisolt
