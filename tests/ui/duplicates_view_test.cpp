/*
 * Tests the page that lists duplicate groups and turns its check boxes into delete and link
 * requests. Most tests start from a result made by hand and passed to show_results, then change
 * boxes, click a button and compare the paths that the signal carries. In every request one copy
 * of each group stays behind, whatever is checked. Other tests cover the rebuild after files are
 * removed, the busy state during a scan, groups that are built lazily, and the count of unreadable
 * folders.
 */
#include "ui/views/duplicates_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/shown_text.h"
#include "ui/i18n.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/widgets/live_scan_panel.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Makes a group without scanning or reading files, so a test is free to choose sizes and hashes.
DuplicateGroup group_of(const std::string& hash, std::int64_t size, PathList files)
{
    DuplicateGroup group;
    group.hash_value = hash;
    group.size_bytes = size;
    group.files = std::move(files);
    return group;
}

// Two different hashes of 64 digits, long enough for the page to shorten.
const std::string HASH_A = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string HASH_B = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Shows two groups before each test: three files of 1048576 bytes and two of 10240. The result is
// made by hand, so tests that depend on files on disk write them first.
class DuplicatesViewTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        test::TempTree::SetUp();
        a = {path("a1"), path("a2"), path("a3")};
        // The byte e9 at the end is not valid UTF-8, so this name can't survive being turned into
        // display text and back.
        b = {path("b1"), path(std::string("b2-caf\xe9"))};
        DuplicateScanResult result;
        result.groups = {group_of(HASH_A, 1048576, a), group_of(HASH_B, 10240, b)};
        view.show_results(result);
    }

    // The check states of one group, in the order of its files.
    QList<bool> checks(int group) const
    {
        QList<bool> states;
        for (QCheckBox* box : view.group_widgets().at(group)->boxes())
            states << box->isChecked();
        return states;
    }
    QCheckBox* box(int group, int file) const { return view.group_widgets().at(group)->boxes().at(file); }
    // Clicks delete and returns the requested paths. No signal gives an empty list, and more than
    // one for a single click fails the test.
    PathList click_delete()
    {
        QSignalSpy requested(&view, &DuplicatesView::deleteRequested);
        view.delete_btn->click();
        if (requested.isEmpty())
            return {};
        EXPECT_EQ(requested.size(), 1);
        return requested.at(0).at(0).value<PathList>();
    }

    PathList a;
    PathList b;
    DuplicatesView view;
};

TEST_F(DuplicatesViewTest, FilesNamedLikeMarkupOrWithAmpersandsShowAsTheyAre)
{
    QStringList expected;
    // Equal content puts all the names into one group.
    for (const char* name : test::MARKUP_NAMES)
        expected << QString::fromStdString(write_file(std::string("dup/") + name, "same bytes").string());
    // A real scan here, so the names travel from the disk through the detector to the boxes.
    view.show_results(DuplicateDetector().scan_directory(path("dup")));
    ASSERT_EQ(view.group_widgets().size(), 1);
    QStringList shown;
    for (const QCheckBox* box : view.group_widgets().at(0)->boxes())
        shown << test::button_as_shown(box);
    // Both lists are sorted because the order of files within the group is not what is tested.
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(DuplicatesViewTest, ShowsSummaryHeadersBarsAndDefaultChecks)
{
    EXPECT_FALSE(view.results_frame->isHidden());
    // Each group can lose all files but one: 2 + 1 = 3 duplicates, and 2 × 1048576 + 10240 =
    // 2107392 bytes, shown as 2.0 MB.
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("2 grupos · 3 duplicados · 2.0 MB recuperables"));
    ASSERT_EQ(view.group_widgets().size(), 2);
    const DuplicateGroupWidget* first = view.group_widgets().at(0);
    EXPECT_EQ(first->header_label->text(), QStringLiteral("3 archivos · 1.0 MB cada uno"));
    // Only the first twelve digits of the hash are shown.
    EXPECT_EQ(first->hash_label->text(), QStringLiteral("Hash: 0123456789ab…"));
    // Bars run up to 1000, which stands for the size of the largest group.
    EXPECT_EQ(first->size_bar->value(), 1000);
    EXPECT_EQ(view.group_widgets().at(1)->size_bar->value(), 9); // 10240 / 1048576 × 1000, truncated
    // By default the first file of a group is kept and the others are checked.
    EXPECT_EQ(checks(0), (QList<bool>{false, true, true}));
    EXPECT_EQ(checks(1), (QList<bool>{false, true}));
    EXPECT_EQ(box(0, 0)->text(), QString::fromStdString(a[0].string()));
    // The invalid byte is shown as the replacement character, so the text of this box no longer
    // names the file.
    EXPECT_EQ(box(1, 1)->text(), QString::fromStdString(root().string()) + QStringLiteral("/b2-caf\uFFFD"));
    EXPECT_TRUE(view.delete_btn->isEnabled());
}

