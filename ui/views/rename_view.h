#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>

#include "engine/core/operation_model.h"
#include "engine/files/file_facts.h"
#include "ui/views/file_batch_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace brisolt {

class PreviewRunner;

/// The page of the Rename section: collects files, lets the user pick one of five
/// renaming modes and its options, and previews after every edit what the engine would
/// do. It renames nothing: "Aplicar renombrado" emits renameRequested and the window runs
/// the batch, keeping the view busy meanwhile (see FileBatchPage).
///
/// A list of up to INLINE_PREVIEW_FILES files is previewed on the spot, well within a
/// frame. A longer one is previewed on a PreviewRunner's thread, so that typing never
/// waits for it: the preview, the Apply button and the notice then show the result once
/// it is ready, and only ever the result for the settings as they are now.
class RenameView : public FileBatchPage
{
    Q_OBJECT

public:
    /// The RenameOperation mode of each item of mode_combo, in item order.
    static const char* const MODES[5];
    /// The text shown when no file would change.
    static const char* const NO_CHANGE_TEXT;
    /// The longest list previewed on the GUI thread.
    static constexpr std::size_t INLINE_PREVIEW_FILES = 1000;

    explicit RenameView(QWidget* parent = nullptr);

    /// A fresh operation from the current settings, texts exactly as typed.
    RenameOperation build_operation() const;
    /// Whether a preview for the current settings is still being computed.
    bool preview_pending() const;

    // Children, owned through the Qt parent chain.
    QComboBox* mode_combo = nullptr;
    QStackedWidget* options_stack = nullptr;
    QLineEdit* prefix_input = nullptr;
    QLineEdit* suffix_input = nullptr;
    QLineEdit* find_input = nullptr;
    QLineEdit* replace_input = nullptr;
    QSpinBox* start_number = nullptr;
    QSpinBox* padding_spin = nullptr;
    QLineEdit* pattern_input = nullptr;
    QCheckBox* regex_check = nullptr;          ///< find_input is a regular expression
    QComboBox* applies_combo = nullptr;        ///< what the replace acts on: name, extension, both
    QComboBox* prefix_applies_combo = nullptr; ///< what the prefix goes in front of: name, extension, both
    QComboBox* suffix_applies_combo = nullptr; ///< what the suffix goes after: name, extension, both
    QLabel* regex_error = nullptr;             ///< why the expression cannot be used; hidden otherwise
    QSpinBox* step_spin = nullptr;             ///< added to the number from file to file
    QCheckBox* per_folder_check = nullptr;
    QCheckBox* date_tokens_check = nullptr; ///< the pattern also fills {date} and {photo}
    QComboBox* order_combo = nullptr;       ///< numbering order
    QCheckBox* descending_check = nullptr;
    QComboBox* case_combo = nullptr; ///< letter case applied last
    QComboBox* case_target_combo = nullptr;

    /// The RenameOperation values of the items of order_combo, case_combo and the two
    /// "applies to" combos, in item order.
    static const char* const ORDERS[4];
    static const char* const CASES[5];
    static const char* const TARGETS[3];

Q_SIGNALS:
    /// "Aplicar renombrado": the whole list and the operation built at that moment.
    void renameRequested(const brisolt::PathList& files, const brisolt::RenameOperation& operation);

protected:
    void recompute_preview() override;
    /// The first field of the mode shown.
    QWidget* first_setting() const override;

private:
    void _add_mode_row();
    QWidget* _build_options();
    QWidget* _option_page(std::initializer_list<QWidget*> widgets, bool trailing_stretch = false);
    QLineEdit* _line_edit(const char* placeholder);
    void _connect_editor();
    void _show_preview(const Preview& preview);
    QWidget* _build_extras();
    void _show_regex_error();

    /// Facts of the listed files read by earlier previews (times, photo dates), shared with
    /// previews on the runner's thread; replaced when the list changes.
    std::shared_ptr<FileFactsCache> _facts = std::make_shared<FileFactsCache>();
    std::shared_ptr<const PathList> _facts_files; ///< the list _facts belongs to

    PreviewRunner* _previews = nullptr; ///< owned through the Qt parent chain
    QLabel* _mode_label = nullptr;      ///< "Modo de renombrado:" (owned through the Qt parent chain)
};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::RenameOperation)
