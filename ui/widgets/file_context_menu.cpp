/*
 * Builds the actions the window offers on chosen files: open them, open their folders, copy their
 * paths, or hand them to another part of the program. The context menu and the send button share
 * one helper that adds the sending actions. It reports the chosen target through the caller's
 * callback and moves no file itself. Opening files and opening folders both end in one function
 * that asks before a large batch.
 */
#include "ui/widgets/file_context_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>

#include "engine/platform/path_equality.h"
#include "ui/desktop_open.h"
#include "ui/i18n.h"

namespace brisolt {
namespace {

/// The Spanish text of a target's action in the context menu.
const char* menu_text(HandOff target)
{
    // There is no default case, so a compiler can warn when a new HandOff value has no text here.
    // button_menu_text follows the same pattern.
    switch (target) {
    case HandOff::RENAME:
        return "Enviar a Renombrar";
    case HandOff::ORGANIZE:
        return "Enviar a Organizar";
    case HandOff::TRASH:
        return "Enviar a la papelera";
    }
    return "";
}

/// The Spanish text of a target in the menu of the "Enviar a…" button.
const char* button_menu_text(HandOff target)
{
    switch (target) {
    case HandOff::RENAME:
        return "Renombrar";
    case HandOff::ORGANIZE:
        return "Organizar";
    case HandOff::TRASH:
        return "Papelera";
    }
    return "";
}

// The caller passes the text function, so one target reads "Enviar a Renombrar" in the context
// menu and "Renombrar" under the button. Actions appear in the order of `targets`.
void add_send_actions(QMenu* menu, const HandOffTargets& targets, bool blocked, const char* (*text)(HandOff),
                      const std::function<void(HandOff)>& send)
{
    for (const HandOff target : targets) {
        QAction* action = menu->addAction(brisolt::tr(QString::fromUtf8(text(target))));
        action->setEnabled(!blocked);
        // The lambda holds its own copies of `send` and `target`, because the action fires after
        // this function has returned.
        QObject::connect(action, &QAction::triggered, menu, [send, target] { send(target); });
    }
}

} // namespace

QMenu* make_file_menu(const PathList& files, const HandOffTargets& targets, bool blocked,
                      std::function<void(HandOff)> send, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Nobody waits for the menu or keeps it after popup(), so it must free itself. Without this,
    // closed menus would pile up under `parent` until that is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The three lambdas copy `files`, so the actions work on the list as it was when the menu was
    // built, even if the selection changes while it is open.
    QObject::connect(menu->addAction(brisolt::tr(QStringLiteral("Abrir"))), &QAction::triggered, menu,
                     [files, parent] { open_on_desktop(files, parent); });
    QObject::connect(menu->addAction(brisolt::tr(QStringLiteral("Abrir carpeta"))), &QAction::triggered, menu,
                     [files, parent] { open_folders_on_desktop(files, parent); });
    QObject::connect(menu->addAction(brisolt::tr(QStringLiteral("Copiar ruta"))), &QAction::triggered, menu,
                     [files] { copy_paths(files); });
    if (!targets.empty()) {
        menu->addSeparator();
        add_send_actions(menu, targets, blocked, menu_text, send);
    }
    return menu;
}

void popup_file_menu(const PathList& files, const HandOffTargets& targets, bool blocked,
                     std::function<void(HandOff)> send, QWidget* parent, const QPoint& global_pos)
{
    // Keeps the rule of make_file_menu that its list is not empty: with nothing chosen, no menu
    // appears.
    if (files.empty())
        return;
    make_file_menu(files, targets, blocked, std::move(send), parent)->popup(global_pos);
}

QPushButton* make_send_button(const HandOffTargets& targets, std::function<void(HandOff)> send, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Enviar a…"), parent);
    show_source_description(button, QStringLiteral("Envía los archivos elegidos a Renombrar, Organizar o la papelera"));
    auto* menu = new QMenu(button);
    // Built when it opens, so that it speaks the language chosen last.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, targets, send] {
        // The menu lives as long as the button and is refilled at each opening. Without clear(),
        // three targets would show as six entries the second time.
        menu->clear();
        // Passes false for `blocked`: the actions here are always enabled, and the button's own
        // enabled state decides whether the menu can be reached.
        add_send_actions(menu, targets, false, button_menu_text, send);
    });
    button->setMenu(menu);
    button->setEnabled(false);
    return button;
}

void add_menu_keys(QWidget* list, std::function<void()> open)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        // The shortcut belongs to `list` and is limited to it and its children, so several lists
        // in one window can each use the same keys without making them ambiguous.
        auto* shortcut = new QShortcut(keys, list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, list, open);
    }
}

void copy_paths(const PathList& files)
{
    QList<QUrl> urls;
    QByteArray text;
    for (const std::filesystem::path& file : files) {
        urls << url_from_path(file);
        // The separator goes in before each path but the first, so two files give "a\nb" with no
        // newline at the end.
        if (!text.isEmpty())
            text += '\n';
        text += QByteArray::fromStdString(file.string());
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    // Set as raw bytes because setText() takes a QString, and converting to one would damage names
    // that are not valid UTF-8.
    data->setData(QStringLiteral("text/plain"), text);
    // The clipboard takes ownership of `data`, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

namespace {

/// Hands `places` to the desktop; more than OPEN_WITHOUT_ASKING only after a yes.
void open_all(const PathList& places, QWidget* parent)
{
    // Ten places open at once and eleven bring up the question. Any answer but Yes opens none of
    // them.
    if (places.size() > OPEN_WITHOUT_ASKING) {
        const QString question =
            brisolt::tr(QStringLiteral("¿Abrir %1 elementos a la vez? Cada uno se abre en su programa."))
                .arg(static_cast<qulonglong>(places.size()));
        if (QMessageBox::question(parent, brisolt::tr(QStringLiteral("Abrir")), question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    for (const std::filesystem::path& place : places)
        desktop_opener()(url_from_path(place));
}

} // namespace

void open_on_desktop(const PathList& files, QWidget* parent)
{
    open_all(files, parent);
}

void open_folders_on_desktop(const PathList& files, QWidget* parent)
{
    // `seen` filters repeats while `folders` keeps the order of first appearance. The limit then
    // counts folders, not files: twelve files from two folders open two windows without a
    // question.
    PathSet seen;
    PathList folders;
    for (const std::filesystem::path& file : files) {
        if (seen.insert(file.parent_path()).second)
            folders.push_back(file.parent_path());
    }
    open_all(folders, parent);
}

} // namespace brisolt
