/*
 * Turns two kinds of input, drops and the two buttons, into the same two signals, one for files
 * and one for a folder. A drag is accepted on entry only if it carries URLs, and the highlight set
 * then is cleared when the drag leaves or drops. Dropped URLs are reduced to existing paths before
 * the choice of signal is made; the buttons go through the replaceable dialogs of file_dialogs().
 */
#include "ui/widgets/file_drop_zone.h"

#include <system_error>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/widgets/file_dialogs.h"

namespace brisolt {

// Scoped to the zone itself: an unscoped sheet would also draw the dashed border around
// every label and button inside the card.
const char* const FileDropZone::HIGHLIGHT_STYLE =
    "brisolt--FileDropZone { border: 2px dashed #087f75; background: #f5fbfa; }";

namespace {

/// The dropped URLs that name existing local paths (links followed), in drop order.
PathList existing_local_paths(const QList<QUrl>& urls)
{
    PathList paths;
    for (const QUrl& url : urls) {
        std::filesystem::path path = path_from_url(url);
        // With an error code, exists() reports a failure instead of throwing into Qt's event
        // handling. A path that cannot be checked is left out like a missing one.
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error))
            paths.push_back(std::move(path));
    }
    return paths;
}

// Answers false when the path cannot be examined, so such a path is announced as a file.
bool is_folder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

FileDropZone::FileDropZone(QWidget* parent) : QFrame(parent)
{
    // Qt sends drag and drop events only to widgets that accept drops, so the three handlers below
    // depend on this.
    setAcceptDrops(true);
    setMinimumHeight(180);
    setProperty("card", true);
    _build();
}

void FileDropZone::_build()
{
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);

    icon_label = new QLabel(QStringLiteral("📁"), this);
    icon_label->setAlignment(Qt::AlignCenter);
    icon_label->setStyleSheet(QStringLiteral("font-size: 48px;"));
    text_label = new QLabel(QStringLiteral("Arrastra archivos aquí"), this);
    text_label->setObjectName(QStringLiteral("muted"));
    text_label->setAlignment(Qt::AlignCenter);
    text_label->setWordWrap(true);
    hint_label = new QLabel(QStringLiteral("o"), this);
    hint_label->setObjectName(QStringLiteral("muted"));
    hint_label->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_label);
    column->addWidget(text_label);
    column->addWidget(hint_label);

    auto* buttons = new QHBoxLayout();
    buttons->setAlignment(Qt::AlignCenter);
    choose_btn = new QPushButton(QStringLiteral("Elegir archivos"), this);
    choose_folder_btn = new QPushButton(QStringLiteral("Elegir carpeta"), this);
    show_source_description(choose_folder_btn, QStringLiteral("Toma los archivos que hay dentro de una carpeta"));
    buttons->addWidget(choose_btn);
    buttons->addWidget(choose_folder_btn);
    column->addLayout(buttons);

    connect(choose_btn, &QPushButton::clicked, this, &FileDropZone::_choose_files);
    connect(choose_folder_btn, &QPushButton::clicked, this, &FileDropZone::_choose_folder);
}

void FileDropZone::set_text(const QString& text)
{
    text_label->setText(text);
}

void FileDropZone::_choose_files()
{
    // The qualified name is needed: inside this class a plain tr would find QObject::tr first.
    const QStringList chosen = file_dialogs().open_files(this, brisolt::tr(QStringLiteral("Elegir archivos")));
    if (!chosen.isEmpty())
        Q_EMIT filesSelected(paths_from_local_files(chosen));
}

void FileDropZone::_choose_folder()
{
    const QString folder = file_dialogs().existing_directory(this, brisolt::tr(QStringLiteral("Elegir carpeta")));
    // A cancelled dialog gives an empty text and emits nothing, so receivers never see an empty
    // folder path from here.
    if (!folder.isEmpty())
        Q_EMIT folderSelected(path_from_local_file(folder));
}

void FileDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Accepting the entry is what makes Qt deliver the later leave or drop event. A drag without
    // URLs is turned away before the highlight appears.
    event->acceptProposedAction();
    setStyleSheet(QString::fromLatin1(HIGHLIGHT_STYLE));
}

void FileDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setStyleSheet(QString());
    QFrame::dragLeaveEvent(event);
}

void FileDropZone::dropEvent(QDropEvent* event)
{
    // A drag ends in either a leave or a drop, not both, so the highlight has to be cleared here
    // as well.
    setStyleSheet(QString());
    if (event->mimeData()->hasUrls())
        _emit_dropped(existing_local_paths(event->mimeData()->urls()));
    event->acceptProposedAction();
}

void FileDropZone::_emit_dropped(const PathList& paths)
{
    // A drop whose paths were all filtered out emits no signal.
    if (paths.empty())
        return;
    // The count is taken after filtering. One folder alone goes out as folderSelected; a folder
    // with a file goes out as filesSelected with both; a folder with a path that no longer exists
    // counts as one folder.
    if (paths.size() == 1 && is_folder(paths.front()))
        Q_EMIT folderSelected(paths.front());
    else
        Q_EMIT filesSelected(paths);
}

} // namespace brisolt
