/*
 * Builds an admin page that shows holidays in a grid, deletes coming ones, and adds new ones
 * through a dialog. The screen loads entries from the service, sorts them into its own list and
 * passes that to the grid; a finished save or delete starts another load instead of patching rows.
 * The add panel keeps its state in a vector of drafts, and its cards are rebuilt or refreshed from
 * it, with slots finding their draft by position. Service calls run in coroutines holding
 * QPointers, because the page or dialog can close while they wait.
 */
#include "ui/desktop/admin/catalog/holiday_list_screen.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace holiday_screen_detail {

// Zero-based position of the untitled "Delete" column in holidayListColumns(). Adding, removing or
// moving a column there means changing this number too, or clicks on the wrong column would ask to
// delete.
constexpr int kDeleteColumn = 8;

// The three colours are filled in by one arg() call: %1 is the fill, %2 the text, %3 the border.
// QColor::name() gives #rrggbb, so an alpha value in a token would be lost here.
QString fieldStyle()
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("QLineEdit,QDateEdit,QSpinBox,QTimeEdit,QDateTimeEdit{background:%1;color:%2;border:1px solid %3;"
                          "border-radius:6px;padding:6px;} QLabel,QCheckBox{color:%2;} QListWidget{background:%1;color:%2;"
                          "border:1px solid %3;border-radius:6px;}")
        .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name());
}

// The outcome of a save or removal: a success under the list's name, a failure as such.
QCoro::Task<void> tell(QWidget* context, QString message, bool failed)
{
    // Not a coroutine itself: it passes on the task of tellAdmin(), so the caller still has to
    // await the result.
    return tellAdmin(context, std::move(message),
                     failed ? QStringLiteral("Action Failed") : QStringLiteral("Holiday List"));
}

// Past entries are drawn in the muted grey, the others in the default white.
void greyWhenPast(AdminGridColumn<HolidayEntry>& column, const QDateTime& now)
{
    // The colour and `now` are copied into the new cell function, which runs long after this call
    // has returned. What counts as past is therefore fixed when the columns are built.
    const QColor muted = AppTokens::dark().textMuted;
    // The old function is copied out first because the wrapper replaces it in the column and then
    // calls it for the content.
    auto cell = column.cell;
    column.cell = [cell, now, muted](const HolidayEntry& h) {
        AdminGridCell c = cell(h);
        // A cell drawn as a pill keeps its own colours, even for a past entry.
        if (h.isPast(now) && !c.pill)
            c.textColor = muted;
        return c;
    };
}

} // namespace holiday_screen_detail

using namespace holiday_screen_detail;

// With `now` on 10 June, the dates 2 Feb, 25 Dec, 1 May, 4 Jul come back as 4 Jul, 25 Dec, 1 May,
// 2 Feb. The start time isn't compared.
std::vector<HolidayEntry> sortHolidayEntries(std::vector<HolidayEntry> entries, const QDateTime& now)
{
    // The stable sort leaves entries of the same date in the order they came in. One `now` serves
    // every comparison, so an entry can't change group halfway through the sort.
    std::stable_sort(entries.begin(), entries.end(), [&now](const HolidayEntry& a, const HolidayEntry& b) {
        const bool pastA = a.isPast(now);
        const bool pastB = b.isPast(now);
        // The groups differ here, so the entry that isn't past goes first whatever the dates are.
        // Below this point both entries are in the same group and one date direction applies to
        // both.
        if (pastA != pastB)
            return !pastA;
        return pastA ? a.date > b.date : a.date < b.date;
    });
    return entries;
}

// The order of the columns matters outside this function: the screen replaces the cell function at
// index 0 and treats index 8 as the delete action. The last column has text only for entries that
// aren't past at `now`.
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
    // Wraps every column, the first one included. Whoever assigns a new cell function afterwards
    // loses the wrapper and has to apply greyWhenPast() again.
    for (AdminGridColumn<HolidayEntry>& column : columns)
        greyWhenPast(column, now);
    return columns;
}

