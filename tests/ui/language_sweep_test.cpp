// Walks every text a person can see in the window and the dialogs it opens, after real
// work on a temporary tree, in each interface language: no word of another language
// may be left, and names from the disk are shown exactly as they are.
#include <filesystem>
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include "tests/ui/isolated_home.h"
#include "tests/ui/support/app_state.h"
#include "tests/ui/support/window_fixture.h"
#include "ui/dialogs/about.h"
#include "ui/dialogs/outcome_details.h"
#include "ui/i18n.h"
#include "ui/main_window.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/search_results_model.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/file_row.h"
#include "ui/widgets/operation_preview.h"
#include "ui/widgets/progress_panel.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

using test::q;

/// One text on show and the widget that shows it.
struct Shown
{
    QString text;
    QString where;
};

QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

/// Every text a person can see in `root`: window title, labels, buttons, group titles,
/// placeholders, drop-down items, special values, headers, list items, read-only text and
/// tool tips of the visible widgets. Typed text is the user's and is left out.
std::vector<Shown> visible_texts(QWidget* root)
{
    std::vector<Shown> texts;
    const auto add = [&texts](const QString& text, const QWidget* widget, const char* what) {
        if (!text.trimmed().isEmpty())
            texts.push_back({text, QStringLiteral("%1 \"%2\" (%3)")
                                       .arg(QString::fromLatin1(widget->metaObject()->className()),
                                            widget->objectName(), QString::fromLatin1(what))});
    };
    add(root->windowTitle(), root, "window title");
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible())
            continue;
        add(widget->toolTip(), widget, "tool tip");
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(plain(label->text()), widget, "text");
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text(), widget, "text");
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group->title(), widget, "title");
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(edit->placeholderText(), widget, "placeholder");
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int index = 0; index < combo->count(); ++index)
                add(combo->itemText(index), widget, "item");
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            add(spin->specialValueText(), widget, "special value");
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            for (int section = 0; header->model() != nullptr && section < header->count(); ++section)
                add(header->model()->headerData(section, header->orientation()).toString(), widget, "header");
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                add(list->item(row)->text(), widget, "item");
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            add(text->toPlainText(), widget, "text");
        }
    }
    return texts;
}

/// "%1 archivos" -> a pattern that matches "8312 archivos" and nothing longer.
QRegularExpression pattern_of(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QString pattern = QStringLiteral("^");
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        pattern += QRegularExpression::escape(text.mid(at, match.capturedStart() - at)) + QStringLiteral(".+");
        at = match.capturedEnd();
    }
    return QRegularExpression(pattern + QRegularExpression::escape(text.mid(at)) + QStringLiteral("$"),
                              QRegularExpression::DotMatchesEverythingOption);
}

/// The words of `text` of three letters or more, in lower case.
QStringList words_of(const QString& text)
{
    static const QRegularExpression separator(QStringLiteral("[^\\p{L}]+"));
    QStringList words;
    for (const QString& word : text.toLower().split(separator, Qt::SkipEmptyParts)) {
        if (word.size() >= 3)
            words << word;
    }
    return words;
}

/// Recognises texts that are not in the language `code`: Spanish keys of the window whose
/// wording there differs, engine texts left in the engine's words, Qt's own English words
/// in a Spanish or Portuguese window, and in English or Portuguese any word that only the
/// Spanish texts use ("archivos", "mostrando"), even in a text the tables do not hold.
/// Words of `user_data` (the names of the fixture) are the user's and never count.
class ForeignWords
{
public:
    ForeignWords(const QString& code, const QStringList& user_data)
    {
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        const auto add = [this](const QString& text) {
            QString words = text;
            if (words.remove(placeholder).contains(letter))
                _patterns.push_back({pattern_of(text), text});
        };
        for (auto it = EN.cbegin(); it != EN.cend(); ++it) {
            if (translate(it.key(), code) != it.key())
                add(it.key());
        }
        for (const EngineText& text : ENGINE_TEXTS) {
            const QString wording = translate_message(q(text.engine), code);
            if (wording != q(text.engine))
                add(q(text.engine));
            if (wording != q(text.es))
                add(q(text.es));
        }
        if (code != QLatin1String("es")) {
            QSet<QString> own;
            for (auto it = EN.cbegin(); it != EN.cend(); ++it) {
                for (const QString& word : words_of(it.key()))
                    _spanish_words.insert(word);
                for (const QString& word : words_of(translate(it.key(), code)))
                    own.insert(word);
            }
            for (const EngineText& text : ENGINE_TEXTS) {
                for (const QString& word : words_of(q(text.es)))
                    _spanish_words.insert(word);
                for (const QString& word : words_of(translate_message(q(text.engine), code)))
                    own.insert(word);
            }
            for (const QString& name : user_data) {
                for (const QString& word : words_of(name))
                    own.insert(word);
            }
            _spanish_words.subtract(own);
        }
        if (code != QLatin1String("en")) {
            for (const char* english : {"&Yes", "Yes", "&Cancel", "Cancel", "&Open", "Open", "&Choose", "Choose",
                                        "Look in:", "File &name:", "Files of type:", "Close", "&OK"})
                _patterns.push_back({pattern_of(q(english)), q(english)});
        }
    }

