/*
 * Checks the dialog that lists failed files, one line each with the path, a tab and the reason.
 * The same failures are shown in Spanish and in English: headings, buttons and known reasons are
 * translated, while paths and the system's own messages stay untouched. Copying is tested through
 * the real clipboard.
 */
#include "ui/dialogs/outcome_details.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "ui/i18n.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Each path holds something a display could damage: markup, a tab like the one that separates path
// and reason, or an ampersand beside non-ASCII bytes.
const std::vector<Failure> FAILURES{
    {"/data/<b>bold</b>.txt", "Permission denied: Operation not permitted"},
    {"/data/tab\there.txt", "File not found"},
    {"/data/caf\xc3\xa9 & <i>.jpg", "Generated name contains invalid characters"},
};

// The system's own text stays as it is; the engine's reasons are in the window's language.
const char* const LINES = "/data/<b>bold</b>.txt\tPermission denied: Operation not permitted\n"
                          "/data/tab\there.txt\tArchivo no encontrado\n"
                          "/data/caf\xc3\xa9 & <i>.jpg\tEl nombre generado contiene caracteres no válidos";

TEST(OutcomeDetailsDialog, ListsEveryFailureAsPlainTextThatCanBeCopied)
{
    OutcomeDetailsDialog dialog(QStringLiteral("Renombrar"), FAILURES);
    EXPECT_EQ(dialog.list->toPlainText().toStdString(), LINES) << "paths exactly as they are";
    EXPECT_TRUE(dialog.list->isReadOnly());
    EXPECT_TRUE(dialog.list->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(dialog.heading->text(), QStringLiteral("Archivos con error: 3 (ruta y motivo)"));
    EXPECT_EQ(dialog.heading->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Detalles · Renombrar"));

    // Emptied first, so that text left from before cannot pass for the result of the click.
    QApplication::clipboard()->clear();
    dialog.copy_btn->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), LINES);

    // A selection copies just what is selected.
    QTextCursor cursor = dialog.list->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once the cursor is set back.
    // EndOfLine is the end of the line as laid out, so the first entry must not wrap.
    dialog.list->setTextCursor(cursor);
    dialog.list->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "/data/<b>bold</b>.txt\tPermission denied: Operation not permitted");
}

TEST(OutcomeDetailsDialog, WordsAndReasonsFollowTheLanguageAndThePathsDoNot)
{
    save_language(QStringLiteral("en"));
    OutcomeDetailsDialog dialog(QStringLiteral("Rename"), FAILURES);
    // Forgotten right after construction, so the dialog must have taken all its words while it was
    // built, and the next test starts without a saved language.
    test::forget_language();
    EXPECT_EQ(dialog.heading->text(), QStringLiteral("Files that failed: 3 (path and reason)"));
    EXPECT_EQ(dialog.copy_btn->text(), QStringLiteral("Copy"));
    EXPECT_EQ(dialog.close_btn->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog.list->toPlainText().toStdString(),
              "/data/<b>bold</b>.txt\tPermission denied: Operation not permitted\n"
              "/data/tab\there.txt\tFile not found\n"
              "/data/caf\xc3\xa9 & <i>.jpg\tGenerated name contains invalid characters");
}

} // namespace
} // namespace brisolt
