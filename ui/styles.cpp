/*
 * Holds the look of the whole application as one string and puts it on the application object. The
 * string is written as adjacent literals that the compiler joins, so a long rule can span two
 * source lines and still be one rule, while newlines inside the literals separate the rules.
 * Widgets opt into a role through an object name or a dynamic property, and the sheet's selectors
 * pick them up without code here touching them. install_app_style registers the font fallbacks for
 * the family the sheet names and then applies the sheet, so both are in place when the first
 * window is styled.
 */
#include "ui/styles.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace brisolt {

// Palette: ink #172033, page #f4f6fa, white surfaces with #dfe4ec borders, muted text
// #68758d, accent teal #087f75 (hover border #07978a, primary hover #076d65),
// danger #b5364a, field error #c7465a.
const char* const APP_QSS =
    "* { font-family: \"Segoe UI\"; font-size: 13px; color: #172033; }\n"
    "QMainWindow, QWidget#appRoot { background: #f4f6fa; }\n"
    ".QFrame#sidebar { background: #172033; border: 0; }\n"
    ".QFrame#topbar { background: #ffffff; border-bottom: 1px solid #dfe4ec; }\n"
    "QLabel#brand { color: #ffffff; font-size: 19px; font-weight: 750; }\n"
    "QLabel#sidebarMuted { color: #aeb8cc; }\n"
    "QLabel#pageTitle { font-size: 23px; font-weight: 750; color: #172033; }\n"
    "QLabel#heroTitle { font-size: 28px; font-weight: 750; color: #172033; }\n"
    "QLabel#sectionTitle { font-size: 16px; font-weight: 700; color: #172033; }\n"
    "QLabel#muted { color: #68758d; }\n"
    "QLabel#eyebrow { color: #087f75; font-size: 11px; font-weight: 750; }\n"
    "QLabel#fieldError { color: #b5364a; font-size: 12px; }\n"
    "QDialog#aboutDialog { background: #f4f6fa; }\n"
    "QFrame[card=\"true\"] { background: #ffffff; border: 1px solid #dfe4ec; border-radius: 14px; }\n"
    "QFrame[soft=\"true\"] { background: #eef7f6; border: 1px solid #c9e8e4; border-radius: 12px; }\n"
    "QPushButton { min-height: 22px; padding: 8px 14px; border-radius: 8px; "
    "border: 1px solid #cfd6e2; background: #ffffff; color: #253047; font-weight: 600; }\n"
    "QPushButton:hover { border-color: #07978a; background: #f2fbfa; }\n"
    "QPushButton:pressed { background: #dff4f1; }\n"
    "QPushButton:disabled { color: #9ca6b8; background: #eef1f5; border-color: #e1e5eb; }\n"
    "QPushButton[primary=\"true\"] { color: #ffffff; background: #087f75; border-color: #087f75; "
    "font-weight: 700; }\n"
    "QPushButton[primary=\"true\"]:hover { background: #076d65; border-color: #076d65; }\n"
    "QPushButton[primary=\"true\"]:disabled { color: #8e9aad; background: #dfe4ea; "
    "border-color: #dfe4ea; }\n"
    "QPushButton[danger=\"true\"] { color: #b5364a; background: #fff7f8; border-color: #f1c9d0; }\n"
    "QPushButton[danger=\"true\"]:disabled { color: #c9a2aa; background: #f4f1f2; border-color: #ebe3e5; }\n"
    "QPushButton[ghost=\"true\"] { background: transparent; border-color: transparent; }\n"
    "QPushButton[ghost=\"true\"]:disabled { color: #b3bbc9; }\n"
    "QPushButton[nav=\"true\"] { color: #bfc8d8; text-align: left; border: 0; "
    "background: transparent; padding: 10px 13px; border-radius: 8px; }\n"
    "QPushButton[nav=\"true\"]:hover { color: #ffffff; background: #222f47; }\n"
    "QPushButton[nav=\"true\"]:checked { color: #ffffff; background: #087f75; }\n"
    "QPushButton[nav=\"true\"]:disabled { color: #56627a; background: transparent; }\n"
    "QPushButton[nav=\"true\"]:checked:disabled { color: #a9c9c5; background: #2c5a5b; }\n"
    "QPushButton[toolCard=\"true\"] { text-align: left; background: #ffffff; "
    "border: 1px solid #dfe4ec; border-radius: 14px; padding: 18px; font-size: 15px; "
    "font-weight: 700; }\n"
    "QPushButton[toolCard=\"true\"]:hover { border-color: #07978a; background: #f5fbfa; }\n"
    "QPushButton[toolCard=\"true\"]:disabled { color: #9ca6b8; background: #f7f8fa; border-color: #e6e9ee; }\n"
    "QLineEdit, QComboBox, QSpinBox { background: #ffffff; border: 1px solid #cfd6e2; border-radius: 8px; "
    "padding: 9px 11px; selection-background-color: #087f75; }\n"
    "QLineEdit:focus, QComboBox:focus, QSpinBox:focus { border: 2px solid #087f75; padding: 8px 10px; }\n"
    "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: #9ca6b8; background: #eef1f5; "
    "border-color: #e1e5eb; }\n"
    "QLineEdit[error=\"true\"] { border: 2px solid #c7465a; background: #fff8f9; padding: 8px 10px; }\n"
    "QSpinBox { padding-right: 26px; }\n"
    "QSpinBox:focus { padding-right: 25px; }\n"
    "QSpinBox::up-button, QSpinBox::down-button { width: 22px; border: 0; background: transparent; }\n"
    "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; margin: 3px 3px 0 0; }\n"
    "QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; margin: 0 3px 3px 0; }\n"
    "QComboBox { combobox-popup: 0; }\n"
    "QComboBox QAbstractItemView { background: #ffffff; border: 1px solid #cfd6e2; outline: 0; "
    "selection-background-color: #e7f5f3; selection-color: #172033; padding: 4px; }\n"
    "QComboBox QAbstractItemView::item { min-height: 28px; padding: 0 8px; border-radius: 6px; }\n"
    "QRadioButton, QCheckBox { spacing: 8px; }\n"
    "QRadioButton:disabled, QCheckBox:disabled { color: #9ca6b8; }\n"
    "QListWidget { background: transparent; border: 0; outline: 0; }\n"
    "QListWidget::item { background: #ffffff; border: 1px solid #dfe4ec; border-radius: 10px; "
    "padding: 10px; margin: 3px; }\n"
    "QListWidget::item:selected { background: #e7f5f3; border-color: #087f75; color: #172033; }\n"
    "QFrame[selectable=\"true\"] { background: transparent; border: 1px solid transparent; border-radius: 6px; }\n"
    "QFrame[selectable=\"true\"][selected=\"true\"] { background: #e7f5f3; border-color: #087f75; }\n"
    "QPushButton::menu-indicator { image: none; width: 0; }\n"
    "QMenu { background: #ffffff; border: 1px solid #cfd6e2; padding: 4px; }\n"
    "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 6px; color: #172033; }\n"
    "QMenu::item:selected { background: #e7f5f3; }\n"
    "QMenu::item:disabled { color: #9ca6b8; }\n"
    "QMenu::separator { height: 1px; background: #dfe4ec; margin: 4px 6px; }\n"
    "QScrollArea { background: transparent; border: 0; }\n"
    "QScrollArea > QWidget > QWidget { background: transparent; }\n"
    "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; border: 0; }\n"
    "QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; border: 0; }\n"
    "QScrollBar::handle { background: #c3cad6; border-radius: 4px; }\n"
    "QScrollBar::handle:hover { background: #98a3b5; }\n"
    "QScrollBar::handle:vertical { min-height: 32px; }\n"
    "QScrollBar::handle:horizontal { min-width: 32px; }\n"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; }\n"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"
    "QProgressBar { background: #e4e9f0; border: 0; border-radius: 5px; min-height: 9px; "
    "max-height: 9px; }\n"
    "QProgressBar::chunk { background: #087f75; border-radius: 5px; }\n"
    "QToolTip { color: #ffffff; background: #172033; border: 0; padding: 6px; }";

} // namespace brisolt

