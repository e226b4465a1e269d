// Takes the screenshots of the gallery: every section of the real window, with sample
// files, then the History panel and About, in one language at one window size. Run by scripts/screenshots.sh, which
// makes the sample folder and an empty home folder (so no setting or history of the user's is read or written) and runs
// this on an X server.
//
//   brisolt-screenshots OUTPUT_DIR LANGUAGE WIDTHxHEIGHT SAMPLE_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "ui/app_info.h"
#include "ui/dialogs/history_panel.h"
#include "ui/main_window.h"
#include "ui/path_list.h"
#include "ui/styles.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/search_results_model.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_explorer.h"
#include "ui/views/storage_snapshots.h"
#include "ui/views/storage_view.h"

namespace {

namespace fs = std::filesystem;

/// Lets the window paint and the running operation report, for about `ms` milliseconds.
void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

/// Waits until the window's operation has ended (at most a minute); false on timeout.
bool wait_for_operation(const brisolt::MainWindow& window)
{
    const QDeadlineTimer deadline(60000);
    while (window.operation_active() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    settle(400);
    return !window.operation_active();
}

/// The scroll area that holds `widget`, if any.
QScrollArea* enclosing_scroll_area(QWidget* widget)
{
    for (QWidget* at = widget->parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at))
            return area;
    }
    return nullptr;
}

struct Gallery
{
    brisolt::MainWindow& window;
    QString prefix; ///< output folder and file name start: "DIR/en-1440x900-"
    bool ok = true;

    void shoot(QWidget* widget, const char* name)
    {
        settle(300);
        const QString file = prefix + QString::fromLatin1(name) + QStringLiteral(".png");
        if (!widget->grab().save(file)) {
            std::fprintf(stderr, "brisolt-screenshots: cannot write %s\n", qPrintable(file));
            ok = false;
        }
    }

    void run_scan(brisolt::ScanPage* page, const fs::path& folder)
    {
        page->set_folder(folder);
        page->scan_btn->click();
        if (!wait_for_operation(window)) {
            std::fprintf(stderr, "brisolt-screenshots: the scan did not end\n");
            ok = false;
        }
    }
};

