/*
 * Turns the fields of the search page into one set of criteria, asks for searches by signal, and
 * shows what comes back in a sortable table. A request leaves by two paths: request_scan, the
 * ScanPage override, and _search_now, run by the typing timer or by Enter during a running search;
 * both check the criteria first and record them in _last_asked. Results arrive through
 * show_search_results, which fills the model before the summary reads it. The flag _searching,
 * together with busy() and blocked(), decides whether the fields stay editable and whether a
 * change may ask for the next search.
 */
#include "ui/views/search_view.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/core/calendar_time.h"
#include "engine/platform/entry_size.h"
#include "engine/text/regex.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/page_parts.h"
#include "ui/views/search_results_model.h"
#include "ui/views/size_bar_delegate.h"
#include "ui/widgets/file_context_menu.h"
#include "ui/widgets/file_dialogs.h"

namespace brisolt {
namespace {

// The texts are matched by position, so their order must follow ScanPageTexts.
constexpr ScanPageTexts TEXTS{"Busca archivos por nombre, extensión y tamaño.",
                              "Directorio de búsqueda:",
                              "Selecciona un directorio",
                              "Elegir directorio",
                              "Iniciar búsqueda",
                              "Buscando…",
                              "Buscando archivos",
                              "search"};

// Only for counting back from the present moment. Whole calendar days go through start_of instead,
// because a day on which the clocks change is not this long.
constexpr std::int64_t DAY_SECONDS = 86400;

/// The dates a date field takes: files older or newer than these are beyond any bound.
const QDate FIRST_DATE(1970, 1, 1);
const QDate LAST_DATE(2100, 12, 31);

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The returned layout has no parent yet; the caller hands it to addLayout, which takes ownership.
QHBoxLayout* labelled_row(QLabel* label, QWidget* field, int stretch)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field, stretch);
    label->setBuddy(field); // the field's name for screen readers
    return row;
}

/// The moment the user's clock shows the start of `date`.
std::optional<std::int64_t> start_of(const QDate& date)
{
    // An empty answer is passed on as it is, so the criteria then carry no moment for that bound.
    return local_seconds(CalendarTime{date.year(), date.month(), date.day(), 0, 0, 0});
}

QDateEdit* make_date_field(QWidget* parent)
{
    auto* field = new QDateEdit(QDate::currentDate(), parent);
    field->setCalendarPopup(true);
    field->setDateRange(FIRST_DATE, LAST_DATE);
    // The case matters: MM is the month, while mm would be read as minutes.
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return field;
}

// Tells _search_now whether the running search already answers the fields. A criterion missing
// from this comparison would make a change of it alone look like no change, and no new search
// would be asked for. Excluded folders are compared in order, so the same folders in another order
// count as different, which costs only a restart.
bool same_criteria(const SearchCriteria& a, const SearchCriteria& b)
{
    return a.directory == b.directory && a.name_pattern == b.name_pattern && a.extension == b.extension &&
           a.min_size_kb == b.min_size_kb && a.max_size_mb == b.max_size_mb && a.name_is_regex == b.name_is_regex &&
           a.ignore_case == b.ignore_case && a.modified_after == b.modified_after &&
           a.modified_before == b.modified_before && a.skip_hidden == b.skip_hidden &&
           a.excluded_folders == b.excluded_folders;
}

} // namespace

