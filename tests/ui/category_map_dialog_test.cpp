/*
 * Tests the dialog that edits the category table as plain text. The text in the editor and the
 * table returned by map() are separate: map() changes only when the accept button finds text that
 * reads back as a valid table. Refused text, restoring the defaults and cancelling all leave it as
 * it was.
 */
#include "ui/dialogs/category_map_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace brisolt {
namespace {

TEST(CategoryMapDialogTest, AcceptsAnEditedTableAndKeepsTheTextOfOneThatIsNot)
{
    CategoryMapDialog dialog(CategoryMap::defaults(), nullptr);
    EXPECT_EQ(dialog.editor->toPlainText().toStdString(), CategoryMap::defaults().to_text());
    EXPECT_TRUE(dialog.error_label->isHidden());

    // A table that does not read back: the dialog stays open, says so and keeps the text.
    const QString broken = QStringLiteral("images: .jpg\nimages: .png\n");
    dialog.editor->setPlainText(broken);
    dialog.accept_btn->click();
    // Rejected is also the result of a dialog that has not been closed yet, so this shows that
    // accept didn't go through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.error_label->isHidden());
    EXPECT_EQ(dialog.editor->toPlainText(), broken);
    EXPECT_EQ(dialog.map(), CategoryMap::defaults());

    // A new category, with a name that looks like markup, is taken as written.
    CategoryMap wanted = CategoryMap::defaults();
    ASSERT_TRUE(wanted.add_category("&lt;papers&gt;"));
    // The category has to be there before an extension can be added to it.
    ASSERT_TRUE(wanted.add_extension("&lt;papers&gt;", ".tex"));
    dialog.editor->setPlainText(QString::fromStdString(wanted.to_text()));
    dialog.accept_btn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.map(), wanted);
    EXPECT_EQ(dialog.map().categorize(".tex"), "&lt;papers&gt;");
}

TEST(CategoryMapDialogTest, RestoreBringsBackTheBuiltInTableAndCancelChangesNothing)
{
    CategoryMap edited = CategoryMap::defaults();
    ASSERT_TRUE(edited.add_category("papers"));
    CategoryMapDialog dialog(edited, nullptr);
    // Restore only replaces the text in the editor.
    dialog.restore_btn->click();
    EXPECT_EQ(dialog.editor->toPlainText().toStdString(), CategoryMap::defaults().to_text());
    EXPECT_EQ(dialog.map(), edited) << "nothing is taken before Aceptar";
    dialog.cancel_btn->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.map(), edited);
}

} // namespace
} // namespace brisolt
