#pragma once

#include <array>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "ui/path_list.h"

class QComboBox;
class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;

namespace brisolt {

class ProgressPanel;

/// One sidebar section: its key and its Spanish label (the translation source).
struct Section
{
    const char* key;
    const char* label;
};

/// The sections in sidebar order; Ctrl+1 ... Ctrl+6 follow this order.
inline constexpr std::array<Section, 6> SECTIONS{{
    {"home", "Inicio"},
    {"rename", "Renombrar"},
    {"organize", "Organizar"},
    {"duplicates", "Duplicados"},
    {"storage", "Almacenamiento"},
    {"search", "Buscar"},
}};

/// The application's one window: sidebar with the six section buttons, undo and About;
/// top bar with the page title and the language selector; the stacked section pages; the
/// progress panel under them, hidden until an operation or an undo shows it.
/// It owns everything that lives for the whole run. Built and used on the GUI thread.
///
/// Split by concern: main_window.cpp (construction, navigation, language, About),
/// main_window_layout.cpp (sidebar, top bar, pages), main_window_operations.cpp (the one
/// running operation and undo).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    /// Shows the section `key`: page, translated page title, and only its button checked
    /// (even while the buttons are disabled). Keys that are not section keys are ignored.
    void navigate(const QString& key);

    /// Opens a new About dialog modally; returns when it is closed.
    void show_about();

    /// The section button of `key`, or null for an unknown key.
    QPushButton* nav_button(const QString& key) const;

    /// The page of section `key`, or null for an unknown key.
    QWidget* view(const QString& key) const;

    /// The key of the page the page area shows ("home" when none matches).
    QString current_key() const;

    // Widgets, owned by the window.
    std::vector<std::pair<QString, QPushButton*>> nav; // section buttons, SECTIONS order
    QPushButton* undo_button = nullptr;
    QPushButton* about_button = nullptr;
    QLabel* title = nullptr;
    QComboBox* language = nullptr;
    QStackedWidget* stack = nullptr;
    std::vector<std::pair<QString, QWidget*>> views; // section pages, SECTIONS order
    ProgressPanel* progress = nullptr;

    // ---- Section pages: one member per section, created in _create_views() ----------
    // (main_window_layout.cpp). A section whose view is not built yet shows a plain
    // placeholder page; give the member its view type when the view lands.
    QWidget* home_view = nullptr;
    QWidget* rename_view = nullptr;
    QWidget* organize_view = nullptr;
    QWidget* duplicates_view = nullptr;
    QWidget* storage_view = nullptr;
    QWidget* search_view = nullptr;

private:
    // main_window.cpp
    void _change_language();
    void _on_home_files(const PathList& files);
    void _refresh_undo_button();
    bool _history_can_undo() const;
    QString _language_code() const;

    // main_window_layout.cpp
    void _build_ui();
    QWidget* _build_sidebar();
    QWidget* _build_content();
    QWidget* _build_top_bar();
    void _add_brand_row(QVBoxLayout* layout);
    void _add_section_buttons(QVBoxLayout* layout);
    void _create_views();
    void _create_shortcuts();
    void _fill_language_selector();

    // ---- Operation coordination: main_window_operations.cpp -------------------------
    /// Creates the signal bridge and connects the views' requests and the bridge.
    void _connect_signals();
    void _undo_last();
    void _cancel_operation();
    void _open_result();
    void _open_result_folder();
    void _new_operation();

    bool _operation_active = false;
    QString _active_view_key; // empty: none
    QString _result_path;
};

} // namespace brisolt
