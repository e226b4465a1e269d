/*
 * Feeds hand-built scan results to a DuplicatesView and works its buttons, boxes and rules. The
 * fixture writes five small files with set modification times and shows them as two groups; the
 * sizes are declared numbers, so counter texts can be worked out by hand. Tests compare
 * checked_paths(), the view's own record, with the boxes on show, because group widgets are built
 * in stages and may not exist yet. Rules run on another thread, so their outcome is read after
 * rule_pending() turns false.
 */
#include "ui/views/duplicates_view.h"

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>

#include "engine/duplicates/duplicates.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/support/dialog_answers.h"
#include "ui/views/duplicate_group_widget.h"
#include "ui/widgets/eliding_label.h"
#include "ui/widgets/folder_list_row.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

// Nothing here reads the files: they may be missing, or hold fewer bytes than `size` says.
DuplicateGroup group_of(std::int64_t size, PathList files)
{
    DuplicateGroup group;
    group.hash_value = "0123456789abcdef0123456789abcdef";
    group.size_bytes = size;
    group.files = std::move(files);
    return group;
}

/// A page showing real files: group A holds three copies, group B two (equal times).
class DuplicatesToolsTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        test::TempTree::SetUp();
        // One `now` serves all files, so equal hours give exactly equal times: both copies of b
        // end at now - 2 h and a date rule meets a true tie.
        const auto now = fs::file_time_type::clock::now();
        const auto make = [&](const char* rel, int hours_ago) {
            const fs::path file = write_file(rel, "same");
            fs::last_write_time(file, now - std::chrono::hours(hours_ago));
            return file;
        };
        // The copies are 5, 1 and 3 hours old: a[1] is the newest and a[0] the oldest. a[1] also
        // has the longest path, while a[0] and a[2] tie for the shortest.
        a = {make("x/a.txt", 5), make("y/long-folder/a.txt", 1), make("z/a.txt", 3)};
        // x/b.txt sorts first but stands second, so a tie settled by path gives another answer
        // than one settled by position.
        b = {make("y/long-folder/b.txt", 2), make("x/b.txt", 2)};
        DuplicateScanResult result;
        result.groups = {group_of(100, a), group_of(1000, b)};
        view.show_results(result);
    }
    void TearDown() override
    {
        view.set_reference_folders({}); // they are remembered for the next page
        test::TempTree::TearDown();
    }

    /// The checked boxes, as shown, in the order on show.
    PathList shown_checks() const
    {
        // Walks the widgets built so far and maps box f to files()[f]. A group without a widget
        // adds nothing, so call show_all_groups() first when there are many groups.
        PathList checked;
        for (const DuplicateGroupWidget* group : view.group_widgets())
            for (qsizetype f = 0; f < group->boxes().size(); ++f)
                if (group->boxes()[f]->isChecked())
                    checked.push_back(group->files()[static_cast<std::size_t>(f)]);
        return checked;
    }
    PathList click_delete()
    {
        // Gives the paths of the first request, or an empty list when none came; click() on a
        // disabled button emits nothing and so ends the same way.
        QSignalSpy requested(&view, &DuplicatesView::deleteRequested);
        view.delete_btn->click();
        return requested.isEmpty() ? PathList{} : requested.at(0).at(0).value<PathList>();
    }

    PathList a;
    PathList b;
    DuplicatesView view;
};

// One run of a keep rule on the fixture's two groups. Kept copies and reference copies are both
// absent from `checked`.
struct RuleCase
{
    const char* name;
    KeepRule rule;
    const char* keep_folder; // relative; "" for none
    const char* reference;   // relative; "" for none
    // In group order, then in file order within the group; the test compares lists, so the order
    // counts.
    std::vector<const char*> checked;
    const char* notice; // "" when hidden
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RuleCase& row, std::ostream* out)
{
    *out << row.name;
}

