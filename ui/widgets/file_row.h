#pragma once

#include <filesystem>
#include <optional>

#include <QFrame>

#include "ui/path_list.h"

class QContextMenuEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace brisolt {

/// One file of a preview: its name and folder and, beside an arrow, its new name and
/// folder when it was built with a new path. GUI thread only.
class FileRow : public QFrame
{
    Q_OBJECT

public:
    explicit FileRow(std::filesystem::path file_path, std::optional<std::filesystem::path> new_path = std::nullopt,
                     QWidget* parent = nullptr);

    /// Records a new path; a row built with a new column shows its name and folder there.
    /// A row built without one does not grow one.
    void update_new_path(const std::filesystem::path& new_path);

    /// Shows, where a new name would be, why the file will not be changed (plain text, as
    /// given). For a row built without a new path.
    void show_refusal(const QString& reason);
    /// Shows an engine remark on the row (how the file was placed, a value taken from
    /// elsewhere), muted, before the remove button, in the window's language.
    void show_note(const QString& note);

    const std::filesystem::path& file_path() const { return _file_path; }
    const std::optional<std::filesystem::path>& new_path() const { return _new_path; }

    // Children, owned through the Qt parent chain; the two new-path labels are null
    // on a row built without a new path.
    QLabel* icon_label = nullptr;
    QLabel* name_label = nullptr;
    QLabel* path_label = nullptr;
    QLabel* new_name_label = nullptr;
    QLabel* new_path_label = nullptr;
    QLabel* refusal_label = nullptr; ///< null until show_refusal()
    QLabel* note_label = nullptr;    ///< null until show_note()
    QPushButton* remove_btn = nullptr;

Q_SIGNALS:
    /// The user clicked "✕"; carries this row's original path.
    void removeRequested(const std::filesystem::path& file_path);
    /// A context menu was asked for on the row, at `global_pos`; carries its original path.
    void menuRequested(const std::filesystem::path& file_path, const QPoint& global_pos);

protected:
    /// Keeps the refusal's tool tip in the language of its label.
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void _build();
    void _build_new_column(QHBoxLayout* row);

    std::filesystem::path _file_path;
    std::optional<std::filesystem::path> _new_path;
};

} // namespace brisolt
