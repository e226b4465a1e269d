#pragma once

#include <array>

#include <QWidget>

#include "ui/path_list.h"
#include "ui/section.h"

class QPushButton;
class QVBoxLayout;

namespace brisolt {

class FileDropZone;

/// One tool card of the Home page: the section it opens, its title and description.
struct ToolCard
{
    Section section;
    const char* title;
    const char* description;
};

/// The landing page: a headline, a drop zone and one card per tool. It does no work of
/// its own: a card asks for its section, and files given on the page are passed on (the
/// window then opens Rename with them). A folder given on the page stands for the
/// regular files directly inside it. GUI thread only.
class HomeView : public QWidget
{
    Q_OBJECT

public:
    /// The tool cards in display order.
    static const std::array<ToolCard, 5> TOOLS;

    explicit HomeView(QWidget* parent = nullptr);

    // Children, owned through the Qt parent chain.
    FileDropZone* drop_zone = nullptr;
    std::array<QPushButton*, 5> cards{}; ///< in TOOLS order

Q_SIGNALS:
    /// A tool card was clicked; carries its section.
    void navigateRequested(brisolt::Section section);
    /// Files were dropped or chosen: the drop zone's list unchanged (folders included),
    /// or the regular files directly inside a single folder given to the zone.
    void filesSelected(const brisolt::PathList& files);

private:
    QWidget* _build_content();
    void _add_cards(QVBoxLayout* column);
    void _on_folder(const std::filesystem::path& folder);
};

} // namespace brisolt
