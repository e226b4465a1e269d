/*
 * Checks the page where files are chosen, a renaming rule is set and its result is previewed
 * before it is requested. Files enter through add_files, the drop zone or the file dialog; each
 * change of a field recomputes the preview, which in turn decides the count text, the notice and
 * whether the apply button is enabled. Short lists are previewed at once, while long lists and
 * photo tokens are worked out in the background, so those tests wait until preview_pending() is
 * false. Applying only emits a signal with the files and the rule; the page itself renames
 * nothing.
 */
#include "ui/views/rename_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/drop_events.h"
#include "tests/ui/support/qt_helpers.h"
#include "ui/i18n.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/file_row.h"
#include "ui/widgets/operation_preview.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// Upper limit for waits on background previews. qWaitFor returns as soon as its condition holds,
// so a large value costs time only on failure.
constexpr int DEADLINE_MS = 30000;

// Gives each test a new view and a temporary folder with real files, since the page looks at the
// disk when it takes files and when it previews them.
class RenameViewTest : public test::TempTree
{
protected:
    // Writes each file with its own name as content and returns the paths in the order given,
    // which the tests on list order rely on.
    PathList make_files(const std::vector<std::string>& names)
    {
        PathList files;
        for (const std::string& name : names)
            files.push_back(write_file(name, name));
        return files;
    }

    /// New names shown by the preview rows, in order.
    std::vector<std::string> shown_new_names()
    {
        std::vector<std::string> names;
        // new_path() is empty for a refused row, and dereferencing it then is undefined. Call this
        // only when every row shown has a new name.
        for (std::size_t index = 0; index < view.preview->row_count(); ++index)
            names.push_back(view.preview->row(index)->new_path()->filename().string());
        return names;
    }

    QString count_text() const { return view.preview->count_label->text(); }
    // Uses isHidden() because most tests never show the view, and isVisible() would be false there
    // for every widget.
    bool validation_shown() const { return !view.validation_label->isHidden(); }

    RenameView view;
    // Stands in for the file dialogs: a test sets the files to be chosen and reads the captions
    // that were asked for.
    test::DialogAnswers dialogs;
};

TEST_F(RenameViewTest, StartsOnTheDropPage)
{
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_TRUE(view.validation_label->isHidden());
    EXPECT_EQ(view.mode_combo->count(), 5);
    EXPECT_EQ(view.start_number->value(), 1);
    EXPECT_EQ(view.padding_spin->value(), 2);
}

