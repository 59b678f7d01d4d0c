/*
 * Builds the admin page that lists holidays, adds and deletes them, and registers it with the
 * router wrapped in the admin shell. The page loads the calendar through the service, sorts it
 * with upcoming entries first and shows it in a grid whose last column deletes a row. New holidays
 * are collected in a panel inside a dialog card; nothing is sent until the panel emits its pending
 * list, which the page then saves. Saving and a confirmed delete both end with a reload and a
 * message carrying the outcome. Service calls run as coroutines that may resume after their widget
 * is gone, so each holds a QPointer and tests it before touching the widget.
 */
#include "ui/desktop/admin/holiday_list/holiday_list_screen.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_page_helpers.h"
#include "ui/desktop/admin/admin_display.h"
#include "ui/desktop/admin/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ferrolyn {

namespace holiday_screen_detail {

// Zero-based index of the "Delete" column built in holidayListColumns. It has to move along with
// that column, because the click handler compares against this number.
constexpr int kDeleteColumn = 8;

// The placeholders are %1 for the fill, %2 for the text and %3 for the border, and each is reused
// across the rules. Set on a parent widget, the sheet reaches the fields inside it.
QString fieldStyle()
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("QLineEdit,QDateEdit,QSpinBox,QTimeEdit,QDateTimeEdit{background:%1;color:%2;border:1px solid %3;"
                          "border-radius:6px;padding:6px;} QLabel,QCheckBox{color:%2;} QListWidget{background:%1;color:%2;"
                          "border:1px solid %3;border-radius:6px;}")
        .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name());
}

QCoro::Task<void> tell(QWidget* context, QString message)
{
    return tellAdmin(context, std::move(message), QStringLiteral("Holiday List"));
}

// Text of one pending row. The day count is added only above one, so an entry with 3 days ends in
// "  (3 days)" and a single day has no suffix. A day-before entry also shows its start time, since
// it closes only part of that day.
QString entryLine(const NewHolidayEntry& e)
{
    QString line = formatHolidayDate(e.date) + QStringLiteral("  ") + e.description;
    if (e.isDayBefore)
        line += QStringLiteral("  (day before, from ") + formatHolidayStartTime(e.startTime) + QLatin1Char(')');
    if (e.daysToSkip > 1)
        line += QStringLiteral("  (%1 days)").arg(e.daysToSkip);
    return line;
}

// Past entries are drawn in the muted grey, the others in the default white.
void greyWhenPast(AdminGridColumn<HolidayEntry>& column, const QDateTime& now)
{
    const QColor muted = AppTokens::dark().textMuted;
    // The old cell function is copied out first, because the new one replaces it in the same
    // column and still has to call it.
    auto cell = column.cell;
    column.cell = [cell, now, muted](const HolidayEntry& h) {
        AdminGridCell c = cell(h);
        // Cells drawn as a pill keep their own colours.
        if (h.isPast(now) && !c.pill)
            c.textColor = muted;
        return c;
    };
}

} // namespace holiday_screen_detail

using namespace holiday_screen_detail;

// Puts entries that are not past first, soonest on top, and past ones after them, most recent on
// top. With May 26 and January 1 past, and July 4 and December 25 still to come, the order is July
// 4, December 25, May 26, January 1. Entries of equal rank keep the order they arrived in.
std::vector<HolidayEntry> sortHolidayEntries(std::vector<HolidayEntry> entries, const QDateTime& now)
{
    // Both sides are judged against the same `now`. Reading the clock inside the comparison could
    // let an entry turn past midway and give the sort contradictory answers.
    std::stable_sort(entries.begin(), entries.end(), [&now](const HolidayEntry& a, const HolidayEntry& b) {
        const bool pastA = a.isPast(now);
        const bool pastB = b.isPast(now);
        if (pastA != pastB)
            return !pastA;
        return pastA ? a.date > b.date : a.date < b.date;
    });
    return entries;
}

