/*
 * Translates texts keyed by their Spanish wording and keeps widgets able to change language while
 * they are open. A widget carries its source in dynamic properties, list and header items carry it
 * in a data role, and each pass renders from that source, never from the text of the previous
 * language. The sources get there through the show functions or through the first translate_tree
 * pass over a root. Engine messages take another path: they are matched against known patterns,
 * and their variable parts are put into the translated wording. For a full switch the language is
 * saved first, because code that answers the change event reads it back through current_language.
 */
#include "ui/i18n.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <QTranslator>
#include <QVariant>

#include "ui/app_info.h"

namespace brisolt {
namespace {

// Names of the dynamic properties that hold what a widget shows, before translation. Setting one
// to an invalid QVariant removes it, which is how the show functions below clear an earlier kind
// of text.
constexpr const char* SOURCE_PROPERTY = "i18n_source";
constexpr const char* TOOLTIP_PROPERTY = "i18n_tooltip";
constexpr const char* ACCESSIBLE_NAME_PROPERTY = "i18n_accessible_name";
constexpr const char* DESCRIPTION_PROPERTY = "i18n_description";
constexpr const char* PLACEHOLDER_PROPERTY = "i18n_placeholder";
constexpr const char* SPECIAL_VALUE_PROPERTY = "i18n_special_value";
constexpr const char* NUMBER_PROPERTY = "i18n_number";
constexpr const char* ARGS_PROPERTY = "i18n_args";
constexpr const char* MESSAGE_PROPERTY = "i18n_message";
/// Set on a root once translate_tree has captured the texts under it.
constexpr const char* CAPTURED_PROPERTY = "i18n_captured";

// Looks for the exact text first, then for the text without its final colon: "Nombre:" uses the
// entry "Nombre" and gets the colon back. A lone colon is not shortened to an empty key. Text
// without an entry comes back unchanged, which translate relies on to see that nothing was found.
QString translate_line(const QString& text, const QHash<QString, QString>& table)
{
    const auto found = table.constFind(text);
    if (found != table.constEnd())
        return found.value();
    // Field labels carry a colon that the table keys do not.
    if (text.size() > 1 && text.endsWith(QLatin1Char(':'))) {
        const auto bare = table.constFind(text.chopped(1));
        if (bare != table.constEnd())
            return bare.value() + QLatin1Char(':');
    }
    return text;
}

/// The source kept in a capture property. On the capturing pass the widget's `current`
/// text is stored there on first sight; afterwards a widget without one has no source.
QVariant captured(QWidget* widget, const char* property, const QString& current, bool capture)
{
    // An unset property reads as an invalid QVariant. A source already recorded wins over the
    // current text, so a capturing pass does not replace what a show function has stored.
    QVariant source = widget->property(property);
    if (source.isValid() || !capture)
        return source;
    widget->setProperty(property, current);
    return current;
}

/// The text a label or button shows for its recorded source in the language `code`;
/// null when it has none.
QString rendered(const QWidget* widget, const QString& code)
{
    // A message comes before a source, so a label that changes from one to the other must have the
    // old property removed.
    if (const QVariant message = widget->property(MESSAGE_PROPERTY); message.isValid())
        return translate_message(message.toString(), code);
    const QVariant source = widget->property(SOURCE_PROPERTY);
    if (!source.isValid())
        return {};
    QString text = translate(source.toString(), code);
    if (const QVariant number = widget->property(NUMBER_PROPERTY); number.isValid())
        text = text.arg(number.toLongLong());
    if (const QVariant args = widget->property(ARGS_PROPERTY); args.isValid())
        text = fill_args(text, args.toStringList());
    return text;
}

/// Whether `shown` is what the recorded source gives in one of the languages: when it is
/// not, the code has put another text there since (a count, a path) and it is left alone.
bool shows_its_source(const QWidget* widget, const QString& shown)
{
    // All languages are tried because the widget does not record which one it was last rendered
    // in.
    for (const Language& language : LANGUAGES) {
        if (rendered(widget, QString::fromLatin1(language.code)) == shown)
            return true;
    }
    return false;
}

/// Whether `shown` is `source` in one of the languages.
bool is_rendering_of(const QString& source, const QString& shown)
{
    for (const Language& language : LANGUAGES) {
        if (translate(source, QString::fromLatin1(language.code)) == shown)
            return true;
    }
    return false;
}

// Brings the tool tip and text of a label or button into the language given. Each is replaced only
// while it still matches its own source, so a tool tip can be translated even when the text was
// changed by other code and is left alone.
void translate_text_widget(QWidget* widget, const QString& text, const QString& code, bool capture)
{
    const QVariant tooltip = captured(widget, TOOLTIP_PROPERTY, widget->toolTip(), capture);
    if (tooltip.isValid() && is_rendering_of(tooltip.toString(), widget->toolTip()))
        widget->setToolTip(translate(tooltip.toString(), code));
    const bool has_message = widget->property(MESSAGE_PROPERTY).isValid();
    // A widget with an engine message is not captured: its shown text would otherwise be stored as
    // if it were a Spanish key.
    if (!has_message && !captured(widget, SOURCE_PROPERTY, text, capture).isValid())
        return;
    // An empty text has not been rendered yet; any other one must still be the source's.
    if (!text.isEmpty() && !shows_its_source(widget, text))
        return;
    const QString translated = rendered(widget, code);
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(translated);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(translated);
}

// Each item keeps its source under I18N_ITEM_ROLE. Unlike labels, items are not checked for a text
// changed since: whatever they show is replaced by the rendering of the source, so code that
// renames an item must change that role as well. Items added after the capturing pass without the
// role are left as they are.
void translate_list(QListWidget* list, const QString& code, bool capture)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!item->data(I18N_ITEM_ROLE).isValid() && capture)
            item->setData(I18N_ITEM_ROLE, item->text());
        if (item->data(I18N_ITEM_ROLE).isValid())
            item->setText(translate(item->data(I18N_ITEM_ROLE).toString(), code));
    }
}