// Return and Enter are separate keys in Qt, the main one and the one on the keypad, so the test
// sends both with Ctrl.
TEST_F(RenameViewTest, ArrivingFilesFocusTheFirstFieldAndCtrlEnterAppliesOnlyAValidChange)
{
    const PathList files = make_files({"a.txt"});
    view.show();
    view.activateWindow();
    // Focus and shortcuts depend on an active window, so the keys must not be sent before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QSignalSpy requested(&view, &RenameView::renameRequested);

    view.add_files(files);
    EXPECT_EQ(view.focusWidget(), view.prefix_input) << "typing goes to the prefix at once";
    QTest::keyClick(view.prefix_input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(requested.count(), 0) << "an empty prefix is no change: the shortcut must not act";

    QTest::keyClicks(view.prefix_input, QStringLiteral("new_"));
    ASSERT_TRUE(view.apply_btn->isEnabled());
    QTest::keyClick(view.prefix_input, Qt::Key_Enter, Qt::ControlModifier);
    ASSERT_EQ(requested.count(), 1);
    // The request carries two arguments: the files first, then the rule.
    EXPECT_EQ(requested.at(0).at(0).value<PathList>(), files);
    EXPECT_EQ(requested.at(0).at(1).value<RenameOperation>().prefix, "new_");

    view.set_busy(true);
    QTest::keyClick(view.prefix_input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(requested.count(), 1) << "a busy page takes no second request";
}

TEST_F(RenameViewTest, EveryChosenFileHasARowAndOnesThatCannotBeRenamedSayWhy)
{
    // Chosen as a folder, as a drop of it does: names that are not UTF-8 come along.
    make_tree({"photos"});
    // A lone E9 byte, or EF followed by a letter, is not valid UTF-8. The bytes are written as
    // escapes so that the file names hold exactly them.
    write_file("photos/caf\xE9.jpg", "1");
    write_file("photos/ok.jpg", "2");
    write_file("photos/na\xEFve.jpg", "3");
    view.drop_zone->folderSelected(path("photos"));
    ASSERT_EQ(view.files().size(), 3U);

    QTest::keyClicks(view.prefix_input, QStringLiteral("x_"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.preview_pending(); }, DEADLINE_MS));
    ASSERT_EQ(view.preview->row_count(), 3U) << "every chosen file gets a row";
    // The file that gets a new name comes first, although both others sort before it; the refused
    // ones follow.
    EXPECT_EQ(view.preview->row(0)->new_path(), path("photos/x_ok.jpg"));
    for (std::size_t index : {1U, 2U}) {
        const FileRow* refused = view.preview->row(index);
        EXPECT_FALSE(refused->new_path().has_value());
        ASSERT_NE(refused->refusal_label, nullptr);
        EXPECT_EQ(refused->refusal_label->text(),
                  QStringLiteral("La ruta no es UTF-8 válido y no se puede guardar en el historial"));
        EXPECT_EQ(refused->refusal_label->toolTip(), refused->refusal_label->text());
    }
    // The first number counts only the files that will change, so three rows read as 1 and 2.
    EXPECT_EQ(count_text(), QStringLiteral("1 archivos · 2 no se pueden cambiar"));
    EXPECT_TRUE(view.apply_btn->isEnabled()) << "the file that can be renamed still can";
}

TEST_F(RenameViewTest, KeepsOnlyRegularFilesAndShowsTheUnchangedPreview)
{
    make_tree({"folder"});
    const PathList files = make_files({"b.txt", "a.txt"});
    // The link points to a file that is in the list as well, so the test also shows that the two
    // are not merged into one entry.
    make_symlink("link.txt", path("a.txt"));
    QSignalSpy selected(&view, &RenameView::filesSelected);

    view.add_files({files[0], path("folder"), path("missing.txt"), files[1], path("link.txt")});

    // The link stays under its own path instead of being replaced by its target, so renaming acts
    // on the link's name.
    const PathList expected{files[0], files[1], path("link.txt")};
    EXPECT_EQ(view.files(), expected) << "order kept, links followed, folders and missing paths dropped";
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<PathList>(), expected);
    EXPECT_EQ(view.stack->currentWidget(), view.editor_page);
    EXPECT_EQ(count_text(), QStringLiteral("0 archivos")) << "an empty prefix changes nothing";
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_TRUE(validation_shown());
    EXPECT_EQ(view.validation_label->text().toStdString(), RenameView::NO_CHANGE_TEXT);
}

TEST_F(RenameViewTest, TypingAPrefixPreviewsEveryKeystroke)
{
    // Two files are far below the limit for immediate previews, so the rows can be read right
    // after the keys without waiting.
    view.add_files(make_files({"one.txt", "two.txt"}));
    QTest::keyClicks(view.prefix_input, QStringLiteral("x_"));
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"x_one.txt", "x_two.txt"}));
    EXPECT_EQ(count_text(), QStringLiteral("2 archivos"));
    EXPECT_TRUE(view.apply_btn->isEnabled());
    EXPECT_FALSE(validation_shown());
    EXPECT_TRUE(view.validation_label->text().isEmpty());
}

TEST_F(RenameViewTest, NumberingFollowsTheListOrderWithPadding)
{
    view.add_files(make_files({"c.txt", "a.txt", "b.txt"}));
    view.mode_combo->setCurrentIndex(3);
    EXPECT_EQ(view.options_stack->currentIndex(), 3);
    EXPECT_EQ(view.build_operation().mode, "number");
    // Numbers follow the list and not the alphabet: c.txt came first and gets 01. The start of 1
    // and the padding of 2 are the page's defaults.
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"c_01.txt", "a_02.txt", "b_03.txt"}));
}

TEST_F(RenameViewTest, CustomPatternUsesTheHiddenNumberingSettings)
{
    view.add_files(make_files({"a.txt"}));
    view.mode_combo->setCurrentIndex(4);
    // The file counts as refused here and not as unchanged, unlike with an empty prefix, which
    // gives a plain "0 archivos".
    EXPECT_EQ(count_text(), QStringLiteral("0 archivos · 1 no se pueden cambiar"))
        << "an empty pattern gives empty names";
    EXPECT_TRUE(validation_shown());

    // These two fields belong to the numbering page, which is not on show in this mode, yet the
    // pattern's {number} uses them: 7 padded to three digits gives 007.
    view.start_number->setValue(7);
    view.padding_spin->setValue(3);
    QTest::keyClicks(view.pattern_input, QStringLiteral("n{number}{ext}"));
    EXPECT_EQ(shown_new_names(), std::vector<std::string>{"n007.txt"});
    EXPECT_FALSE(validation_shown());
}

