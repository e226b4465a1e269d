/*
 * Checks the panel that shows a running operation and how it ended. Reports go in through
 * update_progress, and the tests read back the bar, the status line and its tool tip, and which
 * buttons are visible. The panel keeps its state between reports: an empty text or an out-of-range
 * value can leave the earlier one on show, so the order of calls matters in most tests. A table of
 * cases covers the states, and separate tests cover cancelling, signals, markup in names and the
 * layout of the buttons.
 */
#include "ui/widgets/progress_panel.h"

#include <optional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/support/qt_helpers.h"
#include "tests/ui/support/shown_text.h"
#include "ui/styles.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::q;

/// The panel shown inside a parent as wide as the narrowest content column of the window.
class ProgressPanelTest : public ::testing::Test
{
protected:
    // The holder must be shown, because isVisible() is false for a child of a hidden window and
    // buttons() would then give only zeros.
    void SetUp() override
    {
        panel = new ProgressPanel(&holder);
        holder.resize(820, 90);
        panel->resize(820, 90);
        holder.show();
    }

    /// Which of the four buttons are visible, as "cancel open folder new" flags.
    std::string buttons() const
    {
        // The order of this list fixes the meaning of each digit: "1000" is cancel alone, "0111"
        // the three follow-up buttons without cancel.
        std::string shown;
        for (QPushButton* button : {panel->cancel, panel->open_btn, panel->open_folder_btn, panel->new_btn})
            shown += button->isVisible() ? '1' : '0';
        return shown;
    }

    // The panel is created with the holder as its parent, which deletes it, so the raw pointer
    // below needs no cleanup.
    QWidget holder;
    ProgressPanel* panel = nullptr;
};

TEST_F(ProgressPanelTest, StartsReadyForAnOperation)
{
    EXPECT_TRUE(panel->property("card").toBool());
    EXPECT_EQ(panel->height(), 90);
    EXPECT_EQ(panel->operation_label->text(), q("Operación"));
    EXPECT_EQ(panel->status_label->text(), q("Preparando…"));
    EXPECT_EQ(panel->status_label->objectName(), q("muted"));
    EXPECT_EQ(panel->progress_bar->value(), 0);
    EXPECT_EQ(panel->progress_bar->maximum(), 100);
    EXPECT_FALSE(panel->progress_bar->isTextVisible());
    // Cancel is the only button on show before any report has come in.
    EXPECT_EQ(buttons(), "1000");
    EXPECT_EQ(panel->cancel->text(), q("Cancelar"));
    EXPECT_TRUE(panel->cancel->property("danger").toBool());
    EXPECT_TRUE(panel->open_btn->property("primary").toBool());
    EXPECT_EQ(panel->cancel->width(), 120);
    EXPECT_EQ(panel->new_btn->width(), 140);
}

// One row of the state table: the report sent to the panel, then what the panel must show after
// it.
struct StateCase
{
    const char* name;
    // An empty value means that the progress is not known, which differs from 0.0.
    std::optional<double> value;
    const char* file;
    ProgressState state;
    int maximum; // 0: busy indicator
    // A negative number means that the bar holds no value; the test then accepts anything up to 0
    // instead of comparing exactly.
    int bar_value;
    const char* status;
    // Same digits as buttons(); the first one also tells the test whether the state is an ending.
    const char* buttons;
};