SearchView::SearchView(QWidget* parent) : ScanPage(TEXTS, parent)
{
    // Creates the field widgets, whose pointers are null until then, so it has to come before
    // finish_settings takes them.
    _build_criteria();
    finish_settings({{"name", name_input},
                     {"extension", ext_input},
                     {"min_kb", min_size},
                     {"max_mb", max_size},
                     {"regex", regex_check},
                     {"ignore_case", case_check},
                     {"date_filter", date_filter},
                     {"days", days},
                     {"skip_hidden", hidden_check},
                     {"as_you_type", live_check}});
    // The start row, the last of the card, takes the as-you-type switch at its left.
    if (QLayoutItem* start_row = settings_rows()->itemAt(settings_rows()->count() - 1);
        start_row != nullptr && start_row->layout() != nullptr)
        static_cast<QBoxLayout*>(start_row->layout())->insertWidget(0, live_check);
    add_results(_build_results());
    // The signals are connected further down, so nothing has yet matched the visible date fields
    // to the filter's choice or the error label to the pattern; both are set once by hand here.
    _update_date_fields();
    _update_pattern_error();

    typing_timer = new QTimer(this);
    // Each start() begins the wait again, and single shot makes it end in one search: with changes
    // at 0, 200 and 400 ms the timer fires once, at 750 ms. A repeating timer would go on asking
    // every 350 ms.
    typing_timer->setSingleShot(true);
    typing_timer->setInterval(TYPING_PAUSE_MS);
    connect(typing_timer, &QTimer::timeout, this, &SearchView::_search_now);
    // Connected only now that the timer exists, since _criteria_changed stops or starts it.
    const auto changed = [this] { _criteria_changed(); };
    connect(name_input, &QLineEdit::textChanged, this, changed);
    connect(ext_input, &QLineEdit::textChanged, this, changed);
    connect(min_size, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    connect(max_size, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    connect(regex_check, &QCheckBox::toggled, this, changed);
    connect(case_check, &QCheckBox::toggled, this, changed);
    connect(hidden_check, &QCheckBox::toggled, this, changed);
    connect(live_check, &QCheckBox::toggled, this, changed);
    connect(date_filter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        _update_date_fields();
        _criteria_changed();
    });
    connect(days, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    connect(from_date, &QDateEdit::dateChanged, this, changed);
    connect(to_date, &QDateEdit::dateChanged, this, changed);
    // Enter searches at once, also while an earlier search still runs (when idle the page
    // itself starts the search).
    for (QLineEdit* field : {name_input, ext_input})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Without this test an idle page would ask twice for one key press, once here and once
            // through the page's own start.
            if (_searching)
                _search_now();
        });
}

