/*
 * Keeps one list of files and switches between a page that receives files and an editor that
 * previews a batch on them. Dropped files, chosen files and the files of a folder all pass through
 * add_files(), which replaces the list, shows the editor and asks the section for a preview.
 * Removals and moves put a changed copy in the list's place, because shared_files() hands the list
 * to readers on other threads. The apply button depends on two flags, the section's readiness and
 * the window's block. Changes that arrive while the editor is busy put off their preview until it
 * is enabled again.
 */
#include "ui/views/file_batch_page.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/platform/path_equality.h"
#include "ui/i18n.h"
#include "ui/views/file_selection.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/operation_preview.h"

namespace brisolt {

FileBatchPage::FileBatchPage(const QString& subtitle, HandOffTargets targets, QWidget* parent)
    : QWidget(parent), _targets(std::move(targets))
{
    QVBoxLayout* column = make_page(this, subtitle);
    stack = new QStackedWidget(this);
    // The first widget added to a stack becomes the current one, so the page starts here.
    stack->addWidget(_build_drop_page());
    editor_page = new QWidget();
    _editor_rows = new QVBoxLayout(editor_page);
    _editor_rows->setSpacing(12);
    stack->addWidget(editor_page);
    column->addWidget(stack, 1);
}

QWidget* FileBatchPage::_build_drop_page()
{
    drop_page = new QWidget();
    auto* layout = new QVBoxLayout(drop_page);
    layout->setAlignment(Qt::AlignCenter);
    drop_zone = new FileDropZone(drop_page);
    layout->addWidget(drop_zone);
    connect(drop_zone, &FileDropZone::filesSelected, this, &FileBatchPage::add_files);
    connect(drop_zone, &FileDropZone::folderSelected, this,
            [this](const std::filesystem::path& folder) { add_files(regular_files_in(folder)); });
    return drop_page;
}

// Must run before the page is used: set_blocked(), set_apply_ready() and show_drop_page() use the
// widgets made here without a null test.
void FileBatchPage::finish_editor(const QString& apply_text)
{
    preview = new OperationPreview();
    preview->set_title(QStringLiteral("Vista previa"));
    _editor_rows->addWidget(preview, 1);

    validation_label = new QLabel();
    validation_label->setStyleSheet(QStringLiteral("color: #b42318; font-size: 12px;"));
    validation_label->setWordWrap(true);
    validation_label->hide();
    _editor_rows->addWidget(validation_label);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    clear_btn = new QPushButton(QStringLiteral("Limpiar"));
    add_btn = new QPushButton(QStringLiteral("Elegir archivos"));
    apply_btn = new QPushButton(apply_text);
    apply_btn->setProperty("primary", true);
    // Needs both buttons to exist. With the flags' initial values, apply starts disabled and add
    // enabled.
    _update_start_buttons();
    for (QPushButton* button : {clear_btn, add_btn, apply_btn})
        buttons->addWidget(button);
    _editor_rows->addLayout(buttons);

    // Ctrl+Enter applies from anywhere in the editor, as the button would: only when the
    // button is enabled, so never while the page is busy or the settings are not valid.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, editor_page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (apply_btn->isEnabled())
                apply_btn->click();
        });
    }
    connect(preview, &OperationPreview::removeRequested, this, &FileBatchPage::_remove_file);
    connect(preview, &OperationPreview::menuRequested, this, &FileBatchPage::_show_menu);
    // clear() is virtual, so a section's override runs from this button too.
    connect(clear_btn, &QPushButton::clicked, this, &FileBatchPage::clear);
    connect(add_btn, &QPushButton::clicked, this, &FileBatchPage::_choose_files);
}

void FileBatchPage::add_files(const PathList& files)
{
    PathList kept = regular_files(files);
    if (kept.empty())
        return;
    _files = std::make_shared<const PathList>(std::move(kept));
    stack->setCurrentWidget(editor_page);
    if (QWidget* setting = first_setting())
        setting->setFocus(Qt::OtherFocusReason);
    // Emitted before the preview is computed, so directly connected slots run ahead of it.
    Q_EMIT filesSelected(*_files);
    recompute_preview();
}

