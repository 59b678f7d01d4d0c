/*
 * Supplies a date field, two text fields with suggestions and a small picker form. The date field
 * checks a clicked day against its range and predicate before reporting it. Both text fields use
 * `AdminOptionsPopup`: the editor keeps the focus, its key presses go to the popup first through
 * an event filter, and the chosen text comes back by callback. One field accepts only listed
 * choices, the other reports whatever is typed. `m_syncing` marks text changes made by the code,
 * so that they are not taken for typing. The picker form wraps the strict field and arms its
 * button only while a choice can be submitted.
 */
#include "ui/desktop/admin/frame/admin_form_fields.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/loading_select_field.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_form_fields_detail {

constexpr double kDateFieldHeight = 40;
constexpr double kOptionsMaxHeight = 240;
constexpr double kOptionRowHeight = 34;

} // namespace admin_form_fields_detail

// ---- Date field --------------------------------------------------------

QString adminDateFieldText(const std::optional<QDate>& value, const std::function<QString(const QDate&)>& format)
{
    if (!value || !value->isValid())
        return {};
    if (format) {
        const QString text = format(*value);
        if (!text.isEmpty())
            return text;
    }
    // Month, day and year without leading zeros: the fifth day of the third month gives "3/5/" and
    // then the year.
    return QStringLiteral("%1/%2/%3").arg(value->month()).arg(value->day()).arg(value->year());
}

// Missing or invalid bounds get defaults: the start of 2000, and the start of the year five years
// after today's, so 2030 when today is in 2025. The result keeps first <= initial <= last.
AdminDatePickerRange adminDatePickerRange(const std::optional<QDate>& value, const std::optional<QDate>& firstDate,
                                          const std::optional<QDate>& lastDate, const QDate& today)
{
    AdminDatePickerRange r;
    r.first = firstDate && firstDate->isValid() ? *firstDate : QDate(2000, 1, 1);
    r.last = lastDate && lastDate->isValid() ? *lastDate : QDate(today.year() + 5, 1, 1);
    // A first date beyond the default end, such as one in 2040 while that end is in 2030, would
    // turn the range around; it becomes a single day instead. `std::clamp` below also requires its
    // bounds in order.
    if (r.last < r.first)
        r.last = r.first;
    // A valid value wins, then the caller's first date, then today; the clamp then pulls a date
    // outside the range to the nearer end.
    r.initial = value && value->isValid() ? *value : firstDate && firstDate->isValid() ? *firstDate : today;
    r.initial = std::clamp(r.initial, r.first, r.last);
    return r;
}

AdminDatePickerField::AdminDatePickerField(AdminDateFieldOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("adminDatePickerField"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

AdminDatePickerField::~AdminDatePickerField()
{
    // The popup is a window without a parent, so nothing else deletes it if the field goes while
    // the picker is open.
    if (m_popup)
        delete m_popup.data();
}

void AdminDatePickerField::setValue(const std::optional<QDate>& value)
{
    m_options.value = value;
    update();
}

QString AdminDatePickerField::shownText() const
{
    return showsHint() ? m_options.hint : adminDateFieldText(m_options.value, m_options.format);
}

AdminDatePickerRange AdminDatePickerField::range() const
{
    // The caller can supply its own clock. The range is worked out afresh at each call and not
    // stored, so `choose` tests against the options as they are at that moment.
    const QDate today = m_options.today ? m_options.today() : QDate::currentDate();
    return adminDatePickerRange(m_options.value, m_options.firstDate, m_options.lastDate, today);
}

QCalendarWidget* AdminDatePickerField::calendar() const
{
    return m_popup ? m_popup->findChild<QCalendarWidget*>() : nullptr;
}

QSize AdminDatePickerField::sizeHint() const
{
    return {m_scale->px(160), m_scale->px(m_options.height.value_or(admin_form_fields_detail::kDateFieldHeight))};
}

void AdminDatePickerField::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale->pxF(m_options.compact ? 6 : 8);
    if (m_options.compact) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x1A, 0x1A, 0x1F, 90), 1));
    } else {
        p.setBrush(t.inputFill);
        p.setPen(QPen(isOpen() ? t.accent : t.border, 1));
    }
    p.drawRoundedRect(box, radius, radius);

    const int pad = m_scale->px(m_options.compact ? 8 : 12);
    const int icon = m_scale->px(m_options.compact ? 12 : 16);
    TextStyle style;
    style.pixelSize = m_options.compact ? 12 : 14;
    const QFont font = m_scale->font(style);
    p.setFont(font);
    QColor c = m_options.compact ? QColor(0x1A, 0x1A, 0x1F) : t.textPrimary;
    if (showsHint())
        c.setAlphaF(0.5);
    p.setPen(c);
    // At factor 1 the non-compact text loses 12 on the left and 12 + 16 + 6 = 34 on the right,
    // which leaves 114 of a width of 160; the 6 is the gap before the icon.
    const QRect textRect = rect().adjusted(pad, 0, -pad - icon - pad / 2, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(shownText(), Qt::ElideRight, textRect.width()));
    // Calendar icon: a frame with two rings on top and a header line.
    const QRectF cal(width() - pad - icon, (height() - icon) / 2.0 + m_scale->pxF(1), icon, icon - m_scale->pxF(2));
    p.setPen(QPen(m_options.compact ? QColor(0x1A, 0x1A, 0x1F) : t.textMuted, m_scale->pxF(1.4)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cal, m_scale->pxF(2), m_scale->pxF(2));
    p.drawLine(QPointF(cal.left(), cal.top() + cal.height() * 0.33), QPointF(cal.right(), cal.top() + cal.height() * 0.33));
    p.drawLine(QPointF(cal.left() + cal.width() * 0.3, cal.top() - m_scale->pxF(2)), QPointF(cal.left() + cal.width() * 0.3, cal.top() + m_scale->pxF(2)));
    p.drawLine(QPointF(cal.right() - cal.width() * 0.3, cal.top() - m_scale->pxF(2)), QPointF(cal.right() - cal.width() * 0.3, cal.top() + m_scale->pxF(2)));
}

