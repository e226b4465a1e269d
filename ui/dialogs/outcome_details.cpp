/*
 * Lists the failures of a batch in a read-only editor and copies them on request. The constructor
 * does all the work: failure_lines builds the text, the editor holds it, and the copy button reads
 * it back from there. Nothing listens for a language change, so an open dialog keeps its wording.
 */
#include "ui/dialogs/outcome_details.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/i18n.h"
#include "ui/path_list.h"

namespace brisolt {

OutcomeDetailsDialog::OutcomeDetailsDialog(const QString& operation, const std::vector<Failure>& failures,
                                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(brisolt::tr(QStringLiteral("Detalles")) + QStringLiteral(" · ") + operation);
    resize(720, 360);
    auto* layout = new QVBoxLayout(this);

    heading = new QLabel(brisolt::tr(QStringLiteral("Archivos con error: %1 (ruta y motivo)"))
                             .arg(static_cast<qulonglong>(failures.size())),
                         this);
    // Keeps the label from guessing at rich text in its translated heading.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    // A plain-text editor: a name such as "<b>x" stays as it is, and the user can select
    // and copy any part of the list.
    list = new QPlainTextEdit(this);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setPlainText(failure_lines(failures));
    layout->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    copy_btn = new QPushButton(brisolt::tr(QStringLiteral("Copiar")), this);
    close_btn = new QPushButton(brisolt::tr(QStringLiteral("Cerrar")), this);
    show_source_description(copy_btn, QStringLiteral("Copia la lista al portapapeles"));
    show_source_description(close_btn, QStringLiteral("Cierra esta ventana"));
    close_btn->setDefault(true);
    buttons->addWidget(copy_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);

    // Takes the whole list whatever part of it is selected; a partial copy goes through the
    // editor's own copy command.
    connect(copy_btn, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(list->toPlainText()); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
}

// Paths are shown as they are, but a reason passes through tr_message, which words a known engine
// text in the saved language and returns another unchanged. Two failures give two lines with no
// line break at the end; an empty vector gives an empty string.
QString OutcomeDetailsDialog::failure_lines(const std::vector<Failure>& failures)
{
    QStringList lines;
    for (const auto& [file, reason] : failures)
        lines << path_display(file) + QLatin1Char('\t') + tr_message(QString::fromStdString(reason));
    return lines.join(QLatin1Char('\n'));
}

} // namespace brisolt