// Column order matters to the caller: the screen replaces the cell of the first column and treats
// index kDeleteColumn as the delete action. Past entries get an empty cell there, so no "Delete"
// is offered for them. `now` is captured by value, so the past/upcoming look is fixed at the
// moment the columns are built.
std::vector<AdminGridColumn<HolidayEntry>> holidayListColumns(const QDateTime& now)
{
    using H = HolidayEntry;
    const AppTokens& t = AppTokens::dark();
    // "List No" is filled by the view from the row's place.
    std::vector<AdminGridColumn<HolidayEntry>> columns{
        {{QStringLiteral("List No"), 1, std::nullopt, 70}, [](const H&) { return AdminGridCell{}; }, {}},
        {{QStringLiteral("Description"), 3, std::nullopt, 220}, [](const H& h) { return AdminGridCell{h.description}; }, {}},
        {{QStringLiteral("Date"), 1, std::nullopt, 110}, [](const H& h) { return AdminGridCell{formatHolidayDate(h.date)}; }, {}},
        {{QStringLiteral("Day"), 1, std::nullopt, 110}, [](const H& h) { return AdminGridCell{formatHolidayDayName(h.date)}; }, {}},
        {{QStringLiteral("Days To Skip"), 1, std::nullopt, 110}, [](const H& h) { return AdminGridCell{QString::number(h.daysToSkip)}; }, {}},
        {{QStringLiteral("Start Time"), 1, std::nullopt, 100},
         [](const H& h) { return AdminGridCell{formatHolidayStartTime(h.startTime)}; }, {}},
        {{QStringLiteral("Holiday Status"), 1, std::nullopt, 130}, [](const H& h) { return AdminGridCell{holidayStatusLabel(h.status())}; }, {}},
        {{QStringLiteral("Added By"), 2, std::nullopt, 200}, [](const H& h) { return AdminGridCell{h.addedBy}; }, {}},
        {{QString(), 1, 90.0, 0},
         [now, t](const H& h) { return h.isPast(now) ? AdminGridCell{} : AdminGridCell{QStringLiteral("Delete"), t.danger}; }, {}},
    };
    for (AdminGridColumn<HolidayEntry>& column : columns)
        greyWhenPast(column, now);
    return columns;
}

// `existing` is the panel's own copy of the calendar entries, used by the import to skip dates
// already listed. Typed and imported entries both gather in m_pending, and showPending keeps the
// list and the Save button in step with it.
AddHolidayPanel::AddHolidayPanel(const HolidayListService& service, std::vector<HolidayEntry> existing, QWidget* parent)
    : QWidget(parent), m_service(service), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("addHolidayPanel"));
    setStyleSheet(fieldStyle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Christmas Day"));
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yy"));
    m_days = new QSpinBox(this);
    m_days->setRange(1, 60); // at least one day is skipped
    m_start = new QTimeEdit(QTime(0, 0), this);
    m_start->setDisplayFormat(QStringLiteral("hh:mm AP"));
    m_dayBefore = new QCheckBox(QStringLiteral("Also close the day before, from 12 PM"), this);
    form->addRow(QStringLiteral("Description"), m_name);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Days to skip"), m_days);
    form->addRow(QStringLiteral("Start time"), m_start);
    form->addRow(QString(), m_dayBefore);
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("addHolidayProblem"));
    // The label's own style sheet takes precedence over the panel's QLabel colour rule, which
    // would otherwise give the problem text the normal text colour.
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().danger.name()));
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* buttons = new QHBoxLayout;
    m_import = new AdminDialogButton(QStringLiteral("Import US Federal Holidays"), false, [this] { importPublic(); }, this);
    m_add = new AdminDialogButton(QStringLiteral("Add to List"), false, [this] { addTyped(); }, this);
    buttons->addWidget(m_import);
    buttons->addStretch();
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    m_list = new QListWidget(this);
    m_list->setMinimumHeight(160);
    layout->addWidget(m_list);
    // Created without an action; showPending supplies the label, the handler and the enabled
    // state, so it must run after this button and the list exist.
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, {}, this);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    showPending();
}

// Moves the typed fields into the pending list. An entry whose problem() is not empty is refused
// with that text and the fields stay as typed. On success only the name and the day-before box are
// reset; date, day count and start time stay for the next entry.
void AddHolidayPanel::addTyped()
{
    // The time is stored in 24-hour form although the field shows AM/PM: 01:30 PM becomes
    // "13:30:00".
    NewHolidayEntry entry{m_name->text().trimmed(), m_date->date(), m_days->value(),
                          m_start->time().toString(QStringLiteral("HH:mm:ss")), false, false};
    const QString problem = entry.problem();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        return;
    // The day before becomes an entry of its own, placed ahead of the main one. December 25 with
    // the box ticked gives December 24, one day from 12:00:00, followed by December 25 with the
    // typed values.
    if (m_dayBefore->isChecked())
        m_pending.push_back(NewHolidayEntry{entry.description, entry.date.addDays(-1), 1, QStringLiteral("12:00:00"), true, false});
    m_pending.push_back(entry);
    m_name->clear();
    m_dayBefore->setChecked(false);
    showPending();
}