namespace {

// Starts at 12 because on a 12-hour clock 12 comes before 1 in each half of the day. The drafts
// hold the chosen hour as this text, not as a number.
const QStringList kHours{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("2"),  QStringLiteral("3"),
                         QStringLiteral("4"),  QStringLiteral("5"), QStringLiteral("6"),  QStringLiteral("7"),
                         QStringLiteral("8"),  QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")};

// The digits hint only guides on-screen keyboards and doesn't reject typed characters. The slots
// connected to the field therefore parse the text and ignore what isn't a whole number.
QLineEdit* daysEdit(qint64 value, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setPlaceholderText(QStringLiteral("Days To Skip"));
    edit->setToolTip(QStringLiteral("Days To Skip"));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setFixedWidth(90);
    return edit;
}

QToolButton* closeIcon(const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("\u2715"));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// 0: the holiday's own entry, 1: the day before, 2: the day after.
HolidayDraftTime& timeOf(HolidayDraft& draft, int which)
{
    // Returns a reference into the draft, so callers write through it. Values other than 1 and 2
    // fall to the holiday's own entry.
    return which == 1 ? draft.dayBefore : which == 2 ? draft.dayAfter : draft.holiday;
}

} // namespace

// Starts with one blank draft so the form opens with a card to fill in. The service is kept by
// reference and has to outlive the panel, while the existing entries are the panel's own list and
// don't follow later reloads of the page.
AddHolidayPanel::AddHolidayPanel(const HolidayListService& service, std::vector<HolidayEntry> existing, QWidget* parent)
    : QWidget(parent), m_service(service), m_existing(std::move(existing)), m_drafts(1)
{
    setObjectName(QStringLiteral("addHolidayPanel"));
    setStyleSheet(fieldStyle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    header->addStretch();
    m_addLines = new QPushButton(QStringLiteral("Add Lines"), this);
    m_addLines->setFlat(true);
    m_addLines->setCursor(Qt::PointingHandCursor);
    connect(m_addLines, &QPushButton::clicked, this, [this] { addLine(); });
    m_import = new QPushButton(QStringLiteral("Get Holidays Up Till %1").arg(QDate::currentDate().year() + 1), this);
    m_import->setFlat(true);
    m_import->setCursor(Qt::PointingHandCursor);
    connect(m_import, &QPushButton::clicked, this, [this] { importPublic(); });
    const QString linkStyle = QStringLiteral("QPushButton{color:%1;border:none;padding:4px 8px;font-weight:600;}")
                                  .arg(AppTokens::dark().accent.name());
    m_addLines->setStyleSheet(linkStyle);
    m_import->setStyleSheet(linkStyle);
    header->addWidget(m_addLines);
    header->addWidget(m_import);
    layout->addLayout(header);

    // Form and spinner share the same place in the layout, and setLoading() shows one and hides
    // the other.
    m_form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(460);
    m_cardsHost = new QWidget(scroll);
    m_cardsLayout = new QVBoxLayout(m_cardsHost);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(10);
    scroll->setWidget(m_cardsHost);
    formLayout->addWidget(scroll);
    layout->addWidget(m_form);

    auto* spinner = new QLabel(QStringLiteral("Loading\u2026"), this);
    spinner->setObjectName(QStringLiteral("addHolidayLoading"));
    spinner->setAlignment(Qt::AlignCenter);
    m_spinner = spinner;
    m_spinner->setFixedHeight(200);
    m_spinner->hide();
    layout->addWidget(m_spinner);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    m_cancel = new AdminDialogButton(QStringLiteral("Cancel"), false, [this] { Q_EMIT cancelled(); }, this);
    m_add = new AdminDialogButton(QStringLiteral("Add"), true, [this] {
        // The drafts are tested again at the click, because the button's enabled state only
        // reflects the last call of refreshFooter().
        if (holidayDraftsValid(m_drafts))
            Q_EMIT saveRequested(entries());
    }, this);
    footer->addWidget(m_cancel);
    footer->addWidget(m_add);
    layout->addLayout(footer);
    // Comes last because it fills m_cardsLayout and ends in refreshFooter(), which needs m_add to
    // exist.
    rebuild();
}

// Nothing is cached: each call looks at the drafts and the clock as they are now, so a date chosen
// in another card is taken into account without rebuilding this one.
bool AddHolidayPanel::selectable(int index, const QDate& day) const
{
    return holidaySelectable(day, m_existing, m_drafts, std::size_t(index), QDateTime::currentDateTime());
}

// An index outside the drafts is ignored. The card is refreshed in place instead of rebuilt, so
// the picker that made the call stays alive; the footer follows because a new date can change
// whether the drafts are valid.
void AddHolidayPanel::chooseDate(int index, const QDate& day)
{
    if (index < 0 || index >= int(m_drafts.size()))
        return;
    m_drafts[std::size_t(index)].setDate(day);
    refresh(index);
    refreshFooter();
}

void AddHolidayPanel::addLine()
{
    m_drafts.emplace_back();
    // Recreating all cards keeps the accepted input, since the edit slots have already written it
    // into m_drafts.
    rebuild();
}

// Later drafts move down by one: removing 1 out of 0, 1, 2 makes the old 2 the new 1. The indices
// captured by the card slots are then out of date, which is why a rebuild follows. Removing the
// only line leaves a fresh blank draft, so the form never has zero cards.
void AddHolidayPanel::removeLine(int index)
{
    if (index < 0 || index >= int(m_drafts.size()))
        return;
    m_drafts.erase(m_drafts.begin() + index);
    if (m_drafts.empty())
        m_drafts.emplace_back();
    rebuild();
}

void AddHolidayPanel::setLoading(bool loading)
{
    // Set before refreshFooter(), which reads it to keep "Add" disabled during the load. "Cancel"
    // stays enabled, so the panel can close while an import is waiting.
    m_loading = loading;
    m_form->setVisible(!loading);
    m_spinner->setVisible(loading);
    m_addLines->setEnabled(!loading);
    m_import->setEnabled(!loading);
    refreshFooter();
}

// Replaces all drafts with ones made from the public holidays. The panel may be destroyed during
// any wait, so `self` is tested after each co_await before it is used again; the service is
// reached through its own pointer.
void AddHolidayPanel::importPublic()
{
    QPointer<AddHolidayPanel> self(this);
    const HolidayListService* service = &m_service;
    launch(QStringLiteral("[ADMIN] public holidays"), [self, service]() -> QCoro::Task<void> {
        // Only a form with input is worth a question; otherwise the load starts at once.
        if (holidayDraftsHoldInput(self->m_drafts)) {
            std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
            const std::optional<bool> yes = co_await showAdminDialog<bool>(
                self, std::move(answers),
                QStringLiteral("This action will replace the existing dates in the form. Do you want to continue?"));
            // A dialog closed without an answer gives an empty optional, which differs from true
            // just as "No" does, so both leave the form as it was.
            if (!self || yes != std::optional<bool>(true))
                co_return;
        }
        self->setLoading(true);
        // Read once, so the requested year and the drafts built from the answer use the same day
        // even if midnight passes during the wait.
        const QDate today = QDate::currentDate();
        const QSet<QDate> taken =
            holidayTakenDates(self->m_existing, self->m_drafts, QDateTime::currentDateTime());
        std::vector<PublicHoliday> holidays;
        // The exception is held until after the panel check. A failure for a closed panel is
        // dropped, and for an open one the form is brought back before the rethrow leaves the
        // coroutine.
        std::exception_ptr failure;
        try {
            holidays = co_await service->getPublicHolidays(today.year());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            self->setLoading(false);
            std::rethrow_exception(failure); // reported as an uncaught error; the form stays
        }
        std::vector<HolidayDraft> drafts = holidayDraftsFromPublic(holidays, taken, today);
        if (drafts.empty()) {
            // The form stays in its loading state until the message has been awaited, and the old
            // drafts are kept.
            co_await tellAdmin(self, QStringLiteral("No new holiday to add."), QString());
            if (self)
                self->setLoading(false);
            co_return;
        }
        // The cards are rebuilt while m_loading is still set, so "Add" becomes available only with
        // setLoading(false), when the new drafts are in place.
        self->m_drafts = std::move(drafts);
        self->rebuild();
        self->setLoading(false);
    });
}

// Builds the hour and AM/PM dropdowns for one entry of a draft; `which` is the number timeOf()
// takes. The two fields are handed back through the out pointers and belong to the returned box.
QWidget* AddHolidayPanel::timeSelector(int index, int which, QWidget* parent, AdminDropdownField** hourOut,
                                       AdminDropdownField** meridiemOut)
{
    auto* box = new QWidget(parent);
    box->setFixedWidth(130);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const HolidayDraftTime& time = timeOf(m_drafts[std::size_t(index)], which);
    // A pick replaces the value; the dropdown shows what the draft holds.
    QPointer<AdminDropdownField>* hourSlot = new QPointer<AdminDropdownField>;
    // The callbacks have to reach a field that is itself constructed from those callbacks. A slot
    // on the heap solves this: the callbacks capture its address, and it is filled in once the
    // field exists.
    QPointer<AdminDropdownField>* meridiemSlot = new QPointer<AdminDropdownField>;
    AdminDropdownOptions hours;
    hours.value = time.hour;
    hours.options = kHours;
    hours.hint = QStringLiteral("Choose One");
    hours.compact = true;
    hours.onChanged = [this, index, which, hourSlot](const QString& hour) {
        // The draft is looked up by index at each change instead of through the `time` reference,
        // because m_drafts can move its elements when it grows or is replaced.
        timeOf(m_drafts[std::size_t(index)], which).hour = hour;
        if (*hourSlot)
            (*hourSlot)->setValue(hour);
    };
    AdminDropdownOptions meridiems;
    meridiems.value = time.meridiem;
    meridiems.options = {QStringLiteral("AM"), QStringLiteral("PM")};
    meridiems.hint = QStringLiteral("Choose One");
    meridiems.compact = true;
    meridiems.onChanged = [this, index, which, meridiemSlot](const QString& meridiem) {
        timeOf(m_drafts[std::size_t(index)], which).meridiem = meridiem;
        if (*meridiemSlot)
            (*meridiemSlot)->setValue(meridiem);
    };
    auto* hour = new AdminDropdownField(std::move(hours), box);
    auto* meridiem = new AdminDropdownField(std::move(meridiems), box);
    *hourSlot = hour;
    *meridiemSlot = meridiem;
    // The slots have no QObject parent, so they are freed when the box goes.
    connect(box, &QObject::destroyed, [hourSlot, meridiemSlot] {
        delete hourSlot;
        delete meridiemSlot;
    });
    row->addWidget(hour);
    row->addWidget(meridiem);
    *hourOut = hour;
    *meridiemOut = meridiem;
    return box;
}

// Creates the widgets of one draft, from top to bottom: day before, holiday, day after. They all
// sit under w.card, so deleting the card frees them. Both companion rows are always created, and
// refresh() decides which are visible. The slots capture `index`, so a card is valid only while
// its draft keeps that position.
HolidayDraftCardWidgets AddHolidayPanel::buildCard(int index)
{
    HolidayDraftCardWidgets w;
    HolidayDraft& draft = m_drafts[std::size_t(index)];
    const AppTokens& t = AppTokens::dark();
    w.card = new QFrame(m_cardsHost);
    w.card->setObjectName(QStringLiteral("holidayDraftCard"));
    w.card->setStyleSheet(QStringLiteral("#holidayDraftCard{border:1px solid %1;border-radius:8px;}").arg(t.border.name()));
    auto* rows = new QVBoxLayout(w.card);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(8);

    // Builds the day-before or day-after row, chosen by `before`, and returns its widgets through
    // the out pointers so that both sides share one layout and one set of slots.
    const auto companionRow = [&](bool before, QWidget** row, QLabel** label, QLabel** date, QLineEdit** days,
                                  QToolButton** remove) {
        const HolidayDraftTime* time = before ? &draft.dayBefore : &draft.dayAfter;
        *row = new QWidget(w.card);
        auto* line = new QHBoxLayout(*row);
        line->setContentsMargins(0, 0, 0, 0);
        *label = new QLabel(*row);
        *date = new QLabel(*row);
        *days = daysEdit(time->daysToSkip, *row);
        AdminDropdownField* hour = nullptr;
        AdminDropdownField* meridiem = nullptr;
        QWidget* times = timeSelector(index, before ? 1 : 2, *row, &hour, &meridiem);
        auto* status = new QLabel(before ? QStringLiteral("Day before holiday") : QStringLiteral("Day after holiday"), *row);
        status->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        *remove = closeIcon(QStringLiteral("Remove"), *row);
        line->addWidget(*label, 2);
        line->addWidget(*date, 1);
        line->addWidget(*days);
        line->addWidget(times);
        line->addWidget(status, 1);
        line->addWidget(*remove);
        QLineEdit* edit = *days;
        // textEdited fires for typing but not for setText(), so the texts written by refresh()
        // don't come back here as input. Text that doesn't parse leaves the stored number alone: "
        // 3 " stores 3, while an empty field or "3x" changes nothing.
        connect(edit, &QLineEdit::textEdited, this, [this, index, before](const QString& text) {
            bool ok = false;
            const qint64 value = text.trimmed().toLongLong(&ok);
            HolidayDraft& d = m_drafts[std::size_t(index)];
            if (ok)
                (before ? d.dayBefore : d.dayAfter).daysToSkip = value;
        });
        // Puts the stored number back when editing ends. After typing "3" and then "3x", the draft
        // still holds 3 and the field shows 3 again.
        connect(edit, &QLineEdit::editingFinished, this, [this, index, before, edit] {
            const HolidayDraft& d = m_drafts[std::size_t(index)];
            edit->setText(QString::number((before ? d.dayBefore : d.dayAfter).daysToSkip));
        });
        // The row isn't destroyed: the draft is marked, and refresh() then asks it whether the row
        // is still in use. Card positions don't change, so no rebuild is needed.
        connect(*remove, &QToolButton::clicked, this, [this, index, before] {
            HolidayDraft& d = m_drafts[std::size_t(index)];
            (before ? d.dayBeforeDropped : d.dayAfterDropped) = true;
            refresh(index);
        });
        rows->addWidget(*row);
    };

    companionRow(true, &w.dayBeforeRow, &w.dayBeforeLabel, &w.dayBeforeDate, &w.dayBeforeDays, &w.dayBeforeRemove);

    auto* holidayRow = new QWidget(w.card);
    auto* line = new QHBoxLayout(holidayRow);
    line->setContentsMargins(0, 0, 0, 0);
    w.name = new QLineEdit(draft.name, holidayRow);
    w.name->setPlaceholderText(QStringLiteral("Description"));
    // The companion labels contain the holiday's name, so each change refreshes the card.
    // refresh() doesn't write to this field, which keeps the cursor in place and avoids a loop.
    connect(w.name, &QLineEdit::textChanged, this, [this, index](const QString& text) {
        m_drafts[std::size_t(index)].name = text;
        refresh(index);
    });
    AdminDateFieldOptions dateOptions;
    dateOptions.value = draft.date;
    dateOptions.hint = QStringLiteral("MM/DD/YY");
    dateOptions.firstDate = QDate::currentDate();
    dateOptions.format = [](const QDate& d) { return formatHolidayDate(d); };
    // The picker asks the panel about each day instead of holding a list, as the answer also
    // depends on the other drafts.
    dateOptions.selectableDayPredicate = [this, index](const QDate& day) { return selectable(index, day); };
    dateOptions.onChanged = [this, index](const QDate& day) { chooseDate(index, day); };
    w.date = new AdminDatePickerField(std::move(dateOptions), holidayRow);
    w.days = daysEdit(draft.holiday.daysToSkip, holidayRow);
    connect(w.days, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (ok)
            m_drafts[std::size_t(index)].holiday.daysToSkip = value;
    });
    AdminDropdownField* hour = nullptr;
    AdminDropdownField* meridiem = nullptr;
    QWidget* times = timeSelector(index, 0, holidayRow, &hour, &meridiem);
    w.hour = hour;
    w.meridiem = meridiem;
    auto* label = new QLabel(QStringLiteral("Holiday"), holidayRow);
    w.removeLine = closeIcon(QStringLiteral("Remove line"), holidayRow);
    connect(w.removeLine, &QToolButton::clicked, this, [this, index] { removeLine(index); });
    line->addWidget(w.name, 2);
    line->addWidget(w.date, 1);
    line->addWidget(w.days);
    line->addWidget(times);
    line->addWidget(label, 1);
    line->addWidget(w.removeLine);
    rows->addWidget(holidayRow);

    companionRow(false, &w.dayAfterRow, &w.dayAfterLabel, &w.dayAfterDate, &w.dayAfterDays, &w.dayAfterRemove);
    return w;
}

// Remakes every card from m_drafts. It has to run after each change in the number or order of
// drafts, because m_cards[i] belongs to m_drafts[i] and the slots carry that index.
void AddHolidayPanel::rebuild()
{
    for (const HolidayDraftCardWidgets& w : m_cards)
        delete w.card;
    m_cards.clear();
    for (int i = 0; i < int(m_drafts.size()); ++i) {
        m_cards.push_back(buildCard(i));
        m_cardsLayout->addWidget(m_cards.back().card);
        // refresh() reads the card from m_cards and returns early when the index isn't there yet,
        // so the card has to be added first.
        refresh(i);
    }
    refreshFooter();
}

// Brings one card in line with its draft without recreating widgets. The bound is checked against
// m_cards, which during a rebuild is shorter than m_drafts.
void AddHolidayPanel::refresh(int index)
{
    if (index < 0 || index >= int(m_cards.size()))
        return;
    const HolidayDraft& d = m_drafts[std::size_t(index)];
    const HolidayDraftCardWidgets& w = m_cards[std::size_t(index)];
    w.date->setValue(d.date);
    w.dayBeforeRow->setVisible(d.usesDayBefore());
    w.dayAfterRow->setVisible(d.usesDayAfter());
    w.dayBeforeLabel->setText(QStringLiteral("Day Before ") + d.labelName());
    w.dayAfterLabel->setText(QStringLiteral("Day After ") + d.labelName());
    // Without a date there is no neighbouring day to show, so the labels keep their text. For 1
    // January they become 31 December and 2 January, as addDays() crosses months and years.
    if (d.date) {
        w.dayBeforeDate->setText(formatHolidayDate(d.date->addDays(-1)));
        w.dayAfterDate->setText(formatHolidayDate(d.date->addDays(1)));
    }
    w.dayBeforeDays->setText(QString::number(d.dayBefore.daysToSkip));
    w.dayAfterDays->setText(QString::number(d.dayAfter.daysToSkip));
}

// Has to be called after a change that can affect the drafts' validity or the loading state, as
// nothing updates the button by itself.
void AddHolidayPanel::refreshFooter()
{
    m_add->setEnabled(!m_loading && holidayDraftsValid(m_drafts));
}

HolidayListScreen::HolidayListScreen(const HolidayListService& service, QWidget* parent)
    : HolidayListScreen(service, HolidayUserLoader(), parent)
{
}

// The order of the steps counts: the grid takes its definitions from the columns before they are
// moved into m_local, m_local needs the grid, and reload() needs both. The service is held by
// reference and has to outlive the screen.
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