TEST_F(RenameViewTest, SwitchingModesKeepsEveryField)
{
    view.add_files(make_files({"a.txt"}));
    QTest::keyClicks(view.prefix_input, QStringLiteral("p_"));
    view.mode_combo->setCurrentIndex(1);
    QTest::keyClicks(view.suffix_input, QStringLiteral("_s"));
    EXPECT_EQ(shown_new_names(), std::vector<std::string>{"a_s.txt"}) << "only the selected mode applies";
    view.mode_combo->setCurrentIndex(0);
    EXPECT_EQ(view.prefix_input->text(), QStringLiteral("p_"));
    EXPECT_EQ(view.suffix_input->text(), QStringLiteral("_s"));
    EXPECT_EQ(shown_new_names(), std::vector<std::string>{"p_a.txt"});
    // The rule carries the text of every page, also of those not selected; its mode decides which
    // one is applied.
    const RenameOperation operation = view.build_operation();
    EXPECT_EQ(operation.prefix, "p_");
    EXPECT_EQ(operation.suffix, "_s");
}

TEST_F(RenameViewTest, CapsTheRowsButRequestsEveryFile)
{
    std::vector<std::string> names;
    // 250 files exceed the 200 rows that the preview shows but stay below the limit for immediate
    // previews, so no wait is needed.
    for (int index = 0; index < 250; ++index)
        names.push_back("f" + std::to_string(index) + ".txt");
    view.add_files(make_files(names));
    QTest::keyClicks(view.prefix_input, QStringLiteral("z"));
    EXPECT_EQ(view.preview->row_count(), 200U);
    EXPECT_EQ(count_text(), QStringLiteral("250 archivos · mostrando 200"));

    QSignalSpy requested(&view, &RenameView::renameRequested);
    view.apply_btn->click();
    ASSERT_EQ(requested.count(), 1);
    // The request must come from the full list and not from the visible rows, or 50 files would
    // silently be left out.
    EXPECT_EQ(requested.at(0).at(0).value<PathList>().size(), 250U);
    EXPECT_EQ(requested.at(0).at(1).value<RenameOperation>().prefix, "z");
}

TEST_F(RenameViewTest, TypingQuicklyOnALongListShowsThePreviewOfTheFinalText)
{
    std::vector<std::string> names;
    // 200 files above the limit for immediate previews gives 1200, the number in the count text
    // below, so each preview of this list runs in the background.
    for (std::size_t index = 0; index < RenameView::INLINE_PREVIEW_FILES + 200; ++index)
        names.push_back("f" + std::to_string(index) + ".txt");
    view.add_files(make_files(names));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.preview_pending(); }, DEADLINE_MS));
    EXPECT_EQ(count_text(), QStringLiteral("0 archivos"));

    // Each keystroke asks for a preview; none is computed while the keys come in.
    QTest::keyClicks(view.prefix_input, QStringLiteral("abc"));
    // The backspace turns "abc" into "ab", and the next keys make it "abd_". A preview of any
    // earlier text would show other names.
    QTest::keyClick(view.prefix_input, Qt::Key_Backspace);
    QTest::keyClicks(view.prefix_input, QStringLiteral("d_"));
    EXPECT_TRUE(view.preview_pending());
    EXPECT_EQ(count_text(), QStringLiteral("0 archivos")) << "the earlier preview stays until the new one is ready";

    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.preview_pending(); }, DEADLINE_MS));
    std::vector<std::string> expected;
    // Only the first 200 of the 1200 files have rows, so the expected list stops there.
    for (std::size_t index = 0; index < OperationPreview::MAX_VISIBLE_ROWS; ++index)
        expected.push_back("abd_" + names[index]);
    EXPECT_EQ(shown_new_names(), expected);
    EXPECT_EQ(count_text(), QStringLiteral("1200 archivos · mostrando 200"));
    EXPECT_TRUE(view.apply_btn->isEnabled());
    EXPECT_FALSE(validation_shown());

    // Back to a short list: its preview is computed on the spot, and the long list's
    // preview asked for just before never replaces it (that one takes milliseconds; the
    // wait gives it ample time to show up wrongly).
    QTest::keyClick(view.prefix_input, Qt::Key_Backspace);
    view.add_files(make_files({"short.txt"}));
    EXPECT_FALSE(view.preview_pending());
    const std::vector<std::string> short_list{"abdshort.txt"};
    EXPECT_EQ(shown_new_names(), short_list);
    // The condition waited for is the wrong outcome, so running into the timeout is the success.
    // This wait always takes the full second when the test passes.
    EXPECT_FALSE(QTest::qWaitFor([&] { return shown_new_names() != short_list; }, 1000));
}

