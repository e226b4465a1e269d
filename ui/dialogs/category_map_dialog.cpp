/*
 * Turns a category table into editable text and back. The constructor writes the given map out
 * with to_text, and _try_accept reads the edited text with from_text, so the two must agree on the
 * line format. A caller reads map() once the dialog has closed: it holds the edited table after an
 * accept and the given one after a cancel. Texts set through the show_source functions keep their
 * Spanish source, so a later language pass can render them again.
 */
#include "ui/dialogs/category_map_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/views/page_parts.h"

namespace brisolt {

CategoryMapDialog::CategoryMapDialog(const CategoryMap& map, QWidget* parent) : QDialog(parent), _map(map)
{
    // Qualified, because inside a QObject class a bare tr would find QObject::tr and miss the
    // tables of ui/i18n.
    setWindowTitle(brisolt::tr(QStringLiteral("Categorías")));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(this);
    show_source_text(hint,
                     QStringLiteral("Una categoría por línea: «nombre: .ext .ext». Cada extensión va en una sola."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    editor = new QPlainTextEdit(this);
    editor->setPlainText(QString::fromStdString(_map.to_text()));
    show_source_name(editor, QStringLiteral("Categorías"));
    show_source_description(editor, QStringLiteral("Categorías y sus extensiones"));
    layout->addWidget(editor, 1);
    error_label = make_field_error(this);
    layout->addWidget(error_label);
    auto* buttons = new QHBoxLayout();
    restore_btn = new QPushButton(brisolt::tr(QStringLiteral("Restaurar")), this);
    show_source_description(restore_btn, QStringLiteral("Vuelve a la tabla de categorías incluida"));
    cancel_btn = new QPushButton(brisolt::tr(QStringLiteral("Cancelar")), this);
    show_source_description(cancel_btn, QStringLiteral("Cierra sin cambiar las categorías"));
    accept_btn = new QPushButton(brisolt::tr(QStringLiteral("Aceptar")), this);
    show_source_description(accept_btn, QStringLiteral("Guarda las categorías"));
    accept_btn->setDefault(true);
    buttons->addWidget(restore_btn);
    buttons->addStretch();
    buttons->addWidget(cancel_btn);
    buttons->addWidget(accept_btn);
    layout->addLayout(buttons);
    resize(520, 420);
    // Replaces the editor's text alone. The table in _map stays as it was until the text is
    // accepted, so cancelling afterwards still drops the restored defaults.
    connect(restore_btn, &QPushButton::clicked, this,
            [this] { editor->setPlainText(QString::fromStdString(CategoryMap::defaults().to_text())); });
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_btn, &QPushButton::clicked, this, &CategoryMapDialog::_try_accept);
}

void CategoryMapDialog::_try_accept()
{
    const std::optional<CategoryMap> read = CategoryMap::from_text(editor->toPlainText().toStdString());
    if (!read) {
        show_source_text(error_label,
                         QStringLiteral("Revisa las líneas: nombres de carpeta válidos y distintos, sin «other»."));
        error_label->show();
        return;
    }
    // Stored before accept(), which ends the dialog and lets the caller go on to read map().
    _map = *read;
    accept();
}

} // namespace brisolt