void SearchView::_build_criteria()
{
    QFrame* card = settings_card();
    QVBoxLayout* layout = settings_rows();
    auto* name_label = new QLabel(QStringLiteral("Patrón de nombre:"), card);
    auto* ext_label = new QLabel(QStringLiteral("Extensión:"), card);
    auto* min_label = new QLabel(QStringLiteral("Tamaño mínimo (KB):"), card);
    auto* date_label = new QLabel(QStringLiteral("Modificado:"), card);
    auto* leave_label = new QLabel(QStringLiteral("Dejar fuera:"), card);
    // The fields of every row start where the folder field does.
    align_labels({folder_label(), name_label, ext_label, min_label, date_label, leave_label});
    name_input = new QLineEdit(card);
    name_input->setPlaceholderText(QStringLiteral("Ej: *.jpg, foto*, report_??"));
    QHBoxLayout* name_row = labelled_row(name_label, name_input, 1);
    regex_check = new QCheckBox(QStringLiteral("Expresión regular"), card);
    show_source_description(regex_check,
                            QStringLiteral("El patrón es una expresión regular que se busca en el nombre"));
    case_check = new QCheckBox(QStringLiteral("Ignorar mayúsculas"), card);
    show_source_description(case_check, QStringLiteral("El patrón no distingue mayúsculas de minúsculas"));
    name_row->addWidget(regex_check);
    name_row->addWidget(case_check);
    layout->addLayout(name_row);
    pattern_error = make_field_error(card);
    layout->addWidget(pattern_error);
    ext_input = new QLineEdit(card);
    ext_input->setPlaceholderText(QStringLiteral("Ej: .jpg, .png (dejar vacío para todas)"));
    layout->addLayout(labelled_row(ext_label, ext_input, 1));

    auto* sizes = new QHBoxLayout;
    min_size = new QSpinBox(card);
    min_size->setRange(0, 1000000);
    max_size = new QSpinBox(card);
    max_size->setRange(0, 100000);
    // A spin box shows this text in place of its minimum, so it appears at 0 and depends on the
    // range starting there.
    max_size->setSpecialValueText(QStringLiteral("Sin límite"));
    show_source_description(min_size, QStringLiteral("Deja fuera los archivos más pequeños"));
    show_source_description(max_size, QStringLiteral("Deja fuera los archivos más grandes"));
    auto* max_label = new QLabel(QStringLiteral("Tamaño máximo (MB):"), card);
    min_label->setBuddy(min_size);
    max_label->setBuddy(max_size);
    sizes->addWidget(min_label);
    sizes->addWidget(min_size);
    sizes->addWidget(max_label);
    sizes->addWidget(max_size);
    sizes->addStretch();
    layout->addLayout(sizes);

    auto* dates = new QHBoxLayout;
    date_filter = new QComboBox(card);
    // The position of each entry is cast to DateFilter in criteria() and _update_date_fields, so
    // the order here must stay that of the enum.
    for (const char* choice : {"Cualquier fecha", "En los últimos días", "Desde el día", "Antes del día", "Entre"})
        date_filter->addItem(QString::fromUtf8(choice));
    date_label->setBuddy(date_filter);
    show_source_description(date_filter, QStringLiteral("Deja fuera los archivos según la fecha de su último cambio"));
    days = new QSpinBox(card);
    days->setRange(1, 36500);
    days->setValue(7);
    show_source_name(days, QStringLiteral("Días"));
    show_source_description(days, QStringLiteral("Cuántos días atrás, contando desde ahora"));
    from_date = make_date_field(card);
    // addMonths keeps to real dates: on 31 March it gives the last day of February.
    from_date->setDate(QDate::currentDate().addMonths(-1));
    show_source_name(from_date, QStringLiteral("Desde el día"));
    show_source_description(from_date, QStringLiteral("Primer día incluido"));
    to_date = make_date_field(card);
    show_source_name(to_date, QStringLiteral("Hasta el día"));
    show_source_description(to_date, QStringLiteral("Día en que termina el intervalo"));
    dates->addWidget(date_label);
    dates->addWidget(date_filter);
    dates->addWidget(days);
    dates->addWidget(from_date);
    dates->addWidget(to_date);
    dates->addStretch();
    layout->addLayout(dates);

    auto* leave_out = new QHBoxLayout;
    hidden_check = new QCheckBox(QStringLiteral("Archivos y carpetas ocultos"), card);
    show_source_description(hidden_check,
                            QStringLiteral("Omite los nombres que empiezan por un punto y todo lo que hay "
                                           "en las carpetas ocultas"));
    leave_label->setBuddy(hidden_check);
    exclude_btn = new QPushButton(QStringLiteral("Excluir carpeta…"), card);
    show_source_description(exclude_btn, QStringLiteral("Elige una carpeta que la búsqueda dejará fuera"));
    connect(exclude_btn, &QPushButton::clicked, this, &SearchView::_choose_excluded_folder);
    excluded_label = plain_label(QString(), card);
    // The label's text no longer asks for width, so a long list of folders is cut off instead of
    // widening the page; the tool tip holds the full list.
    excluded_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    excluded_label->setObjectName(QStringLiteral("muted"));
    clear_excluded_btn = new QPushButton(QStringLiteral("Quitar exclusiones"), card);
    show_source_description(clear_excluded_btn, QStringLiteral("Vuelve a buscar en todas las carpetas"));
    connect(clear_excluded_btn, &QPushButton::clicked, this, [this] {
        _excluded.clear();
        _show_excluded();
        _criteria_changed();
    });
    leave_out->addWidget(leave_label);
    leave_out->addWidget(hidden_check);
    leave_out->addWidget(exclude_btn);
    leave_out->addWidget(excluded_label, 1);
    leave_out->addWidget(clear_excluded_btn);
    leave_out->addStretch(); // takes the room while no folder is left out
    layout->addLayout(leave_out);
    _show_excluded();

    live_check = new QCheckBox(QStringLiteral("Buscar mientras escribes"), card);
    show_source_description(live_check,
                            QStringLiteral("Con una carpeta elegida, los resultados se actualizan al cambiar "
                                           "los criterios"));
    // A first place only: the constructor moves the box to the start row once finish_settings has
    // run, and it stays here if no such row is found.
    sizes->addWidget(live_check);
}