void AdminDatePickerField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    isOpen() ? closePicker() : openPicker();
}

void AdminDatePickerField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openPicker();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdminDatePickerField::openPicker()
{
    if (isOpen())
        return;
    const AppTokens& t = AppTokens::dark();
    const AdminDatePickerRange r = range();
    auto* popup = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    UiScale::setScaleSource(popup, this);
    popup->setObjectName(QStringLiteral("adminDatePickerPopup"));
    // Closing also deletes the popup, so each opening builds a new calendar from the current
    // options.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setStyleSheet(QStringLiteral("#adminDatePickerPopup{background:%1;border:1px solid %2;border-radius:8px;}"
                                        "QCalendarWidget QWidget{background:%1;color:%3;alternate-background-color:%1;}"
                                        "QCalendarWidget QAbstractItemView{selection-background-color:%4;"
                                        "selection-color:#000000;}"
                                        "QCalendarWidget QToolButton{color:%3;background:transparent;}")
                             .arg(t.surface.name(), t.border.name(), t.textPrimary.name(), t.accent.name()));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(r.first, r.last);
    calendar->setSelectedDate(r.initial);
    if (m_options.selectableDayPredicate) {
        // Days the test refuses are drawn muted for the months in view.
        QPointer<QCalendarWidget> guard(calendar);
        auto predicate = m_options.selectableDayPredicate;
        auto paintMonth = [guard, predicate, t](int year, int month) {
            if (!guard)
                return;
            QTextCharFormat muted;
            muted.setForeground(t.textMuted);
            const QDate first(year, month, 1);
            // The calendar page also shows days of the neighbouring months, so the loop starts a
            // week early and runs two weeks over: for April, from 25 March to 14 May. Accepted
            // days get an empty format, which removes a muted one set before.
            for (QDate d = first.addDays(-7); d < first.addMonths(1).addDays(14); d = d.addDays(1))
                guard->setDateTextFormat(d, predicate(d) ? QTextCharFormat() : muted);
        };
        // The page signal comes only on a change of month, so the first month is painted by hand.
        // This is colour only: a muted day can still be clicked and is turned down in `choose`.
        paintMonth(r.initial.year(), r.initial.month());
        connect(calendar, &QCalendarWidget::currentPageChanged, calendar, paintMonth);
    }
    // Qt sends `clicked` for a mouse click and `activated` for Enter or a double click, so a
    // double click can report twice; `choose` drops the second report because the picker is closed
    // by then.
    connect(calendar, &QCalendarWidget::clicked, this, &AdminDatePickerField::choose);
    connect(calendar, &QCalendarWidget::activated, this, &AdminDatePickerField::choose);
    layout->addWidget(calendar);
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height() + m_scale->px(4))));
    connect(popup, &QObject::destroyed, this, [this] { update(); });
    m_popup = popup;
    popup->show();
    update();
}

void AdminDatePickerField::closePicker()
{
    if (m_popup)
        m_popup->close();
    update();
}

