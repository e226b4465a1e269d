#pragma once

#include <array>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QWidget;

namespace brisolt {

/// One interface language: its settings code and the name the language selector shows.
struct Language
{
    const char* code;
    const char* name;
};

/// The interface languages in the order of the language selector. Spanish is the source
/// language: every visible text is written in Spanish and that text is its own key.
inline constexpr std::array<Language, 3> LANGUAGES{{
    {"es", "Español"},
    {"en", "English"},
    {"pt", "Português"},
}};

/// Spanish source text -> English / Portuguese text. Both tables hold the same keys.
/// A key is a whole widget text, matched exactly.
extern const QHash<QString, QString> EN;
extern const QHash<QString, QString> PT;

/// The table of a language code: "en" -> EN, "pt" -> PT; null for "es" and for
/// unknown codes (both translate nothing).
const QHash<QString, QString>* table_for(const QString& code);

/// One text the engines write (a Spanish progress line or an English per-file error),
/// with its wording in each interface language. "%1", "%2"… stand for the parts the
/// engine fills in (counts, names, system texts), which are shown as they come.
struct EngineText
{
    const char* engine;
    const char* es;
    const char* en;
    const char* pt;
};

/// The engine texts the window knows, whole texts and shapes with placeholders.
extern const std::vector<EngineText> ENGINE_TEXTS;

/// An engine's `message` in the language `code`: a known whole text or shape gives its
/// wording there, with the filled-in parts (names, counts) kept exactly as they came;
/// anything else (the system's own error texts) is returned unchanged. Every language
/// has a wording, Spanish included, since some engine texts are English.
QString translate_message(const QString& message, const QString& code);

/// translate_message into the saved language. GUI thread only.
QString tr_message(const QString& message);

/// `text` with its placeholders "%1".."%9" replaced by `args` in one pass, so an argument
/// that itself holds "%2" (a file name) is never filled in again.
QString fill_args(const QString& text, const QStringList& args);

/// Shows the Spanish `source`, translated and filled with `args`, on `label` in the saved
/// language, and records both so translate_tree renders it again in a new language.
void show_source_text(QLabel* label, const QString& source, const QStringList& args = {});

/// Shows an engine `message` on `label` in the saved language (translate_message) and
/// records it so that translate_tree renders it again in a new language.
void show_engine_text(QLabel* label, const QString& message);

/// Shows the Spanish `source` as the tool tip of `widget` in the saved language, and
/// records it so that translate_tree renders it again in a new language.
void show_source_tooltip(QWidget* widget, const QString& source);

/// Gives `widget` the Spanish `source` as the name a screen reader says, where no label
/// names it (a table, a button whose text holds more than its name), in the saved
/// language, and records it so that translate_tree renders it again in a new language.
void show_source_name(QWidget* widget, const QString& source);

/// Gives `widget` the Spanish `source` as the description a screen reader reads after its
/// name, in the saved language, and records it so that translate_tree renders it again in
/// a new language. A widget without one is described by its tool tip.
void show_source_description(QWidget* widget, const QString& source);

/// The same as show_source_text for a button whose text changes with its state.
void show_source_text(QAbstractButton* button, const QString& source);

/// Shows `text` (names, paths, system texts) on `label` as it is, and drops any source
/// the label had, so no language change ever touches it.
void show_verbatim_text(QLabel* label, const QString& text);

/// The settings key that holds the interface language.
inline constexpr const char* LANGUAGE_SETTING = "language";

/// `text` in the language `code`:
/// - "es" or an unknown code returns the text unchanged;
/// - a whole-text key gives its value;
/// - a label ending in ":" whose text without the colon is a key gives that value
///   followed by ":" ("Prefijo:" -> "Prefix:");
/// - a text with line breaks is translated line by line by these same rules and joined
///   with single line breaks (empty lines stay empty, unknown lines stay as they are);
/// - anything else comes back unchanged.
QString translate(const QString& text, const QString& code);

/// `text` in the saved language. Reads the setting anew on every call, so texts built
/// after a language change come out in the new language. Written `brisolt::tr` inside
/// QObject subclasses, whose own tr() would otherwise be found first. GUI thread only.
QString tr(const QString& text);

/// The saved language code, as stored (not checked against LANGUAGES); "es" when nothing
/// is stored or the settings store cannot be read. GUI thread only.
QString current_language();

/// Stores the language code; does nothing when the settings store is not writable.
/// GUI thread only.
void save_language(const QString& code);

/// Re-translates `root` and every descendant widget in place into `code`.
/// The first call on a root captures the Spanish source text of every widget under it
/// (labels and buttons:
/// text in property "i18n_source", tool tip in "i18n_tooltip"; line edits: placeholder in
/// "i18n_placeholder"; spin boxes: special value text in "i18n_special_value"; a label
/// whose source holds "%1" and whose property "i18n_number" holds a number shows the
/// translated source with the number in place of "%1", and one whose "i18n_args" holds a
/// list shows it filled with those (show_source_text); list
/// widget items, combo box items and table column headers: item data under
/// I18N_ITEM_ROLE); every call translates from those captured sources. Later calls
/// capture nothing: a widget or item made after the first call is translated only when
/// its source was given on purpose (show_source_text, show_engine_text, the item role),
/// so a row that shows a file name called "Buscar" keeps that name. A text that the
/// code replaced after it was rendered from its source (a count, a chosen path) is not
/// the source's any more and is left alone, for its owner to render again. A label
/// showing a pixmap is left alone. Text typed into line edits and table cells are never
/// touched. Accessible names and descriptions given with show_source_name and
/// show_source_description are rendered again on every call.
/// Combo box items that are not keys (the language names of the selector) keep their text. When root is a QMainWindow
/// its title becomes "Brisolt Files · " and the translated slogan. GUI thread only.
void translate_tree(QWidget* root, const QString& code);

/// Item data role under which list widget and combo box items keep their source text.
inline constexpr int I18N_ITEM_ROLE = 0x0100 + 100; // Qt::UserRole + 100

/// Makes the application's own dialogs and standard buttons (file choosers, Yes / No)
/// speak the language `code`, from Qt's translations when the system has them; tells
/// every widget of the application that the language changed (QEvent::LanguageChange),
/// so widgets that build texts from data render them again. GUI thread only.
void apply_language(const QString& code);

} // namespace brisolt