TEST_F(DuplicatesViewTest, DeleteRequestsTheCheckedEnginePathsInGroupOrder)
{
    EXPECT_EQ(click_delete(), (PathList{a[1], a[2], b[1]})) << "b2's bytes travel, not its box's text";
}

TEST_F(DuplicatesViewTest, EveryGroupKeepsOneCopyWhateverIsChecked)
{
    // Group 0 now has all three boxes checked, while in group 1 the choice is swapped so that b[1]
    // is the one to keep.
    box(0, 0)->setChecked(true);
    box(1, 0)->setChecked(true);
    box(1, 1)->setChecked(false);
    // Group 0 gives up its first file from the request, as one must stay. Group 1 already keeps
    // b[1], so b[0] goes as chosen.
    EXPECT_EQ(click_delete(), (PathList{a[1], a[2], b[0]}));
    EXPECT_EQ(checks(0), (QList<bool>{false, true, true})) << "the user sees the first box unchecked";
}

TEST_F(DuplicatesViewTest, LinksPairEachCheckedCopyWithTheFirstFileLeftUnchecked)
{
    std::vector<PathPairs> requests;
    QObject::connect(&view, &DuplicatesView::linkRequested, &view,
                     [&requests](const PathPairs& pairs) { requests.push_back(pairs); });
    box(0, 0)->setChecked(true);
    box(0, 1)->setChecked(false);
    box(1, 0)->setChecked(true); // every file of this group checked: its first one stays
    ASSERT_TRUE(view.link_btn->isEnabled());
    view.link_btn->click();
    ASSERT_EQ(requests.size(), 1u);
    // Each pair is the checked copy, then the file it is linked to. Group 0 keeps a[1], its only
    // unchecked file, so a[0] and a[2] both pair with it; group 1 falls back to b[0].
    EXPECT_EQ(requests[0], (PathPairs{{a[0], a[1]}, {a[2], a[1]}, {b[1], b[0]}}));

    for (int g = 0; g < 2; ++g)
        for (QCheckBox* each : view.group_widgets().at(g)->boxes())
            each->setChecked(false);
    EXPECT_FALSE(view.link_btn->isEnabled()) << "nothing checked";
    view.set_blocked(true);
    // Checking a box while blocked must not enable the button, but the check is kept and counts
    // once the block is lifted.
    box(0, 1)->setChecked(true);
    EXPECT_FALSE(view.link_btn->isEnabled()) << "while an operation runs";
    view.set_blocked(false);
    EXPECT_TRUE(view.link_btn->isEnabled());
}

TEST_F(DuplicatesViewTest, NothingCheckedEmitsNothing)
{
    // Clears the boxes that are checked by default.
    for (int g = 0; g < 2; ++g)
        for (QCheckBox* each : view.group_widgets().at(g)->boxes())
            each->setChecked(false);
    QSignalSpy requested(&view, &DuplicatesView::deleteRequested);
    view.delete_btn->click();
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(DuplicatesViewTest, BarsFollowTheLargestGroupAndEmptyFilesShowEmptyBars)
{
    DuplicateScanResult result;
    result.groups = {group_of(HASH_A, 2000000, a), group_of(HASH_B, 1000000, b)};
    view.show_results(result);
    EXPECT_EQ(view.group_widgets().at(0)->size_bar->value(), 1000);
    // Half the size of the largest group: 1000000 / 2000000 × 1000 = 500.
    EXPECT_EQ(view.group_widgets().at(1)->size_bar->value(), 500);

    // With only empty files the largest size is 0, so there is nothing to divide by and the bar
    // must stay at 0.
    result.groups = {group_of(HASH_A, 0, a)};
    view.show_results(result);
    ASSERT_EQ(view.group_widgets().size(), 1);
    EXPECT_EQ(view.group_widgets().at(0)->size_bar->value(), 0);
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("1 grupos · 2 duplicados · 0 B recuperables"));
}