void AdminDatePickerField::choose(const QDate& date)
{
    if (!isOpen() || !date.isValid())
        return;
    const AdminDatePickerRange r = range();
    if (date < r.first || date > r.last)
        return;
    // A refused day returns before `closePicker`, so the picker stays open for another try.
    if (m_options.selectableDayPredicate && !m_options.selectableDayPredicate(date))
        return;
    // Closed before the callback, so the caller's code runs with no popup open. The field keeps
    // showing its old value until `setValue` is called.
    closePicker();
    if (m_options.onChanged)
        m_options.onChanged(date);
}

// ---- Options popup -------------------------------------------------------

QStringList adminAutocompleteMatches(const QStringList& options, const QString& typed)
{
    // An empty text matches everything, which lets the strict field offer its whole list on focus.
    if (typed.isEmpty())
        return options;
    // Case is ignored and the text may stand anywhere in the option: "ET" finds "Beta" but not
    // "Alpha". Matches keep the order of `options`.
    const QString needle = typed.toLower();
    QStringList out;
    for (const QString& o : options) {
        if (o.toLower().contains(needle))
            out << o;
    }
    return out;
}

AdminOptionsPopup::AdminOptionsPopup(QWidget* anchor, std::function<void(const QString&)> onChosen)
    : QObject(anchor), m_anchor(anchor), m_onChosen(std::move(onChosen))
{
}

AdminOptionsPopup::~AdminOptionsPopup()
{
    // The list is a child of the window, which can outlive this object, so it is deleted here.
    if (m_list)
        delete m_list.data();
}

bool AdminOptionsPopup::isShown() const
{
    return m_list && m_list->isVisible();
}

void AdminOptionsPopup::show(const QStringList& options)
{
    if (!m_anchor)
        return;
    if (options.isEmpty()) {
        hide();
        return;
    }
    QWidget* host = m_anchor->window();
    // The anchor may have been moved into another window since the last call. The list is then
    // rebuilt there, because `place` positions it in the coordinates of the anchor's window.
    if (!m_list || m_list->parentWidget() != host) {
        if (m_list)
            delete m_list.data();
        const AppTokens& t = AppTokens::dark();
        auto* list = new QListWidget(host);
        list->setObjectName(QStringLiteral("adminOptionsList"));
        // The focus must stay in the editor: losing it would hide the list, and the keys reach the
        // list through `handleKey`.
        list->setFocusPolicy(Qt::NoFocus);
        list->setMouseTracking(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(QStringLiteral("QListWidget{background:%1;border:1px solid %2;border-radius:8px;color:%3;"
                                           "outline:none;}QListWidget::item{padding:0 10px;}"
                                           "QListWidget::item:selected,QListWidget::item:hover{background:%4;}")
                                .arg(t.surface.name(), t.border.name(), t.textPrimary.name(),
                                     QColor(255, 255, 255, 24).name(QColor::HexArgb)));
        list->viewport()->setCursor(Qt::PointingHandCursor);
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // The text is copied first, since the callback may refill the list and so delete the
            // item.
            const QString text = item->text();
            hide();
            if (m_onChosen)
                m_onChosen(text);
        });
        m_list = list;
        host->installEventFilter(this);
    }
    const double f = UiScale::of(m_anchor);
    // Refilling also drops the highlight, so Enter picks nothing until a row is highlighted again.
    m_list->clear();
    m_list->addItems(options);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSizeHint(QSize(0, scaledPx(admin_form_fields_detail::kOptionRowHeight, f)));
    place();
    m_list->show();
    m_list->raise();
}

void AdminOptionsPopup::place()
{
    if (!m_list || !m_anchor)
        return;
    const double f = UiScale::of(m_anchor);
    const QPoint below = m_anchor->mapTo(m_anchor->window(), QPoint(0, m_anchor->height() + scaledPx(4, f)));
    const int rows = m_list->count();
    // At factor 1 three options need 3 * 34 + 4 = 106; seven would need 242 and are held to 240,
    // so the list scrolls from there on.
    const int h = std::min(scaledPx(admin_form_fields_detail::kOptionsMaxHeight, f),
                           rows * scaledPx(admin_form_fields_detail::kOptionRowHeight, f) + 4);
    m_list->setGeometry(below.x(), below.y(), m_anchor->width(), h);
}

void AdminOptionsPopup::hide()
{
    if (m_list)
        m_list->hide();
}

