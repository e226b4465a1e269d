#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/file_categories.h"
#include "engine/core/operation_model.h"
#include "engine/files/file_facts.h"
#include "ui/views/file_batch_page.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brisolt {

class PreviewRunner;

/// The page of the Organize section: collects files, lets the user sort them by
/// extension or category into a chosen destination (with or without subfolders), and
/// previews after every change what the engine would move. It moves nothing:
/// "Aplicar organización" emits organizeRequested and the window runs the batch, keeping
/// the view busy meanwhile (see FileBatchPage). Destination, mode and check box stay when
/// the files change; "Limpiar" also forgets the destination.
class OrganizeView : public FileBatchPage
{
    Q_OBJECT

public:
    static const char* const NO_TARGET_TEXT;
    static const char* const NO_CHANGE_TEXT;

    explicit OrganizeView(QWidget* parent = nullptr);

    /// Sets the destination as "Elegir carpeta" does, and recomputes the preview.
    void set_target_dir(const std::filesystem::path& folder);

    const std::filesystem::path& target_dir() const { return _target_dir; }

    /// The category map in use (the built-in table unless edited).
    const CategoryMap& categories() const { return *_categories; }
    /// Replaces the category map, keeps it in the settings and recomputes the preview.
    void set_categories(const CategoryMap& map);

    /// A fresh operation from the current settings.
    MoveOperation build_operation() const;

    // Children, owned through the Qt parent chain.
    QButtonGroup* mode_group = nullptr;
    QRadioButton* ext_radio = nullptr;
    QRadioButton* cat_radio = nullptr;
    QRadioButton* date_radio = nullptr;    ///< year/month subfolders
    QCheckBox* photo_date_check = nullptr; ///< date mode: the photo's date first
    QPushButton* categories_btn = nullptr; ///< edits the category map
    QLineEdit* target_input = nullptr;     ///< takes a typed or pasted folder too
    QLabel* target_error = nullptr;        ///< why the typed folder is none; hidden otherwise
    QPushButton* browse_btn = nullptr;
    QCheckBox* subfolder_check = nullptr;

Q_SIGNALS:
    /// "Aplicar organización": the whole list and the operation built at that moment.
    void organizeRequested(const brisolt::PathList& files, const brisolt::MoveOperation& operation);

protected:
    void recompute_preview() override;
    void clear() override;

private:
    void _add_mode_rows();
    void _add_target_row();
    void _connect_editor();
    void _choose_target();
    /// Takes the mode, subfolder choice and destination remembered from the last session.
    void _restore();
    void _remember() const;

    void _edit_categories();
    void _show_preview(const Preview& shown);

    PreviewRunner* _previews = nullptr; ///< photo dates are read there; owned through the Qt parent chain

    /// The destination as an engine path; target_input only shows it.
    std::filesystem::path _target_dir;
    std::shared_ptr<const CategoryMap> _categories = std::make_shared<const CategoryMap>(CategoryMap::defaults());
    std::shared_ptr<FileFactsCache> _facts = std::make_shared<FileFactsCache>(); ///< for the date mode
    std::shared_ptr<const PathList> _facts_files;                                ///< the list _facts belongs to
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::MoveOperation)
