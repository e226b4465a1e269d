/*
 * Builds the modal About dialog from the identity constants of app_info. The constructor stacks
 * the identity row, slogan, description, contact links, footer and close button in one vertical
 * layout, with small helpers making the parts. Widgets get the dialog as their parent, which
 * deletes them with it. The texts are Spanish sources that are translated while the dialog is
 * being built.
 */
#include "ui/dialogs/about.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/app_info.h"
#include "ui/i18n.h"
#include "ui/resource_files.h"

namespace brisolt {
namespace {

constexpr int LOGO_SIZE = 58;

// A null `object_name` leaves the name unset. Names are not unique here: "muted" goes to several
// labels, so a lookup by it does not single one out.
QLabel* make_label(const QString& text, const char* object_name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (object_name != nullptr)
        label->setObjectName(QString::fromLatin1(object_name));
    return label;
}

// The returned row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout* identity_row(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* logo = new QLabel(parent);
    logo->setFixedSize(LOGO_SIZE, LOGO_SIZE);
    logo->setPixmap(ink_logo(logo_file(), QSize(LOGO_SIZE, LOGO_SIZE)));
    row->addWidget(logo);
    row->addSpacing(8);
    auto* names = new QVBoxLayout;
    names->addWidget(make_label(QString::fromUtf8(APP_NAME), "pageTitle", parent));
    QLabel* version = make_label(QString(), "muted", parent);
    // The version is passed apart from the text, so the source text stays the same from one
    // version to the next.
    show_source_text(version, QStringLiteral("Versión %1"), {QString::fromUtf8(APP_VERSION)});
    names->addWidget(version);
    row->addLayout(names);
    row->addStretch();
    return row;
}

QLabel* contact_label(QWidget* parent)
{
    auto* label = new QLabel(about_contact_html(), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Qt opens these links itself, so replacing desktop_opener() has no effect on them.
    label->setOpenExternalLinks(true);
    return label;
}

} // namespace

QPixmap ink_logo(const QString& file, QSize size)
{
    QPixmap pixmap = render_image(file, size);
    // A null pixmap cannot be painted on, so it goes back to the caller as it is.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn takes the colour from the fill and scales it by the alpha already in the pixmap:
    // transparent pixels stay transparent, and one with alpha 128 becomes ink at alpha 128. The
    // logo turns into a one-colour shape with smooth edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), QColor(0x17, 0x20, 0x33));
    return pixmap;
}

QString about_contact_html()
{
    const QString website = QString::fromUtf8(APP_WEBSITE);
    const QString mail = QString::fromUtf8(APP_SUPPORT_MAIL);
    const QString donate = QString::fromUtf8(APP_DONATE_URL);
    // One block per contact: its heading over its link, in the saved language. A label draws
    // links in the platform's blue unless the link itself says otherwise.
    const auto block = [](const char* heading, const QString& target, const QString& shown) {
        // Arguments are matched by number, not by place, so the style fills %4 although it stands
        // before %3. One arg call with all four replaces them in a single pass, so a "%1" inside
        // an address or a translation is left alone.
        return QStringLiteral("<b>%1</b><br><a href=\"%2\" %4>%3</a>")
            .arg(brisolt::tr(QString::fromUtf8(heading)).toHtmlEscaped(), target, shown.toHtmlEscaped(),
                 QStringLiteral("style=\"color: #087f75; font-weight: 600; text-decoration: none;\""));
    };
    return QStringList{block("Sitio web", website, website), block("Soporte", QStringLiteral("mailto:") + mail, mail),
                       block("Donaciones", donate, brisolt::tr(QStringLiteral("Apoyar Brisolt")))}
        .join(QStringLiteral("<br><br>"));
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    // The name is joined before the lookup, so the text to translate is the whole title and
    // changes along with APP_NAME.
    setWindowTitle(brisolt::tr(QStringLiteral("Acerca de ") + QString::fromUtf8(APP_NAME)));
    setModal(true);
    setFixedWidth(440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 28, 30, 24);
    layout->setSpacing(12);
    layout->addLayout(identity_row(this));
    layout->addWidget(make_label(brisolt::tr(QString::fromUtf8(APP_SLOGAN)), "sectionTitle", this));
    QLabel* description = make_label(brisolt::tr(QString::fromUtf8(APP_DESCRIPTION)), "muted", this);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addSpacing(4);
    layout->addWidget(contact_label(this));
    QLabel* footer = make_label(
        brisolt::tr(QStringLiteral("© 2026 Brisolt · De uso libre, hecho con cariño para carpetas ordenadas.")),
        "muted", this);
    footer->setWordWrap(true); // longer than the dialog's width in Portuguese
    layout->addWidget(footer);

    auto* close = new QPushButton(brisolt::tr(QStringLiteral("Cerrar")), this);
    show_source_description(close, QStringLiteral("Cierra esta ventana"));
    close->setProperty("primary", true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

} // namespace brisolt
