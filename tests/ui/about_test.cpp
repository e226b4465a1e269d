/*
 * Tests the About dialog through its child widgets: the texts in three languages, the contact
 * links, the recoloured logo and the two ways of closing it. A test first sets what the dialog
 * depends on, the saved language or the resource root, and builds an AboutDialog after that. Both
 * settings live outside the dialog and would outlast a test, so the fixture's TearDown resets
 * them. Labels are found by object name, by their text or by whether they carry a pixmap.
 */
#include "ui/dialogs/about.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "ui/i18n.h"
#include "ui/resource_files.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

using test::q;

// Owns a temporary folder that can stand in for the resource folder. Nothing points to it until a
// test calls write_logo or set_resource_root.
class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void TearDown() override
    {
        // The resource root is shared by the whole process, and the folder it may name is deleted
        // together with this fixture.
        set_resource_root(QString());
        test::forget_language();
    }

    /// A logo in two colours with a transparent half, as the resource folder's logo.
    void write_logo()
    {
        QDir(folder.path()).mkpath(QStringLiteral("."));
        QFile file(folder.filePath(QStringLiteral("brisolt-logo.svg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The red square fills the upper left quarter and the green one the lower left, 29 of 58
        // units each way, so everything from x = 29 on stays transparent.
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"58\" height=\"58\" viewBox=\"0 0 58 58\">"
                   "<rect x=\"0\" y=\"0\" width=\"29\" height=\"29\" fill=\"#ff0000\"/>"
                   "<rect x=\"0\" y=\"29\" width=\"29\" height=\"29\" fill=\"#00ff00\"/></svg>");
        // Closing flushes the buffered text, so that a dialog built later reads the whole file.
        file.close();
        set_resource_root(folder.path());
    }

    // Several labels can share one object name, so `index` picks among them in the order
    // findChildren gives. Returns null when there are too few.
    QLabel* label_named(AboutDialog& dialog, const char* object_name, int index = 0)
    {
        QList<QLabel*> found;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->objectName() == q(object_name))
                found << label;
        }
        return index < found.size() ? found[index] : nullptr;
    }

    QTemporaryDir folder;
};

struct LanguageCase
{
    const char* code;
    const char* title;
    const char* version;
    const char* slogan;
    const char* close;
};

TEST_F(AboutTest, TranslatesItsTextsIntoTheSavedLanguage)
{
    const LanguageCase cases[] = {
        {"en", "About Brisolt Files", "Version 1.0.0", "Organize your files without the hassle.", "Close"},
        {"pt", "Sobre o Brisolt Files", "Versão 1.0.0", "Organize seus arquivos sem complicações.", "Fechar"},
        {"es", "Acerca de Brisolt Files", "Versión 1.0.0", "Organiza tus archivos sin complicaciones.", "Cerrar"},
    };
    for (const LanguageCase& c : cases) {
        save_language(q(c.code));
        // A new dialog for each language, built after the language is saved.
        AboutDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), q(c.title));
        EXPECT_EQ(label_named(dialog, "pageTitle")->text(), q("Brisolt Files"));
        EXPECT_EQ(label_named(dialog, "muted", 0)->text(), q(c.version));
        EXPECT_EQ(label_named(dialog, "sectionTitle")->text(), q(c.slogan));
        QPushButton* close = dialog.findChild<QPushButton*>();
        // Stops the test here, as the next lines dereference the button.
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), q(c.close));
        EXPECT_TRUE(close->property("primary").toBool());
    }
    // The loop ended in Spanish, while the description below is expected in English.
    save_language(QStringLiteral("en"));
    AboutDialog dialog;
    // The second "muted" label is the description; the first, index 0 above, is the version.
    EXPECT_EQ(label_named(dialog, "muted", 1)->text(),
              q("A desktop app for renaming, organizing, and finding duplicate files."));
    EXPECT_TRUE(label_named(dialog, "muted", 1)->wordWrap());
    EXPECT_EQ(dialog.width(), 440);
}