// Returns true when the key was used up; the event filters of the text fields then keep it from
// the editor.
bool AdminOptionsPopup::handleKey(int key)
{
    if (!isShown())
        return false;
    const int n = m_list->count();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        int row = m_list->currentRow();
        // No highlight is row -1, so Down goes to 0 and Up goes to max(0, -2) = 0. At the ends the
        // row stays put: of three rows, Down from 2 gives min(2, 3) = 2.
        row = key == Qt::Key_Down ? std::min(n - 1, row + 1) : std::max(0, row - 1);
        m_list->setCurrentRow(row);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentItem()) {
        const QString text = m_list->currentItem()->text();
        hide();
        if (m_onChosen)
            m_onChosen(text);
        return true;
    }
    // Escape is used up only while the list is showing; the next one goes on to the editor.
    if (key == Qt::Key_Escape) {
        hide();
        return true;
    }
    return false;
}

bool AdminOptionsPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return QObject::eventFilter(watched, event);
}

// ---- Strict autocomplete ---------------------------------------------------

AdminStrictAutocomplete::AdminStrictAutocomplete(AdminStrictAutocompleteOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("adminStrictAutocomplete"));
    m_controller = new TextController(m_options.value.value_or(QString()), this);
    m_focus = new FocusHandle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    FormInputField::Options input;
    input.hint = m_options.hint;
    input.height = 40;
    input.onChanged = [this](const QString& text) { onEdited(text); };
    m_input = new FormInputField(m_controller, m_focus, std::move(input), m_stack);
    m_loading = new LoadingSelectField(m_options.hint, m_options.width, m_stack);
    m_stack->addWidget(m_input);
    m_stack->addWidget(m_loading);
    m_popup = new AdminOptionsPopup(m_input, [this](const QString& chosen) {
        // The choice is stored before the text changes, and `m_syncing` is set around the change.
        // Otherwise a report from the input would be taken for typing in `onEdited`, which would
        // withdraw the choice at once.
        m_options.value = chosen;
        m_syncing = true;
        m_controller->setText(chosen);
        m_syncing = false;
        if (m_options.onSelected)
            m_options.onSelected(chosen);
    });
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool focus) {
        if (focus)
            showMatches();
        else
            m_popup->hide();
    });
    // The filter sees the editor's keys before the editor does, so the arrows, Enter and Escape
    // can steer the list.
    m_input->editor()->installEventFilter(this);
    auto* scale = new ScaleBinding(this, [this] { setFixedWidth(scaledPx(m_options.width, UiScale::of(this))); });
    Q_UNUSED(scale);
    applyLoading();
}

AdminStrictAutocomplete::~AdminStrictAutocomplete() = default;

QString AdminStrictAutocomplete::text() const
{
    return m_controller->text();
}

void AdminStrictAutocomplete::setValue(const std::optional<QString>& value)
{
    // Does not call `onSelected`, so a caller that tracks the choice must update its own copy.
    m_options.value = value;
    m_syncing = true;
    m_controller->setText(value.value_or(QString()));
    m_syncing = false;
    m_popup->hide();
}

void AdminStrictAutocomplete::setOptions(const QStringList& options, bool loading)
{
    // Compared before the new values are stored. A repeated call with the same list and loading
    // state does not reopen a list the user has closed.
    const bool changed = options != m_options.options || loading != m_options.loading;
    m_options.options = options;
    m_options.loading = loading;
    applyLoading();
    // Options that arrive while the field has focus open the list again.
    if (changed && !loading && m_focus->hasFocus())
        showMatches();
}

void AdminStrictAutocomplete::applyLoading()
{
    m_stack->setCurrentWidget(m_options.loading ? static_cast<QWidget*>(m_loading) : m_input);
    if (m_options.loading)
        m_popup->hide();
}

void AdminStrictAutocomplete::onEdited(const QString&)
{
    if (m_syncing)
        return;
    if (m_options.value) {
        // Typing over a choice withdraws it and empties the field.
        m_options.value.reset();
        // With "Beta" chosen, typing one more letter leaves the field empty and without a value;
        // the caller gets `nullopt` and the full list opens.
        m_syncing = true;
        m_controller->clear();
        m_syncing = false;
        if (m_options.onSelected)
            m_options.onSelected(std::nullopt);
    }
    showMatches();
}

void AdminStrictAutocomplete::showMatches()
{
    if (m_options.loading)
        return;
    m_popup->show(adminAutocompleteMatches(m_options.options, m_controller->text()));
}

