/*
 * Drives a LiveScanPanel directly, with no scan behind it, and checks what its labels, bar, recent
 * items and spinner show. The calls follow the life of a scan: start resets the panel, update_scan
 * reports progress, set_cancelling freezes the look and stop hides it until the next start. Counts
 * and a message go in through update_scan, and the panel itself derives the percentage, the
 * counter text and the recent item from them. Percentages are checked by a table of cases, while
 * the spinner test needs the event loop to run.
 */
#include "ui/widgets/live_scan_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/support/shown_text.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

class LiveScanPanelTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test body begins with its own panel,
    // already started and without reports.
    LiveScanPanelTest()
    {
        panel.start(QStringLiteral("Buscando archivos"), QStringLiteral("Enumerando archivos y carpetas…"));
    }

    // A QProgressBar shows its busy animation when minimum and maximum are both 0, so the range
    // tells the state and the value does not matter.
    bool bar_busy() const { return panel.progress_bar->minimum() == 0 && panel.progress_bar->maximum() == 0; }

    // Keeps the order of recent_labels(), which is newest first.
    QStringList recent_texts() const
    {
        QStringList texts;
        for (QLabel* label : panel.recent_labels())
            texts << label->text();
        return texts;
    }

    LiveScanPanel panel;
};

TEST_F(LiveScanPanelTest, ConstructionLeavesTheIdleTextsAndHiddenPanel)
{
    // The fixture's panel has already been started, so the idle texts can only be seen on a second
    // one.
    LiveScanPanel fresh;
    EXPECT_TRUE(fresh.isHidden());
    EXPECT_EQ(fresh.title_label->text(), QStringLiteral("Analizando archivos"));
    EXPECT_EQ(fresh.phase_label->text(), QStringLiteral("Preparando análisis…"));
    EXPECT_EQ(fresh.percent_label->text(), QStringLiteral("—"));
    EXPECT_EQ(fresh.counter_label->text(), QStringLiteral("Buscando elementos…"));
    EXPECT_EQ(fresh.spinner->text(), QStringLiteral("◐"));
    EXPECT_EQ(fresh.property("card").toBool(), true);
    EXPECT_GE(fresh.minimumSizeHint().height(), 210);
}

TEST_F(LiveScanPanelTest, StartShowsTheTextsAndABusyBar)
{
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.title_label->text(), QStringLiteral("Buscando archivos"));
    EXPECT_EQ(panel.phase_label->text(), QStringLiteral("Enumerando archivos y carpetas…"));
    EXPECT_TRUE(bar_busy());
    EXPECT_FALSE(panel.placeholder->isHidden());
}

TEST_F(LiveScanPanelTest, UnknownTotalShowsAFoundCounterAndNoRecentItem)
{
    // A total of 0 stands for "not known yet". The message holds no "·", so it changes the phase
    // but adds no recent item.
    panel.update_scan(5, 0, QStringLiteral("Enumerando archivos… 5"));
    EXPECT_TRUE(bar_busy());
    EXPECT_EQ(panel.percent_label->text(), QStringLiteral("…"));
    EXPECT_EQ(panel.counter_label->text(), QStringLiteral("5 archivos encontrados"));
    EXPECT_EQ(panel.phase_label->text(), QStringLiteral("Enumerando archivos… 5"));
    EXPECT_TRUE(panel.recent_labels().isEmpty());
    EXPECT_FALSE(panel.placeholder->isHidden());

    // An empty message replaces the previous phase with a general text instead of leaving it in
    // place.
    panel.update_scan(12345, 0, QString());
    EXPECT_EQ(panel.counter_label->text(), QStringLiteral("12,345 archivos encontrados"));
    EXPECT_EQ(panel.phase_label->text(), QStringLiteral("Procesando…"));
}

struct PercentCase
{
    const char* name;
    std::int64_t current;
    std::int64_t total;
    const char* percent;
    const char* counter;
};

// Percentages are cut, not rounded: 29 / 100 * 100 in doubles is just under 29, hence "28%". The
// last row has counts above 2,147,483,647, which a 32-bit int cannot hold.
const PercentCase PERCENT_CASES[] = {
    {"OneOfThree", 1, 3, "33%", "1 de 3 elementos"},
    {"DoubleRoundingTruncates", 29, 100, "28%", "29 de 100 elementos"},
    {"GroupedCounts", 1500, 3000, "50%", "1,500 de 3,000 elementos"},
    {"Complete", 7, 7, "100%", "7 de 7 elementos"},
    {"Zero", 0, 4, "0%", "0 de 4 elementos"},
    {"BeyondIntRange", 3000000000LL, 6000000000LL, "50%", "3,000,000,000 de 6,000,000,000 elementos"},
};