QWidget* SearchView::_build_results()
{
    QVBoxLayout* layout = nullptr;
    // The call also hands back the summary label and the card's layout through the two pointers;
    // the rows below are added to that layout.
    results_frame = make_results_card(this, &summary_label, &layout);
    unreadable_label = make_unreadable_note(results_frame);
    layout->addWidget(unreadable_label);

    results_model = new SearchResultsModel(this);
    results_table = new QTableView(results_frame);
    results_table->setModel(results_model);
    // A view does not own its delegate, so the table is given as parent to have it deleted along
    // with the table.
    results_table->setItemDelegateForColumn(SearchResultsModel::SIZE, new SizeBarDelegate(results_table));
    results_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_table->setShowGrid(false);
    results_table->setWordWrap(false);
    results_table->setAlternatingRowColors(false);
    results_table->setMinimumHeight(220);
    results_table->verticalHeader()->hide();
    // Fixed heights and widths: nothing is measured per row, so a million rows show at once.
    results_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    results_table->verticalHeader()->setDefaultSectionSize(results_table->fontMetrics().height() + 12);
    QHeaderView* header = results_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The folder column takes what the fixed starting widths leave: 240, 220 and 140 make 600, so
    // a viewport 1000 pixels wide gives it 400.
    header->setSectionResizeMode(SearchResultsModel::FOLDER, QHeaderView::Stretch);
    header->resizeSection(SearchResultsModel::NAME, 240);
    header->resizeSection(SearchResultsModel::SIZE, 220);
    header->resizeSection(SearchResultsModel::MODIFIED, 140);
    header->setSortIndicator(-1, Qt::AscendingOrder); // the search's order until a header is clicked
    header->setSortIndicatorShown(true);
    // Turning sorting on sorts at once by the header's current indicator. That is why the
    // indicator is set to -1 first; otherwise the table would start out sorted by a column.
    results_table->setSortingEnabled(true);
    show_source_name(results_table, QStringLiteral("Resultados de la búsqueda"));
    show_source_description(results_table, QStringLiteral("Haz clic en un encabezado para ordenar; el menú contextual "
                                                          "abre los archivos o copia sus rutas"));
    results_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, not the table's; mapping it from the
    // table would be off by the height of the header.
    connect(results_table, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { _show_menu(results_table->viewport()->mapToGlobal(pos), false); });
    add_menu_keys(results_table, [this] { _show_menu({}, true); });
    // The selection model exists only since setModel. Another setModel call would bring a new one,
    // and this connection would stay with the old.
    connect(results_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchView::_update_send_button);
    // A reset empties the selection without emitting selectionChanged, so the button would stay
    // enabled over no selected rows if it were not updated here too.
    connect(results_model, &QAbstractItemModel::modelReset, this, &SearchView::_update_send_button);
    layout->addWidget(results_table, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    send_btn = make_send_button(
        hand_off_targets(),
        [this](HandOff target) {
            // The selection is read when a target is picked, not when the button is built; with
            // nothing selected no signal goes out.
            if (const PathList files = selected_paths(); !files.empty())
                Q_EMIT handOffRequested(files, target);
        },
        results_frame);
    send_btn->setEnabled(false);
    actions->addWidget(send_btn);
    layout->addLayout(actions);
    return results_frame;
}

// Reads the widgets afresh on each call and keeps nothing. A new criterion has to be added here,
// in same_criteria, among the constructor's connections and in the list of fields in busy_changed.
SearchCriteria SearchView::criteria() const
{
    SearchCriteria criteria;
    criteria.directory = folder();
    criteria.name_pattern = utf8(name_input->text());
    criteria.extension = utf8(ext_input->text());
    criteria.min_size_kb = min_size->value();
    criteria.max_size_mb = max_size->value();
    criteria.name_is_regex = regex_check->isChecked();
    criteria.ignore_case = case_check->isChecked();
    criteria.skip_hidden = hidden_check->isChecked();
    criteria.excluded_folders = _excluded;
    // An index of -1, when the combo box has no current entry, matches no case and leaves both
    // bounds unset, like ANY.
    switch (static_cast<DateFilter>(date_filter->currentIndex())) {
    case DateFilter::LAST_DAYS:
        // The bound is a moment, not the start of a day: 7 days means 604800 seconds before now.
        // DAY_SECONDS being 64 bits wide matters, because the largest choice, 36500 days, gives
        // 3153600000 seconds, more than a 32-bit int holds.
        criteria.modified_after = static_cast<std::int64_t>(std::time(nullptr)) - days->value() * DAY_SECONDS;
        break;
    case DateFilter::SINCE:
        criteria.modified_after = start_of(from_date->date());
        break;
    case DateFilter::BEFORE:
        criteria.modified_before = start_of(to_date->date());
        break;
    case DateFilter::BETWEEN:
        criteria.modified_after = start_of(from_date->date());
        // The last day is meant to be included, so the bound is the start of the day after it:
        // choosing 5 March gives the start of 6 March, where BEFORE would give the start of 5
        // March. Adding a calendar day stays right when the clocks change that night.
        criteria.modified_before = start_of(to_date->date().addDays(1));
        break;
    case DateFilter::ANY:
        break;
    }
    return criteria;
}

QString SearchView::criteria_problem() const
{
    const std::optional<std::string> problem = criteria_error(criteria());
    return problem ? QString::fromStdString(*problem) : QString();
}

PathList SearchView::results() const
{
    return results_model->files();
}

PathList SearchView::shown_paths() const
{
    return results_model->paths_in_row_order();
}

PathList SearchView::selected_paths() const
{
    QModelIndexList rows = results_table->selectionModel()->selectedRows();
    // The selection model lists rows in no promised order, often that of the clicks, so they are
    // sorted to match what the table shows.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    PathList files;
    files.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows)
        files.push_back(results_model->path_at(row.row()));
    return files;
}