brisolt::PathList files_of(const fs::path& folder)
{
    brisolt::PathList files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool take_gallery(brisolt::MainWindow& window, const QString& prefix, const fs::path& samples)
{
    using brisolt::Section;
    Gallery gallery{window, prefix};
    window.navigate(Section::HOME);
    gallery.shoot(&window, "home");

    window.rename_view->add_files(files_of(samples / "Fotos"));
    window.navigate(Section::RENAME);
    window.rename_view->prefix_input->setText(QStringLiteral("2024_"));
    gallery.shoot(&window, "rename");
    // The other modes with what they add: a regular expression (and the error of one that
    // is not valid), numbering in an order, a pattern with a date token.
    brisolt::RenameView& rename = *window.rename_view;
    rename.mode_combo->setCurrentIndex(2);
    rename.regex_check->setChecked(true);
    rename.find_input->setText(QStringLiteral("IMG_(\\d+"));
    rename.replace_input->setText(QStringLiteral("foto_$1"));
    gallery.shoot(&window, "rename-regex-error");
    rename.find_input->setText(QStringLiteral("IMG_(\\d+)"));
    rename.case_combo->setCurrentIndex(2);
    gallery.shoot(&window, "rename-regex");
    rename.case_combo->setCurrentIndex(0);
    rename.mode_combo->setCurrentIndex(3);
    rename.order_combo->setCurrentIndex(3);
    rename.descending_check->setChecked(true);
    rename.step_spin->setValue(10);
    gallery.shoot(&window, "rename-numbering");
    rename.order_combo->setCurrentIndex(0);
    rename.descending_check->setChecked(false);
    rename.mode_combo->setCurrentIndex(4);
    rename.date_tokens_check->setChecked(true);
    rename.pattern_input->setText(QStringLiteral("{photo:%Y-%m-%d}_{name}{ext}"));
    gallery.shoot(&window, "rename-pattern");
    rename.mode_combo->setCurrentIndex(0);

    window.organize_view->add_files(files_of(samples / "Descargas"));
    window.navigate(Section::ORGANIZE);
    gallery.shoot(&window, "organize");

    window.navigate(Section::DUPLICATES);
    gallery.run_scan(window.duplicates_view, samples);
    gallery.shoot(&window, "duplicates");

    window.navigate(Section::STORAGE);
    gallery.run_scan(window.storage_view, samples);
    gallery.shoot(&window, "storage");
    // Where the space goes: the tree and the map under the results, then one folder down.
    if (auto* page = enclosing_scroll_area(window.storage_view->explorer)) {
        page->ensureWidgetVisible(window.storage_view->explorer, 0, 0);
        gallery.shoot(&window, "storage-tree");
        if (const auto documents = window.storage_view->explorer->shown()->find(samples / "Documentos"))
            window.storage_view->explorer->go_to(documents->folder);
        page->ensureWidgetVisible(window.storage_view->explorer, 0, 0);
        gallery.shoot(&window, "storage-drilled");
        // The scan kept and compared with itself: the list of kept scans and the summary.
        window.storage_view->snapshots->keep();
        window.storage_view->snapshots->compare();
        page->ensureWidgetVisible(window.storage_view->snapshots, 0, 0);
        gallery.shoot(&window, "storage-snapshots");
    }

    window.navigate(Section::SEARCH);
    window.search_view->name_input->setText(QStringLiteral("*.jpg"));
    gallery.run_scan(window.search_view, samples);
    gallery.shoot(&window, "search");
    // The added criteria, the table sorted by size, then an expression that is not valid.
    brisolt::SearchView& search = *window.search_view;
    search.name_input->clear();
    search.regex_check->setChecked(true);
    search.case_check->setChecked(true);
    search.date_filter->setCurrentIndex(static_cast<int>(brisolt::SearchView::DateFilter::LAST_DAYS));
    search.hidden_check->setChecked(true);
    search.exclude_folder(samples / "Documentos" / "Copias");
    gallery.run_scan(window.search_view, samples);
    search.results_table->sortByColumn(brisolt::SearchResultsModel::SIZE, Qt::DescendingOrder);
    gallery.shoot(&window, "search-filters");
    search.name_input->setText(QStringLiteral("(img"));
    gallery.shoot(&window, "search-regex-error");
    search.name_input->clear();
    search.regex_check->setChecked(false);
    search.case_check->setChecked(false);
    search.date_filter->setCurrentIndex(0);
    search.hidden_check->setChecked(false);
    search.clear_excluded_btn->click();

    // The History panel after the photos were renamed twice: the first rename cannot be
    // undone before the second, and the panel says why.
    window.navigate(Section::RENAME);
    for (int time = 0; time < 2; ++time) {
        window.rename_view->apply_btn->click();
        if (!wait_for_operation(window))
            gallery.ok = false;
    }
    window.show_history();
    if (brisolt::HistoryPanel* panel = window.history_panel()) {
        panel->entries_table->selectRow(1);
        panel->undo_btn->click();
        gallery.shoot(panel, "history");
        panel->close();
    } else {
        gallery.ok = false;
    }

    // Copies replaced by links: the question (modal, so photographed and answered from
    // inside its own loop), then the outcome. The copies are made in a scratch folder, so
    // that the samples stay as they are for the next language and size.
    const QTemporaryDir scratch;
    const fs::path copies = fs::path(scratch.path().toStdString());
    std::error_code error;
    fs::create_directories(copies / "Copias", error);
    fs::copy_file(samples / "Documentos" / "contrato.pdf", copies / "contrato.pdf", error);
    fs::copy_file(samples / "Documentos" / "contrato.pdf", copies / "Copias" / "contrato (copia).pdf", error);
    fs::copy_file(samples / "Descargas" / "notas.txt", copies / "notas.txt", error);
    fs::copy_file(samples / "Descargas" / "notas.txt", copies / "Copias" / "notas.txt", error);
    window.navigate(Section::DUPLICATES);
    gallery.run_scan(window.duplicates_view, copies);
    QTimer::singleShot(600, &window, [&gallery] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            gallery.ok = false;
            return;
        }
        gallery.shoot(box, "links-question");
        box->button(QMessageBox::Yes)->click();
    });
    window.duplicates_view->link_btn->click();
    if (!wait_for_operation(window))
        gallery.ok = false;
    gallery.shoot(&window, "links-outcome");

    // The About dialog is modal: it is photographed and closed from inside its own loop.
    QTimer::singleShot(600, &window, [&gallery] {
        if (QWidget* about = QApplication::activeModalWidget()) {
            gallery.shoot(about, "about");
            about->close();
        } else {
            gallery.ok = false;
        }
    });
    window.show_about();
    return gallery.ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: brisolt-screenshots OUTPUT_DIR LANGUAGE WIDTHxHEIGHT SAMPLE_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    brisolt::install_app_style(app);
    QApplication::setApplicationName(QString::fromUtf8(brisolt::APP_NAME));
    QApplication::setApplicationVersion(QString::fromUtf8(brisolt::APP_VERSION));
    QApplication::setOrganizationName(QString::fromUtf8(brisolt::ORG_NAME));

    const QString language = QString::fromLocal8Bit(argv[2]);
    const QStringList size = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        std::fprintf(stderr, "brisolt-screenshots: the size must read WIDTHxHEIGHT\n");
        return 2;
    }
    brisolt::MainWindow window;
    const int index = window.language->findData(language);
    if (index < 0) {
        std::fprintf(stderr, "brisolt-screenshots: unknown language %s\n", argv[2]);
        return 2;
    }
    window.language->setCurrentIndex(index);
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    settle(500);

    const QString prefix =
        QDir(QString::fromLocal8Bit(argv[1]))
            .filePath(language + QLatin1Char('-') + QString::fromLocal8Bit(argv[3]) + QLatin1Char('-'));
    return take_gallery(window, prefix, fs::path(argv[4])) ? 0 : 1;
}
