/*
 * Drives a HomeView through its cards and its drop zone and reads the answers from the signals
 * that QSignalSpy records. Card clicks must come out as navigateRequested with a section, dropped
 * URLs as filesSelected with a path list. Every test builds its own view and creates the files it
 * needs with make_tree before dropping them, so that the view finds real files and folders.
 */
#include "ui/views/home_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/drop_events.h"
#include "tests/ui/support/section_printer.h"
#include "ui/widgets/file_drop_zone.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

class HomeViewTest : public test::TempTree
{
protected:
    HomeView view;
};

TEST_F(HomeViewTest, EachCardAsksForItsSectionInTableOrder)
{
    const Section expected[] = {Section::RENAME, Section::ORGANIZE, Section::DUPLICATES, Section::STORAGE,
                                Section::SEARCH};
    QSignalSpy navigate(&view, &HomeView::navigateRequested);
    for (QPushButton* card : view.cards)
        card->click();
    // A fatal check, because at(index) below would read past the recorded signals if fewer than
    // five came.
    ASSERT_EQ(navigate.count(), 5);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(navigate.at(index).at(0).value<Section>(), expected[index]);
    EXPECT_EQ(view.cards[0]->text(),
              QStringLiteral("Renombrar\nRenombra archivos en lotes con prefijos, sufijos o patrones."));
    EXPECT_TRUE(view.cards[0]->property("toolCard").toBool());
    EXPECT_GE(view.cards[0]->minimumHeight(), 70);
}

TEST_F(HomeViewTest, PassesDroppedPathsOnUnchanged)
{
    make_tree({"d1", "d2"}, {"a.txt"});
    QSignalSpy files(&view, &HomeView::filesSelected);
    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("a.txt")), url_from_path(path("d1"))}));
    // Two folders together stay folders; only a folder dropped alone is replaced by its files, as
    // the next test shows.
    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("d1")), url_from_path(path("d2"))}));
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.at(0).at(0).value<PathList>(), (PathList{path("a.txt"), path("d1")}));
    EXPECT_EQ(files.at(1).at(0).value<PathList>(), (PathList{path("d1"), path("d2")}));
}

TEST_F(HomeViewTest, AFolderStandsForTheFilesDirectlyInside)
{
    make_tree({"photos/inner", "empty"}, {"photos/b.png", "photos/a.png", "photos/inner/c.png"});
    QSignalSpy files(&view, &HomeView::filesSelected);
    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("photos"))}));
    ASSERT_EQ(files.count(), 1);
    // Files come sorted by name although b.png was listed first, and inner/c.png is left out
    // because the search does not go down.
    EXPECT_EQ(files.at(0).at(0).value<PathList>(), (PathList{path("photos/a.png"), path("photos/b.png")}));

    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("empty"))}));
    EXPECT_EQ(files.count(), 1) << "a folder without files gives nothing";
}

} // namespace
} // namespace brisolt