TEST_F(DuplicatesViewTest, RemovedFilesLeaveTheGroupsAndSingleFilesGo)
{
    box(0, 1)->setChecked(false); // reset by the rebuild
    // Leaves two files in the first group but only one in the second, which is no longer a
    // duplicate and disappears.
    view.remove_files({a[2], b[1]});
    ASSERT_EQ(view.group_widgets().size(), 1);
    EXPECT_EQ(view.group_widgets().at(0)->files(), (PathList{a[0], a[1]}));
    // The box unchecked above is checked again, because the rebuilt group starts from the
    // defaults.
    EXPECT_EQ(checks(0), (QList<bool>{false, true}));
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("1 grupos · 1 duplicados · 1.0 MB recuperables"));

    // Takes the last copy, so the page must look as it does after a scan that found nothing.
    view.remove_files({a[1]});
    EXPECT_TRUE(view.group_widgets().isEmpty());
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("No se encontraron duplicados"));
    EXPECT_FALSE(view.delete_btn->isEnabled());
}

TEST_F(DuplicatesViewTest, RemoveFilesBeforeAnyResultDoesNothing)
{
    // A view that has never been given a result, unlike the fixture's own.
    DuplicatesView fresh;
    fresh.remove_files({a[0]});
    fresh.remove_missing_files();
    EXPECT_TRUE(fresh.results_frame->isHidden());
    EXPECT_FALSE(fresh.result().has_value());
}

TEST_F(DuplicatesViewTest, MissingFilesAreDroppedOnlyWhenSomethingVanished)
{
    for (const PathList* list : {&a, &b})
        for (const auto& file : *list)
            write_file(file.filename(), "same");
    // Serves as a marker: a rebuild would set this box back to checked.
    box(0, 1)->setChecked(false);
    view.remove_missing_files();
    EXPECT_EQ(checks(0), (QList<bool>{false, false, true})) << "nothing vanished: the user's checks stay";

    // One file vanishes from each group, so the first still has two and stays, while the second
    // has one and goes.
    std::filesystem::remove(a[1]);
    std::filesystem::remove(b[1]);
    view.remove_missing_files();
    ASSERT_EQ(view.group_widgets().size(), 1);
    EXPECT_EQ(view.group_widgets().at(0)->files(), (PathList{a[0], a[2]}));
}

TEST_F(DuplicatesViewTest, BusyStateKeepsResultsAndTheDeleteButton)
{
    // A scan can be requested only with a folder chosen.
    view.set_folder(root());
    QSignalSpy scan(&view, &DuplicatesView::scanRequested);
    view.scan_btn->click();
    ASSERT_EQ(scan.size(), 1);
    EXPECT_EQ(scan.at(0).at(0).value<std::filesystem::path>(), root());

    view.set_busy(true);
    EXPECT_EQ(view.scan_btn->text(), QStringLiteral("Analizando…"));
    EXPECT_FALSE(view.scan_btn->isEnabled());
    EXPECT_FALSE(view.browse_btn->isEnabled());
    EXPECT_FALSE(view.recursive_check->isEnabled());
    EXPECT_FALSE(view.min_size_spin->isEnabled());
    EXPECT_FALSE(view.live_panel->isHidden());
    EXPECT_EQ(view.live_panel->title_label->text(), QStringLiteral("Buscando archivos duplicados"));
    EXPECT_TRUE(view.delete_btn->isEnabled());
    EXPECT_EQ(view.group_widgets().size(), 2);
    // The three default checks, a[1], a[2] and b[1], are still requested.
    EXPECT_EQ(click_delete().size(), 3u) << "a request made while busy still reaches the window";

    // 3 of 10 files gives the 30% expected below.
    view.update_scan_progress(3, 10, QStringLiteral("Comparando 3 de 10 · x.bin"));
    EXPECT_EQ(view.live_panel->percent_label->text(), QStringLiteral("30%"));
    view.set_busy(false);
    EXPECT_TRUE(view.live_panel->isHidden());
    EXPECT_TRUE(view.scan_btn->isEnabled());
    EXPECT_EQ(view.scan_btn->text(), QStringLiteral("Iniciar análisis"));
}