TEST_F(AboutTest, EveryLineShowsWholeInEveryLanguage)
{
    for (const char* code : {"es", "en", "pt"}) {
        save_language(q(code));
        AboutDialog dialog;
        dialog.show();
        // Label widths are compared below, so the window has to be laid out and on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // A wrapped label may be narrower than its hint because its text runs on over more
            // lines, and an empty one has nothing to cut off.
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            // The hint is the width the text needs on one line; a label narrower than that would
            // cut it.
            EXPECT_LE(label->sizeHint().width(), label->width()) << code << ": " << label->text().toStdString();
        }
    }
}

TEST_F(AboutTest, ContactBlocksSpeakTheSavedLanguageAroundTheirThreeLinks)
{
    struct Case
    {
        const char* code;
        // Fragments of the HTML: three bold headings and the end of the donation link, whose text
        // is translated as well.
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"es", {"<b>Sitio web</b>", "<b>Soporte</b>", "<b>Donaciones</b>", ">Apoyar Brisolt</a>"}},
        {"en", {"<b>Website</b>", "<b>Support</b>", "<b>Donations</b>", ">Support Brisolt</a>"}},
        {"pt", {"<b>Site</b>", "<b>Suporte</b>", "<b>Doações</b>", ">Apoiar a Brisolt</a>"}},
    };
    for (const Case& c : cases) {
        save_language(q(c.code));
        const QString html = about_contact_html();
        for (const char* part : c.parts)
            EXPECT_TRUE(html.contains(q(part))) << c.code << ": " << part;
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"mailto:support@brisolt.app\"")));
        EXPECT_EQ(html.count(QStringLiteral("<a href=")), 3);
        // Two blank lines separate the three blocks.
        EXPECT_EQ(html.count(QStringLiteral("<br><br>")), 2);

        AboutDialog dialog;
        QLabel* contact = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The contact label is recognised by holding exactly the HTML that about_contact_html
            // returns in the same language.
            if (label->text() == html)
                contact = label;
        }
        ASSERT_NE(contact, nullptr) << c.code;
        EXPECT_TRUE(contact->openExternalLinks());
        EXPECT_EQ(contact->textInteractionFlags(), Qt::TextBrowserInteraction);
    }
}

TEST_F(AboutTest, LogoShowsAsOneInkSilhouetteThatKeepsItsTransparency)
{
    write_logo();
    AboutDialog dialog;
    QLabel* logo = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // Text labels have a null pixmap, which leaves the logo's label.
        if (!label->pixmap().isNull())
            logo = label;
    }
    ASSERT_NE(logo, nullptr);
    const QImage image = logo->pixmap().toImage();
    // The image must match the SVG's 58 by 58 units, so that the points sampled below fall into
    // the intended quarters.
    ASSERT_EQ(image.size(), QSize(58, 58));
    const QColor ink(0x17, 0x20, 0x33);
    EXPECT_EQ(image.pixelColor(10, 10), ink) << "red part";
    EXPECT_EQ(image.pixelColor(10, 45), ink) << "green part";
    // Only alpha is compared, as the colour of a fully transparent pixel can't be seen.
    EXPECT_EQ(image.pixelColor(45, 10).alpha(), 0) << "transparent part";
    EXPECT_EQ(image.pixelColor(45, 45).alpha(), 0);
}

TEST_F(AboutTest, OpensWithAnEmptyLogoAreaWhenTheLogoIsMissing)
{
    // A path inside the temporary folder that is never created, so no logo can be found there.
    set_resource_root(folder.filePath(QStringLiteral("missing")));
    AboutDialog dialog;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label_named(dialog, "pageTitle")->text(), q("Brisolt Files"));
    EXPECT_TRUE(ink_logo(folder.filePath(QStringLiteral("missing.svg")), QSize(58, 58)).isNull());
}

TEST_F(AboutTest, CloseButtonAndEscapeEndTheDialog)
{
    AboutDialog dialog;
    dialog.show();
    // The spy has to be connected before the click, because the signal is emitted while the click
    // is handled.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    AboutDialog second;
    second.show();
    QSignalSpy rejected(&second, &QDialog::rejected);
    // Escape takes the other way out: the dialog emits rejected, not accepted.
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(second.isVisible());
}

} // namespace
} // namespace brisolt