// Unlike _search_now it compares nothing with _last_asked, so an explicit start repeats a search
// even when the criteria are unchanged. It tests neither the folder nor blocked(); that is up to
// the caller.
void SearchView::request_scan()
{
    typing_timer->stop();
    _update_pattern_error();
    if (!criteria_problem().isEmpty())
        return; // the error under the field says why nothing starts
    // Recorded before the signal goes out, so anything the receiver sets off in turn already finds
    // this request in place.
    _last_asked = criteria();
    Q_EMIT searchRequested(*_last_asked);
}

void SearchView::_search_now()
{
    // Enter may come while a typing pause is still being waited for; stopping the timer keeps that
    // wait from asking a second time.
    typing_timer->stop();
    // Being blocked does not count while this page's own search runs, since the new request is
    // meant to take its place.
    if (folder().empty() || (blocked() && !_searching))
        return;
    _update_pattern_error();
    if (!criteria_problem().isEmpty())
        return;
    SearchCriteria next = criteria();
    // With no date filter, typing foo, then foob, then foo again within one pause leaves the
    // search for foo running. When no search runs, equal criteria are asked for again, as the
    // files may have changed.
    if (_searching && _last_asked && same_criteria(next, *_last_asked))
        return; // that search is the one running
    _last_asked = next;
    Q_EMIT searchRequested(next);
}