// Follows the same rule as translate_list. Texts are replaced in place, so the entries and the
// current index stay as they are.
void translate_combo(QComboBox* combo, const QString& code, bool capture)
{
    for (int index = 0; index < combo->count(); ++index) {
        if (!combo->itemData(index, I18N_ITEM_ROLE).isValid() && capture)
            combo->setItemData(index, combo->itemText(index), I18N_ITEM_ROLE);
        if (combo->itemData(index, I18N_ITEM_ROLE).isValid())
            combo->setItemText(index, translate(combo->itemData(index, I18N_ITEM_ROLE).toString(), code));
    }
}

// Only horizontal headers are translated; cells hold data and are not touched. A column that was
// given no header item has none to return, hence the null test.
void translate_headers(QTableWidget* table, const QString& code, bool capture)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        QTableWidgetItem* item = table->horizontalHeaderItem(column);
        if (item == nullptr)
            continue;
        if (!item->data(I18N_ITEM_ROLE).isValid() && capture)
            item->setData(I18N_ITEM_ROLE, item->text());
        if (item->data(I18N_ITEM_ROLE).isValid())
            item->setText(translate(item->data(I18N_ITEM_ROLE).toString(), code));
    }
}

// Handles one widget without its children. Accessible names and descriptions are rendered only if
// a show function recorded them; they are not captured. After that the first matching type decides
// which text is handled, and a widget of another type gets nothing more.
void translate_widget(QWidget* widget, const QString& code, bool capture)
{
    if (const QVariant name = widget->property(ACCESSIBLE_NAME_PROPERTY); name.isValid())
        widget->setAccessibleName(translate(name.toString(), code));
    if (const QVariant description = widget->property(DESCRIPTION_PROPERTY); description.isValid())
        widget->setAccessibleDescription(translate(description.toString(), code));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Image labels (the logo) keep their pixmap and take no source.
        if (!label->pixmap().isNull())
            return;
        translate_text_widget(label, label->text(), code, capture);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        translate_text_widget(button, button->text(), code, capture);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QVariant source = captured(edit, PLACEHOLDER_PROPERTY, edit->placeholderText(), capture);
        if (source.isValid())
            edit->setPlaceholderText(translate(source.toString(), code));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        translate_list(list, code, capture);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        translate_combo(combo, code, capture);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        const QVariant source = captured(spin, SPECIAL_VALUE_PROPERTY, spin->specialValueText(), capture);
        if (source.isValid())
            spin->setSpecialValueText(translate(source.toString(), code));
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        translate_headers(table, code, capture);
    }
}

/// An engine text turned into a pattern: its placeholders match any text, the rest
/// matches itself. The last placeholder takes everything to the end.
struct MessageShape
{
    QRegularExpression pattern;
    // Points into ENGINE_TEXTS, whose entries have to outlive the shapes.
    const EngineText* text;
};