// Every case starts from a panel that was running at 40 % with status "anterior".
const StateCase STATE_CASES[] = {
    {"preparing_busy", std::nullopt, "", ProgressState::PREPARING, 0, -1, "Preparando…", "1000"},
    {"preparing_with_text", std::nullopt, "Preparando renombrado…", ProgressState::PREPARING, 0, -1,
     "Preparando renombrado…", "1000"},
    {"processing_value", 62.9, "Renombrando… · a.txt", ProgressState::PROCESSING, 100, 62, "Renombrando… · a.txt",
     "1000"},
    {"processing_busy_keeps_text", std::nullopt, "", ProgressState::PROCESSING, 0, -1, "anterior", "1000"},
    {"processing_above_range_keeps_value", 250.0, "", ProgressState::PROCESSING, 100, 40, "anterior", "1000"},
    {"processing_negative_keeps_value", -3.0, "", ProgressState::PROCESSING, 100, 40, "anterior", "1000"},
    {"complete_fills_bar", 0.0, "5 archivos procesados", ProgressState::COMPLETE, 100, 100,
     "Completado · 5 archivos procesados", "0111"},
    {"complete_without_value_or_text", std::nullopt, "", ProgressState::COMPLETE, 100, 100, "Completado · ", "0111"},
    {"error_with_value", 30.0, "disco lleno", ProgressState::FAILED, 100, 30, "Error: disco lleno", "0001"},
    {"error_without_value_is_empty", std::nullopt, "sin permiso", ProgressState::FAILED, 100, -1, "Error: sin permiso",
     "0001"},
    {"cancelled_without_text", 0.0, "", ProgressState::CANCELLED, 100, 0, "Cancelado", "0001"},
    {"cancelled_says_what_was_done", 0.0, "3 renombrados · 7 pendientes", ProgressState::CANCELLED, 100, 0,
     "Cancelado · 3 renombrados · 7 pendientes", "0001"},
    {"partial_fills_bar", 0.0, "13 renombrados · 2 con error", ProgressState::PARTIAL, 100, 100,
     "13 renombrados · 2 con error", "0111"},
    // A value outside the enumeration, as a cast could make.
    {"unknown_state_changes_bar_only", 77.0, "texto", static_cast<ProgressState>(99), 100, 77, "anterior", "1000"},
};

class ProgressPanelStateTest : public ProgressPanelTest, public ::testing::WithParamInterface<StateCase>
{
};

