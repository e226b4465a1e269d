#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QMetaType>

#include "ui/path_list.h"

class QMenu;
class QPoint;
class QPushButton;
class QWidget;

namespace brisolt {

/// Where files chosen in one list of the window can be sent.
enum class HandOff
{
    RENAME,   ///< the Rename list
    ORGANIZE, ///< the Organize list
    TRASH,    ///< the recycle bin, after the usual confirmation
};

/// The hand-off targets one list offers, in menu order.
using HandOffTargets = std::vector<HandOff>;

/// The one context menu of every list of files in the window: "Abrir", "Abrir carpeta",
/// "Copiar ruta" for `files`, then one "Enviar a …" action for each of `targets`, which
/// calls `send` with that target. The sending actions are disabled while `blocked` (an
/// operation runs); the others work at any time. The menu is owned by `parent` and
/// deletes itself when closed. `files` must not be empty. GUI thread only.
QMenu* make_file_menu(const PathList& files, const HandOffTargets& targets, bool blocked,
                      std::function<void(HandOff)> send, QWidget* parent);

/// Shows a menu of make_file_menu at `global_pos` without waiting for it to close.
void popup_file_menu(const PathList& files, const HandOffTargets& targets, bool blocked,
                     std::function<void(HandOff)> send, QWidget* parent, const QPoint& global_pos);

/// A "Enviar a…" button whose menu holds the sending actions of `targets`; a chosen
/// action calls `send`. Its owner enables it only when there is something to send.
QPushButton* make_send_button(const HandOffTargets& targets, std::function<void(HandOff)> send, QWidget* parent);

/// Makes the menu key and Shift+F10 call `open` while the keyboard focus is in `list` or
/// in one of its children.
void add_menu_keys(QWidget* list, std::function<void()> open);

/// Puts `files` on the clipboard: as local-file URLs that keep every byte of the names,
/// and as text, one path a line, in the bytes of the names (which need not be UTF-8).
void copy_paths(const PathList& files);

/// How many files or folders open at one request without a question: a selection of
/// hundreds would otherwise start hundreds of programs at once.
inline constexpr std::size_t OPEN_WITHOUT_ASKING = 10;

/// Hands each file to the desktop's default handler; more than OPEN_WITHOUT_ASKING only
/// after the user says yes (a question over `parent`, No by default).
void open_on_desktop(const PathList& files, QWidget* parent);

/// Opens, once each, the folders that hold `files`, asking first as open_on_desktop does.
void open_folders_on_desktop(const PathList& files, QWidget* parent);

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::HandOff)