// Built once, on first use, in the order of ENGINE_TEXTS. Leaving escapes aside, "%1: %2" becomes
// "^(?<p1>.*?): (?<p2>.*?)$", so the message "a: b: c" gives "a" and "b: c". A group name can be
// defined only once in a pattern, so an engine text must not repeat a placeholder number.
const std::vector<MessageShape>& message_shapes()
{
    static const std::vector<MessageShape> shapes = [] {
        static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
        std::vector<MessageShape> built;
        for (const EngineText& text : ENGINE_TEXTS) {
            const QString engine = QString::fromUtf8(text.engine);
            QString pattern = QStringLiteral("^");
            qsizetype at = 0;
            for (auto it = placeholder.globalMatch(engine); it.hasNext();) {
                const auto match = it.next();
                // The fixed text before a placeholder is escaped, so that dots or brackets in it
                // stand for themselves.
                pattern += QRegularExpression::escape(engine.mid(at, match.capturedStart() - at));
                pattern += QStringLiteral("(?<p%1>.*?)").arg(match.captured(1));
                at = match.capturedEnd();
            }
            pattern += QRegularExpression::escape(engine.mid(at)) + QStringLiteral("$");
            // The option lets a placeholder span line breaks, for values of more than one line.
            built.push_back({QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), &text});
        }
        return built;
    }();
    return shapes;
}

// A code other than "en" and "pt" gets the Spanish wording, in line with translate, which leaves
// the Spanish text as it is.
const char* wording(const EngineText& text, const QString& code)
{
    if (code == QLatin1String("en"))
        return text.en;
    if (code == QLatin1String("pt"))
        return text.pt;
    return text.es;
}

QSettings language_settings()
{
    return QSettings(QString::fromUtf8(ORG_NAME), QString::fromUtf8(APP_NAME));
}

} // namespace

// Null means that no table is needed: the keys are Spanish already, so Spanish and unknown codes
// use the text itself.
const QHash<QString, QString>* table_for(const QString& code)
{
    if (code == QLatin1String("en"))
        return &EN;
    if (code == QLatin1String("pt"))
        return &PT;
    return nullptr;
}

QString translate(const QString& text, const QString& code)
{
    const QHash<QString, QString>* table = table_for(code);
    if (table == nullptr)
        return text;
    const QString whole = translate_line(text, *table);
    // A text of several lines may have an entry as a whole, and that one is preferred. Otherwise
    // each line is looked up alone, so lines with an entry are translated and the others stay.
    // Without a line break there is nothing left to try.
    if (whole != text || !text.contains(QLatin1Char('\n')))
        return whole;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = translate_line(line, *table);
    return lines.join(QLatin1Char('\n'));
}

// The first pattern that matches wins, so where two engine texts could fit the same message, the
// more specific one must come earlier in ENGINE_TEXTS. A known message is reworded for Spanish
// too, as the engine's wording is not the Spanish one by itself. An unknown message is returned
// unchanged.
QString translate_message(const QString& message, const QString& code)
{
    for (const MessageShape& shape : message_shapes()) {
        const auto match = shape.pattern.match(message);
        if (!match.hasMatch())
            continue;
        QStringList args;
        for (int number = 1; number <= 9; ++number) {
            const QString name = QStringLiteral("p%1").arg(number);
            // Stops at the first missing number, so placeholders have to be numbered from 1
            // without a gap for all of them to be collected.
            if (!shape.pattern.namedCaptureGroups().contains(name))
                break;
            args << match.captured(name);
        }
        return fill_args(QString::fromUtf8(wording(*shape.text, code)), args);
    }
    return message;
}

QString tr_message(const QString& message)
{
    return translate_message(message, current_language());
}