    /// The foreign text found in `text` (whole, a line, a part between " · " or ": ",
    /// without a closing colon); null when there is none.
    QString in(const QString& text) const
    {
        QStringList pieces{text};
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            pieces << line;
            for (const QString& part : line.split(QStringLiteral(" · "))) {
                pieces << part;
                pieces << part.split(QStringLiteral(": "));
            }
        }
        // By index: a piece ending in ':' adds its text without the colon to the list.
        for (qsizetype index = 0; index < pieces.size(); ++index) {
            const QString piece = pieces.at(index).trimmed();
            if (piece.size() > 1 && piece.endsWith(QLatin1Char(':')))
                pieces << piece.chopped(1);
            for (const auto& [pattern, source] : _patterns) {
                if (pattern.match(piece).hasMatch())
                    return source;
            }
        }
        for (const QString& word : words_of(text)) {
            if (_spanish_words.contains(word))
                return word;
        }
        return QString();
    }

private:
    QSet<QString> _spanish_words;
    std::vector<std::pair<QRegularExpression, QString>> _patterns;
};

/// Runs `open`, which shows a modal dialog of type T and returns once it is closed; the
/// dialog's texts are read while it shows and it is then dismissed. `seen` says whether
/// one showed.
template <typename T> std::vector<Shown> texts_of_modal(const std::function<void()>& open, bool& seen)
{
    std::vector<Shown> texts;
    seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(widget);
            if (dialog != nullptr && dialog->isVisible() && dialog->isModal() && !seen) {
                seen = true;
                texts = visible_texts(dialog);
                dialog->reject();
            }
        }
    });
    timer.start();
    open();
    timer.stop();
    return texts;
}

class LanguageSweep : public test::WindowOnTree
{
protected:
    void TearDown() override
    {
        test::WindowOnTree::TearDown();
        test::forget_language();
    }

    void choose_language(const char* code)
    {
        window->language->setCurrentIndex(window->language->findData(q(code)));
        ASSERT_EQ(current_language(), q(code));
        QCoreApplication::processEvents();
    }

    void scan(ScanPage* page, const fs::path& folder)
    {
        page->set_folder(folder);
        ASSERT_TRUE(page->scan_btn->isEnabled());
        page->scan_btn->click();
        ASSERT_TRUE(wait_until_idle());
    }

    /// Two equal files and `other` in "scan", scanned by Duplicates, Storage and Search.
    void scan_in_every_section(const char* other)
    {
        write_file("scan/a.bin", "same bytes");
        write_file("scan/b.bin", "same bytes");
        write_file(fs::path("scan") / other, "other");
        scan(window->duplicates_view, path("scan"));
        scan(window->storage_view, path("scan"));
        scan(window->search_view, path("scan"));
    }

    /// Scans the tree in the three scan sections, then renames three files with a prefix
    /// while one of them has gone, so that the batch ends with a failure to detail.
    void do_some_work(const PathList& to_rename)
    {
        window->show();
        scan_in_every_section("Duplicados.txt");

        window->open_files(to_rename);
        QTest::keyClicks(window->rename_view->prefix_input, "x_");
        fs::remove(to_rename[1]);
        window->rename_view->apply_btn->click();
        ASSERT_TRUE(wait_until_idle());
        ASSERT_TRUE(window->progress->details_btn->isVisibleTo(window.get()));
    }

    /// The texts of the window on every page, of the failure details, of About, of the
    /// undo and delete questions and of a file chooser.
    std::vector<Shown> everything_on_show()
    {
        std::vector<Shown> texts;
        const auto take = [&texts](const std::vector<Shown>& more) {
            texts.insert(texts.end(), more.begin(), more.end());
        };
        for (const SectionEntry& entry : SECTIONS) {
            window->navigate(entry.section);
            QCoreApplication::processEvents();
            take(visible_texts(window.get()));
        }
        window->navigate(Section::DUPLICATES);

        window->progress->details_btn->click();
        EXPECT_NE(window->details_dialog(), nullptr);
        if (OutcomeDetailsDialog* details = window->details_dialog()) {
            take(visible_texts(details));
            details->close();
        }

        bool seen = false;
        take(texts_of_modal<AboutDialog>([this] { window->show_about(); }, seen));
        EXPECT_TRUE(seen) << "About";
        take(texts_of_modal<QMessageBox>([this] { window->undo_button->click(); }, seen));
        EXPECT_TRUE(seen) << "undo question";
        EXPECT_TRUE(window->duplicates_view->delete_btn->isEnabled());
        take(texts_of_modal<QMessageBox>([this] { window->duplicates_view->delete_btn->click(); }, seen));
        EXPECT_TRUE(seen) << "delete question";

        QFileDialog chooser(window.get(), brisolt::tr(QStringLiteral("Elegir archivos")), path("scan").c_str());
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.show();
        QCoreApplication::processEvents();
        take(visible_texts(&chooser));
        chooser.close();
        return texts;
    }
};

