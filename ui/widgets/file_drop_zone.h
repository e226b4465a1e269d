#pragma once

#include <filesystem>

#include <QFrame>

#include "ui/path_list.h"

class QLabel;
class QPushButton;

namespace brisolt {

/// The card through which the user hands files to the program: local files and folders
/// dropped from a file manager, or chosen with its two buttons. It keeps no list of its
/// own; it announces what it received as engine paths. GUI thread only.
class FileDropZone : public QFrame
{
    Q_OBJECT

public:
    explicit FileDropZone(QWidget* parent = nullptr);

    /// Replaces the main line of text.
    void set_text(const QString& text);

    // Children, owned through the Qt parent chain.
    QLabel* icon_label = nullptr;
    QLabel* text_label = nullptr;
    QLabel* hint_label = nullptr;
    QPushButton* choose_btn = nullptr;
    QPushButton* choose_folder_btn = nullptr;

    /// The style sheet that marks a drag hovering over the zone.
    static const char* const HIGHLIGHT_STYLE;

Q_SIGNALS:
    /// Files chosen in the dialog, or dropped paths that are not a single folder (folders
    /// and files alike, in drop order; keeping only regular files is the receiver's task).
    void filesSelected(const brisolt::PathList& paths);
    /// A folder chosen in the folder dialog, or the one path of a drop that is a folder.
    void folderSelected(const std::filesystem::path& folder);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void _build();
    void _choose_files();
    void _choose_folder();
    void _emit_dropped(const PathList& paths);
};

} // namespace brisolt
