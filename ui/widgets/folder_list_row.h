#pragma once

#include <QObject>
#include <QString>

#include "ui/path_list.h"

class QBoxLayout;
class QPushButton;
class QWidget;

namespace brisolt {

class ElidingLabel;

/// The Spanish source texts of one FolderListRow.
struct FolderListTexts
{
    const char* label;              // "Carpetas de referencia:"
    const char* add_description;    // what the folders added here do
    const char* remove_name;        // the accessible name of the remove button
    const char* remove_description; // what the remove button does
    const char* dialog_caption;     // the folder dialog's caption
    const char* settings_key;       // where the folders are remembered, under the section
};

/// One line of a settings card listing folders the user chose: a label, the folders
/// ("; " between them, shortened at the end, all of them in the tool tip; "Ninguna" when
/// there are none), "Añadir carpeta…" and a "Quitar" button whose menu takes one out.
/// The folders are remembered byte for byte under the section's settings. GUI thread only.
class FolderListRow : public QObject
{
    Q_OBJECT

public:
    /// Builds the row's widgets as children of `parent` into `row`, and recalls the folders
    /// remembered for `section`.
    FolderListRow(const QString& section, const FolderListTexts& texts, QWidget* parent, QBoxLayout* row);

    const PathList& folders() const { return _folders; }
    /// Replaces the folders, shows and remembers them, and says so with foldersChanged.
    void set_folders(const PathList& folders);

    ElidingLabel* list_label = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* remove_btn = nullptr;

Q_SIGNALS:
    void foldersChanged();

private:
    void _add_folder();
    void _remove_folder(std::size_t index);

    QString _section;
    FolderListTexts _texts;
    QWidget* _parent;
    PathList _folders;
};

} // namespace brisolt
