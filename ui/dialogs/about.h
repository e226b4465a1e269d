#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace brisolt {

/// The product's identity: logo, name, version, slogan, description, three contact links
/// and a footer line, with a Close button. Built whole in the constructor, its texts
/// translated once into the language saved at that moment. The caller runs it modally and
/// ignores its result. GUI thread only.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

/// The logo file rendered at `size` as one flat #172033 silhouette that keeps the drawing's
/// transparency; a null pixmap when the file is missing.
QPixmap ink_logo(const QString& file, QSize size);

/// The rich text of the contact blocks: web site, support mailbox, donations page.
QString about_contact_html();

} // namespace brisolt