TEST_F(RenameViewTest, ALongPreviewThatEndsAfterLimpiarLeavesTheDropPage)
{
    std::vector<std::string> names;
    // The <= makes one file more than the limit, the shortest list that is previewed in the
    // background.
    for (std::size_t index = 0; index <= RenameView::INLINE_PREVIEW_FILES; ++index)
        names.push_back("f" + std::to_string(index) + ".txt");
    view.add_files(make_files(names));
    QTest::keyClicks(view.prefix_input, QStringLiteral("x"));
    // The click comes while the preview for "x" is still being worked out, so a late result would
    // find the page already cleared.
    view.clear_btn->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.preview_pending(); }, DEADLINE_MS));
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_TRUE(count_text().isEmpty());
    EXPECT_EQ(view.preview->row_count(), 0U);
    EXPECT_FALSE(view.apply_btn->isEnabled());
}

TEST_F(RenameViewTest, LeavingBusyRecomputesFromTheSameList)
{
    const PathList files = make_files({"a.txt", "b.txt"});
    view.add_files(files);
    QTest::keyClicks(view.prefix_input, QStringLiteral("n_"));
    view.set_busy(true);
    EXPECT_FALSE(view.editor_page->isEnabled());
    // Does on disk what applying the rule would do, while the page is busy and still holds the old
    // paths.
    for (const auto& file : files)
        std::filesystem::rename(file, file.parent_path() / ("n_" + file.filename().string()));
    // Leaving the busy state looks at the disk again: the old paths no longer exist, so both files
    // count as refused.
    view.set_busy(false);
    EXPECT_TRUE(view.editor_page->isEnabled());
    EXPECT_EQ(count_text(), QStringLiteral("0 archivos · 2 no se pueden cambiar")) << "both are gone";
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_TRUE(validation_shown());
    EXPECT_EQ(view.files(), files) << "the list is not updated with the new names";
}

TEST_F(RenameViewTest, ClearShowsTheDropPageAndKeepsTheOptions)
{
    view.add_files(make_files({"a.txt"}));
    QTest::keyClicks(view.prefix_input, QStringLiteral("k_"));
    view.clear_btn->click();
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page);
    EXPECT_TRUE(view.files().empty());
    EXPECT_FALSE(view.apply_btn->isEnabled());
    EXPECT_TRUE(count_text().isEmpty());

    // The prefix typed before the clearing applies to the new file without typing it again.
    view.add_files(make_files({"b.txt"}));
    EXPECT_EQ(shown_new_names(), std::vector<std::string>{"k_b.txt"});
}

TEST_F(RenameViewTest, ASelectionWithoutRegularFilesKeepsTheEarlierOnes)
{
    make_tree({"d1", "d2"});
    const PathList files = make_files({"a.txt"});
    view.add_files(files);
    QTest::keyClicks(view.prefix_input, QStringLiteral("p"));
    QSignalSpy selected(&view, &RenameView::filesSelected);
    // None of the three is a regular file. The call as a whole is ignored: no signal, and the
    // earlier list and its preview stay usable.
    view.add_files({path("d1"), path("d2"), path("missing")});
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(view.files(), files);
    EXPECT_EQ(view.stack->currentWidget(), view.editor_page);
    EXPECT_TRUE(view.apply_btn->isEnabled());
}

TEST_F(RenameViewTest, RemovingARowDropsThatFileAndRecomputes)
{
    const PathList files = make_files({"a.txt", "b.txt", "c.txt"});
    view.add_files(files);
    QTest::keyClicks(view.prefix_input, QStringLiteral("r_"));
    // Rows and files share their order here, so row 1 stands for b.txt.
    view.preview->row(1)->remove_btn->click();
    EXPECT_EQ(view.files(), (PathList{files[0], files[2]}));
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"r_a.txt", "r_c.txt"}));
    EXPECT_EQ(count_text(), QStringLiteral("2 archivos"));

    // The rows move up after each removal, so clicking row 0 twice removes a.txt and then c.txt.
    view.preview->row(0)->remove_btn->click();
    view.preview->row(0)->remove_btn->click();
    EXPECT_TRUE(view.files().empty());
    EXPECT_EQ(view.stack->currentWidget(), view.drop_page) << "nothing left to rename";
    EXPECT_FALSE(view.apply_btn->isEnabled());
    test::flush_deferred_deletes();
}

