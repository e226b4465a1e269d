/*
 * Keeps one settings line of folders in step in three places: the list in memory, the text on
 * screen and the stored setting. Adding and removing each copy the current list, change the copy
 * and pass it to set_folders, which replaces the list, redraws, saves and signals, in that order.
 * The constructor sends the recalled folders down the same path, so the widgets must exist before
 * it does.
 */
#include "ui/widgets/folder_list_row.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QVariant>

#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/section_memory.h"
#include "ui/views/page_parts.h"
#include "ui/widgets/eliding_label.h"
#include "ui/widgets/file_dialogs.h"

namespace brisolt {
namespace {

// Keeps the path's native bytes rather than decoded text, so a name that is not valid UTF-8 comes
// back unchanged through bytes_path.
QByteArray path_bytes(const std::filesystem::path& path)
{
    return QByteArray(path.native().data(), static_cast<qsizetype>(path.native().size()));
}

std::filesystem::path bytes_path(const QByteArray& bytes)
{
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

FolderListRow::FolderListRow(const QString& section, const FolderListTexts& texts, QWidget* parent, QBoxLayout* row)
    : QObject(parent), _section(section), _texts(texts), _parent(parent)
{
    row->addWidget(new QLabel(QString::fromUtf8(texts.label), parent));
    list_label = new ElidingLabel(QString(), parent);
    list_label->set_elide_mode(Qt::ElideRight);
    list_label->setObjectName(QStringLiteral("muted"));
    row->addWidget(list_label, 1);
    add_btn = new QPushButton(QStringLiteral("Añadir carpeta…"), parent);
    show_source_description(add_btn, QString::fromUtf8(texts.add_description));
    row->addWidget(add_btn);
    remove_btn = new QPushButton(QStringLiteral("Quitar"), parent);
    show_source_name(remove_btn, QString::fromUtf8(texts.remove_name));
    show_source_description(remove_btn, QString::fromUtf8(texts.remove_description));
    auto* menu = new QMenu(remove_btn);
    // Refilled at each opening, so every captured index matches the list as it stands when the
    // menu appears.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        for (std::size_t i = 0; i < _folders.size(); ++i)
            connect(menu->addAction(plain_button_text(path_text(_folders[i]))), &QAction::triggered, this,
                    [this, i] { _remove_folder(i); });
    });
    remove_btn->setMenu(menu);
    row->addWidget(remove_btn);
    connect(add_btn, &QPushButton::clicked, this, &FolderListRow::_add_folder);

    PathList remembered;
    for (const QVariant& item : recall(_section, QString::fromLatin1(texts.settings_key)).toList())
        remembered.push_back(bytes_path(item.toByteArray()));
    // Also writes the recalled list back and emits foldersChanged before a caller can connect to
    // it; a new owner reads the starting list from folders().
    set_folders(remembered);
}

void FolderListRow::set_folders(const PathList& folders)
{
    _folders = folders;
    QStringList shown;
    QVariantList stored;
    for (const auto& folder : folders) {
        shown << path_text(folder);
        stored << path_bytes(folder);
    }
    if (shown.isEmpty())
        show_source_text(list_label, QStringLiteral("Ninguna"));
    else
        show_verbatim_text(list_label, shown.join(QStringLiteral("; ")));
    list_label->setToolTip(plain_tool_tip(shown.join(QLatin1Char('\n'))));
    remove_btn->setEnabled(!folders.empty());
    remember(_section, QString::fromLatin1(_texts.settings_key), stored);
    Q_EMIT foldersChanged();
}

void FolderListRow::_add_folder()
{
    const QString chosen =
        file_dialogs().existing_directory(_parent, brisolt::tr(QString::fromUtf8(_texts.dialog_caption)));
    // An empty answer means no folder was picked, and nothing is saved or signalled.
    if (chosen.isEmpty())
        return;
    const std::filesystem::path folder = chosen_folder_path(chosen);
    // Compares paths as spelled, without asking the disk, and leaves a folder already listed where
    // it is.
    if (std::find(_folders.begin(), _folders.end(), folder) != _folders.end())
        return;
    PathList folders = _folders;
    folders.push_back(folder);
    set_folders(folders);
}

void FolderListRow::_remove_folder(std::size_t index)
{
    if (index >= _folders.size())
        return;
    PathList folders = _folders;
    folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(index));
    set_folders(folders);
}

} // namespace brisolt