void FileBatchPage::set_busy(bool busy)
{
    editor_page->setEnabled(!busy);
    // Makes up for the previews that relocate_files() and remove_files() skip while busy. The list
    // may be empty by now, so recompute_preview() has to cope with that.
    if (!busy)
        recompute_preview();
}

void FileBatchPage::set_blocked(bool blocked)
{
    _blocked = blocked;
    _update_start_buttons();
}

void FileBatchPage::set_apply_ready(bool ready)
{
    _apply_ready = ready;
    _update_start_buttons();
}

void FileBatchPage::_update_start_buttons()
{
    apply_btn->setEnabled(_apply_ready && !_blocked);
    add_btn->setEnabled(!_blocked);
}

// Looks each file up once, so chains are not followed: with the pairs A to B and B to C, a listed
// A becomes B and a listed B becomes C. If two pairs start at the same path, the later one counts.
void FileBatchPage::relocate_files(const PathPairs& moves)
{
    if (moves.empty() || _files->empty())
        return;
    std::unordered_map<std::filesystem::path, std::filesystem::path, PathHash, PathEqual> now;
    now.reserve(moves.size());
    for (const auto& [before, after] : moves)
        now.insert_or_assign(before, after);
    PathList relocated = *_files;
    bool changed = false;
    for (std::filesystem::path& file : relocated) {
        const auto found = now.find(file);
        if (found == now.end())
            continue;
        file = found->second;
        changed = true;
    }
    if (!changed)
        return;
    _files = std::make_shared<const PathList>(std::move(relocated));
    if (editor_page->isEnabled())
        recompute_preview();
}

void FileBatchPage::clear()
{
    show_drop_page();
}

void FileBatchPage::show_validation(const char* text)
{
    set_source_text(validation_label, QString::fromUtf8(text));
    validation_label->show();
}

void FileBatchPage::hide_validation()
{
    validation_label->hide();
    set_source_text(validation_label, QString());
}

// Does not call recompute_preview(), so it empties the preview and withdraws the readiness itself;
// otherwise apply could stay enabled with no files.
void FileBatchPage::show_drop_page()
{
    _files = std::make_shared<const PathList>();
    preview->clear();
    set_apply_ready(false);
    validation_label->hide();
    stack->setCurrentWidget(drop_page);
}

void FileBatchPage::_choose_files()
{
    const QStringList chosen = file_dialogs().open_files(this, brisolt::tr(QStringLiteral("Elegir archivos")));
    if (!chosen.isEmpty())
        add_files(paths_from_local_files(chosen));
}

void FileBatchPage::_show_menu(const std::filesystem::path& file, const QPoint& global_pos)
{
    // The handler captures its own copy of this one-file list, so it does not depend on the
    // reference passed in.
    const PathList files{file};
    popup_file_menu(
        files, _targets, _blocked, [this, files](HandOff target) { Q_EMIT handOffRequested(files, target); }, this,
        global_pos);
}

void FileBatchPage::remove_files(const PathList& removed)
{
    if (_files->empty())
        return;
    const PathSet gone(removed.begin(), removed.end());
    PathList remaining;
    std::copy_if(_files->begin(), _files->end(), std::back_inserter(remaining),
                 [&gone](const std::filesystem::path& file) { return gone.count(file) == 0; });
    // Equal sizes mean that none of the paths was listed, so the list and the preview stay as they
    // are.
    if (remaining.size() == _files->size())
        return;
    _files = std::make_shared<const PathList>(std::move(remaining));
    if (_files->empty())
        show_drop_page();
    else if (editor_page->isEnabled())
        recompute_preview();
}

// Unlike remove_files(), this does not test for a busy page: the request comes from the preview,
// which is disabled together with the editor page.
void FileBatchPage::_remove_file(const std::filesystem::path& file)
{
    PathList remaining = *_files;
    if (!remove_path(remaining, file))
        return;
    _files = std::make_shared<const PathList>(std::move(remaining));
    // Removing the last file leaves nothing to preview; the section's settings stay.
    if (_files->empty())
        show_drop_page();
    else
        recompute_preview();
}

} // namespace brisolt