    // This moment is built into the cell functions, so the grey rows and "Delete" texts are judged
    // by the time the page was created.
    const QDateTime now = QDateTime::currentDateTime();
    auto columns = holidayListColumns(now);
    AdminGridOptions options;
    options.showPageSize = false;
    options.errorText = QStringLiteral("Could not load the holiday list.");
    m_grid = new AdminDataGrid(AdminLocalGrid<HolidayEntry>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    // The position column reads the row's place in the page's rows.
    columns[0].cell = [this](const HolidayEntry& h) {
        // Found through m_local when the cell is asked for, so the number follows the rows
        // currently on the page. It counts from 1: the entry at position 0 shows 1. Rows sharing
        // an id would show the number of the first of them.
        const auto& rows = m_local->page().items;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == h.id)
                return AdminGridCell{QString::number(i + 1)};
        }
        return AdminGridCell{};
    };
    // The assignment above threw away the wrapper that holidayListColumns() had put on this
    // column, so it is applied again.
    greyWhenPast(columns[0], now);
    m_local = std::make_unique<AdminLocalGrid<HolidayEntry>>(
        m_grid, std::move(columns), [](const HolidayEntry& h) { return QStringList{h.description, h.addedBy}; });
    connect(m_grid->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != kDeleteColumn)
            return;
        const auto& rows = m_local->page().items;
        const int at = index.row();
        // The clock is read anew here, so an entry that has become past since the page was created
        // is no longer deleted by a click. The row number is checked against the current page
        // before it is used.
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

