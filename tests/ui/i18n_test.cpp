/*
 * Tests the window's translation at three levels: single strings, the tables EN and PT against the
 * literals written in ui/, and whole widget trees. The Spanish text is the key of both tables, so
 * each lookup starts from it. The source checks collect literals with window_literals, sort out
 * code names with is_window_text and resolve the rest with keys_of, which follows the same rules
 * as the string cases. Tests that save a language share one settings store and clear it with
 * forget_language, so that the default is back for the next test.
 */
#include "ui/i18n.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/history/history.h"
#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/ui_sources.h"
#include "tests/ui/support/ui_test_env.h"
#include "ui/app_info.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::forget_language;
using test::q;

// ---- translate ---------------------------------------------------------------------

struct TranslateCase
{
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores, as gtest demands.
    const char* name;
    const char* text;
    // Handed over as it stands. Codes without a table, such as "fr", are valid input and leave the
    // text unchanged.
    const char* code;
    // UTF-8 bytes, compared with toStdString() of the result, so a different accent, dash or
    // ellipsis already fails the case.
    const char* expected;
};

// The rows pin down the order of lookup: the whole text, then the text without a closing colon,
// then line by line. "Prefijo:" is found as "Prefijo" and gets its colon back, while "Prefijo: "
// ends in a space and stays as it is. A line without a key stays too, beside translated ones:
// "Informe mensual\nInicio" gives "Informe mensual\nHome". Case and spaces must match exactly.
const TranslateCase TRANSLATE_CASES[] = {
    {"home_en", "Inicio", "en", "Home"},
    {"home_pt", "Inicio", "pt", "Início"},
    {"home_es", "Inicio", "es", "Inicio"},
    {"tool_card_two_lines", "Renombrar\nRenombra archivos en lotes con prefijos, sufijos o patrones.", "en",
     "Rename\nBatch rename files with prefixes, suffixes, or patterns."},
    {"empty_second_line_kept", "Inicio\n", "en", "Home\n"},
    {"empty_lines_between", "Inicio\n\nBuscar", "pt", "Início\n\nBuscar"},
    {"unknown_line_kept", "Informe mensual\nInicio", "en", "Informe mensual\nHome"},
    {"not_a_key_en", "Informe mensual", "en", "Informe mensual"},
    {"not_a_key_pt", "Informe mensual", "pt", "Informe mensual"},
    {"not_a_key_es", "Informe mensual", "es", "Informe mensual"},
    {"tools_heading_en", "Herramientas", "en", "Tools"},
    {"unknown_code", "Inicio", "fr", "Inicio"},
    {"empty_code", "Inicio", "", "Inicio"},
    {"lookup_is_case_exact", "inicio", "en", "inicio"},
    {"trailing_space_not_trimmed", "Inicio ", "en", "Inicio "},
    {"empty_text", "", "en", ""},
    {"field_label_colon_en", "Prefijo:", "en", "Prefix:"},
    {"field_label_colon_pt", "Modo de renombrado:", "pt", "Modo de renomeação:"},
    {"field_label_colon_es", "Carpeta de destino:", "es", "Carpeta de destino:"},
    {"colon_label_not_a_key", "Informe mensual:", "en", "Informe mensual:"},
    {"colon_label_beyond_core_list", "Tamaño máximo (MB):", "pt", "Tamanho máximo (MB):"},
    {"lone_colon", ":", "en", ":"},
    {"colon_then_space_not_a_label", "Prefijo: ", "en", "Prefijo: "},
    {"colon_labels_line_by_line", "Relleno:\nPatrón:", "en", "Padding:\nPattern:"},
    {"slogan_with_period_en", "Organiza tus archivos sin complicaciones.", "en",
     "Organize your files without the hassle."},
    {"slogan_with_period_pt", "Organiza tus archivos sin complicaciones.", "pt",
     "Organize seus arquivos sem complicações."},
    {"slogan_without_period_en", "Organiza tus archivos sin complicaciones", "en",
     "Organize your files without the hassle"},
    {"mode_item_pt", "Patrón personalizado", "pt", "Padrão personalizado"},
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase>
{
};

TEST_P(TranslateTest, GivesTheExpectedText)
{
    const TranslateCase& c = GetParam();
    EXPECT_EQ(translate(q(c.text), q(c.code)).toStdString(), c.expected);
}

// Runs the body once for each row under names such as
// Cases/TranslateTest.GivesTheExpectedText/home_en, so that a single row can be picked with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Cases, TranslateTest, ::testing::ValuesIn(TRANSLATE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- engine texts ------------------------------------------------------------------

const TranslateCase MESSAGE_CASES[] = {
    {"progress_name_kept_en", "Renombrando 2 de 5 · Cancelar.txt", "en", "Renaming 2 of 5 · Cancelar.txt"},
    {"progress_name_kept_en_dots", "Organizando 1.204 de 9.000 · Inicio", "en", "Organizing 1.204 of 9.000 · Inicio"},
    {"progress_name_with_separator", "Buscando 3 de 4 · a · b de c", "en", "Searching 3 of 4 · a · b de c"},
    {"progress_spanish_stays", "Restaurando 1 de 1 · x", "es", "Restaurando 1 de 1 · x"},
    {"counting_en", "Enumerando archivos… 1,024", "en", "Listing files… 1,024"},
    {"error_es", "File not found", "es", "Archivo no encontrado"},
    {"error_pt", "Generated name contains invalid characters", "pt", "O nome gerado contém caracteres inválidos"},
    {"error_en", "changed while being moved", "en", "changed while being moved"},
    {"error_with_name_es", "File not found: /t/Buscar", "es", "Archivo no encontrado: /t/Buscar"},
    {"restore_keeps_system_text", "Failed to restore /t/a: Permission denied", "es",
     "No se pudo restaurar /t/a: Permission denied"},
    {"system_text_as_is_es", "Permission denied: Operation not permitted", "es",
     "Permission denied: Operation not permitted"},
    {"system_text_as_is_pt", "No such file or directory", "pt", "No such file or directory"},
    {"undo_result_pt", "Operation undone successfully", "pt", "Operação desfeita com sucesso"},
    {"longer_text_is_not_a_shape", "File not found, twice", "es", "File not found, twice"},
    // What an undo of the history says, trash entries and refusals included.
    {"trash_gone_es", "Not in the trash any more: /t/<b>", "es", "Ya no está en la papelera: /t/<b>"},
    {"trash_gone_reason_pt", "Not in the trash any more", "pt", "Não está mais na lixeira"},
    {"trash_unreachable_es", "Trash not reachable for /m/a: /m/.Trash-1000/files", "es",
     "La papelera de /m/a no está accesible: /m/.Trash-1000/files"},
    {"unknown_kind_es", "This kind of operation cannot be undone by this version: compress", "es",
     "Esta versión no puede deshacer este tipo de operación: compress"},
    {"history_busy_pt", "The history is in use by another running copy of the program; try again", "pt",
     "Outra cópia do programa em execução está usando o histórico; tente novamente"},
    {"undone_elsewhere_es", "Operation already undone or removed by another running copy of the program", "es",
     "Otra copia del programa en marcha ya deshizo o quitó esta operación"},
    {"undo_cancelled_es", "Undo cancelled", "es", "Deshacer cancelado"},
};

// A suite of its own for translate_message, which recognises the shape of a message and leaves its
// variable parts alone: in "Renombrando 2 de 5 · Cancelar.txt" the words around the numbers
// change, the file name does not. Progress texts arrive in Spanish and errors in English, so the
// table needs rows for "es" as well as for "en" and "pt".
class TranslateMessageTest : public ::testing::TestWithParam<TranslateCase>
{
};

TEST_P(TranslateMessageTest, GivesTheWordingOfTheLanguageKeepingNames)
{
    const TranslateCase& c = GetParam();
    EXPECT_EQ(translate_message(q(c.text), q(c.code)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslateMessageTest, ::testing::ValuesIn(MESSAGE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// Only asks that the result differs from the constant, which shows that some shape matched it; the
// exact wordings stand in MESSAGE_CASES. UNKNOWN_KIND is completed with a kind because the message
// is recognised together with the name that follows it.
TEST(EngineTexts, WhatTheHistoryRefusesWithIsWordedInTheWindowsLanguages)
{
    // The history's own constants, so that a change of their wording cannot leave the
    // window showing English.
    for (const std::string& text :
         {std::string(HistoryManager::ALREADY_UNDONE_ELSEWHERE), std::string(HistoryManager::HISTORY_BUSY),
          std::string(HistoryManager::UNDO_CANCELLED), std::string(HistoryManager::UNKNOWN_KIND) + "compress"}) {
        // English is left out because these constants are already English, so getting the same
        // text back would be right there.
        for (const char* code : {"es", "pt"})
            EXPECT_NE(translate_message(q(text.c_str()), q(code)).toStdString(), text) << code;
    }
}

// A wording that lacks a placeholder would lose a number or a name, and one with an extra
// placeholder would show it raw. All three wordings are compared with the engine's pattern,
// English included, since that pattern can be Spanish.
TEST(EngineTexts, EveryShapeHasTheSamePlaceholdersInEachLanguage)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    const auto placeholders = [](const char* text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(q(text)); it.hasNext();)
            found << it.next().captured();
        // Sorting lets a language put %2 before %1, while a dropped or repeated placeholder still
        // makes the lists differ.
        found.sort();
        return found;
    };
    for (const EngineText& text : ENGINE_TEXTS) {
        for (const char* wording : {text.es, text.en, text.pt})
            EXPECT_EQ(placeholders(wording), placeholders(text.engine)) << text.engine << " / " << wording;
    }
}

// ---- the tables against the window's sources -------------------------------------------
//
// The window passes its texts to the translator as it builds its widgets (translate_tree
// captures the Spanish text of every label, button, placeholder, item and header) and
// through tr(); the texts come from literals in ui/, from named constants and from format
// strings. So the sources themselves are read: every literal that can reach the screen
// must be a key, and every key must be written somewhere in ui/.

/// A text of the window's sources and where it stands.
struct SourceText
{
    QString text;
    // Position as test::where writes it; it serves only to point to the literal in a failure
    // message.
    QString where;
};

/// The named string constants of the sources (`NAME = "..."`).
QHash<QString, QString> string_constants(const std::vector<test::SourceFile>& files)
{
    // Applied to the code that ends where the literal begins. The closing $ makes sure that the
    // name and its equals sign stand directly before the literal and not somewhere earlier in the
    // line.
    static const QRegularExpression assigned(QStringLiteral("\\b(\\w+)\\s*=\\s*$"));
    QHash<QString, QString> constants;
    for (const test::SourceFile& file : files) {
        for (const test::Literal& literal : test::literals(file)) {
            // Looks back at most 120 characters, enough for a name and the spaces around it. A
            // literal at position 50 gives from 0 and length 50, one at 500 gives from 380 and
            // length 120; without max the first would start at -70.
            const qsizetype from = std::max<qsizetype>(0, literal.begin - 120);
            const auto match = assigned.match(file.code.mid(from, literal.begin - from));
            // The names of all files share one hash without their scope, so a name assigned in two
            // places keeps the literal that was read last.
            if (match.hasMatch())
                constants.insert(match.captured(1), literal.text);
        }
    }
    return constants;
}

/// The literals of ui/ that can reach the screen: all but those of the translation table
/// and of the style sheet with its font names. A text the code completes with a constant,
/// `QStringLiteral("Versión ") + QString::fromUtf8(APP_VERSION)`, stands whole.
std::vector<SourceText> window_literals()
{
    // Applied to the code right after the literal: the closing parenthesis of QStringLiteral if
    // there is one, a plus sign and the constant, whose name is captured.
    static const QRegularExpression plus_constant(QStringLiteral("^\\s*\\)?\\s*\\+\\s*QString::fromUtf8\\((\\w+)\\)"));
    // Any Unicode letter, so that accented Spanish letters count like the plain ones.
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    const std::vector<test::SourceFile> files = test::ui_sources();
    const QHash<QString, QString> constants = string_constants(files);
    std::vector<SourceText> texts;
    for (const test::SourceFile& file : files) {
        // The table must not be read here: each key would find itself in it and count as used, and
        // a row that no screen needs could no longer be noticed.
        if (file.name == QLatin1String("ui/i18n_tables.cpp") || file.name == QLatin1String("ui/styles.cpp"))
            continue;
        for (const test::Literal& literal : test::literals(file)) {
            QString text = literal.text;
            const auto match = plus_constant.match(file.code.mid(literal.end, 80));
            // A literal without letters, such as a separator, is not completed, since the letters
            // of the constant would make it look like a text that needs a key. A constant that
            // string_constants did not find leaves the literal as it was written.
            if (match.hasMatch() && text.contains(letter) && constants.contains(match.captured(1)))
                text += constants.value(match.captured(1));
            texts.push_back({text, test::where(file, literal.begin)});
        }
    }
    return texts;
}

/// Whether a literal is text for people rather than a name the code uses: object names,
/// keys, paths and types (one word, not capitalised), identifiers and terminal output
/// (snake_case), style sheets, links and addresses, key sequences, pattern tokens
/// ("{name}_{number}{ext}"), and the product and language names, which no language changes.
bool is_window_text(const QString& text)
{
    // Covers both ways of marking a gap: the numbered one of QString::arg and the named tokens of
    // the patterns.
    static const QRegularExpression placeholders(QStringLiteral("%\\d+|\\{\\w+\\}"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression space(QStringLiteral("\\s"));
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z0-9]_[A-Za-z0-9]"));
    // Needs a property word, a colon and a closing semicolon, as in "font-size: 12px;". A field
    // label such as "Prefijo:" has no semicolon, so it is still taken for window text.
    static const QRegularExpression style(QStringLiteral(
        "\\b(?:font|color|background|border|padding|margin|min|max|width|height|spacing|outline|selection|text|image)"
        "[a-z-]*\\s*:[^;]*;"));
    static const QRegularExpression key_sequence(QStringLiteral("^(?:Ctrl|Alt|Shift|Meta)\\+"));
    QString words = text;
    // Placeholders go first so that the letters inside them do not count: "{name}_{number}{ext}"
    // shrinks to "_" and is dropped, "%1 archivos" keeps its word and goes on to the next checks.
    words.remove(placeholders);
    if (!words.contains(letter))
        return false;
    // Drops "toolCard" but keeps "Hash", and keeps any text with a space whatever its first
    // letter. Reading at(0) needs a text that is not empty, which the letter found above
    // guarantees.
    if (!text.contains(space) && !text.at(0).isUpper())
        return false;
    // The identifier check is what drops capitalised names with an underscore, which pass the
    // check before it.
    if (text.contains(identifier) || text.contains(style) || text.contains(key_sequence))
        return false;
    if (text.contains(QLatin1String("://")) || text.contains(QLatin1Char('@')))
        return false;
    QStringList names{q(APP_NAME), q(ORG_NAME), q(APP_NAME).toUpper()};
    for (const Language& language : LANGUAGES)
        names << q(language.name);
    // Compares whole texts, so only a literal that is nothing but a name is left out; a sentence
    // that mentions the product still needs a key.
    return !names.contains(text);
}

/// The keys through which translate() renders `text`: the whole text, the text without
/// its closing colon, or else each line by the same rules. Empty when some part has none.
QStringList keys_of(const QString& text)
{
    const auto key_of_line = [](const QString& line) -> QString {
        // The exact text comes first, so a key that itself ends in a colon would win over the same
        // text without it.
        if (EN.contains(line))
            return line;
        // The size check keeps a lone ":" from being looked up as an empty key. "Prefijo:" is cut
        // by one character and found as "Prefijo".
        if (line.size() > 1 && line.endsWith(QLatin1Char(':')) && EN.contains(line.chopped(1)))
            return line.chopped(1);
        // A null string means that there is no key; the callers below test isNull() and not the
        // content.
        return QString();
    };
    if (const QString whole = key_of_line(text); !whole.isNull())
        return {whole};
    if (!text.contains(QLatin1Char('\n')))
        return {};
    QStringList keys;
    // Empty lines need no translation and are skipped, so "Inicio\n" gives the single key
    // "Inicio".
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = key_of_line(line);
        // One line without a key voids the whole text, although translate() would still render the
        // others. For "Informe mensual\nInicio" the result is empty, so the source test reports
        // the text and does not let it pass half translated.
        if (key.isNull())
            return {};
        keys << key;
    }
    return keys;
}

// Texts the window shows as they are, whatever the language. Each is a text no key
// covers: listed here, it is known; a new one fails the test below, and so does an entry
// that becomes a key or leaves the sources.
const char* const SHOWN_AS_THEY_ARE[] = {
    // The markup of a contact block of the About dialog, around its translated heading.
    "<b>%1</b><br><a href=\"%2\" %4>%3</a>",
    // The markup around a tool tip that Qt would take for rich text, to show it as it stands.
    "<p style=white-space:pre>",
    // The language selector's name for screen readers, in all three languages at once.
    "Idioma / Language / Idioma",
    // The same word in every language, before the digest of a duplicate group.
    "Hash: ",
    // A search result's date and time, written the same way in every language.
    "%Y-%m-%d %H:%M",
};

// Keys that no text of the window uses: rows the table holds for texts no screen has.
// Listed here, they are known; a new unused key fails the test below, and so does an
// entry that comes into use or leaves the table.
const char* const KEYS_NO_SCREEN_SHOWS[] = {
    "%1 archivos · %2 · mostrando los primeros %3",
    "Agrega archivos para renombrar",
    "Analizar almacenamiento",
    "Aplicar",
    "Archivos a organizar",
    "Archivos a renombrar",
    "Archivos duplicados",
    "Archivos eliminados",
    "Archivos procesados",
    "Busca archivos por nombre o contenido.",
    "Buscar archivos",
    "Buscar duplicados",
    "Destino",
    "Directorios vacíos",
    "Enviado a papelera",
    "Enviar a papelera",
    "Errores",
    "Grupos de duplicados",
    "Hash",
    "Listo",
    "No se pudo deshacer",
    "No se pudo eliminar",
    "Nuevo nombre",
    "Operación deshecha",
    "Original",
    "Procesando",
    "Progreso",
    "Resultados",
    "Seleccionar todo",
    "Sin archivos",
    "Tamaño máximo",
    "¿Eliminar los archivos seleccionados?",
};

// The array decays to a pointer in the call, so its length has to come along; both callers take it
// from std::size on the same array.
QStringList as_list(const char* const* texts, std::size_t count)
{
    QStringList list;
    for (std::size_t index = 0; index < count; ++index)
        list << q(texts[index]);
    return list;
}

TEST(TranslationSources, EveryTextTheWindowShowsIsAKey)
{
    const QStringList known = as_list(SHOWN_AS_THEY_ARE, std::size(SHOWN_AS_THEY_ARE));
    const std::vector<SourceText> texts = window_literals();
    QStringList missing;
    for (const SourceText& source : texts) {
        // A literal is reported only if it passes the filter, has no key and is not listed. Misses
        // are collected and shown together, each with its place, so one run names every text that
        // needs a row.
        if (is_window_text(source.text) && keys_of(source.text).isEmpty() && !known.contains(source.text))
            missing << source.where + QStringLiteral(": ") + source.text;
    }
    EXPECT_TRUE(missing.isEmpty()) << "texts that no key translates:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();

    for (const QString& text : known) {
        // Looks among all literals, not just those that is_window_text lets through, and compares
        // whole texts. An entry must therefore match the literal character by character, markup
        // and trailing spaces included.
        const bool in_sources =
            std::any_of(texts.begin(), texts.end(), [&text](const SourceText& source) { return source.text == text; });
        EXPECT_TRUE(in_sources) << "no longer in ui/, drop it from the list: " << text.toStdString();
        EXPECT_TRUE(keys_of(text).isEmpty()) << "now translated, drop it from the list: " << text.toStdString();
    }
}

TEST(TranslationSources, EveryKeyIsWrittenInTheWindowSources)
{
    QSet<QString> used;
    for (const SourceText& source : window_literals()) {
        // The filter is_window_text is left out on purpose: a literal that resolves to a key
        // counts as a use even if the test above would take it for a code name. A text of several
        // lines marks the key of each line.
        for (const QString& key : keys_of(source.text))
            used.insert(key);
    }
    const QStringList known = as_list(KEYS_NO_SCREEN_SHOWS, std::size(KEYS_NO_SCREEN_SHOWS));
    QStringList unused;
    // Walking EN is enough for both languages, because
    // EveryKeyHasBothTranslationsWithItsPlaceholders demands the same keys in PT.
    for (auto it = EN.cbegin(); it != EN.cend(); ++it) {
        if (!used.contains(it.key()) && !known.contains(it.key()))
            unused << it.key();
    }
    // Gives the report a fixed order whatever order the table is walked in.
    unused.sort();
    EXPECT_TRUE(unused.isEmpty()) << "keys that ui/ never writes:\n" << unused.join(QLatin1Char('\n')).toStdString();

    for (const QString& key : known) {
        EXPECT_TRUE(EN.contains(key)) << "no longer a key, drop it from the list: " << key.toStdString();
        EXPECT_FALSE(used.contains(key)) << "now in use, drop it from the list: " << key.toStdString();
    }
}

/// The placeholders of a text ("%1", "{name}"), sorted and separated by spaces.
std::string placeholders_of(const QString& text)
{
    // Unlike the pattern for engine texts, this one also takes named tokens, since the keys of the
    // window can hold them.
    static const QRegularExpression placeholder(QStringLiteral("%\\d+|\\{\\w+\\}"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // The order in the sentence does not matter: "%2 de %1" and "%1 of %2" both give "%1 %2",
    // while a placeholder used twice appears twice and must be used twice in the translation.
    found.sort();
    return found.join(QLatin1Char(' ')).toStdString();
}

TEST(TranslationTables, EveryKeyHasBothTranslationsWithItsPlaceholders)
{
    QStringList en_keys = EN.keys();
    QStringList pt_keys = PT.keys();
    en_keys.sort();
    pt_keys.sort();
    // Comparing the sorted lists, not their sizes, makes the failure show which key is missing on
    // which side.
    EXPECT_EQ(en_keys, pt_keys);
    for (const QString& key : en_keys) {
        // Pointers, because a braced list of the tables themselves would copy both for every key.
        for (const auto* table : {&EN, &PT}) {
            const QString value = table->value(key);
            // value() gives an empty string for a key the table lacks, so a missing row fails here
            // as well as one translated with spaces only.
            EXPECT_FALSE(value.trimmed().isEmpty()) << key.toStdString();
            EXPECT_EQ(placeholders_of(value), placeholders_of(key))
                << key.toStdString() << " -> " << value.toStdString();
        }
    }
}

// Reads the source of the table because the loaded one cannot show the problem: a key written in
// two rows is a single entry in EN. The count of rows is therefore compared with the count of
// entries, and the repeated keys are then looked up by name.
TEST(TranslationTables, EachKeyIsWrittenOnce)
{
    const std::vector<test::SourceFile> files = test::ui_sources();
    const auto table = std::find_if(files.begin(), files.end(), [](const test::SourceFile& file) {
        return file.name == QLatin1String("ui/i18n_tables.cpp");
    });
    ASSERT_NE(table, files.end());
    // The rows: the literals of ROWS, three to a row (Spanish, English, Portuguese).
    const qsizetype begin = table->code.indexOf(QStringLiteral("ROWS[] = {"));
    // The first closing after the opening of ROWS. If the opening was not found, begin is -1 and
    // the assertion below ends the test before the range is used.
    const qsizetype end = table->code.indexOf(QStringLiteral("};"), begin);
    ASSERT_GE(begin, 0);
    QStringList keys;
    int column = 0;
    for (const test::Literal& literal : test::literals(*table)) {
        // The range is tested first, so column advances only for literals inside ROWS. Columns 0,
        // 3, 6 and so on are the Spanish keys; the two after each are its translations.
        if (literal.begin > begin && literal.begin < end && column++ % 3 == 0)
            keys << literal.text;
    }
    // Must come before the keys are judged: a row with two texts shifts all later columns, and
    // translations would be taken for keys. Seven literals leave a remainder of 1 and stop here.
    ASSERT_EQ(column % 3, 0) << "a row without all three languages";
    EXPECT_EQ(keys.size(), EN.size()) << "rows that share a key";
    keys.sort();
    QStringList twice;
    // After sorting, equal keys are neighbours, so each is compared with the one before it.
    // Starting at 1 also covers an empty list, where the loop does not run.
    for (qsizetype index = 1; index < keys.size(); ++index) {
        if (keys[index] == keys[index - 1])
            twice << keys[index];
    }
    EXPECT_TRUE(twice.isEmpty()) << "written twice: " << twice.join(QStringLiteral(" | ")).toStdString();
}

TEST(TranslationTables, OneTableForEachTranslatedLanguage)
{
    // Compares addresses: the function must hand out the shared table itself, not a copy with the
    // same content.
    EXPECT_EQ(table_for(QStringLiteral("en")), &EN);
    EXPECT_EQ(table_for(QStringLiteral("pt")), &PT);
    // Spanish has no table because the key already is its text; a null pointer is the normal
    // answer here, the same as for an unknown code, so callers have to check for it.
    EXPECT_EQ(table_for(QStringLiteral("es")), nullptr);
    EXPECT_EQ(table_for(QStringLiteral("fr")), nullptr);
}

TEST(TranslationTables, KeepTheGivenWordingOfTellingRows)
{
    // One sample of the wording in all three languages. The other table tests look only at keys
    // and placeholders, so a translation with a changed meaning would pass them and fail here.
    struct Row
    {
        const char* es;
        const char* en;
        const char* pt;
    };
    const Row rows[] = {
        {"Almacenamiento", "Storage", "Armazenamento"},
        {"TU ESPACIO DE ARCHIVOS", "YOUR FILE WORKSPACE", "SEU ESPAÇO DE ARQUIVOS"},
        {"Elige una herramienta o suelta archivos para comenzar.", "Choose a tool or drop files to get started.",
         "Escolha uma ferramenta ou solte arquivos para começar."},
        {"Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.",
         "Configure a valid change; empty, unchanged, or invalid names are skipped.",
         "Configure uma alteração válida; nomes vazios, inalterados ou inválidos são ignorados."},
        {"No hay cambios: los archivos ya están en el destino seleccionado.",
         "No changes: the files are already in the selected destination.",
         "Sem alterações: os arquivos já estão no destino selecionado."},
        {"Aplicar renombrado", "Apply rename", "Aplicar renomeação"},
        {"Aplicar organización", "Apply organization", "Aplicar organização"},
        {"Iniciar análisis de almacenamiento", "Start storage analysis", "Iniciar análise de armazenamento"},
        {"Iniciar búsqueda", "Start search", "Iniciar busca"},
        {"Eliminar seleccionados", "Delete selected", "Excluir selecionados"},
        {"Enviar a papelera", "Send to trash", "Enviar para lixeira"},
        {"Elegir archivos", "Choose files", "Escolher arquivos"},
        {"Elegir carpeta", "Choose folder", "Escolher pasta"},
        {"Arrastra archivos aquí", "Drop files here", "Arraste arquivos aqui"},
        {"Aceptar", "OK", "OK"},
        {"Deshacer último", "Undo last", "Desfazer último"},
        {"Acerca de", "About", "Sobre"},
        {"Nueva operación", "New operation", "Nova operação"},
        {"Analizando…", "Analyzing…", "Analisando…"},
        {"Completado", "Done", "Concluído"},
        {"Error", "Error", "Erro"},
        {"Listo", "Ready", "Pronto"},
        {"Acerca de Brisolt Files", "About Brisolt Files", "Sobre o Brisolt Files"},
        {"Versión %1", "Version %1", "Versão %1"},
        {"Una aplicación de escritorio para renombrar, organizar y encontrar duplicados.",
         "A desktop app for renaming, organizing, and finding duplicate files.",
         "Um aplicativo para renomear, organizar e encontrar arquivos duplicados."},
        {"Confirmar eliminación", "Confirm deletion", "Confirmar exclusão"},
        {"Esta acción no se puede deshacer.", "This action cannot be undone.", "Esta ação não pode ser desfeita."},
        {"%1 carpetas no se pudieron leer", "%1 folders could not be read", "%1 pastas não puderam ser lidas"},
        {"La papelera no está disponible aquí. ¿Eliminar estos %1 archivos de forma permanente?",
         "The trash is not available here. Delete these %1 files permanently?",
         "A lixeira não está disponível aqui. Excluir estes %1 arquivos permanentemente?"},
    };
    for (const Row& row : rows) {
        // A key that is gone gives an empty value and fails like a changed wording; the Spanish
        // text after the check tells which row it was.
        EXPECT_EQ(EN.value(q(row.es)), q(row.en)) << row.es;
        EXPECT_EQ(PT.value(q(row.es)), q(row.pt)) << row.es;
    }
}

// ---- the saved language ----------------------------------------------------------------

class SavedLanguageTest : public ::testing::Test
{
protected:
    // Clears the store before and after each test: before, so that a language left by another test
    // cannot pass for the default; after, so that nothing saved here reaches the next one.
    void SetUp() override { forget_language(); }
    void TearDown() override { forget_language(); }
};

TEST_F(SavedLanguageTest, DefaultsToSpanishAndKeepsWhatWasStored)
{
    EXPECT_EQ(current_language(), QStringLiteral("es"));
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Inicio"));

    save_language(QStringLiteral("pt"));
    EXPECT_EQ(current_language(), QStringLiteral("pt"));
    // Reads the store directly, since current_language() alone could not tell a saved value from
    // one merely remembered in the program.
    EXPECT_EQ(test::stored_language().toString(), QStringLiteral("pt"));
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Início"));

    save_language(QStringLiteral("en")); // tr reads the setting anew on every call
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Home"));

    save_language(QStringLiteral("fr")); // stored and returned as it is
    EXPECT_EQ(current_language(), QStringLiteral("fr"));
    // A code without a table is no error: tr falls back to the Spanish key, while the setting
    // keeps the unknown code.
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Inicio"));
}

TEST_F(SavedLanguageTest, WithoutAUsableStoreReadsSpanishAndSavesNothing)
{
    // No folder can be created below a character device, not even by root.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null/brisolt-settings"));
    // Has to come back without an error even though nothing can be written; the checks further
    // down would not be reached otherwise.
    save_language(QStringLiteral("en"));
    // Read while the unusable path is still set and checked only after the path is back.
    const QString language = current_language();
    // The path is static state of QSettings, so leaving it would send the settings of every later
    // test in this process to the unusable folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, test::ui_test_home() + QStringLiteral("/config"));
    EXPECT_EQ(language, QStringLiteral("es"));
    // Asks again with the usable store: "en" must not have ended up there by another way.
    EXPECT_EQ(current_language(), QStringLiteral("es"));
}

// ---- translate_tree --------------------------------------------------------------------

struct Tree
{
    // Declared first because members are built in order and the widgets below take its address as
    // their parent. It owns them: they are deleted with it, and the pointers are only for access,
    // so none may be deleted separately or used after the Tree is gone.
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Inicio"), &root);
    QPushButton* button = new QPushButton(QStringLiteral("Elegir archivos"), &root);
    QCheckBox* check = new QCheckBox(QStringLiteral("Crear subcarpetas"), &root);
    QLabel* field = new QLabel(QStringLiteral("Prefijo:"), &root);
    // Gets a picture and no text, to show that a label of this kind is passed over.
    QLabel* logo = new QLabel(&root);
    QLineEdit* edit = new QLineEdit(&root);
    QListWidget* list = new QListWidget(&root);
    QComboBox* combo = new QComboBox(&root);
    QSpinBox* spin = new QSpinBox(&root);
    QTableWidget* table = new QTableWidget(0, 2, &root);
    QWidget* nested = new QWidget(&root);
    // A grandchild of root, so a walk over the direct children alone would miss it. Its parent has
    // to be declared before it.
    QLabel* deep = new QLabel(QStringLiteral("Buscar"), nested);

    Tree()
    {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        logo->setPixmap(pixmap);
        button->setToolTip(QStringLiteral("Cancelar"));
        edit->setPlaceholderText(QStringLiteral("Texto a buscar"));
        // Typed content that is also a key, so translating it by mistake would show as "Home".
        edit->setText(QStringLiteral("Inicio"));
        // One item with a key and one without, as a list can hold both fixed words and names from
        // the user.
        list->addItems({QStringLiteral("Prefijo"), QStringLiteral("Informe mensual")});
        combo->addItems({QStringLiteral("Prefijo"), QStringLiteral("Numeración")});
        // The code travels as item data in the default role, where a language selector would read
        // it back; translation must leave it there.
        combo->addItem(QStringLiteral("Español"), QStringLiteral("es"));
        spin->setSpecialValueText(QStringLiteral("Sin límite"));
        table->setHorizontalHeaderLabels({QStringLiteral("Categoría"), QStringLiteral("Uso relativo")});
    }
};

TEST(TranslateTree, TranslatesEveryKindOfTextAtEveryDepth)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("en"));

    EXPECT_EQ(tree.label->text(), QStringLiteral("Home"));
    EXPECT_EQ(tree.button->text(), QStringLiteral("Choose files"));
    EXPECT_EQ(tree.button->toolTip(), QStringLiteral("Cancel"));
    EXPECT_EQ(tree.check->text(), QStringLiteral("Create subfolders"));
    EXPECT_EQ(tree.field->text(), QStringLiteral("Prefix:"));
    EXPECT_EQ(tree.deep->text(), QStringLiteral("Search"));
    EXPECT_EQ(tree.edit->placeholderText(), QStringLiteral("Text to find"));
    // Only the placeholder of a line edit belongs to the window; its content is never replaced.
    EXPECT_EQ(tree.edit->text(), QStringLiteral("Inicio")) << "typed text is the user's";
    EXPECT_EQ(tree.list->item(0)->text(), QStringLiteral("Prefix"));
    EXPECT_EQ(tree.list->item(1)->text(), QStringLiteral("Informe mensual"));
    EXPECT_EQ(tree.combo->itemText(0), QStringLiteral("Prefix"));
    EXPECT_EQ(tree.combo->itemText(1), QStringLiteral("Numbering"));
    EXPECT_EQ(tree.combo->itemText(2), QStringLiteral("Español"));
    // Still the code of the language, which shows that the captured source of an item is kept in a
    // role other than the default one.
    EXPECT_EQ(tree.combo->itemData(2).toString(), QStringLiteral("es"));
    EXPECT_EQ(tree.spin->specialValueText(), QStringLiteral("No limit"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(0)->text(), QStringLiteral("Category"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(1)->text(), QStringLiteral("Relative usage"));

    // The Spanish source is kept on the widget as a dynamic property, next to the translated text
    // now shown. Later calls need it, because the tables cannot be searched from "Home" back to
    // "Inicio".
    EXPECT_EQ(tree.label->property("i18n_source").toString(), QStringLiteral("Inicio"));
    EXPECT_TRUE(tree.label->property("i18n_tooltip").isValid()) << "an empty tool tip is captured too";
    // Items are not QObjects and have no properties, so their source is kept in a data role of its
    // own.
    EXPECT_EQ(tree.list->item(0)->data(I18N_ITEM_ROLE).toString(), QStringLiteral("Prefijo"));
}

TEST(TranslateTree, LeavesImageLabelsAlone)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("pt"));
    // Setting a text on a QLabel removes its picture, so such a label must neither get a source
    // nor be written to.
    EXPECT_FALSE(tree.logo->property("i18n_source").isValid());
    EXPECT_FALSE(tree.logo->pixmap().isNull());
}

// Going from English to Portuguese works only from the stored Spanish text. If a call took the
// shown "Home" as its source, no key would match and the label would stay English from then on.
TEST(TranslateTree, AlwaysStartsAgainFromTheFirstCapturedText)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("es"));
    translate_tree(&tree.root, QStringLiteral("en"));
    EXPECT_EQ(tree.label->text(), QStringLiteral("Home"));

    translate_tree(&tree.root, QStringLiteral("pt"));
    translate_tree(&tree.root, QStringLiteral("es"));
    EXPECT_EQ(tree.label->text(), QStringLiteral("Inicio"));
    EXPECT_EQ(tree.button->text(), QStringLiteral("Elegir archivos"));
    EXPECT_EQ(tree.button->toolTip(), QStringLiteral("Cancelar"));
    EXPECT_EQ(tree.field->text(), QStringLiteral("Prefijo:"));
    EXPECT_EQ(tree.edit->placeholderText(), QStringLiteral("Texto a buscar"));
    EXPECT_EQ(tree.list->item(0)->text(), QStringLiteral("Prefijo"));
    EXPECT_EQ(tree.combo->itemText(1), QStringLiteral("Numeración"));
    EXPECT_EQ(tree.spin->specialValueText(), QStringLiteral("Sin límite"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(0)->text(), QStringLiteral("Categoría"));
}

TEST(TranslateTree, LeavesTextsTheCodePutInPlaceOfTheSourceAlone)
{
    // A count, a chosen folder or a file name shown on a widget that had a source is the
    // code's to render: a change of language neither blanks it nor turns it into a word.
    Tree tree;
    auto* summary = new QLabel(&tree.root);
    // Captures the sources first. The texts set below then differ from what this call left on the
    // widgets, which is how they stand for changes made by the code.
    translate_tree(&tree.root, QStringLiteral("es"));
    summary->setText(QStringLiteral("8312 archivos"));
    // Chosen because it is a key itself: taken for a new source, it would turn into "Cancel" in
    // the first round.
    tree.label->setText(QStringLiteral("Cancelar"));
    tree.button->setToolTip(QStringLiteral("/home/ana/Buscar"));
    // Spanish comes before the second "en" because there the rendering equals the source; passing
    // through it must not make the changed texts translatable again.
    for (const char* code : {"en", "pt", "es", "en"}) {
        translate_tree(&tree.root, q(code));
        EXPECT_EQ(summary->text(), QStringLiteral("8312 archivos")) << code;
        EXPECT_EQ(tree.label->text(), QStringLiteral("Cancelar")) << code;
        EXPECT_EQ(tree.button->toolTip(), QStringLiteral("/home/ana/Buscar")) << code;
        // The counterpart: a label the code did not touch still follows each language, so the
        // checks above cannot pass just because nothing is translated.
        EXPECT_EQ(tree.field->text(), translate(QStringLiteral("Prefijo:"), q(code))) << code;
    }
}

TEST(TranslateTree, NeverTranslatesWidgetsAndItemsMadeAfterTheFirstCall)
{
    Tree tree;
    // This first call ends the capture for the tree. What is added below has no source, and its
    // texts are words with keys, so a late capture would show at once.
    translate_tree(&tree.root, QStringLiteral("en"));
    // Rows made for files named like words of the window.
    auto* name = new QLabel(QStringLiteral("Buscar"), &tree.root);
    auto* box = new QCheckBox(QStringLiteral("Inicio"), &tree.root);
    name->setToolTip(QStringLiteral("Cancelar"));
    tree.list->addItem(QStringLiteral("Renombrar"));
    tree.combo->addItem(QStringLiteral("Organizar"));
    // A whole table made late, besides new items in old widgets, since header texts are captured
    // item by item and need the same rule.
    auto* late_table = new QTableWidget(0, 1, &tree.root);
    late_table->setHorizontalHeaderLabels({QStringLiteral("Tamaño")});
    for (const char* code : {"pt", "en", "es"}) {
        translate_tree(&tree.root, q(code));
        EXPECT_EQ(name->text(), QStringLiteral("Buscar")) << code;
        EXPECT_EQ(name->toolTip(), QStringLiteral("Cancelar")) << code;
        EXPECT_EQ(box->text(), QStringLiteral("Inicio")) << code;
        EXPECT_EQ(tree.list->item(2)->text(), QStringLiteral("Renombrar")) << code;
        EXPECT_EQ(tree.combo->itemText(3), QStringLiteral("Organizar")) << code;
        EXPECT_EQ(late_table->horizontalHeaderItem(0)->text(), QStringLiteral("Tamaño")) << code;
    }
    // The later calls have not stored a source either, so the label stays out of translation for
    // good and not just for the languages tried here.
    EXPECT_FALSE(name->property("i18n_source").isValid());
}

TEST(TranslateTree, RendersTextsShownFromASourceAgainInEachLanguage)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("es"));
    // The show functions take no language, so what they show at once is in the saved one. The tree
    // was last rendered in Spanish, which tells the two apart: the texts below must be English
    // before translate_tree runs again.
    save_language(QStringLiteral("en"));
    auto* summary = new QLabel(&tree.root);
    auto* progress = new QLabel(&tree.root);
    auto* reason = new QLabel(&tree.root);
    auto* remove = new QPushButton(QStringLiteral("✕"), &tree.root);
    // A name holding "%2" is filled in once, never read as a placeholder.
    show_source_text(summary, QStringLiteral("%1 archivos · %2"), {QStringLiteral("8312"), QStringLiteral("50%2")});
    // "Buscar" is the name of a file here and also a key; only the words before the separator may
    // change.
    show_engine_text(progress, QStringLiteral("Renombrando 1 de 3 · Buscar"));
    show_engine_text(reason, QStringLiteral("Permission denied: Operation not permitted"));
    show_source_tooltip(remove, QStringLiteral("Quitar"));
    EXPECT_EQ(summary->text(), QStringLiteral("8312 files · 50%2"));
    EXPECT_EQ(progress->text(), QStringLiteral("Renaming 1 of 3 · Buscar"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove"));

    // The language passed in counts, not the saved one, which is still English. The texts are
    // rendered from their source and arguments again: "8312 files · 50%2" becomes "8312 arquivos ·
    // 50%2".
    translate_tree(&tree.root, QStringLiteral("pt"));
    EXPECT_EQ(summary->text(), QStringLiteral("8312 arquivos · 50%2"));
    EXPECT_EQ(progress->text(), QStringLiteral("Renomeando 1 de 3 · Buscar"));
    EXPECT_EQ(reason->text(), QStringLiteral("Permission denied: Operation not permitted")) << "the system's words";
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remover"));
    EXPECT_EQ(remove->text(), QStringLiteral("✕"));

    // Must also drop the source that summary had from show_source_text; otherwise the next call
    // would bring the count of files back in place of the name, or turn this name into "Search".
    show_verbatim_text(summary, QStringLiteral("Buscar"));
    translate_tree(&tree.root, QStringLiteral("en"));
    EXPECT_EQ(summary->text(), QStringLiteral("Buscar"));
    // These tests have no fixture to clear the saved language, so it is done by hand. All checks
    // above go on after a failure, so this line is reached in any case.
    forget_language();
}

TEST(TranslateTree, FillsTheNumberOfACountedText)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("es"));
    auto* note = new QLabel(&tree.root);
    // Sets the properties by hand, without a show function: a source and a number are enough for
    // translate_tree to render the label, even though it was made after the first call and has no
    // text yet.
    note->setProperty("i18n_source", QStringLiteral("%1 carpetas no se pudieron leer"));
    note->setProperty("i18n_number", 7);
    translate_tree(&tree.root, QStringLiteral("en"));
    EXPECT_EQ(note->text(), QStringLiteral("7 folders could not be read"));
    translate_tree(&tree.root, QStringLiteral("pt"));
    EXPECT_EQ(note->text(), QStringLiteral("7 pastas não puderam ser lidas"));
    // Spanish takes the same way as the others. No table is involved, but %1 still has to be
    // filled, so the source cannot simply be copied to the label.
    translate_tree(&tree.root, QStringLiteral("es"));
    EXPECT_EQ(note->text(), QStringLiteral("7 carpetas no se pudieron leer"));
    EXPECT_EQ(tree.label->text(), QStringLiteral("Inicio")) << "labels without a number are left as they were";
}

TEST(TranslateTree, TitlesAMainWindowWithTheTranslatedSlogan)
{
    QMainWindow window;
    // Replaced whatever it was: the title of a main window is composed anew from the product name
    // and the slogan in the given language, not translated from the old title.
    window.setWindowTitle(QStringLiteral("anything"));
    translate_tree(&window, QStringLiteral("en"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brisolt Files · Organize your files without the hassle."));
    translate_tree(&window, QStringLiteral("es"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brisolt Files · Organiza tus archivos sin complicaciones."));

    // Any other top-level widget keeps its title, so a dialog has to set its own in the right
    // language.
    QWidget plain;
    plain.setWindowTitle(QStringLiteral("anything"));
    translate_tree(&plain, QStringLiteral("en"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("anything"));
}

} // namespace
} // namespace brisolt