// Adds this year's public holidays to the pending list; they are saved only when the user presses
// Save. Dates already past are left out, while a holiday falling today is kept.
void AddHolidayPanel::importPublic()
{
    QPointer<AddHolidayPanel> self(this);
    // Stays disabled until the answer arrives, so a second import cannot be started from this
    // button meanwhile.
    m_import->setEnabled(false);
    const HolidayListService* service = &m_service;
    launch(QStringLiteral("[ADMIN] public holidays"), [self, service]() -> QCoro::Task<void> {
        std::vector<PublicHoliday> holidays;
        QString failure;
        try {
            holidays = co_await service->getPublicHolidays(QDate::currentDate().year());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8("Could not load the public holidays. ") + QString::fromUtf8(e.what());
        }
        // The dialog may have been closed during the wait, taking the panel with it.
        if (!self)
            co_return;
        self->m_import->setEnabled(true);
        // An empty `failure` also clears a problem left by an earlier attempt. After a failure
        // `holidays` is empty, so the loop below adds nothing and the pending list keeps its
        // entries.
        self->m_problem->setText(failure);
        self->m_problem->setVisible(!failure.isEmpty());
        const QDate today = QDate::currentDate();
        for (const PublicHoliday& h : holidays) {
            // A date counts as taken only by a full entry. A day-before entry on December 24 does
            // not block a public holiday on that date. Because m_pending grows inside the loop, a
            // second holiday on the same date in one answer is skipped too.
            const auto known = [&h](const auto& e) { return e.date == h.date && !e.isDayBefore; };
            if (h.date < today || std::any_of(self->m_existing.begin(), self->m_existing.end(), known)
                || std::any_of(self->m_pending.begin(), self->m_pending.end(), known))
                continue;
            self->m_pending.push_back(NewHolidayEntry{h.name, h.date, 1, QString::fromUtf8("00:00:00"), false, false});
        }
        // Sorts the whole pending list, so entries typed earlier are also moved into date order.
        std::sort(self->m_pending.begin(), self->m_pending.end(),
                  [](const NewHolidayEntry& a, const NewHolidayEntry& b) { return a.date < b.date; });
        self->showPending();
    });
}

// Call after every change to m_pending. The list is rebuilt from scratch and the button follows
// the count: two entries give "Save 2 Holiday(s)", none gives a disabled "Save" with no action.
void AddHolidayPanel::showPending()
{
    m_list->clear();
    for (const NewHolidayEntry& e : m_pending)
        m_list->addItem(entryLine(e));
    const bool any = !m_pending.empty();
    m_save->setText(any ? QStringLiteral("Save %1 Holiday(s)").arg(m_pending.size()) : QStringLiteral("Save"));
    // The handler reads m_pending when pressed, not when installed, so it emits the list as it
    // stands at that moment.
    m_save->setOnPressed(any ? std::function<void()>([this] { Q_EMIT saveRequested(m_pending); }) : std::function<void()>());
    m_save->setEnabled(any);
}

// Passes an empty user loader on, for a page created without a source of users for the delivery
// preview.
HolidayListScreen::HolidayListScreen(const HolidayListService& service, QWidget* parent)
    : HolidayListScreen(service, HolidayUserLoader(), parent)
{
}

