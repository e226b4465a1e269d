#pragma once

#include <QDialog>

#include "engine/core/file_categories.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brisolt {

/// Edits the categories that organizing by category uses: one line per category,
/// "name: .ext .ext", where a category or an extension can be added; "Restaurar" puts back
/// the built-in table. "Aceptar" closes only on a table that reads back whole, otherwise
/// it says what is wrong and keeps the text. GUI thread only.
class CategoryMapDialog : public QDialog
{
    Q_OBJECT

public:
    CategoryMapDialog(const CategoryMap& map, QWidget* parent);

    /// The table as accepted (the given one until then).
    const CategoryMap& map() const { return _map; }

    // Children, owned through the Qt parent chain.
    QPlainTextEdit* editor = nullptr;
    QLabel* error_label = nullptr; ///< why the text is not a table; hidden otherwise
    QPushButton* restore_btn = nullptr;
    QPushButton* accept_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    void _try_accept();

    CategoryMap _map;
};

} // namespace brisolt