class LiveScanPanelPercent : public LiveScanPanelTest, public ::testing::WithParamInterface<PercentCase>
{
};

TEST_P(LiveScanPanelPercent, ShowsTruncatedPercentAndGroupedCounter)
{
    const PercentCase& c = GetParam();
    panel.update_scan(c.current, c.total, QStringLiteral("Analizando"));
    EXPECT_EQ(panel.percent_label->text(), QString::fromUtf8(c.percent));
    EXPECT_EQ(panel.counter_label->text(), QString::fromUtf8(c.counter));
    EXPECT_FALSE(bar_busy());
    // Compares the filled fraction, not the raw value, because QProgressBar stores ints and a
    // total of 6,000,000,000 can only be shown scaled down. The tolerance leaves room for that
    // scaling.
    const double shown = static_cast<double>(panel.progress_bar->value()) / panel.progress_bar->maximum();
    EXPECT_NEAR(shown, static_cast<double>(c.current) / static_cast<double>(c.total), 1e-6);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LiveScanPanelPercent, ::testing::ValuesIn(PERCENT_CASES),
                         [](const ::testing::TestParamInfo<PercentCase>& row) { return std::string(row.param.name); });

TEST_F(LiveScanPanelTest, BarValueIsCappedAtTheTotal)
{
    panel.update_scan(1, 3, QStringLiteral("x"));
    EXPECT_EQ(panel.progress_bar->maximum(), 3);
    EXPECT_EQ(panel.progress_bar->value(), 1);
    // QProgressBar ignores a value outside its range, so without the cap the bar would stay at 1
    // here instead of filling up to 3.
    panel.update_scan(5, 3, QStringLiteral("x"));
    EXPECT_EQ(panel.progress_bar->value(), 3);
}

TEST_F(LiveScanPanelTest, FileItemTakesTheFileIconAndNameWithoutExtensionTheFolderIcon)
{
    // The item is the trimmed text after the last "·", so "a · b ·   Makefile  " gives "Makefile".
    // A leading dot alone does not count as an extension, which is why ".bashrc" takes the folder
    // icon.
    panel.update_scan(1, 3, QStringLiteral("Analizando 1 de 3 · photo.jpg"));
    panel.update_scan(2, 3, QStringLiteral("Analizando 2 de 3 · a · b ·   Makefile  "));
    panel.update_scan(3, 3, QStringLiteral("Comparando 3 de 3 · .bashrc"));
    EXPECT_EQ(recent_texts(), (QStringList{QStringLiteral("📁  .bashrc"), QStringLiteral("📁  Makefile"),
                                           QStringLiteral("📄  photo.jpg")}));
    EXPECT_TRUE(panel.placeholder->isHidden());
}

TEST_F(LiveScanPanelTest, NamesThatLookLikeMarkupShowAsTheyAreInThePhaseAndRecentItems)
{
    int number = 0;
    for (const char* name : test::MARKUP_NAMES) {
        // The name is appended after arg() has run, so a percent sign in it cannot be taken for a
        // placeholder. The file icon expected below means that each entry of MARKUP_NAMES needs an
        // extension.
        const QString message = QStringLiteral("Buscando %1 de 5 · ").arg(++number) + QString::fromUtf8(name);
        panel.update_scan(number, 5, message);
        EXPECT_EQ(panel.phase_label->textFormat(), Qt::PlainText);
        EXPECT_EQ(test::label_as_shown(panel.phase_label), message);
        const QLabel* recent = panel.recent_labels().front();
        EXPECT_EQ(recent->textFormat(), Qt::PlainText);
        EXPECT_EQ(test::label_as_shown(recent), QStringLiteral("📄  ") + QString::fromUtf8(name));
    }
}