TEST_F(RenameViewTest, AFolderGivenToTheDropZoneSelectsTheFilesInsideIt)
{
    make_tree({"photos/sub"}, {"photos/sub/deep.jpg"});
    // Created as b before a, and read back as a before b: files taken from a folder are sorted by
    // name. The one in the subfolder is left out.
    const PathList files = make_files({"photos/b.jpg", "photos/a.jpg"});
    ASSERT_TRUE(test::drop_urls(view.drop_zone, {url_from_path(path("photos"))}));
    EXPECT_EQ(view.files(), (PathList{path("photos/a.jpg"), path("photos/b.jpg")}));
    EXPECT_EQ(view.stack->currentWidget(), view.editor_page);
}

TEST_F(RenameViewTest, ChoosingFilesReplacesTheList)
{
    view.add_files(make_files({"a.txt"}));
    const PathList chosen = make_files({"x.txt", "y.txt"});
    dialogs.files = {QString::fromStdString(chosen[0].string()), QString::fromStdString(chosen[1].string())};
    view.add_btn->click();
    EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("Elegir archivos")});
    EXPECT_EQ(view.files(), chosen);

    // No files as the dialog's answer stands for the user cancelling it.
    dialogs.files.clear();
    view.add_btn->click();
    EXPECT_EQ(view.files(), chosen) << "a cancelled dialog changes nothing";
}

TEST_F(RenameViewTest, TheNoticeFollowsTheLanguage)
{
    // The saved language must be set before the files arrive, because the notice is written when
    // the preview is computed.
    save_language(QStringLiteral("en"));
    view.add_files(make_files({"a.txt"}));
    EXPECT_EQ(view.validation_label->text(),
              QStringLiteral("Configure a valid change; empty, unchanged, or invalid names are skipped."));
    translate_tree(&view, QStringLiteral("pt"));
    EXPECT_EQ(view.validation_label->text(),
              QStringLiteral("Configure uma alteração válida; nomes vazios, inalterados ou inválidos são ignorados."))
        << "a later change of language translates the notice on show, not the label's first text";
    // The saved setting outlives this view, so Spanish is put back for the tests that compare
    // Spanish texts.
    save_language(QStringLiteral("es"));
}

TEST_F(RenameViewTest, EveryModesFirstFieldStartsUnderTheModeListInEveryLanguage)
{
    view.add_files(make_files({"a.txt"}));
    view.resize(1000, 700);
    view.show();
    for (const char* code : {"es", "en", "pt"}) {
        translate_tree(&view, QString::fromLatin1(code));
        for (int mode = 0; mode < view.mode_combo->count(); ++mode) {
            SCOPED_TRACE(std::string(code) + " mode " + std::to_string(mode));
            view.mode_combo->setCurrentIndex(mode);
            // Positions are only valid once the layout has run with the new texts and the new
            // page; measuring earlier would read the old places.
            QApplication::processEvents();
            view.layout()->activate();
            // The order must match the entries of the mode list, because the mode's index picks
            // the field.
            QWidget* const fields[] = {view.prefix_input, view.suffix_input, view.find_input, view.start_number,
                                       view.pattern_input};
            QWidget* field = fields[mode];
            // Both positions are mapped to the view, since the two widgets have different parents
            // and their own x values can't be compared.
            EXPECT_EQ(field->mapTo(&view, QPoint(0, 0)).x(), view.mode_combo->mapTo(&view, QPoint(0, 0)).x());
        }
    }
    translate_tree(&view, QStringLiteral("es"));
}