// Fills "%1" to "%9" in a single pass and does not look again at what it has put in. With "%1 →
// %2" and the values "a%2" and "b" the result is "a%2 → b"; chained arg() calls would replace the
// marker inside the first value and give "ab → b".
QString fill_args(const QString& text, const QStringList& args)
{
    QString filled;
    filled.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('%') && at + 1 < text.size() && text.at(at + 1) >= QLatin1Char('1') &&
            text.at(at + 1) <= QLatin1Char('9')) {
            const int index = text.at(at + 1).digitValue() - 1;
            // A marker without a value stays in the text. Only one digit is read, so "%10" is the
            // first value followed by a zero.
            if (index < args.size()) {
                filled += args.at(index);
                ++at;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

void show_source_text(QLabel* label, const QString& source, const QStringList& args)
{
    // Removed because rendered prefers a message to a source: an engine text shown earlier would
    // otherwise come back.
    label->setProperty(MESSAGE_PROPERTY, QVariant());
    label->setProperty(NUMBER_PROPERTY, QVariant());
    label->setProperty(SOURCE_PROPERTY, source);
    label->setProperty(ARGS_PROPERTY, args.isEmpty() ? QVariant() : QVariant(args));
    label->setText(rendered(label, current_language()));
}

// Counterpart of show_source_text for messages from the engine. It stores the message as received,
// so that each later pass matches it afresh instead of translating a translation.
void show_engine_text(QLabel* label, const QString& message)
{
    label->setProperty(NUMBER_PROPERTY, QVariant());
    label->setProperty(ARGS_PROPERTY, QVariant());
    label->setProperty(SOURCE_PROPERTY, QVariant());
    label->setProperty(MESSAGE_PROPERTY, message);
    label->setText(rendered(label, current_language()));
}

// The source is recorded for later passes, which redo tool tips on buttons and on labels without a
// picture.
void show_source_tooltip(QWidget* widget, const QString& source)
{
    widget->setProperty(TOOLTIP_PROPERTY, source);
    widget->setToolTip(tr(source));
}

// Later passes render the name from this source without comparing it to the current one, so a name
// set directly on the widget afterwards would be overwritten.
void show_source_name(QWidget* widget, const QString& source)
{
    widget->setProperty(ACCESSIBLE_NAME_PROPERTY, source);
    widget->setAccessibleName(tr(source));
}

void show_source_description(QWidget* widget, const QString& source)
{
    widget->setProperty(DESCRIPTION_PROPERTY, source);
    widget->setAccessibleDescription(tr(source));
}

void show_source_text(QAbstractButton* button, const QString& source)
{
    button->setProperty(SOURCE_PROPERTY, source);
    button->setProperty(NUMBER_PROPERTY, QVariant());
    button->setProperty(ARGS_PROPERTY, QVariant());
    button->setText(tr(source));
}

// For text that is data, such as a name. With all four properties gone, a pass that no longer
// captures finds no source and leaves the label alone.
void show_verbatim_text(QLabel* label, const QString& text)
{
    for (const char* property : {SOURCE_PROPERTY, NUMBER_PROPERTY, ARGS_PROPERTY, MESSAGE_PROPERTY})
        label->setProperty(property, QVariant());
    label->setText(text);
}

QString tr(const QString& text)
{
    return translate(text, current_language());
}

// Reads the settings on each call, so a saved change takes effect with the next translation.
// Spanish is the answer both when nothing is saved and when the settings cannot be read.
QString current_language()
{
    QSettings settings = language_settings();
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("es");
    return settings.value(QLatin1String(LANGUAGE_SETTING), QStringLiteral("es")).toString();
}

// Only stores the code: open widgets change through translate_tree and apply_language. If the
// settings are not writable, nothing is stored and current_language keeps giving the earlier
// value.
void save_language(const QString& code)
{
    QSettings settings = language_settings();
    if (!settings.isWritable())
        return;
    settings.setValue(QLatin1String(LANGUAGE_SETTING), code);
}

// The first call on a root records the texts it finds as sources, so it must come while the
// widgets still show their Spanish texts. Widgets added under the root later are not captured and
// need one of the show functions to follow the language.
void translate_tree(QWidget* root, const QString& code)
{
    if (root == nullptr)
        return;
    // Has to be read before the property is set on the next statement, or no pass would ever
    // capture.
    const bool capture = !root->property(CAPTURED_PROPERTY).isValid();
    // Holds the language of the capturing pass; only its presence matters.
    root->setProperty(CAPTURED_PROPERTY, code);
    translate_widget(root, code, capture);
    for (QWidget* child : root->findChildren<QWidget*>())
        translate_widget(child, code, capture);
    // A main window's title is composed anew from the name and the translated slogan, so it needs
    // no recorded source.
    if (qobject_cast<QMainWindow*>(root) != nullptr) {
        root->setWindowTitle(QString::fromUtf8(APP_NAME) + QStringLiteral(" · ") +
                             translate(QString::fromUtf8(APP_SLOGAN), code));
    }
}

void apply_language(const QString& code)
{
    // Qt's own texts: Spanish and Portuguese from the system's translations, English as
    // Qt writes them.
    static QTranslator* qt_texts = nullptr;
    // The previous translator is taken out before another is loaded, so at most one from here is
    // installed at a time and its texts do not linger behind those of the new language.
    if (qt_texts != nullptr) {
        QCoreApplication::removeTranslator(qt_texts);
        delete qt_texts;
        qt_texts = nullptr;
    }
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList names;
    if (code == QLatin1String("es"))
        names << QStringLiteral("qtbase_es");
    else if (code == QLatin1String("pt"))
        names << QStringLiteral("qtbase_pt_BR") << QStringLiteral("qtbase_pt_PT") << QStringLiteral("qtbase_pt");
    // The first file that loads is used, so for Portuguese the Brazilian texts come before the
    // European ones. If none loads, qt_texts stays null and Qt shows its own English texts.
    for (const QString& name : names) {
        auto* translator = new QTranslator;
        if (translator->load(name, dir)) {
            QCoreApplication::installTranslator(translator);
            qt_texts = translator;
            break;
        }
        delete translator;
    }
    if (qApp == nullptr)
        return;
    // Told at once, not when the posted notice arrives, so the window is whole on return.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Reaches handlers such as HistoryPanel::changeEvent, which fetch their texts through tr
        // and so use the saved language, not the code passed here.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

} // namespace brisolt
