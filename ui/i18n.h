#pragma once

#include <array>

#include <QHash>
#include <QString>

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
/// The first call that sees a widget captures its Spanish source text (labels and buttons:
/// text in property "i18n_source", tool tip in "i18n_tooltip"; line edits: placeholder in
/// "i18n_placeholder"; spin boxes: special value text in "i18n_special_value"; a label
/// whose source holds "%1" and whose property "i18n_number" holds a number shows the
/// translated source with the number in place of "%1"; list
/// widget items, combo box items and table column headers: item data under
/// I18N_ITEM_ROLE); every call translates from those captured sources. A label showing a
/// pixmap is left alone. Text typed into line edits and table cells are never touched.
/// Combo box items that are not keys (the language names of the selector) keep their text. When root is a QMainWindow
/// its title becomes "Brisolt Files · " and the translated slogan. GUI thread only.
void translate_tree(QWidget* root, const QString& code);

/// Item data role under which list widget and combo box items keep their source text.
inline constexpr int I18N_ITEM_ROLE = 0x0100 + 100; // Qt::UserRole + 100

} // namespace brisolt