void HolidayListScreen::reload()
{
    // Each load gets its own number. If a second call raises the counter from 1 to 2 while the
    // first is waiting, the first finds 2 instead of 1 and its answer is dropped, whether rows or
    // a failure.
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
        // A failed load leaves m_entries untouched, so the add dialog still gets the last list
        // that was loaded.
        if (failed) {
            self->m_local->setFailed();
            co_return;
        }
        // The sorted list is kept as well as shown, because openAddHoliday() gives it to the panel
        // as the existing entries.
        self->m_entries = sortHolidayEntries(std::move(rows), QDateTime::currentDateTime());
        self->m_local->setRows(self->m_entries);
    });
}

// The card deletes itself on closing and takes the panel with it, so the returned pointer is good
// only while the dialog is open. The panel gets a copy of m_entries as it is now.
AddHolidayPanel* HolidayListScreen::openAddHoliday()
{
    auto* card = new AdminDialogCard(this, 760, QStringLiteral("Add Holiday List"));
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->card()->setMaximumHeight(640);
    auto* panel = new AddHolidayPanel(m_service, m_entries, card->card());
    card->body()->addWidget(panel);
    QPointer<AdminDialogCard> guard(card);
    // The screen does the saving, since the panel goes away with its card. The entries arrive by
    // value, so they are still there after the dialog has been answered.
    connect(panel, &AddHolidayPanel::saveRequested, this, [this, guard](std::vector<NewHolidayEntry> entries) {
        if (guard)
            guard->answerWith(0);
        save(std::move(entries));
    });
    connect(panel, &AddHolidayPanel::cancelled, this, [guard] {
        if (guard)
            guard->reject();
    });
    card->open();
    return panel;
}