// Sets up the header, then the grid and its row model, and starts the first load last, because
// reload uses both m_grid and m_local.
HolidayListScreen::HolidayListScreen(const HolidayListService& service, HolidayUserLoader loadUsers, QWidget* parent)
    : QWidget(parent), m_service(service), m_loadUsers(std::move(loadUsers))
{
    setObjectName(QStringLiteral("holidayListScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(new AdminPageTitle(QStringLiteral("Holiday List"), this));
    auto* note = new QLabel(QStringLiteral("Note: The holiday list will impact delivery dates. If a scheduled delivery falls "
                                           "on a holiday or within a holiday period, it will be moved to the next "
                                           "non-holiday weekday."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(t.textMuted.name()));
    titles->addWidget(note);
    top->addLayout(titles, 1);
    m_previewButton = new AdminDialogButton(QStringLiteral("Delivery Date Preview"), false, [this] { openPreview(); }, this);
    m_addButton = new AdminDialogButton(QStringLiteral("Add Holiday List"), true, [this] { openAddHoliday(); }, this);
    top->addWidget(m_previewButton, 0, Qt::AlignTop);
    top->addWidget(m_addButton, 0, Qt::AlignTop);
    layout->addLayout(top);

    // One moment serves every column, so all cells of a row agree on whether the entry is past.
    const QDateTime now = QDateTime::currentDateTime();
    auto columns = holidayListColumns(now);
    AdminGridOptions options;
    options.showPageSize = false;
    options.errorText = QStringLiteral("Could not load the holiday list.");
    // The definitions are taken here, before `columns` is moved into m_local below.
    m_grid = new AdminDataGrid(AdminLocalGrid<HolidayEntry>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    // The position column reads the row's place in the page's rows.
    columns[0].cell = [this](const HolidayEntry& h) {
        // Finds the entry by id among the current page's rows and numbers from 1, so the third row
        // shows "3". m_local is still unset when this function is installed; it is looked up
        // through `this` at each call.
        const auto& rows = m_local->page().items;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == h.id)
                return AdminGridCell{QString::number(i + 1)};
        }
        return AdminGridCell{};
    };
    // Replacing the cell above dropped the greying that holidayListColumns had wrapped around it,
    // so it is applied again.
    greyWhenPast(columns[0], now);
    m_local = std::make_unique<AdminLocalGrid<HolidayEntry>>(
        m_grid, std::move(columns), [](const HolidayEntry& h) { return QStringList{h.description, h.addedBy}; });
    connect(m_grid->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kDeleteColumn)
            return;
        const auto& rows = m_local->page().items;
        // The view's row number is used directly as an index into the page's rows, hence the range
        // check. The past test uses the current time rather than the one the columns were built
        // with, so an entry that has become past while the page was open is no longer deleted by a
        // click.
        const int at = index.row();
        if (at >= 0 && at < int(rows.size()) && !rows[size_t(at)].isPast(QDateTime::currentDateTime()))
            confirmDelete(rows[size_t(at)]);
    });
    reload();
}

HolidayListScreen::~HolidayListScreen() = default;

void HolidayListScreen::setDeliveryPreviewShown(bool shown)
{
    m_previewButton->setVisible(shown);
}

// Fetches the calendar again and replaces the rows. Loads may overlap, so each takes a new
// generation number: if load 4 answers after load 5 was started, its result or failure is dropped
// and the grid waits for load 5. A failed load puts the grid in its error state and leaves
// m_entries as it was.
void HolidayListScreen::reload()
{
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<HolidayListScreen> self(this);
    const HolidayListService* service = &m_service;
    launch(QStringLiteral("[ADMIN] holiday list"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<HolidayEntry> rows;
        bool failed = false;
        try {
            rows = co_await service->getHolidayCalendar();
        } catch (...) {
            failed = true;
        }
        // A newer load was started meanwhile: only its answer counts.
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            self->m_local->setFailed();
            co_return;
        }
        // Kept in m_entries as well as in the grid, because the add panel needs the full list to
        // recognise dates already present.
        self->m_entries = sortHolidayEntries(std::move(rows), QDateTime::currentDateTime());
        self->m_local->setRows(self->m_entries);
    });
}

// The returned panel is a child of the card, which deletes itself on close, so the pointer is good
// only while the dialog lives. The panel receives a copy of m_entries as of now; later reloads do
// not reach it.
AddHolidayPanel* HolidayListScreen::openAddHoliday()
{
    auto* card = new AdminDialogCard(this, 560, QStringLiteral("Add Holiday"));
    card->setAttribute(Qt::WA_DeleteOnClose);
    auto* panel = new AddHolidayPanel(m_service, m_entries, card->card());
    card->body()->addWidget(panel);
    QPointer<AdminDialogCard> guard(card);
    // The entries arrive by value, so the save does not depend on the panel's own list once the
    // card has been answered. The page is the receiver, which drops the connection if the page is
    // destroyed first.
    connect(panel, &AddHolidayPanel::saveRequested, this, [this, guard](std::vector<NewHolidayEntry> entries) {
        if (guard)
            guard->answerWith(0);
        save(std::move(entries));
    });
    card->open();
    return panel;
}