bool AdminStrictAutocomplete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input->editor() && event->type() == QEvent::KeyPress) {
        if (m_popup->handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Company autocomplete ------------------------------------------------

AdminCompanyAutocomplete::AdminCompanyAutocomplete(AdminCompanyAutocompleteOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("adminCompanyAutocomplete"));
    m_controller = new TextController(m_options.value.value_or(QString()), this);
    m_focus = new FocusHandle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FormInputField::Options input;
    input.hint = QStringLiteral("Main Company Name");
    input.height = 40;
    input.hasError = m_options.hasError;
    input.onChanged = [this](const QString& text) { onEdited(text); };
    m_input = new FormInputField(m_controller, m_focus, std::move(input), this);
    layout->addWidget(m_input);
    m_popup = new AdminOptionsPopup(m_input, [this](const QString& chosen) {
        // No choice is stored here, since the text itself is the value. The flag silences a report
        // from the input during `setText`, so the caller hears of the choice once, through the
        // call below.
        m_syncing = true;
        m_controller->setText(chosen);
        m_syncing = false;
        if (m_options.onChanged)
            m_options.onChanged(chosen);
    });
    // Gaining the focus does not open the list here; typing does.
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool focus) {
        if (!focus)
            m_popup->hide();
    });
    m_input->editor()->installEventFilter(this);
}

AdminCompanyAutocomplete::~AdminCompanyAutocomplete() = default;

QString AdminCompanyAutocomplete::text() const
{
    return m_controller->text();
}

void AdminCompanyAutocomplete::setCompanies(const QStringList& companies)
{
    // An open list is left as it is; the new names are used at the next edit.
    m_options.companies = companies;
}

void AdminCompanyAutocomplete::setHasError(bool hasError)
{
    m_options.hasError = hasError;
    m_input->setHasError(hasError);
}

void AdminCompanyAutocomplete::onEdited(const QString& text)
{
    if (m_syncing)
        return;
    // The caller is told first, so companies it sets during this callback are already used for the
    // matches below.
    if (m_options.onChanged)
        m_options.onChanged(text);
    // An empty text would match every company, so the list is hidden instead.
    if (text.isEmpty())
        m_popup->hide();
    else
        m_popup->show(adminAutocompleteMatches(m_options.companies, text));
}

bool AdminCompanyAutocomplete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input->editor() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter takes the highlighted company; without one the typed text stays.
        if (m_popup->handleKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Purchase-order picker -------------------------------------------------

AdminPoPickerForm::AdminPoPickerForm(AdminPoPickerOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("adminPoPickerForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    AdminStrictAutocompleteOptions picker;
    picker.hint = m_options.hint;
    picker.options = m_options.options;
    picker.loading = m_options.loading;
    picker.width = 320;
    picker.onSelected = [this](const std::optional<QString>& choice) { choose(choice); };
    m_picker = new AdminStrictAutocomplete(std::move(picker), this);
    layout->addWidget(m_picker, 0, Qt::AlignLeft);
    m_submit = new AdminDialogButton(m_options.submitLabel, true, {}, this);
    layout->addWidget(m_submit, 0, Qt::AlignLeft);
    refreshButton();
}

void AdminPoPickerForm::setOptions(const QStringList& options, bool loading)
{
    m_options.options = options;
    m_options.loading = loading;
    m_picker->setOptions(options, loading);
    // A choice missing from the new list is withdrawn: with "B" chosen and a new list of "A" and
    // "C", the button loses its handler. `setValue` does not report back through `choose`, so
    // `m_choice` is reset here as well.
    if (m_choice && !options.contains(*m_choice)) {
        m_choice.reset();
        m_picker->setValue(std::nullopt);
    }
    refreshButton();
}

void AdminPoPickerForm::setSubmitting(bool submitting)
{
    m_options.submitting = submitting;
    refreshButton();
}

void AdminPoPickerForm::choose(const std::optional<QString>& choice)
{
    m_choice = choice;
    refreshButton();
}

// Has to run after each change of the choice, the loading state or the submitting state, since
// together they decide what the button does.
void AdminPoPickerForm::refreshButton()
{
    m_submit->setText(m_options.submitting ? QStringLiteral("Submitting\u2026") : m_options.submitLabel);
    const bool enabled = m_choice && !m_options.submitting && !m_options.loading;
    if (!enabled) {
        // With an empty handler a press has nothing to run, so a second press during a submission
        // does not call `onSubmit` again.
        m_submit->setOnPressed({});
        return;
    }
    // The handler holds its own copy of the choice, so it has to be set again whenever the choice
    // changes.
    const QString chosen = *m_choice;
    m_submit->setOnPressed([this, chosen] {
        if (m_options.onSubmit)
            m_options.onSubmit(chosen);
    });
}

} // namespace ferrolyn
