/*
 * Checks how a check box shows a file path that may be wider than the box. elide_path shortens a
 * path to a width in pixels, while the box keeps the whole path as its text and tool tip and draws
 * only what fits. Widths come from the box's own font metrics, so the expected results don't
 * depend on the font in use.
 */
#include "ui/widgets/path_check_box.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include "tests/ui/support/shown_text.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(PathCheckBoxTest, NarrowBoxesKeepTheNameAndTellFoldersApart)
{
    // The two paths differ only in the last folder. A cut that kept just the start and the file
    // name would make them look the same.
    const QString first = QStringLiteral("/home/ana/Imágenes/Vacaciones 2019/Playa/IMG_001.jpg");
    const QString second = QStringLiteral("/home/ana/Imágenes/Vacaciones 2019/Montaña/IMG_001.jpg");
    PathCheckBox box(first);
    const QFontMetrics metrics = box.fontMetrics();
    const int narrow = metrics.horizontalAdvance(QStringLiteral("/home/an…/Playa/IMG_001.jpg"));
    const QString shown_first = elide_path(first, metrics, narrow);
    const QString shown_second = elide_path(second, metrics, narrow);
    EXPECT_TRUE(shown_first.endsWith(QStringLiteral("/IMG_001.jpg"))) << shown_first.toStdString();
    EXPECT_TRUE(shown_first.startsWith(QStringLiteral("/ho"))) << shown_first.toStdString();
    EXPECT_TRUE(shown_first.contains(QStringLiteral("…")));
    EXPECT_NE(shown_first, shown_second);
    EXPECT_LE(metrics.horizontalAdvance(shown_first), narrow);
    EXPECT_EQ(elide_path(first, metrics, metrics.horizontalAdvance(first)), first) << "fits: whole";

    // The name alone is 204 characters, so the cut has to fall inside it.
    const QString long_name = QStringLiteral("/t/") + QString(200, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString squeezed = elide_path(long_name, metrics, narrow);
    EXPECT_TRUE(squeezed.endsWith(QStringLiteral(".jpg"))) << "a name too long loses its middle";
    EXPECT_LE(metrics.horizontalAdvance(squeezed), narrow);
}

TEST(PathCheckBoxTest, TextAndToolTipHoldTheWholePathAsItIs)
{
    const QString path = QStringLiteral("/t/<b>Tom & Jerry</b>.txt");
    PathCheckBox box(path);
    EXPECT_EQ(test::button_as_shown(&box), path);
    EXPECT_EQ(test::text_as_shown(box.toolTip()), path);
    box.resize(box.minimumSizeHint());
    EXPECT_NE(box.shown_text(), path) << "squeezed, it shortens";
    box.resize(box.sizeHint().width() + 20, box.sizeHint().height());
    EXPECT_EQ(box.shown_text(), path);
}

TEST(PathCheckBoxTest, ALayoutCanMakeItNarrowerThanItsPath)
{
    QWidget row;
    auto* layout = new QVBoxLayout(&row);
    auto* box =
        new PathCheckBox(QStringLiteral("/t/") + QString(300, QLatin1Char('x')) + QStringLiteral("/IMG_001.jpg"));
    layout->addWidget(box);
    // The 300-character folder widens the size hint but must not widen the minimum, or one long
    // path would force the whole window wide.
    EXPECT_LT(row.minimumSizeHint().width(), box->sizeHint().width() / 2);
}

} // namespace
} // namespace brisolt