// As with the add dialog, the returned panel lives inside a card that deletes itself on closing.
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

void HolidayListScreen::confirmDelete(const HolidayEntry& entry)
{
    QPointer<HolidayListScreen> self(this);
    const HolidayListService* service = &m_service;
    // Copied because `entry` may refer to a row of the grid, and a reload can replace the rows
    // while the question is open.
    const QString id = entry.id;
    QPointer<QWidget> window = this->window();
    launch(QStringLiteral("[ADMIN] holiday delete"), [self, window, service, id]() -> QCoro::Task<void> {
        const bool yes = co_await confirmAdminContinue(self);
        if (!self || !yes)
            co_return;
        QString message;
        // Cleared only once the service call has returned, so an exception caught below leaves it
        // set.
        bool failed = true;
        try {
            QStringList ids(id);
            message = co_await service->removeHolidays(std::move(ids));
            failed = false;
        } catch (const HolidayListApiError& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8("Could not remove the holiday. ") + QString::fromUtf8(e.what());
        }
        // The message needs a parent that still exists: first the screen, then the window it was
        // in, then whichever window is active.
        QWidget* context = self ? static_cast<QWidget*>(self.data()) : window ? window.data() : QApplication::activeWindow();
        // Reloads after a failure too, so the grid shows what the service holds now.
        if (self)
            self->reload();
        co_await tell(context, message, failed);
    });
}