void SearchView::_criteria_changed()
{
    // Has to come first: the test below reads the error label to learn whether the pattern can be
    // used.
    _update_pattern_error();
    // isHidden tells whether the label itself was hidden; isVisible would also be false whenever
    // the page is not on screen, and would let a bad pattern through. Any failed condition also
    // drops a search that was already waiting.
    if (!live_check->isChecked() || folder().empty() || (blocked() && !_searching) || !pattern_error->isHidden()) {
        typing_timer->stop();
        return;
    }
    typing_timer->start(); // restarted by every change: the search waits for a pause
}

void SearchView::_update_pattern_error()
{
    const QString problem = criteria_problem();
    if (problem.isEmpty()) {
        pattern_error->hide();
        pattern_error->clear();
        name_input->setProperty("error", false);
    } else {
        show_engine_text(pattern_error, QString::fromStdString(regex_refusal(problem.toStdString())));
        pattern_error->show();
        name_input->setProperty("error", true);
    }
    // Style sheet rules that depend on a property are not evaluated again when it changes;
    // removing and applying the style makes the new "error" value show.
    name_input->style()->unpolish(name_input);
    name_input->style()->polish(name_input);
}

void SearchView::_update_date_fields()
{
    const auto choice = static_cast<DateFilter>(date_filter->currentIndex());
    days->setVisible(choice == DateFilter::LAST_DAYS);
    from_date->setVisible(choice == DateFilter::SINCE || choice == DateFilter::BETWEEN);
    to_date->setVisible(choice == DateFilter::BEFORE || choice == DateFilter::BETWEEN);
}

void SearchView::set_searching(bool searching)
{
    // Set before busy_changed, which reads it to decide whether the fields stay editable.
    _searching = searching;
    busy_changed();
}

void SearchView::busy_changed()
{
    // The end of the work clears the flag for every way a search can finish. It also fixes the
    // order at the start: set_searching(true) on a page that is not yet busy is undone here at
    // once, so the page must be made busy first.
    if (!busy())
        _searching = false;
    // While a search of this page runs, typing may ask for the next one.
    const bool editable = !busy() || (_searching && live_check->isChecked());
    for (QWidget* field : std::initializer_list<QWidget*>{name_input, regex_check, case_check, ext_input, min_size,
                                                          max_size, date_filter, days, from_date, to_date, hidden_check,
                                                          exclude_btn, clear_excluded_btn, live_check})
        field->setEnabled(editable);
}

void SearchView::blocked_changed()
{
    _update_send_button();
    // A waiting search is dropped, not postponed: nothing starts the timer again when the block
    // ends, only the next change of the criteria.
    if (blocked() && !_searching)
        typing_timer->stop();
}

void SearchView::_update_send_button()
{
    send_btn->setEnabled(results_table->selectionModel()->hasSelection() && !blocked());
}

void SearchView::_show_menu(const QPoint& global_pos, bool from_keyboard)
{
    QItemSelectionModel* selection = results_table->selectionModel();
    QModelIndex index = from_keyboard ? results_table->currentIndex()
                                      : results_table->indexAt(results_table->viewport()->mapFromGlobal(global_pos));
    // From the keyboard the menu is for the selection. The current row can lie outside it, for
    // example after Ctrl+click has deselected that row; then a selected row is used as the anchor,
    // and with none selected no menu opens.
    if (from_keyboard && (!index.isValid() || !selection->isRowSelected(index.row()))) {
        const QModelIndexList rows = selection->selectedRows();
        index = rows.isEmpty() ? QModelIndex() : rows.front();
    }
    if (!index.isValid())
        return;
    // The selection when the row is part of it, otherwise the row alone.
    const PathList files =
        selection->isRowSelected(index.row()) ? selected_paths() : PathList{results_model->path_at(index.row())};
    const QPoint where =
        from_keyboard ? results_table->viewport()->mapToGlobal(results_table->visualRect(index).center()) : global_pos;
    // The callback holds its own copy of the files, so the hand-off carries those the menu was
    // opened for, even if the selection or the rows change meanwhile.
    popup_file_menu(
        files, hand_off_targets(), blocked(), [this, files](HandOff target) { Q_EMIT handOffRequested(files, target); },
        this, where);
}

