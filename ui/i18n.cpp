#include "ui/i18n.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include "ui/app_info.h"

namespace brisolt {
namespace {

constexpr const char* SOURCE_PROPERTY = "i18n_source";
constexpr const char* TOOLTIP_PROPERTY = "i18n_tooltip";
constexpr const char* PLACEHOLDER_PROPERTY = "i18n_placeholder";
constexpr const char* SPECIAL_VALUE_PROPERTY = "i18n_special_value";
constexpr const char* NUMBER_PROPERTY = "i18n_number";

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

/// The value kept in a capture property, storing `current` there on first sight.
QString captured(QWidget* widget, const char* property, const QString& current)
{
    const QVariant source = widget->property(property);
    if (source.isValid())
        return source.toString();
    widget->setProperty(property, current);
    return current;
}

void translate_text_widget(QWidget* widget, const QString& text, const QString& code)
{
    const QString tooltip = translate(captured(widget, TOOLTIP_PROPERTY, widget->toolTip()), code);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QString translated = translate(captured(widget, SOURCE_PROPERTY, text), code);
        if (const QVariant number = widget->property(NUMBER_PROPERTY); number.isValid())
            translated = translated.arg(number.toLongLong());
        label->setText(translated);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(translate(captured(widget, SOURCE_PROPERTY, text), code));
    widget->setToolTip(tooltip);
}

void translate_list(QListWidget* list, const QString& code)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!item->data(I18N_ITEM_ROLE).isValid())
            item->setData(I18N_ITEM_ROLE, item->text());
        item->setText(translate(item->data(I18N_ITEM_ROLE).toString(), code));
    }
}

void translate_combo(QComboBox* combo, const QString& code)
{
    for (int index = 0; index < combo->count(); ++index) {
        if (!combo->itemData(index, I18N_ITEM_ROLE).isValid())
            combo->setItemData(index, combo->itemText(index), I18N_ITEM_ROLE);
        combo->setItemText(index, translate(combo->itemData(index, I18N_ITEM_ROLE).toString(), code));
    }
}

void translate_headers(QTableWidget* table, const QString& code)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        QTableWidgetItem* item = table->horizontalHeaderItem(column);
        if (item == nullptr)
            continue;
        if (!item->data(I18N_ITEM_ROLE).isValid())
            item->setData(I18N_ITEM_ROLE, item->text());
        item->setText(translate(item->data(I18N_ITEM_ROLE).toString(), code));
    }
}

void translate_widget(QWidget* widget, const QString& code)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Image labels (the logo) keep their pixmap and take no source.
        if (!label->pixmap().isNull())
            return;
        translate_text_widget(label, label->text(), code);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        translate_text_widget(button, button->text(), code);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setPlaceholderText(translate(captured(edit, PLACEHOLDER_PROPERTY, edit->placeholderText()), code));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        translate_list(list, code);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        translate_combo(combo, code);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        spin->setSpecialValueText(translate(captured(spin, SPECIAL_VALUE_PROPERTY, spin->specialValueText()), code));
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        translate_headers(table, code);
    }
}

QSettings language_settings()
{
    return QSettings(QString::fromUtf8(ORG_NAME), QString::fromUtf8(APP_NAME));
}

} // namespace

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
    if (whole != text || !text.contains(QLatin1Char('\n')))
        return whole;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = translate_line(line, *table);
    return lines.join(QLatin1Char('\n'));
}

QString tr(const QString& text)
{
    return translate(text, current_language());
}

QString current_language()
{
    QSettings settings = language_settings();
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("es");
    return settings.value(QLatin1String(LANGUAGE_SETTING), QStringLiteral("es")).toString();
}

void save_language(const QString& code)
{
    QSettings settings = language_settings();
    if (!settings.isWritable())
        return;
    settings.setValue(QLatin1String(LANGUAGE_SETTING), code);
}

void translate_tree(QWidget* root, const QString& code)
{
    if (root == nullptr)
        return;
    translate_widget(root, code);
    for (QWidget* child : root->findChildren<QWidget*>())
        translate_widget(child, code);
    if (qobject_cast<QMainWindow*>(root) != nullptr) {
        root->setWindowTitle(QString::fromUtf8(APP_NAME) + QStringLiteral(" · ") +
                             translate(QString::fromUtf8(APP_SLOGAN), code));
    }
}

} // namespace brisolt