/// The names the sweep's tree holds: the user's words, whatever language they are in.
const QStringList FIXTURE_NAMES{QStringLiteral("Buscar.txt"), QStringLiteral("Cancelar.txt"),
                                QStringLiteral("Inicio.txt"), QStringLiteral("Duplicados.txt")};

TEST_F(LanguageSweep, EveryTextOnShowIsInTheChosenLanguage)
{
    const PathList to_rename{write_file("work/Buscar.txt", "1"), write_file("work/Cancelar.txt", "2"),
                             write_file("work/Inicio.txt", "3")};
    do_some_work(to_rename);
    ASSERT_TRUE(fs::exists(path("work/x_Buscar.txt")));

    for (const char* code : {"en", "pt", "es"}) {
        choose_language(code);
        const std::vector<Shown> texts = everything_on_show();
        const ForeignWords foreign(q(code), FIXTURE_NAMES);
        QStringList offences;
        bool shows_a_name = false;
        for (const Shown& shown : texts) {
            shows_a_name = shows_a_name || shown.text.contains(QStringLiteral("Duplicados.txt"));
            if (const QString word = foreign.in(shown.text); !word.isNull())
                offences << shown.where + QStringLiteral(": ") + shown.text + QStringLiteral("  [") + word +
                                QStringLiteral("]");
        }
        EXPECT_GT(texts.size(), 150U) << code << ": the walk reached few texts";
        EXPECT_TRUE(shows_a_name) << code << ": the results are not on show";
        EXPECT_TRUE(offences.isEmpty()) << code << ", texts in another language:\n"
                                        << offences.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LanguageSweep, NamesLikeWordsOfTheWindowAreNeverTranslated)
{
    const PathList files{write_file("work/Buscar", "1"), write_file("work/Cancelar", "2"),
                         write_file("work/Inicio", "3")};
    write_file("dup/Renombrar", "same");
    write_file("dup/Organizar", "same");
    window->show();
    window->open_files(files);
    QTest::keyClicks(window->rename_view->prefix_input, "Deshacer");
    scan(window->duplicates_view, path("dup"));
    scan(window->search_view, path("dup"));

    for (const char* code : {"en", "pt", "es", "en"}) {
        choose_language(code);
        QStringList names;
        for (const FileRow* row : window->rename_view->preview->findChildren<FileRow*>())
            names << row->name_label->text() << row->new_name_label->text();
        names.sort();
        EXPECT_EQ(names, QStringList({QStringLiteral("Buscar"), QStringLiteral("Cancelar"),
                                      QStringLiteral("DeshacerBuscar"), QStringLiteral("DeshacerCancelar"),
                                      QStringLiteral("DeshacerInicio"), QStringLiteral("Inicio")}))
            << code;
        QStringList boxes;
        for (const QCheckBox* box : window->duplicates_view->findChildren<QCheckBox*>()) {
            if (box != window->duplicates_view->recursive_check)
                boxes << fs::path(box->text().toStdString()).filename().c_str();
        }
        boxes.sort();
        EXPECT_EQ(boxes, QStringList({QStringLiteral("Organizar"), QStringLiteral("Renombrar")})) << code;
        // The name column of the found files.
        QStringList found;
        const QAbstractItemModel* table = window->search_view->results_table->model();
        for (int row = 0; row < table->rowCount(); ++row)
            found << table->index(row, SearchResultsModel::NAME).data().toString();
        EXPECT_TRUE(found.contains(QStringLiteral("Renombrar"))) << code << ": " << found.join(", ").toStdString();
        EXPECT_TRUE(found.contains(QStringLiteral("Organizar"))) << code << ": " << found.join(", ").toStdString();
    }
}

TEST_F(LanguageSweep, ResultsKeepTheirTextsInTheNewLanguage)
{
    scan_in_every_section("c.txt");
    std::vector<QString> cards;
    for (const QLabel* card : window->storage_view->findChildren<QLabel*>(QStringLiteral("stat_value")))
        cards.push_back(card->text());
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.front(), QStringLiteral("3"));

    struct Expected
    {
        const char* code;
        const char* groups;
        const char* found;
    };
    for (const Expected& e : {Expected{"en", "1 groups · 1 duplicates · ", "3 files · "},
                              Expected{"pt", "1 grupos · 1 duplicados · ", "3 arquivos · "},
                              Expected{"es", "1 grupos · 1 duplicados · ", "3 archivos · "}}) {
        choose_language(e.code);
        EXPECT_TRUE(window->duplicates_view->summary_label->text().startsWith(q(e.groups)))
            << e.code << ": " << window->duplicates_view->summary_label->text().toStdString();
        EXPECT_TRUE(window->search_view->summary_label->text().startsWith(q(e.found)))
            << e.code << ": " << window->search_view->summary_label->text().toStdString();
        std::vector<QString> now;
        for (const QLabel* card : window->storage_view->findChildren<QLabel*>(QStringLiteral("stat_value")))
            now.push_back(card->text());
        EXPECT_EQ(now, cards) << e.code;
        EXPECT_EQ(window->search_view->scan_btn->text(), translate(QStringLiteral("Iniciar búsqueda"), q(e.code)));
    }
}

} // namespace
} // namespace brisolt
