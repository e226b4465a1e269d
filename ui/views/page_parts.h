#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include <QList>
#include <QString>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace brisolt {

class LiveScanPanel;

/// Building blocks shared by the pages of the sections. GUI thread only;
/// every widget made here is owned by the parent it is given.

/// The value of a text-less size bar of range 0 to 1000: size ÷ largest × 1000 in double
/// precision, truncated; 0 when largest is 0.
int size_bar_value(std::int64_t size, std::int64_t largest);

/// A QProgressBar of range 0 to 1000 without text, showing size_bar_value(size, largest).
QProgressBar* make_size_bar(std::int64_t size, std::int64_t largest, QWidget* parent);

/// A byte count written for people ("1.5 KB").
QString size_text(std::int64_t size_bytes);

/// Text for showing an engine path; stray bytes are marked. Never parsed back.
QString path_text(const std::filesystem::path& path);

/// The layout of a section page (margins 40, 24, 40, 32; spacing 16) holding its subtitle
/// (`muted`, word wrap); the section's title is the window's top bar. The layout sits in a
/// frameless scroll area, the only direct child of `page`, that fills `page`, so a window shorter
/// than the page's minimum scrolls it instead of squeezing it.
QVBoxLayout* make_page(QWidget* page, const QString& subtitle);

/// A QFrame with the `card` role and a vertical layout of the given spacing.
QFrame* make_card(QWidget* parent, int spacing, QVBoxLayout** layout);

/// A hidden results card (spacing 8) that starts with its summary line (bold, 14 px).
QFrame* make_results_card(QWidget* parent, QLabel** summary, QVBoxLayout** layout);

/// A hidden line (red, word wrap) for the count of folders a scan could not open or read,
/// shown under the scan's summary.
QLabel* make_unreadable_note(QWidget* parent);

/// Shows "N carpetas no se pudieron leer" on a note of make_unreadable_note, in the saved
/// language and in any chosen later; hides it when `count` is 0.
void show_unreadable_folders(QLabel* note, std::int64_t count);

/// A row with a stretch and then a primary button, disabled until there is a folder.
QHBoxLayout* make_start_row(QWidget* parent, const QString& text, QPushButton** button);

/// The folder row: a label, a line edit with a placeholder (stretch 1) that takes a typed
/// or pasted path (see accept_typed_folders) and an "Elegir carpeta" button, returned
/// through the two out parameters.
QHBoxLayout* make_folder_row(QWidget* parent, const QString& label, const QString& placeholder, QLineEdit** input,
                             QPushButton** browse);

/// A hidden line under a folder row for what is wrong with a typed folder (object name
/// `fieldError`, word wrap).
QLabel* make_field_error(QWidget* parent);

/// Why `text`, typed into a folder field, names no folder: "La carpeta no existe.",
/// "No es una carpeta." (Spanish source texts); empty when it names one or is empty.
const char* folder_problem(const QString& text);

/// Makes `input` take a typed or pasted folder. When the user ends an edit (Enter or
/// leaving a changed field), `accept` receives the folder the text names, or an empty path
/// when the text is empty or names no folder; in the last case the field takes the
/// `error` role and `error` says why, in the saved language, until the next edit.
void accept_typed_folders(QLineEdit* input, QLabel* error, std::function<void(const std::filesystem::path&)> accept);

/// Clears the error look and text that accept_typed_folders gave a field.
void clear_folder_error(QLineEdit* input, QLabel* error);

/// Gives `labels` (the labels of rows on top of each other) one minimum width, the widest
/// of their texts in any of the interface's languages, so that the fields after them start
/// at the same place in every language and on every page of a stack.
void align_labels(const QList<QLabel*>& labels);

/// A frameless, widget-resizable scroll area whose widget holds a vertical layout with
/// margins 0, the given spacing and a closing stretch.
QScrollArea* make_list_area(QWidget* parent, int spacing, QWidget** container, QVBoxLayout** layout);

/// A list widget that has no parent yet, with a vertical layout (margins 0, the given
/// spacing, a closing stretch). Rows added to it before it is installed cost no layout
/// passes or posted events on a page that is on screen.
QWidget* make_list_widget(int spacing, QVBoxLayout** layout);

/// Puts a list widget into its scroll area; the one it replaces is hidden and scheduled
/// for deletion.
void install_list_widget(QScrollArea* area, QWidget* container);

/// Takes every item but the closing stretch out of a list layout and schedules its widget
/// for deletion.
void clear_list_layout(QVBoxLayout* layout);

/// Inserts a widget into a list layout just before its closing stretch.
void append_to_list(QVBoxLayout* layout, QWidget* widget);

/// One row of a size list: "📄  name" (the full path as tooltip, stretch 2), a size bar
/// (maximum width bar_width, stretch 1) and the size (minimum width size_width, right).
QFrame* make_size_row(const std::filesystem::path& path, std::int64_t size, std::int64_t largest, int bar_width,
                      int size_width, QWidget* parent);

/// The folder a folder chooser returned, as an engine path (the dialog's text is the
/// platform's local-file name, which keeps every byte).
std::filesystem::path chosen_folder_path(const QString& chosen);

} // namespace brisolt
