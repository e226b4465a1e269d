/*
 * Builds the card for one set of identical files: a header line and, below it, one check box per
 * file. The constructor copies the file list, creates the vertical layout and then runs two build
 * steps that append to it. Check states and reference marks are read once, to set up the boxes;
 * following later changes is left to whoever connects to the boxes.
 */
#include "ui/views/duplicate_group_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "engine/duplicates/duplicates.h"
#include "ui/i18n.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/path_check_box.h"

namespace brisolt {
namespace {

constexpr int HASH_PREFIX_LENGTH = 12;

} // namespace

DuplicateGroupWidget::DuplicateGroupWidget(const DuplicateGroup& group, std::int64_t largest,
                                           const std::vector<bool>& checked, QWidget* parent,
                                           const std::vector<bool>* references)
    : QFrame(parent), _files(group.files)
{
    // The look comes from the page's sheet for this object name; a sheet without a
    // selector set here would also draw a border around every label and box inside.
    setObjectName(QStringLiteral("duplicateGroup"));
    // Must exist before the build steps run, since they reach it through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    _build_header(group, largest);
    _build_boxes(checked, references);
}

void DuplicateGroupWidget::_build_header(const DuplicateGroup& group, std::int64_t largest)
{
    auto* row = new QHBoxLayout;
    header_label = new QLabel(this);
    show_source_text(header_label, QStringLiteral("%1 archivos · %2 cada uno"),
                     {QString::number(static_cast<qulonglong>(group.files.size())), size_text(group.size_bytes)});
    header_label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(header_label);
    size_bar = make_size_bar(group.size_bytes, largest, this);
    size_bar->setFixedWidth(150);
    row->addWidget(size_bar);
    row->addStretch();
    // substr stops at the end of the string, so a digest shorter than 12 characters is shown whole
    // and an empty one does not throw.
    const QString digest = QString::fromStdString(group.hash_value.substr(0, HASH_PREFIX_LENGTH));
    hash_label = new QLabel(QStringLiteral("Hash: ") + digest + QStringLiteral("…"), this);
    hash_label->setObjectName(QStringLiteral("muted"));
    hash_label->setStyleSheet(QStringLiteral("font-size: 11px;"));
    row->addWidget(hash_label);
    // QLayout itself has no addLayout; the cast holds because the constructor installed a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void DuplicateGroupWidget::_build_boxes(const std::vector<bool>& checked, const std::vector<bool>* references)
{
    _boxes.reserve(static_cast<qsizetype>(_files.size()));
    for (std::size_t i = 0; i < _files.size(); ++i) {
        auto* box = new PathCheckBox(path_text(_files[i]), this);
        const bool reference = references && i < references->size() && (*references)[i];
        // A missing entry counts as unchecked, and a reference mark beats a check: checked {0,1,1}
        // with references {0,0,1} leaves only the second box checked.
        box->setChecked(!reference && i < checked.size() && checked[i]);
        if (reference)
            _add_reference_box(box);
        else
            layout()->addWidget(box);
        show_source_description(box, QStringLiteral("Marca esta copia para eliminarla"));
        // Reference boxes are recorded too, so that box i keeps standing for file i.
        _boxes.append(box);
    }
}

void DuplicateGroupWidget::_add_reference_box(QCheckBox* box)
{
    box->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(box, 1);
    auto* note = new QLabel(this);
    show_source_text(note, QStringLiteral("Carpeta de referencia: se conserva"));
    note->setObjectName(QStringLiteral("muted"));
    note->setStyleSheet(QStringLiteral("font-size: 11px;"));
    row->addWidget(note);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

} // namespace brisolt