// Hands the panel the service and the user loader. As with the add dialog, the card deletes itself
// and the panel when it closes.
DeliveryDatePreviewPanel* HolidayListScreen::openPreview()
{
    auto* card = new AdminDialogCard(this, 560, QStringLiteral("Delivery Date Preview"));
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->card()->setMaximumHeight(620);
    auto* panel = new DeliveryDatePreviewPanel(m_service, m_loadUsers, card->card());
    card->body()->addWidget(panel);
    card->open();
    return panel;
}

// Asks first and removes the entry only on yes. The list is reloaded after a failure too, so it
// shows what the service holds.
void HolidayListScreen::confirmDelete(const HolidayEntry& entry)
{
    QPointer<HolidayListScreen> self(this);
    const HolidayListService* service = &m_service;
    // Copied because `entry` refers to a row in the grid's storage, which a reload may replace
    // while the question is open.
    const QString id = entry.id;
    QPointer<QWidget> window = this->window();
    launch(QStringLiteral("[ADMIN] holiday delete"), [self, window, service, id]() -> QCoro::Task<void> {
        const bool yes = co_await confirmAdminContinue(self);
        // The page can disappear while the question is open; in that case nothing is deleted, even
        // on yes.
        if (!self || !yes)
            co_return;
        QString message;
        try {
            QStringList ids(id);
            message = co_await service->removeHolidays(std::move(ids));
        } catch (const HolidayListApiError& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8("Could not remove the holiday. ") + QString::fromUtf8(e.what());
        }
        QWidget* context = self ? static_cast<QWidget*>(self.data()) : window ? window.data() : QApplication::activeWindow();
        // Started before the message is awaited, so the list refreshes without waiting for the
        // user to dismiss it.
        if (self)
            self->reload();
        co_await tell(context, message);
    });
}

// Sends all pending entries in one call. Unlike a delete, it needs no page to finish: the
// coroutine holds its own copy of the entries, and the result is reported on the page, else on its
// former window, else on the active window.
void HolidayListScreen::save(std::vector<NewHolidayEntry> entries)
{
    if (entries.empty())
        return;
    QPointer<HolidayListScreen> self(this);
    const HolidayListService* service = &m_service;
    // The window outlives the page: a late answer is still shown there.
    QPointer<QWidget> window = this->window();
    launch(QStringLiteral("[ADMIN] holiday save"), [self, window, service, entries]() -> QCoro::Task<void> {
        QString message;
        try {
            message = co_await service->saveHolidays(entries);
        } catch (const HolidayListApiError& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8("Could not save the holiday(s). ") + QString::fromUtf8(e.what());
        }
        // Reported also when the list was left meanwhile.
        QWidget* context = self ? static_cast<QWidget*>(self.data()) : window ? window.data() : QApplication::activeWindow();
        // Runs after a failure as well, so the grid matches the stored calendar in either case.
        if (self)
            self->reload();
        // activeWindow() is null when none of the application's windows has focus; with no widget
        // left to show it on, the message is dropped.
        if (context)
            co_await tell(context, message);
    });
}

void registerHolidayListScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-holiday-list"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer* container = context.container;
        // The loader keeps the container pointer and reads the admin service at each call, so the
        // user list is fetched only when something asks for it. The container must outlive the
        // page.
        HolidayUserLoader users = [container]() -> QCoro::Task<std::vector<AdminUserListItem>> {
            // The service is kept in the frame for the whole call.
            const AdminService service = container->read(adminServiceProvider);
            co_return co_await service.getUserList();
        };
        auto* screen = new HolidayListScreen(container->read(holidayListServiceProvider), std::move(users));
        // Decided once, while the page is built, from the client configuration at that moment: the
        // preview button is hidden for this one client id and shown for all others.
        screen->setDeliveryPreviewShown(container->read(clientConfigProvider.key()).state().id != QLatin1String("duvanel"));
        return adminShellPage(match, context, screen);
    });
}

} // namespace ferrolyn