TEST_F(RenameViewTest, OrderCaseAndRegularExpressionReachThePreviewAndTheRequest)
{
    view.add_files(make_files({"IMG10.jpg", "IMG2.jpg"}));
    view.mode_combo->setCurrentIndex(3);  // numbering
    view.order_combo->setCurrentIndex(1); // by name
    view.case_combo->setCurrentIndex(1);  // lowercase
    // Sorting by name compares the digits as numbers, so IMG2 comes before IMG10 and gets 01;
    // comparing character by character would put IMG10 first. The lowercase choice then changes
    // the names.
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"img2_01.jpg", "img10_02.jpg"}));

    view.mode_combo->setCurrentIndex(2); // replace
    view.case_combo->setCurrentIndex(0);
    view.regex_check->click();
    // A pattern that does not compile gets its own message and blocks applying, whatever the files
    // are.
    view.find_input->setText(QStringLiteral("(unclosed"));
    EXPECT_FALSE(view.regex_error->isHidden());
    EXPECT_TRUE(view.regex_error->text().startsWith(QStringLiteral("Expresión regular no válida: ")))
        << view.regex_error->text().toStdString();
    EXPECT_FALSE(view.apply_btn->isEnabled());
    // The pattern is matched against the name without its extension and allows a single digit:
    // IMG2 matches, and $1 gives the 2 of foto_2.
    view.find_input->setText(QStringLiteral("^IMG(\\d)$"));
    view.replace_input->setText(QStringLiteral("foto_$1"));
    EXPECT_TRUE(view.regex_error->isHidden());
    // IMG10 does not match: its row says so.
    ASSERT_EQ(view.preview->row_count(), 2u);
    EXPECT_EQ(view.preview->row(0)->new_path()->filename(), "foto_2.jpg");
    ASSERT_NE(view.preview->row(1)->refusal_label, nullptr);
    EXPECT_EQ(view.preview->row(1)->refusal_label->text(), QStringLiteral("La expresión regular no coincide con nada"));

    QSignalSpy requested(&view, &RenameView::renameRequested);
    view.apply_btn->click();
    ASSERT_EQ(requested.count(), 1);
    const auto operation = requested.at(0).at(1).value<RenameOperation>();
    EXPECT_TRUE(operation.use_regex);
    // The order chosen while numbering is still in the rule, since changing the mode does not
    // reset it.
    EXPECT_EQ(operation.order, "name");
    EXPECT_EQ(operation.letter_case, "keep");
    EXPECT_FALSE(operation.date_tokens);
}

TEST_F(RenameViewTest, EachTextModeChangesThePartChosenOnItsOwnPage)
{
    view.add_files(make_files({"nota.txt"}));
    view.prefix_input->setText(QStringLiteral("x"));
    view.prefix_applies_combo->setCurrentIndex(1); // extension
    // The text goes in front of the extension and after its dot, so txt becomes xtxt.
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"nota.xtxt"}));

    // The suffix page keeps its own choice: the name, as it starts.
    view.mode_combo->setCurrentIndex(1);
    view.suffix_input->setText(QStringLiteral("_v2"));
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"nota_v2.txt"}));
    view.suffix_applies_combo->setCurrentIndex(1);
    // Now the suffix goes behind the extension, and the name itself is left as it was.
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"nota.txt_v2"}));

    view.mode_combo->setCurrentIndex(2); // replace: its own choice again
    view.find_input->setText(QStringLiteral("t"));
    view.replace_input->setText(QStringLiteral("T"));
    // Only the t of nota changes; both in txt stay, so this page still works on the name although
    // the other two were set to the extension.
    EXPECT_EQ(shown_new_names(), (std::vector<std::string>{"noTa.txt"}));
    view.mode_combo->setCurrentIndex(0);
    EXPECT_EQ(view.build_operation().applies_to, "extension");
}

TEST_F(RenameViewTest, PhotoTokensArePreviewedOffTheWindowThread)
{
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The file holds only its own name as text and no photo data, so the preview has to fall back
    // to the modification date and say so.
    view.add_files(make_files({"a.jpg"}));
    view.mode_combo->setCurrentIndex(4);
    view.date_tokens_check->click();
    view.pattern_input->setText(QStringLiteral("{photo:%Y}_{name}{ext}"));
    // A single file would normally be previewed at once; it is the photo token that sends the work
    // to the background.
    EXPECT_TRUE(view.preview_pending());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view.preview_pending(); }, DEADLINE_MS));
    ASSERT_EQ(view.preview->row_count(), 1u);
    ASSERT_NE(view.preview->row(0)->note_label, nullptr);
    EXPECT_EQ(view.preview->row(0)->note_label->text(), QStringLiteral("Sin fecha de foto: se usa la de modificación"));
    // Lets the layout place the new row, so that the width read next is the one on show.
    QApplication::processEvents();
    EXPECT_GT(view.preview->row(0)->note_label->width(), 100) << "the note has room to be read";
}

} // namespace
} // namespace brisolt
