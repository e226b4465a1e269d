#pragma once

#include <filesystem>
#include <vector>

#include <QFrame>

#include "engine/operation_model.h"

class QLabel;
class QVBoxLayout;
class QWidget;

namespace brisolt {

class FileRow;

/// The card that shows what a rename or organize run would do: one FileRow per
/// (original path, new path) pair, at most MAX_VISIBLE_ROWS of them, and a count of
/// all pairs. It only displays; rows are rebuilt on every refill. GUI thread only.
class OperationPreview : public QFrame
{
    Q_OBJECT

public:
    static constexpr int MAX_VISIBLE_ROWS = 200;

    explicit OperationPreview(QWidget* parent = nullptr);

    /// Shows the pairs in the order given, replacing whatever was shown.
    void set_preview(const PathPairs& operations);
    /// Removes every row (deferred deletion) and empties the count text; keeps the title.
    void clear();
    void set_title(const QString& title);

    /// The rows shown now, in display order (owned by list_container).
    const std::vector<FileRow*>& rows() const { return _rows; }

    // Children, owned through the Qt parent chain.
    QLabel* title_label = nullptr;
    QLabel* count_label = nullptr;
    QWidget* list_container = nullptr;
    QVBoxLayout* list_layout = nullptr;

Q_SIGNALS:
    /// A row's "✕" was clicked; carries that row's original path.
    void removeRequested(const std::filesystem::path& file_path);

private:
    void _build();
    void _add_row(const PathPair& pair);

    std::vector<FileRow*> _rows;
};

} // namespace brisolt