// Ties go to the path that sorts first: NEWEST meets equal times in group B and keeps x/b.txt, and
// SHORTEST_PATH keeps x/a.txt over z/a.txt. With x as reference, LONGEST_PATH keeps both
// long-folder copies and may not check x/a.txt or x/b.txt, which leaves z/a.txt alone.
const RuleCase RULE_CASES[] = {
    {"newest", KeepRule::NEWEST, "", "", {"x/a.txt", "z/a.txt", "y/long-folder/b.txt"}, ""},
    {"oldest", KeepRule::OLDEST, "", "", {"y/long-folder/a.txt", "z/a.txt", "y/long-folder/b.txt"}, ""},
    {"shortest_tie_goes_to_first_path",
     KeepRule::SHORTEST_PATH,
     "",
     "",
     {"y/long-folder/a.txt", "z/a.txt", "y/long-folder/b.txt"},
     ""},
    {"longest", KeepRule::LONGEST_PATH, "", "", {"x/a.txt", "z/a.txt", "x/b.txt"}, ""},
    {"in_folder_leaves_groups_without_a_copy_there",
     KeepRule::IN_FOLDER,
     "z",
     "",
     {"x/a.txt", "y/long-folder/a.txt"},
     "1 grupos sin copia en la carpeta elegida quedan sin marcar."},
    {"newest_never_checks_a_reference", KeepRule::NEWEST, "", "x", {"z/a.txt", "y/long-folder/b.txt"}, ""},
    {"longest_with_a_reference", KeepRule::LONGEST_PATH, "", "x", {"z/a.txt"}, ""},
};

class DuplicatesRuleTest : public DuplicatesToolsTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(DuplicatesRuleTest, ChecksEveryCopyButTheKeptOne)
{
    const RuleCase& row = GetParam();
    // The reference folders are set before the rule starts, as they limit what it may check. An
    // empty string means none, hence the test of its first character.
    if (*row.reference)
        view.set_reference_folders({path(row.reference)});
    view.apply_rule(row.rule, *row.keep_folder ? path(row.keep_folder) : fs::path());
    // qWaitFor runs the event loop while it waits, so the rule's result can reach the view; after
    // the default timeout the assertion fails.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.rule_pending(); }));
    PathList expected;
    for (const char* rel : row.checked)
        expected.push_back(path(rel));
    EXPECT_EQ(view.checked_paths(), expected);
    EXPECT_EQ(shown_checks(), expected) << "the boxes show what the rule chose";
    // isHidden() tells whether the label itself was hidden. isVisible() would be false in both
    // cases, as this test never shows the page.
    EXPECT_EQ(view.notice_label->isHidden(), *row.notice == '\0');
    if (*row.notice) {
        EXPECT_EQ(view.notice_label->text(), QString::fromUtf8(row.notice));
    }
}

// The case name becomes part of the test name, so it must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, DuplicatesRuleTest, ::testing::ValuesIn(RULE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DuplicatesToolsTest, CounterFollowsEveryChange)
{
    // 1200 / 1024 = 1.17, shown as 1.2. Without a[1], 1100 / 1024 = 1.07 is left, shown as 1.1.
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("3 archivos · 1.2\u00a0KB")) << "2 × 100 B + 1000 B";
    view.group_widgets().at(0)->boxes().at(1)->setChecked(false);
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("2 archivos · 1.1\u00a0KB"));
    view.uncheck_all();
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("0 archivos · 0\u00a0B"));
    EXPECT_FALSE(view.send_btn->isEnabled());
    // A plain inversion of no checks would check every copy and leave none to keep, so the first
    // of each group is spared. The second inversion starts from a[1], a[2] and b[1] and gives the
    // exact opposite.
    view.invert_checks();
    EXPECT_EQ(shown_checks(), (PathList{a[1], a[2], b[1]})) << "nothing was checked: each first copy stays";
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("3 archivos · 1.2\u00a0KB"));
    view.invert_checks();
    EXPECT_EQ(shown_checks(), (PathList{a[0], b[0]}));
    // NEWEST keeps a[1] and b[1] and checks a[0], a[2] and b[0]: other files than at the start,
    // but again 1200 B.
    view.apply_rule(KeepRule::NEWEST);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.rule_pending(); }));
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("3 archivos · 1.2\u00a0KB"));
}

TEST_F(DuplicatesToolsTest, ARuleReadsOffTheGuiThreadAndANewerResultWins)
{
    view.apply_rule(KeepRule::NEWEST);
    EXPECT_TRUE(view.rule_pending());
    EXPECT_FALSE(view.delete_btn->isEnabled()) << "nothing acts on checks that are about to change";
    EXPECT_FALSE(view.select_btn->isEnabled());
    DuplicateScanResult fresh;
    // Group B would show a late rule: its starting check is b[1], while NEWEST would check b[0].
    fresh.groups = {group_of(1000, b)};
    view.show_results(fresh); // a new scan ends while the rule reads
    EXPECT_FALSE(view.rule_pending());
    // First the worker finishes, then whatever it posted is delivered; without both steps a stale
    // result could arrive after the expectations.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.checked_paths(), PathList{b[1]}) << "the new result keeps its own checks";
    EXPECT_TRUE(view.delete_btn->isEnabled());
}