void SearchView::show_search_results(const SearchResults& results)
{
    // Comes before _show_summary, which takes the count and total size from the model.
    results_model->set_results(results.files, results.sizes, results.modified_ns);
    _unreadable_folders = results.unreadable_folders;
    results_frame->show();
    show_unreadable_folders(unreadable_label, _unreadable_folders);
    _show_summary();
}

void SearchView::show_results(const PathList& results, std::int64_t unreadable_folders)
{
    SearchResults measured;
    measured.files = results;
    measured.unreadable_folders = unreadable_folders;
    for (const std::filesystem::path& file : results) {
        // Files are measured one by one on the calling thread, so a long list holds up the window.
        // Each pass adds one size and one time even when measuring fails, which keeps both lists
        // parallel to the files as set_results requires.
        const std::optional<EntryStat> stat = EntrySizer::measure_path(file);
        measured.sizes.push_back(stat ? stat->size : 0);
        measured.modified_ns.push_back(stat ? stat->modified_ns : SearchResultsModel::UNKNOWN_TIME);
    }
    show_search_results(measured);
}

void SearchView::_show_summary()
{
    const std::size_t count = results_model->count();
    // With no results the empty table is hidden and the summary line alone says so; the same
    // happens when remove_files takes out the last row.
    results_table->setVisible(count > 0);
    if (count == 0) {
        show_source_text(summary_label, QStringLiteral("No se encontraron archivos"));
        return;
    }
    show_source_text(summary_label, QStringLiteral("%1 archivos · %2"),
                     {QString::number(static_cast<qulonglong>(count)), size_text(results_model->total_size())});
}

void SearchView::remove_files(const PathList& removed)
{
    // As isHidden looks at the frame's own state, files are also removed while another page is in
    // front.
    if (results_frame->isHidden() || removed.empty())
        return;
    const std::size_t before = results_model->count();
    results_model->remove(removed);
    // Paths that are not among the results leave the count as it was, and the summary is then not
    // written again.
    if (results_model->count() != before)
        _show_summary();
}

void SearchView::exclude_folder(const std::filesystem::path& folder)
{
    // Paths are compared as written, without asking the file system: a folder with a trailing
    // separator differs from the same folder without one and would be added beside it.
    if (folder.empty() || std::find(_excluded.begin(), _excluded.end(), folder) != _excluded.end())
        return;
    _excluded.push_back(folder);
    _show_excluded();
    _criteria_changed();
}

void SearchView::_choose_excluded_folder()
{
    const QString chosen = file_dialogs().existing_directory(this, brisolt::tr(QStringLiteral("Excluir carpeta")));
    // An empty answer means that the dialog was cancelled, and the exclusions stay as they are.
    if (!chosen.isEmpty())
        exclude_folder(chosen_folder_path(chosen));
}

void SearchView::_show_excluded()
{
    QStringList names;
    for (const std::filesystem::path& folder : _excluded)
        names << path_text(folder);
    excluded_label->setText(names.join(QStringLiteral(" · ")));
    excluded_label->setToolTip(plain_tool_tip(names.join(QLatin1Char('\n'))));
    excluded_label->setVisible(!_excluded.empty());
    clear_excluded_btn->setVisible(!_excluded.empty());
}

void SearchView::changeEvent(QEvent* event)
{
    // Language change events reach widgets, and the model is not one, so the page passes the news
    // on.
    if (event->type() == QEvent::LanguageChange)
        results_model->retranslate();
    ScanPage::changeEvent(event);
}

} // namespace brisolt