TEST_F(DuplicatesViewTest, DefaultsAndFolderChooser)
{
    DuplicatesView fresh;
    EXPECT_TRUE(fresh.recursive_check->isChecked());
    EXPECT_EQ(fresh.min_size_spin->value(), 0);
    EXPECT_EQ(fresh.min_size_spin->maximum(), 1000000000);
    EXPECT_FALSE(fresh.scan_btn->isEnabled());
    EXPECT_TRUE(fresh.results_frame->isHidden());
    EXPECT_TRUE(fresh.live_panel->isHidden());

    test::DialogAnswers dialogs;
    // The first click answers the folder dialog with a folder. The second answers with an empty
    // string, as a cancelled dialog does, and must leave the chosen folder alone.
    dialogs.folder = QString::fromStdString(root().string());
    fresh.browse_btn->click();
    dialogs.folder.clear();
    fresh.browse_btn->click();
    // Both clicks opened the dialog, under the same caption.
    EXPECT_EQ(dialogs.captions, QStringList(2, QStringLiteral("Elegir carpeta")));
    EXPECT_EQ(fresh.folder(), root());
    EXPECT_EQ(fresh.folder_input->text(), QString::fromStdString(root().string()));
    EXPECT_TRUE(fresh.scan_btn->isEnabled());
}

TEST_F(DuplicatesViewTest, ManyGroupsAreBuiltLazilyAndUnbuiltGroupsStillCount)
{
    DuplicateScanResult result;
    PathList expected;
    for (int g = 0; g < 100; ++g) {
        const PathList files = {path("g" + std::to_string(g) + "-1"), path("g" + std::to_string(g) + "-2")};
        result.groups.push_back(group_of(HASH_A, 10, files));
        // By default the second file of a group is the one to delete.
        expected.push_back(files[1]);
    }
    view.show_results(result);
    // One spare file of 10 bytes in each of 100 groups gives 1000 bytes, too few to be shown in a
    // larger unit.
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("100 grupos · 100 duplicados · 1000 B recuperables"));
    // Only some of the groups get widgets at first, yet the request below has to cover all 100.
    const auto built = view.group_widgets().size();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 100);
    EXPECT_EQ(click_delete(), expected) << "groups not built yet keep their default checks";

    // Builds the remaining groups, since box() can only reach those that have widgets.
    view.show_all_groups();
    ASSERT_EQ(view.group_widgets().size(), 100);
    // Swaps the choice in the last group, so its first file is now the one to go.
    box(99, 0)->setChecked(true);
    box(99, 1)->setChecked(false);
    // Checks everything in group 0. Its first file is held back, so the expected path for this
    // group doesn't change, and the box is shown unchecked afterwards.
    box(0, 0)->setChecked(true);
    expected.back() = result.groups[99].files[0];
    EXPECT_EQ(click_delete(), expected) << "a check on a late group reaches the request";
    EXPECT_EQ(checks(0), (QList<bool>{false, true}));
}

TEST_F(DuplicatesViewTest, EmptyResultSaysSoAndDisablesDelete)
{
    view.show_results(DuplicateScanResult{});
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("No se encontraron duplicados"));
    EXPECT_FALSE(view.delete_btn->isEnabled());
    EXPECT_TRUE(view.group_widgets().isEmpty());
    EXPECT_EQ(view.groups_layout->count(), 1) << "only the closing stretch is left";
}

TEST_F(DuplicatesViewTest, FoldersThatCouldNotBeReadAreCountedUnderTheSummary)
{
    EXPECT_TRUE(view.unreadable_label->isHidden()) << "none in the scan on show";
    DuplicateScanResult result;
    result.groups = {group_of(HASH_A, 1048576, a)};
    // The count comes with the scan result and does not depend on the groups.
    result.unreadable_folders = 3;
    view.show_results(result);
    EXPECT_FALSE(view.unreadable_label->isHidden());
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("3 carpetas no se pudieron leer"));
    // The line contains a number, so both its words and the count must come through a change of
    // language.
    translate_tree(&view, QStringLiteral("en"));
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("3 folders could not be read"));
    translate_tree(&view, QStringLiteral("es"));

    // Two files remain in the group, so it stays on show.
    view.remove_files({a[0]}); // a group changes: the count stays with the scan
    EXPECT_EQ(view.unreadable_label->text(), QStringLiteral("3 carpetas no se pudieron leer"));
    // A new result without unreadable folders hides the line again.
    view.show_results(DuplicateScanResult{});
    EXPECT_TRUE(view.unreadable_label->isHidden());
}

} // namespace
} // namespace brisolt