// Sends two reports, first the common start and then the row's own. A row that expects 40 or
// "anterior" thereby proves that the second report left that part alone: 250.0 is above the range,
// so the bar stays at 40.
TEST_P(ProgressPanelStateTest, ShowsTheStateTableRow)
{
    const StateCase& c = GetParam();
    panel->update_progress(40.0, QStringLiteral("anterior"), ProgressState::PROCESSING);
    panel->update_progress(c.value, q(c.file), c.state);
    EXPECT_EQ(panel->progress_bar->minimum(), 0);
    EXPECT_EQ(panel->progress_bar->maximum(), c.maximum);
    // A QProgressBar without a value reports one below its minimum, so an exact comparison with a
    // positive number would not fit here.
    if (c.bar_value >= 0)
        EXPECT_EQ(panel->progress_bar->value(), c.bar_value);
    else
        EXPECT_LE(panel->progress_bar->value(), 0);
    EXPECT_EQ(panel->status_label->text(), q(c.status));
    EXPECT_EQ(buttons(), c.buttons);
    // Cancel is hidden exactly in the rows that end the operation. "0111" and "0001" therefore
    // expect the status as tool tip, and "1000" expects none.
    const bool ended = c.buttons[0] == '0';
    EXPECT_EQ(panel->status_label->toolTip(), ended ? q(c.status) : QString())
        << "an ending shows its whole status on hover";
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, ProgressPanelStateTest, ::testing::ValuesIn(STATE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// The label and its tool tip are checked apart because Qt decides separately for each whether a
// text is markup.
TEST_F(ProgressPanelTest, NamesThatLookLikeMarkupShowAsTheyAreInTheStatusAndItsToolTip)
{
    for (const char* name : test::MARKUP_NAMES) {
        const QString file = q(name);
        panel->update_progress(50.0, file, ProgressState::PROCESSING);
        EXPECT_EQ(test::label_as_shown(panel->status_label), file);
        const QString failure =
            QStringLiteral("1 renombrado · 1 con error · ") + file + QStringLiteral(": Permiso denegado");
        // An ending, unlike the running report above, also fills the tool tip, so the same name
        // passes through both ways of showing it.
        panel->update_progress(100.0, failure, ProgressState::PARTIAL);
        EXPECT_EQ(test::label_as_shown(panel->status_label), failure);
        EXPECT_EQ(test::text_as_shown(panel->status_label->toolTip()), failure);
        // Here the panel puts its own "Error: " before the name, and the joined text must still
        // show literally.
        panel->update_progress(0.0, file, ProgressState::FAILED);
        EXPECT_EQ(test::text_as_shown(panel->status_label->toolTip()), QStringLiteral("Error: ") + file);
    }
}

TEST_F(ProgressPanelTest, CancellingLooksBusyUntilTheNextReport)
{
    panel->update_progress(std::nullopt, QStringLiteral("Preparando…"), ProgressState::PREPARING);
    panel->update_progress(50.0, QStringLiteral("a.txt"), ProgressState::PROCESSING);
    panel->set_cancelling();
    EXPECT_EQ(panel->status_label->text(), q("Cancelando de forma segura…"));
    EXPECT_EQ(panel->cancel->text(), q("Cancelando…"));
    EXPECT_FALSE(panel->cancel->isEnabled());
    // A maximum of 0 together with a minimum of 0 is how QProgressBar shows a busy indicator.
    EXPECT_EQ(panel->progress_bar->maximum(), 0);
    EXPECT_EQ(buttons(), "1000");

    // A late progress report can still arrive after cancelling. It enables the button again and
    // gives the bar back its 0 to 100 range, but its empty text leaves the cancelling message in
    // place.
    panel->update_progress(60.0, QString(), ProgressState::PROCESSING);
    EXPECT_EQ(panel->cancel->text(), q("Cancelar"));
    EXPECT_TRUE(panel->cancel->isEnabled());
    EXPECT_EQ(panel->status_label->text(), q("Cancelando de forma segura…"));
    EXPECT_EQ(panel->progress_bar->maximum(), 100);
    EXPECT_EQ(panel->progress_bar->value(), 60);
}

TEST_F(ProgressPanelTest, EndStatesKeepOrResetTheCancelButtonAsTheyShould)
{
    // Cancelling leaves the button disabled with its own caption, which is the state that the next
    // reports either keep or undo.
    panel->set_cancelling();
    panel->update_progress(0.0, QStringLiteral("x"), ProgressState::FAILED);
    EXPECT_EQ(panel->cancel->text(), q("Cancelando…")) << "error leaves the button as it was";
    EXPECT_FALSE(panel->cancel->isEnabled());

    // The button is hidden in this state, yet its caption and enabled flag are restored, so it is
    // ready when it next appears.
    panel->update_progress(0.0, QString(), ProgressState::CANCELLED);
    EXPECT_EQ(panel->cancel->text(), q("Cancelar"));
    EXPECT_TRUE(panel->cancel->isEnabled());
    EXPECT_FALSE(panel->cancel->isVisible());

    // Cancelling again shows that starting a new operation resets the button as well, without a
    // cancelled report in between.
    panel->set_cancelling();
    panel->update_progress(std::nullopt, QString(), ProgressState::PREPARING);
    EXPECT_EQ(buttons(), "1000");
    EXPECT_EQ(panel->cancel->text(), q("Cancelar"));
    EXPECT_TRUE(panel->cancel->isEnabled());
    EXPECT_EQ(panel->status_label->text(), q("Preparando…"));
}

TEST_F(ProgressPanelTest, SetOperationKeepsTheStatusWhenGivenNone)
{
    panel->set_operation(QStringLiteral("Renombrar"), QStringLiteral("Preparando renombrado…"));
    EXPECT_EQ(panel->operation_label->text(), q("Renombrar"));
    EXPECT_EQ(panel->status_label->text(), q("Preparando renombrado…"));
    // Leaving out the second argument changes the title only; the status from the call before
    // stays.
    panel->set_operation(QStringLiteral("Deshacer"));
    EXPECT_EQ(panel->operation_label->text(), q("Deshacer"));
    EXPECT_EQ(panel->status_label->text(), q("Preparando renombrado…"));
}

TEST_F(ProgressPanelTest, EachButtonEmitsItsSignal)
{
    QSignalSpy cancel(panel, &ProgressPanel::cancelRequested);
    QSignalSpy open(panel, &ProgressPanel::openRequested);
    QSignalSpy folder(panel, &ProgressPanel::openFolderRequested);
    QSignalSpy fresh(panel, &ProgressPanel::newRequested);
    // Cancel has to be clicked before the complete report, which hides it and brings up the three
    // other buttons.
    QTest::mouseClick(panel->cancel, Qt::LeftButton);
    panel->update_progress(100.0, QStringLiteral("1 archivos procesados"), ProgressState::COMPLETE);
    QTest::mouseClick(panel->open_btn, Qt::LeftButton);
    QTest::mouseClick(panel->open_folder_btn, Qt::LeftButton);
    QTest::mouseClick(panel->new_btn, Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(folder.count(), 1);
    EXPECT_EQ(fresh.count(), 1);
}

TEST_F(ProgressPanelTest, DetailsButtonShowsOnlyWhenAskedAndUntilTheNextState)
{
    QSignalSpy details(panel, &ProgressPanel::detailsRequested);
    EXPECT_FALSE(panel->details_btn->isVisible());
    // A partial result alone does not bring up the button; the owner of the panel has to ask for
    // it with show_details_button.
    panel->update_progress(100.0, QStringLiteral("1 renombrado · 1 con error"), ProgressState::PARTIAL);
    EXPECT_FALSE(panel->details_btn->isVisible()) << "the window decides";
    panel->show_details_button(true);
    ASSERT_TRUE(panel->details_btn->isVisible());
    EXPECT_EQ(panel->details_btn->text(), q("Ver detalles"));
    QTest::mouseClick(panel->details_btn, Qt::LeftButton);
    EXPECT_EQ(details.count(), 1);
    // The next report hides the button again without a call to show_details_button(false).
    panel->update_progress(std::nullopt, QString(), ProgressState::PREPARING);
    EXPECT_FALSE(panel->details_btn->isVisible()) << "a new operation has no failures yet";
}

TEST_F(ProgressPanelTest, FollowUpButtonsOfACompleteOperationFitInsideThePanel)
{
    // With the application's button metrics: 22 px content, 8 px padding, 1 px border.
    qApp->setStyleSheet(QString::fromUtf8(APP_QSS));
    // The style sheet belongs to the whole application. The guard removes it even when an ASSERT
    // leaves the test early, so later tests keep their usual metrics.
    const auto unstyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // A partial result with details gives the widest row, four buttons at once, and the long file
    // name competes with them for the width.
    panel->update_progress(100.0,
                           QStringLiteral("3 archivos procesados · un nombre de archivo muy largo que "
                                          "no cabe en la línea de estado del panel.txt"),
                           ProgressState::PARTIAL);
    panel->show_details_button(true);
    // Lets pending events run, so that the layout has placed the newly shown buttons before their
    // geometry is read.
    QTest::qWait(0);
    const QRect inside = panel->rect();
    for (QPushButton* button : {panel->details_btn, panel->open_btn, panel->open_folder_btn, panel->new_btn}) {
        ASSERT_TRUE(button->isVisible());
        const QRect box = button->geometry();
        EXPECT_TRUE(inside.contains(box)) << button->text().toStdString();
        EXPECT_GE(box.height(), button->sizeHint().height()) << "a squeezed button clips its text";
    }
    // Neighbours are compared pair by pair, from left to right, since each button could fit inside
    // the panel and still cover the next.
    EXPECT_FALSE(panel->details_btn->geometry().intersects(panel->open_btn->geometry()));
    EXPECT_FALSE(panel->open_btn->geometry().intersects(panel->open_folder_btn->geometry()));
    EXPECT_FALSE(panel->open_folder_btn->geometry().intersects(panel->new_btn->geometry()));
    EXPECT_LE(panel->status_label->geometry().right(), panel->details_btn->geometry().left())
        << "a long status must not run under the buttons";
    // 820 is the holder's width from SetUp; a larger minimum would push the window wider whenever
    // a long status appears.
    EXPECT_LE(panel->minimumSizeHint().width(), 820);
}

} // namespace
} // namespace brisolt