TEST_F(DuplicatesToolsTest, CounterAndRulesReachGroupsNotBuiltYet)
{
    DuplicateScanResult result;
    // None of these paths is written to disk. The starting checks come to 100 × 10 B = 1000 B,
    // still below the 1024 where the unit changes.
    for (int g = 0; g < 100; ++g)
        result.groups.push_back(
            group_of(10, {path("g" + std::to_string(g) + "-1"), path("g" + std::to_string(g) + "-22")}));
    view.show_results(result);
    // With all widgets already built, the test would say nothing about groups that exist as data
    // alone.
    ASSERT_LT(view.group_widgets().size(), 100);
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("100 archivos · 1000\u00a0B"));
    view.uncheck_all();
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("0 archivos · 0\u00a0B"));
    EXPECT_TRUE(click_delete().empty());
    view.apply_rule(KeepRule::LONGEST_PATH); // the files are not there: nothing is checked
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.rule_pending(); }));
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("0 archivos · 0\u00a0B"));
    EXPECT_EQ(view.notice_label->text(), QStringLiteral("200 archivos que ya no existen quedan sin marcar."));
    // Nothing is checked, so each group spares its first path, the one ending in -1, and checks
    // the one ending in -22.
    view.invert_checks();
    EXPECT_EQ(view.checked_label->text(), QStringLiteral("100 archivos · 1000\u00a0B"));
    // Building the remaining widgets must not reset checks that were set before they existed.
    view.show_all_groups();
    EXPECT_EQ(view.checked_paths().back(), path("g99-22")) << "a late group was inverted too";
}

// One order and the group sizes it must give from top to bottom; the three sizes differ, so a size
// is enough to identify its group.
struct OrderCase
{
    const char* name;
    GroupOrder order;
    std::vector<std::int64_t> sizes; // of the groups on show, in order
};

void PrintTo(const OrderCase& row, std::ostream* out)
{
    *out << row.name;
}

// Groups: 3 × 100 B (200 B recoverable), 2 × 1000 B (1000 B), 12 × 90 B (990 B).
const OrderCase ORDER_CASES[] = {
    {"found", GroupOrder::FOUND, {100, 1000, 90}},
    {"recoverable", GroupOrder::RECOVERABLE, {1000, 90, 100}},
    {"file_size", GroupOrder::FILE_SIZE, {1000, 100, 90}},
    {"copies", GroupOrder::COPIES, {90, 100, 1000}},
};

class DuplicatesOrderTest : public DuplicatesToolsTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(DuplicatesOrderTest, ListsTheGroupsInOrderAndKeepsChecks)
{
    PathList many;
    for (int i = 0; i < 12; ++i)
        many.push_back(path("m" + std::to_string(i)));
    DuplicateScanResult result;
    result.groups = {group_of(100, a), group_of(1000, b), group_of(90, many)};
    view.show_results(result);
    view.show_all_groups();
    // These two changes leave a[1], b[0], b[1] and m1 to m11 checked, 14 paths. A rebuild that
    // fell back to the starting checks would also give 14 (2 + 1 + 11), so the count alone would
    // not reveal it.
    view.group_widgets().at(0)->boxes().at(2)->setChecked(false); // a[2]
    view.group_widgets().at(1)->boxes().at(0)->setChecked(true);  // b[0]
    const PathList before = view.checked_paths();

    // The enum value is used as the index, so the box must list its entries in the enum's order.
    view.order_combo->setCurrentIndex(static_cast<int>(GetParam().order));
    view.show_all_groups();
    std::vector<std::int64_t> sizes;
    // The files identify the group: twelve of them, those of `a`, or else group B.
    for (const DuplicateGroupWidget* group : view.group_widgets())
        sizes.push_back(group->files().size() == 12 ? 90 : group->files() == a ? 100 : 1000);
    EXPECT_EQ(sizes, GetParam().sizes);
    PathList after = view.checked_paths();
    EXPECT_EQ(after.size(), before.size());
    // checked_paths() follows the order of the groups, so the two lists hold the same paths in
    // different places.
    EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
    EXPECT_EQ(shown_checks(), after) << "the boxes kept their states";
}