// An empty list does nothing, not even a message. The coroutine has its own copy of the entries
// and its own service pointer, so a save goes on after the screen is closed; the service has to
// live until it ends.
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
        bool failed = true;
        try {
            message = co_await service->saveHolidays(entries);
            failed = false;
        } catch (const HolidayListApiError& e) {
            // The service's own error text is shown as it is, while other exceptions get a lead-in
            // saying which action failed.
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8("Could not save the holiday(s). ") + QString::fromUtf8(e.what());
        }
        // Reported also when the list was left meanwhile.
        QWidget* context = self ? static_cast<QWidget*>(self.data()) : window ? window.data() : QApplication::activeWindow();
        // Only the reload depends on the screen; the message is shown whenever some window is left
        // to carry it.
        if (self)
            self->reload();
        if (context)
            co_await tell(context, message, failed);
    });
}

void registerHolidayListScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-holiday-list"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer* container = context.container;
        // Runs later, when the preview asks for users, and not while the page is built. The
        // container is captured as a bare pointer and has to outlive the screen.
        HolidayUserLoader users = [container]() -> QCoro::Task<std::vector<AdminUserListItem>> {
            // The service is kept in the frame for the whole call.
            const AdminService service = container->read(adminServiceProvider);
            co_return co_await service.getUserList();
        };
        auto* screen = new HolidayListScreen(container->read(holidayListServiceProvider), std::move(users));
        // Decided once while the page is built; a later change of the client configuration doesn't
        // alter a screen that is already open.
        screen->setDeliveryPreviewShown(container->read(clientConfigProvider.key()).state().id != QLatin1String("duvanel"));
        return adminShellPage(match, context, screen);
    });
}

} // namespace ferrolyn