TEST_F(LiveScanPanelTest, KeepsTheFourNewestAndSkipsAnImmediateRepeat)
{
    // Seven reports give six items, as the second "b.txt" directly repeats the first; "a.txt" and
    // "b.txt" then drop off the end.
    for (const char* name : {"a.txt", "b.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
        panel.update_scan(1, 9, QStringLiteral("Comparando · ") + QString::fromUtf8(name));
    EXPECT_EQ(recent_texts(), (QStringList{QStringLiteral("📄  f.txt"), QStringLiteral("📄  e.txt"),
                                           QStringLiteral("📄  d.txt"), QStringLiteral("📄  c.txt")}));
    EXPECT_EQ(panel.recent_layout->count(), 5); // four labels and the hidden placeholder
    EXPECT_GE(panel.minimumSizeHint().height(), panel.recent_container->sizeHint().height() + 100)
        << "the panel never squeezes its recent items";

    // "e.txt" is still listed in second place, but only the newest item counts as a repeat.
    panel.update_scan(1, 9, QStringLiteral("Comparando · e.txt"));
    EXPECT_EQ(recent_texts().front(), QStringLiteral("📄  e.txt")) << "a name met again later is listed again";
}

TEST_F(LiveScanPanelTest, CancellingLookSurvivesLateReportsUntilRestart)
{
    panel.update_scan(1, 4, QStringLiteral("Comparando 1 de 4 · a.bin"));
    panel.set_cancelling();
    EXPECT_EQ(panel.phase_label->text(), QStringLiteral("Cancelando de forma segura…"));
    EXPECT_EQ(panel.counter_label->text(), QStringLiteral("Esperando a que termine la tarea actual"));
    EXPECT_EQ(panel.percent_label->text(), QStringLiteral("…"));
    EXPECT_TRUE(bar_busy());
    EXPECT_EQ(recent_texts().size(), 1);

    // A report arriving after the cancel must not bring back the percentage, the phase or a
    // measurable bar; the look holds until start is called again.
    panel.update_scan(2, 4, QStringLiteral("Comparando 2 de 4 · b.bin"));
    EXPECT_EQ(panel.phase_label->text(), QStringLiteral("Cancelando de forma segura…"));
    EXPECT_EQ(panel.percent_label->text(), QStringLiteral("…"));
    EXPECT_TRUE(bar_busy());

    panel.stop();
    EXPECT_TRUE(panel.isHidden());
    panel.start(QStringLiteral("Midiendo el almacenamiento"), QStringLiteral("Enumerando archivos y carpetas…"));
    EXPECT_EQ(panel.percent_label->text(), QStringLiteral("—"));
    EXPECT_EQ(panel.counter_label->text(), QStringLiteral("Buscando elementos…"));
    EXPECT_TRUE(panel.recent_labels().isEmpty());
    EXPECT_FALSE(panel.placeholder->isHidden());
    // Shows that start also lifts the cancelling state: reports take effect again, and 1 of 2
    // reads "50%".
    panel.update_scan(1, 2, QStringLiteral("x"));
    EXPECT_EQ(panel.percent_label->text(), QStringLiteral("50%"));
}

TEST_F(LiveScanPanelTest, RestartClearsRecentItemsSoTheSameNameIsListedAgain)
{
    // The same name comes right before and right after the restart. If start emptied the list but
    // still remembered the last name, the second report would be skipped as a repeat.
    panel.update_scan(1, 2, QStringLiteral("· a.txt"));
    panel.start(QStringLiteral("Enviando archivos a la papelera"), QStringLiteral("Preparando eliminación segura…"));
    EXPECT_TRUE(panel.recent_labels().isEmpty());
    panel.update_scan(1, 2, QStringLiteral("· a.txt"));
    EXPECT_EQ(recent_texts(), QStringList{QStringLiteral("📄  a.txt")});
}

TEST_F(LiveScanPanelTest, SpinnerTurnsWhileRunningAndResumesFromItsFrame)
{
    const QString first = panel.spinner->text();
    // qWaitFor processes events while it waits, which lets the spinner's timer fire. It returns
    // soon after the first change, so the frame seen is the one at index 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.spinner->text() != first; }, 2000));
    EXPECT_EQ(panel.spinner->text(), LiveScanPanel::frames().at(1)) << "frames turn in order";
    panel.stop();
    const QString stopped_at = panel.spinner->text();
    panel.start(QStringLiteral("t"), QStringLiteral("p"));
    EXPECT_EQ(panel.spinner->text(), stopped_at) << "start does not reset the frame";
    // The modulo wraps from the last frame to the first, so the 4 must match the number of frames.
    // Stopped at index 1, the spinner is expected to show index 2 next.
    const int index = static_cast<int>(LiveScanPanel::frames().indexOf(stopped_at));
    const QString next = LiveScanPanel::frames().at((index + 1) % 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.spinner->text() == next; }, 2000));
}

} // namespace
} // namespace brisolt