INSTANTIATE_TEST_SUITE_P(Orders, DuplicatesOrderTest, ::testing::ValuesIn(ORDER_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DuplicatesToolsTest, ReferenceFilesAreNeverCheckedNorRequested)
{
    const fs::path only_a = write_file("ref/one.txt", "r");
    const fs::path only_b = write_file("ref/sub/two.txt", "r");
    DuplicateScanResult result;
    // Three kinds of group: wholly inside ref, with one copy there, and with none.
    result.groups = {group_of(100, {only_a, only_b}), group_of(100, {a[0], path("ref/a.txt")}), group_of(1000, b)};
    write_file("ref/a.txt", "same");
    test::DialogAnswers dialogs;
    // The add button asks for a folder, and `dialogs` answers with ref.
    dialogs.folder = QString::fromStdString(path("ref").string());
    view.reference_row->add_btn->click();
    ASSERT_EQ(view.reference_folders(), PathList{path("ref")});
    EXPECT_EQ(view.reference_row->list_label->text(), QString::fromStdString(path("ref").string()));

    view.show_results(result);
    ASSERT_EQ(view.group_widgets().size(), 2) << "a group made only of reference files is not shown";
    // One duplicate in each group shown: 100 B + 1000 B = 1100 B.
    EXPECT_EQ(view.summary_label->text(), QStringLiteral("2 grupos · 2 duplicados · 1.1 KB recuperables"));
    QCheckBox* reference = view.group_widgets().at(0)->boxes().at(1);
    EXPECT_FALSE(reference->isEnabled());
    EXPECT_FALSE(reference->isChecked());
    // setChecked() works on a disabled box too, so the view itself has to keep the reference out
    // of checked_paths().
    reference->setChecked(true); // as if checked by hand
    view.group_widgets().at(0)->boxes().at(0)->setChecked(true);
    EXPECT_EQ(view.checked_paths(), (PathList{a[0], b[1]}));
    EXPECT_EQ(click_delete(), (PathList{a[0], b[1]})) << "the reference copy stays, so a[0] may go";
    std::vector<PathPairs> links;
    QObject::connect(&view, &DuplicatesView::linkRequested, &view,
                     [&links](const PathPairs& pairs) { links.push_back(pairs); });
    view.link_btn->click();
    ASSERT_EQ(links.size(), 1u);
    // Each pair holds the checked copy, then the copy that stays: the reference for a[0], the
    // unchecked b[0] for b[1].
    EXPECT_EQ(links[0], (PathPairs{{a[0], path("ref/a.txt")}, {b[1], b[0]}})) << "a reference file is never replaced";
    // a[0] loses its check and the reference beside it may not gain one, so the first group ends
    // with none.
    view.invert_checks();
    EXPECT_EQ(view.checked_paths(), (PathList{b[0]}));

    QMenu* remove = view.reference_row->remove_btn->menu();
    // Emitted by hand, as the menu is not really opened; its entries are read after this, one for
    // each reference folder.
    Q_EMIT remove->aboutToShow();
    ASSERT_EQ(remove->actions().size(), 1);
    remove->actions().at(0)->trigger();
    EXPECT_TRUE(view.reference_folders().empty());
    EXPECT_EQ(view.reference_row->list_label->text(), QStringLiteral("Ninguna"));
    EXPECT_FALSE(view.reference_row->remove_btn->isEnabled());
    EXPECT_EQ(view.group_widgets().size(), 3) << "the groups on show come back without references";
}

/// The context menu that a right click on `box` opens; null when none opened.
QMenu* menu_of(QCheckBox* box)
{
    // sendEvent returns once the event is handled, so this works with a menu that opens without
    // blocking.
    const QPoint at = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

TEST_F(DuplicatesToolsTest, EveryRowsMenuActsOnItsOwnFileInAnyOrder)
{
    view.set_reference_folders({path("z")});
    // With b's group moved ahead, a menu tied to a position in the original result would name the
    // wrong file.
    view.order_combo->setCurrentIndex(static_cast<int>(GroupOrder::FILE_SIZE)); // b's group first
    view.show();
    view.show_all_groups();
    view.uncheck_all(); // an unchecked row's menu is about that row alone
    for (const DuplicateGroupWidget* group : view.group_widgets()) {
        for (qsizetype f = 0; f < group->boxes().size(); ++f) {
            const fs::path& file = group->files()[static_cast<std::size_t>(f)];
            QMenu* menu = menu_of(group->boxes()[f]);
            ASSERT_NE(menu, nullptr) << file;
            QAction* copy = nullptr;
            QAction* trash = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("Copiar ruta"))
                    copy = action;
                if (action->text() == QStringLiteral("Enviar a la papelera"))
                    trash = action;
            }
            ASSERT_TRUE(copy && trash);
            EXPECT_EQ(trash->isEnabled(), file != path("z/a.txt")) << "a reference file is never sent away";
            // Closed before the next box is tried, or menu_of could find this menu again. `copy`
            // is triggered afterwards, so the action must outlive the closing.
            menu->close();
            copy->trigger();
            EXPECT_EQ(QApplication::clipboard()->text().trimmed().toStdString(), file.string());
        }
    }
}

