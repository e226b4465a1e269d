#pragma once

#include <cstdint>
#include <vector>

#include <QFrame>
#include <QList>

#include "ui/path_list.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace brisolt {

struct DuplicateGroup;

/// One group of identical files on the Duplicates page: a header (count and size of each
/// copy, a size bar, the start of the digest) and one check box per file, in the group's
/// order, checked as the page's record of check states says. The widget keeps the engine
/// path of each file beside its box; a box's text is for reading only. A box draws its path
/// shortened in the middle when the row is narrow, the whole path in its tool tip. A file
/// inside a reference folder has its box disabled and unchecked, with a short note beside
/// it. GUI thread only.
class DuplicateGroupWidget : public QFrame
{
    Q_OBJECT

public:
    /// `largest` is the greatest size_bytes among the groups on show, for the size bar;
    /// `checked` holds the starting state of each file's box, in file order; `references`,
    /// when given, which files lie in a reference folder.
    DuplicateGroupWidget(const DuplicateGroup& group, std::int64_t largest, const std::vector<bool>& checked,
                         QWidget* parent = nullptr, const std::vector<bool>* references = nullptr);

    const PathList& files() const { return _files; }
    const QList<QCheckBox*>& boxes() const { return _boxes; }

    QLabel* header_label = nullptr;
    QProgressBar* size_bar = nullptr;
    QLabel* hash_label = nullptr;

private:
    void _build_header(const DuplicateGroup& group, std::int64_t largest);
    void _build_boxes(const std::vector<bool>& checked, const std::vector<bool>* references);
    void _add_reference_box(QCheckBox* box);

    PathList _files;          ///< the engine's paths, parallel to _boxes
    QList<QCheckBox*> _boxes; ///< owned through the Qt parent chain
};

} // namespace brisolt