namespace brisolt {

// The sheet asks for its font family in the universal rule, so one substitution entry covers the
// text that rule reaches. Qt turns to the substitutes, in list order, when the requested family is
// missing; on a system that has Segoe UI the list changes nothing. For example, with neither Segoe
// UI nor Selawik installed but with Noto Sans and Liberation Sans present, text is drawn in Noto
// Sans. The name given here must stay the same as the sheet's font-family: change one alone and
// the fallbacks no longer apply to the text.
void install_app_style(QApplication& app)
{
    // Families of similar width, in order of likeness; the last is present wherever
    // DejaVu is.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                               {QStringLiteral("Selawik"), QStringLiteral("Noto Sans"), QStringLiteral("Open Sans"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    // A sheet set on a widget itself wins over this one, so pages can still adjust a single label.
    // Borders and paddings are balanced: a line edit goes from a 1px border plus 9px padding to
    // 2px plus 8px on focus, 10px both times, so its text does not move. The spin box has a focus
    // rule of its own because the shared one would set its right padding to 10px; 1 + 26 and 2 +
    // 25 both give 27px. The error rule follows the focus rule with equal specificity, so a
    // focused field in error keeps the red border.
    app.setStyleSheet(QString::fromUtf8(APP_QSS));
}

} // namespace brisolt
