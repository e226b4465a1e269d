/*
 * Checks how the result of an operation becomes the short summary a user reads. Rename, delete and
 * undo results have different fields; outcome_of brings each into one Outcome with the same four
 * counts and a list of failures. From that, outcome_counts writes the numbers and failure_names
 * the failed files, both in the saved language.
 */
#include "ui/outcome_text.h"

#include <string>

#include "engine/history/history.h"
#include "engine/trash/trash.h"
#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "ui/i18n.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

// One set of counts and its expected sentence in three languages. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct CountsCase
{
    const char* name;
    OutcomeKind kind;
    std::int64_t done, failed, skipped, not_done;
    const char* es;
    const char* en;
    const char* pt;
};

// Counts of zero are left out and each word agrees with its own number, as in "1 omitido" but "2
// omitidos".
const CountsCase COUNTS_CASES[] = {
    {"rename_mixed", OutcomeKind::RENAME, 13, 2, 1, 0, "13 renombrados · 2 con error · 1 omitido",
     "13 renamed · 2 failed · 1 skipped", "13 renomeados · 2 com erro · 1 ignorado"},
    {"rename_one", OutcomeKind::RENAME, 1, 0, 2, 0, "1 renombrado · 2 omitidos", "1 renamed · 2 skipped",
     "1 renomeado · 2 ignorados"},
    {"organize_all", OutcomeKind::ORGANIZE, 20000, 0, 0, 0, "20000 movidos", "20000 moved", "20000 movidos"},
    {"trash_cancelled", OutcomeKind::TRASH, 6, 0, 0, 1, "6 enviados a la papelera · 1 pendiente",
     "6 sent to the trash · 1 not processed", "6 enviados para a lixeira · 1 não processado"},
    {"deleted_for_good", OutcomeKind::DELETE, 3, 1, 0, 0, "3 eliminados de forma permanente · 1 con error",
     "3 deleted permanently · 1 failed", "3 excluídos permanentemente · 1 com erro"},
    {"undo_one_each", OutcomeKind::UNDO, 1, 1, 0, 3, "1 restaurado · 1 con error · 3 pendientes",
     "1 restored · 1 failed · 3 not processed", "1 restaurado · 1 com erro · 3 não processados"},
    // Nothing done because everything failed: the failures alone.
    {"all_failed", OutcomeKind::RENAME, 0, 4, 0, 0, "4 con error", "4 failed", "4 com erro"},
    // Nothing done before a cancel: said as zero.
    {"cancelled_at_once", OutcomeKind::ORGANIZE, 0, 0, 0, 5, "0 movidos · 5 pendientes", "0 moved · 5 not processed",
     "0 movidos · 5 não processados"},
};

class OutcomeCountsTest : public ::testing::TestWithParam<CountsCase>
{
protected:
    // The test saves a language three times; forgetting it here keeps the last one from reaching
    // other tests, even after a failure.
    void TearDown() override { test::forget_language(); }
};

TEST_P(OutcomeCountsTest, SaysEachCountInTheSavedLanguage)
{
    const CountsCase& c = GetParam();
    Outcome outcome;
    outcome.kind = c.kind;
    outcome.done = c.done;
    outcome.failed = c.failed;
    outcome.skipped = c.skipped;
    outcome.not_done = c.not_done;
    for (const auto& [code, expected] : {std::pair{"es", c.es}, std::pair{"en", c.en}, std::pair{"pt", c.pt}}) {
        // The outcome is the same on each pass, so the language has to be looked up at each call
        // and not kept from the first.
        save_language(QString::fromLatin1(code));
        EXPECT_EQ(outcome_counts(outcome).toStdString(), expected) << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutcomeCountsTest, ::testing::ValuesIn(COUNTS_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OutcomeOf, TakesTheCountsAndFailuresOfEachResult)
{
    OperationResult renamed;
    renamed.successful = 2;
    renamed.failed = 1;
    renamed.skipped = 3;
    renamed.cancelled = 4;
    renamed.errors = {{"/in/a\xff.txt", "File exists"}};
    const Outcome from_rename = outcome_of(renamed, OutcomeKind::ORGANIZE);
    EXPECT_EQ(from_rename.kind, OutcomeKind::ORGANIZE);
    // 2 done, 1 failed, 3 skipped and 4 cancelled make 10, so the cancelled files must arrive as
    // not_done.
    EXPECT_EQ(from_rename.done + from_rename.failed + from_rename.skipped + from_rename.not_done, 10);
    ASSERT_EQ(from_rename.failures.size(), 1U);
    // The byte FF is never valid in UTF-8, so a path that went through a text conversion would no
    // longer be equal.
    EXPECT_EQ(from_rename.failures[0].first, std::filesystem::path("/in/a\xff.txt")) << "the bytes as they are";

    DeleteResult deleted;
    deleted.requested = 7;
    deleted.deleted = {"/d/1", "/d/2"};
    deleted.errors = {{"/d/3", "Operation not supported"}};
    const Outcome from_delete = outcome_of(deleted);
    EXPECT_EQ(from_delete.done, 2);
    EXPECT_EQ(from_delete.failed, 1);
    // A delete result has no count for this; it is what remains of the request: 7 asked for, less
    // 2 deleted and 1 failed, leaves 4.
    EXPECT_EQ(from_delete.not_done, 4) << "files a cancel left";
    EXPECT_EQ(from_delete.kind, OutcomeKind::TRASH);
    deleted.permanently = true;
    // The same result counts as a trash operation until this flag is set, so the kind comes from
    // the flag alone.
    EXPECT_EQ(outcome_of(deleted).kind, OutcomeKind::DELETE) << "never said to be in the trash";

    UndoResult undone;
    undone.restored = {{"/x/n.txt", "/x/o.txt"}};
    undone.errors = {{"/x/m.txt", "File not found"}, {"/x/k.txt", "Permission denied"}};
    undone.not_attempted = 5;
    const Outcome from_undo = outcome_of(undone);
    EXPECT_EQ(from_undo.kind, OutcomeKind::UNDO);
    EXPECT_EQ(from_undo.done, 1);
    EXPECT_EQ(from_undo.failed, 2);
    EXPECT_EQ(from_undo.not_done, 5);
    // Names appear without their folder, and a reason with no translation stays as it is. No
    // language is saved here, so the words are expected in Spanish.
    EXPECT_EQ(failure_names(from_undo).toStdString(), "m.txt: Archivo no encontrado; k.txt: Permission denied");
    // The second argument limits how many failures are named; the rest are dropped without a mark.
    EXPECT_EQ(failure_names(from_undo, 1).toStdString(), "m.txt: Archivo no encontrado");
    EXPECT_TRUE(failure_names(outcome_of(OperationResult{}, OutcomeKind::RENAME)).isEmpty());
}

} // namespace
} // namespace brisolt