TEST_F(DuplicatesToolsTest, ExportsTheGroupsOnShowAsCsvOrJson)
{
    // A comma, double quotes, a line break and markup each test the escaping. The first copy
    // starts unchecked and the second is unchecked below, so `checked` reads false, false, true,
    // true.
    const PathList odd = {path("a,b.txt"), path("say \"hi\".txt"), path("two\nlines.txt"), path("<b>bold</b>.txt")};
    DuplicateScanResult result;
    result.groups = {group_of(7, odd)};
    view.show_results(result);
    view.group_widgets().at(0)->boxes().at(1)->setChecked(false);

    test::DialogAnswers dialogs;
    // The name has no extension; the chosen filter supplies .json, as the file read back shows.
    dialogs.save = QString::fromStdString(path("out/groups").string());
    dialogs.save_filter = QStringLiteral("JSON (*.json)");
    view.export_btn->click();
    EXPECT_EQ(dialogs.save_filters, QStringLiteral("CSV (*.csv);;JSON (*.json)"));
    const std::string json = read_all("out/groups.json");
    const std::string root_text = root().string();
    EXPECT_NE(json.find("{\"path\": \"" + root_text + "/say \\\"hi\\\".txt\", \"checked\": false}"), std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"path\": \"" + root_text + "/two\\nlines.txt\", \"checked\": true}"), std::string::npos);
    EXPECT_NE(json.find("\"size_bytes\": 7"), std::string::npos);
    EXPECT_EQ(view.notice_label->text(),
              QStringLiteral("Grupos exportados a ") + QString::fromStdString(path("out/groups.json").string()));

    ASSERT_TRUE(view.export_groups(path("out/groups.csv")));
    const std::string csv = read_all("out/groups.csv");
    const std::string hash = "0123456789abcdef0123456789abcdef";
    // Fields with a comma, a quote or a line break are quoted, with inner quotes doubled; the
    // markup name stays bare. Rows end in CRLF, while the break inside a name stays a lone LF.
    EXPECT_EQ(csv, "group,hash,size_bytes,path,checked\r\n"
                   "1," +
                       hash + ",7,\"" + root_text +
                       "/a,b.txt\",false\r\n"
                       "1," +
                       hash + ",7,\"" + root_text +
                       "/say \"\"hi\"\".txt\",false\r\n"
                       "1," +
                       hash + ",7,\"" + root_text +
                       "/two\nlines.txt\",true\r\n"
                       "1," +
                       hash + ",7," + root_text + "/<b>bold</b>.txt,true\r\n");
}

TEST_F(DuplicatesToolsTest, AFailedExportSaysWhyAndLeavesNoFile)
{
    // A regular file in the place of a folder makes the target impossible to create, whatever
    // rights the test runs with.
    write_file("blocker", "a file, not a folder");
    EXPECT_FALSE(view.export_groups(path("blocker/out.csv")));
    // The reason after the colon can vary with the system, so the comparison stops before it.
    EXPECT_TRUE(view.notice_label->text().startsWith(QStringLiteral("No se pudo exportar a ") +
                                                     QString::fromStdString(path("blocker/out.csv").string()) +
                                                     QStringLiteral(": ")))
        << view.notice_label->text().toStdString();
    EXPECT_EQ(read_all("blocker"), "a file, not a folder");
}

TEST_F(DuplicatesToolsTest, MinimumSizeInUnits)
{
    EXPECT_EQ(view.min_size_unit->currentIndex(), 0) << "bytes by default";
    view.min_size_spin->setValue(3);
    EXPECT_EQ(view.min_size_bytes(), 3);
    view.min_size_unit->setCurrentIndex(1);
    EXPECT_EQ(view.min_size_bytes(), 3 * 1024);
    view.min_size_unit->setCurrentIndex(2);
    // QSpinBox clamps to its maximum, so its range must reach this value. The product, about
    // 1.05e15, needs 64 bits, which the int64_t operand also gives the expected side.
    view.min_size_spin->setValue(1000000000);
    EXPECT_EQ(view.min_size_bytes(), std::int64_t{1000000000} * 1024 * 1024) << "no overflow";
}

} // namespace
} // namespace brisolt
