/*
 * Paints a date field and the month grid that drops from it, and turns clicks, keys and
 * accessibility presses into a date handed to the owner. The picker holds the state: the inputs,
 * the caption month and the keyboard-focused day. The menu holds no date of its own and asks the
 * picker for the grid, the selection and the pick rule each time it paints or hit-tests. A pick
 * goes out through onChanged and does not alter the stored value, so the owner passes the new
 * value back through setInputs. The menu exists only while it is open, and both opening and
 * closing are reported through onMenuOpenChanged.
 */
#include "ui/desktop/purchasing/date_picker.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace date_picker_detail {

// Sizes here are before scaling and pass through m_scale wherever they are used. The menu's 188
// less the 30 caption and the 22 weekday row leaves 136 for the days, which is five rows of 27.2.
constexpr double kMenuWidth = 250;
constexpr double kMenuHeight = 188;
constexpr double kCaptionHeight = 30;
constexpr double kWeekdayHeight = 22;
constexpr double kCell = 20;
constexpr double kFaceHeight = 40;
constexpr double kDefaultFaceWidth = 247;
constexpr double kMenuGap = 8;

const QColor kBlue(0x2F, 0x80, 0xED);
const QColor kFaceFill(255, 255, 255, 18);
const QColor kInvalidFill(0xD9, 0x3B, 0x3B);
const QColor kMenuFill(0x23, 0x25, 0x2D);
const QColor kDayPillFill(255, 255, 255, 40);

} // namespace date_picker_detail

// ---- Menu ------------------------------------------------------------------------------------------------------

DatePickerMenu::DatePickerMenu(DatePicker* picker) : m_picker(picker)
{
    setObjectName(QStringLiteral("datePickerMenu"));
    // The picker has to keep keyboard focus while the menu is open, because its focusOutEvent
    // closes the menu. A menu that took focus when clicked would close itself before the pick.
    setFocusPolicy(Qt::NoFocus);
    // Tracking delivers move events with no button held, which the cursor change in mouseMoveEvent
    // relies on.
    setMouseTracking(true);
    m_scale = new ScaleBinding(this, [this]() {
        setFixedSize(m_scale->px(date_picker_detail::kMenuWidth), m_scale->px(date_picker_detail::kMenuHeight));
        update();
    });
    // The callback above reads m_scale, which is assigned only after the binding is constructed,
    // so the first size is set here.
    setFixedSize(m_scale->px(date_picker_detail::kMenuWidth), m_scale->px(date_picker_detail::kMenuHeight));
    // The days are painted rather than being child widgets, so each one is described to assistive
    // tools as an item. The list is built from the picker's state when asked for.
    describeAccessible(this, {.role = QAccessible::Pane, .items = [this]() {
        QList<AccessibleItem> items;
        if (!m_picker)
            return items;
        for (const QDate& day : m_picker->gridDays()) {
            AccessibleItem item;
            item.name = formatLongDate(day);
            const bool selected = m_picker->inputs().value == day;
            // The chosen day keeps the button role although it gets no press action; other days
            // that cannot be tapped are plain text.
            item.role = (tappable(day) || selected) ? QAccessible::Button : QAccessible::StaticText;
            item.rect = cellRect(day);
            item.selectable = true;
            item.selected = selected;
            if (tappable(day))
                item.press = [this, day]() {
                    if (m_picker)
                        m_picker->pickFromMenu(day);
                };
            items.append(item);
        }
        return items;
    }});
}

QSize DatePickerMenu::sizeHint() const
{
    return {m_scale->px(date_picker_detail::kMenuWidth), m_scale->px(date_picker_detail::kMenuHeight)};
}

// The month name is fixed to US English whatever the system locale, and comes from menuMonth,
// which openMenu and a pick set.
QString DatePickerMenu::captionText() const
{
    if (!m_picker)
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .monthName(m_picker->menuMonth().month(), QLocale::LongFormat)
        .toUpper();
}

// Maps a day's index in the grid to a square centred in its column and row. At scale 1, index 8 is
// column 1, row 1: x is 35.71 + 7.86 = 43.57 and y is 52 + 27.2 + 3.6 = 82.8, widened outwards to
// whole pixels. Only indexes 0 to 34 fall inside the menu's height. A day outside the grid gives
// an empty rectangle, which contains no point.
QRect DatePickerMenu::cellRect(const QDate& day) const
{
    if (!m_picker)
        return {};
    const QList<QDate> grid = m_picker->gridDays();
    const int index = static_cast<int>(grid.indexOf(day));
    if (index < 0)
        return {};
    const double colWidth = m_scale->pxF(date_picker_detail::kMenuWidth) / 7.0;
    const double rowHeight = (m_scale->pxF(date_picker_detail::kMenuHeight - date_picker_detail::kCaptionHeight - date_picker_detail::kWeekdayHeight)) / 5.0;
    const double x = colWidth * (index % 7) + (colWidth - m_scale->pxF(date_picker_detail::kCell)) / 2;
    const double y = m_scale->pxF(date_picker_detail::kCaptionHeight + date_picker_detail::kWeekdayHeight) + rowHeight * (index / 7) +
                     (rowHeight - m_scale->pxF(date_picker_detail::kCell)) / 2;
    return QRectF(x, y, m_scale->pxF(date_picker_detail::kCell), m_scale->pxF(date_picker_detail::kCell)).toAlignedRect();
}

// Painting, accessibility and hit-testing share cellRect, so they agree on where a day is. The
// gaps between the squares belong to no day and give nullopt.
std::optional<QDate> DatePickerMenu::dayAt(const QPoint& pos) const
{
    if (!m_picker)
        return std::nullopt;
    for (const QDate& day : m_picker->gridDays())
        if (cellRect(day).contains(pos))
            return day;
    return std::nullopt;
}

// The day already chosen is not tappable, as picking it would change nothing. With no value set
// the comparison is true, so the pick rule alone decides.
bool DatePickerMenu::tappable(const QDate& day) const
{
    return m_picker && m_picker->isPickable(day) && m_picker->inputs().value != day;
}

void DatePickerMenu::paintEvent(QPaintEvent*)
{
    if (!m_picker)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(bg, date_picker_detail::kMenuFill);

    p.setFont(m_scale->font(TextStyle().withSize(13).withWeight(700).withColor(Qt::white)));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, width(), m_scale->pxF(date_picker_detail::kCaptionHeight)), Qt::AlignCenter, captionText());

    static const char* const heads[] = {"S", "M", "T", "W", "T", "F", "S"};
    p.setFont(m_scale->font(TextStyle().withSize(11).withWeight(600).withColor(QColor(255, 255, 255, 150))));
    p.setPen(QColor(255, 255, 255, 150));
    const double colWidth = width() / 7.0;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRectF(colWidth * i, m_scale->pxF(date_picker_detail::kCaptionHeight), colWidth, m_scale->pxF(date_picker_detail::kWeekdayHeight)),
                   Qt::AlignCenter, QString::fromLatin1(heads[i]));

    const QDate today = m_picker->today();
    for (const QDate& day : m_picker->gridDays()) {
        const QRect cell = cellRect(day);
        const bool selected = m_picker->inputs().value == day;
        const bool focused = m_picker->focusedDay() == day;
        const bool active = m_picker->isPickable(day);
        // Selection wins over keyboard focus, so a day that is both gets the filled circle and not
        // the ring.
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(date_picker_detail::kBlue);
            p.drawEllipse(cell.adjusted(-2, -2, 2, 2));
        } else if (focused) {
            p.setPen(QPen(QColor(255, 255, 255, 160), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(cell.adjusted(-2, -2, 2, 2));
        }
        QColor color = Qt::white;
        int weight = 400;
        if (selected || focused) {
            weight = 700;
        } else if (day == today) {
            // Today is tested before the pickable check, so it stays blue even when it cannot be
            // picked, instead of being faded.
            color = date_picker_detail::kBlue;
        } else if (!active) {
            color = QColor(255, 255, 255, 26);
        }
        p.setFont(m_scale->font(TextStyle().withSize(11).withWeight(weight).withColor(color)));
        p.setPen(color);
        p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

void DatePickerMenu::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press, even between days, stops Qt from passing it on to the parent widget.
    event->accept();
    const std::optional<QDate> day = dayAt(event->position().toPoint());
    if (day && tappable(*day) && m_picker)
        m_picker->pickFromMenu(*day);
}

void DatePickerMenu::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<QDate> day = dayAt(event->position().toPoint());
    setCursor(day && tappable(*day) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- Picker ----------------------------------------------------------------------------------------------------

DatePicker::DatePicker(DatePickerInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("datePicker"));
    // today() reads m_in.today, so this relies on m_in having been initialised first.
    m_menuMonth = QDate(today().year(), today().month(), 1);
    m_scale = new ScaleBinding(this, [this]() { applyScale(); });
    m_routeClose = new CloseOverlayOnRouteCovered(
        this, [this]() { return isMenuOpen(); }, [this]() { closeMenu(); });
    // Focus that returns along with the application must not pop the menu open. The flag is set
    // when the application stops being active and cleared only after a frame, so focus events that
    // arrive with the activation still see it set.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            m_suppressFocusOpen = true;
            return;
        }
        runAfterFrame(this, [this]() { m_suppressFocusOpen = false; });
    });
    if (m_in.trigger) {
        // The picker adopts the owner's trigger widget as its face. Being transparent to the
        // mouse, the trigger lets presses reach the picker itself, and show() is needed because
        // setParent hides a widget.
        m_trigger = m_in.trigger;
        m_trigger->setParent(this);
        m_trigger->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_trigger->show();
    }
    describeAccessible(this, {.role = QAccessible::Button,
                              .value = [this]() { return valueText(); },
                              .enabled = [this]() { return m_in.enabled; }});
    setAccessibleName(m_in.label);
    setAccessibleDescription(QStringLiteral("Opens date picker"));
    applyEnabled();
    applyScale();
}

DatePicker::~DatePicker()
{
    // Removal closes the menu without telling the owner.
    m_menu.reset();
}

QDate DatePicker::today() const
{
    return m_in.today ? m_in.today() : QDate::currentDate();
}

void DatePicker::setInputs(DatePickerInputs inputs)
{
    // Compared before the move below, which overwrites the old inputs.
    const bool ruleChanged = inputs.allowedDates != m_in.allowedDates || inputs.firstDate != m_in.firstDate;
    QWidget* trigger = inputs.trigger;
    // A null trigger means "keep the current face", not "remove it". The pointer is taken out
    // here, and m_in.trigger is set again below to the widget really in use.
    inputs.trigger = nullptr;
    m_in = std::move(inputs);
    if (trigger && trigger != m_trigger) {
        // The picker owns the trigger, so the old one is deleted when another replaces it. Passing
        // the same pointer again leaves it alone.
        delete m_trigger;
        m_trigger = trigger;
        m_trigger->setParent(this);
        m_trigger->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_trigger->setGeometry(rect());
        m_trigger->show();
    }
    m_in.trigger = m_trigger;
    setAccessibleName(m_in.label);
    applyEnabled();
    applyScale();
    // applyEnabled may just have closed the menu, so openness is tested after it. The repaint
    // waits a frame, and the content is checked again because the menu can close in the meantime.
    if (isMenuOpen() && ruleChanged)
        runAfterFrame(this, [this]() {
            if (m_menuContent)
                m_menuContent->update();
        });
    update();
}

// The single rule behind clicks, keys and the caption month: a day must be in the current grid as
// well as pass the date rules.
bool DatePicker::isPickable(const QDate& day) const
{
    if (!gridDays().contains(day))
        return false;
    return isPickableDay({m_in.allowedDates, m_in.businessDaysOnly, m_in.firstDate}, day, today());
}

QString DatePicker::valueText() const
{
    return m_in.value ? formatLongDate(*m_in.value) : QStringLiteral("no date selected");
}

DatePickerMenu* DatePicker::menu() const
{
    return m_menuContent;
}

double DatePicker::faceWidth() const
{
    return m_in.width.value_or(date_picker_detail::kDefaultFaceWidth);
}

// Called after m_in is replaced, so if disabling closes the menu, it is the new inputs'
// onMenuOpenChanged that hears of it.
void DatePicker::applyEnabled()
{
    setFocusPolicy(m_in.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_in.enabled ? Qt::PointingHandCursor : (m_trigger ? Qt::ArrowCursor : Qt::ForbiddenCursor));
    if (!m_in.enabled && isMenuOpen())
        closeMenu();
}

// A positive width pins the face, while zero or less lets the layout stretch it. An unset width
// becomes 247 and is pinned; a width of 0 clears both limits, including any left by earlier
// inputs. With a trigger the height is left unfixed.
void DatePicker::applyScale()
{
    const double w = faceWidth();
    if (w > 0) {
        setMinimumWidth(m_scale->px(w));
        setMaximumWidth(m_scale->px(w));
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (!m_trigger)
        setFixedHeight(m_scale->px(date_picker_detail::kFaceHeight));
    updateGeometry();
    update();
}

QSize DatePicker::sizeHint() const
{
    if (m_trigger)
        return m_trigger->sizeHint();
    const double w = faceWidth();
    return {m_scale->px(w > 0 ? w : date_picker_detail::kDefaultFaceWidth), m_scale->px(date_picker_detail::kFaceHeight)};
}

void DatePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_trigger)
        m_trigger->setGeometry(rect());
}

void DatePicker::paintEvent(QPaintEvent*)
{
    if (m_trigger)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel focus outline on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_scale->pxF(6), m_scale->pxF(6));
    // With no date the face shows the label in capitals, and the invalid fill is not used; that
    // fill needs a value.
    if (!m_in.value) {
        p.fillPath(path, date_picker_detail::kFaceFill);
        if (hasFocus()) {
            p.setPen(QPen(date_picker_detail::kBlue, 1));
            p.drawPath(path);
        }
        p.setFont(m_scale->font(TextStyle().withSize(13).withWeight(600).withColor(QColor(255, 255, 255, 170))));
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(box, Qt::AlignCenter, m_in.label.toUpper());
        return;
    }
    p.fillPath(path, m_in.invalid ? date_picker_detail::kInvalidFill : date_picker_detail::kFaceFill);
    if (hasFocus()) {
        p.setPen(QPen(date_picker_detail::kBlue, 1));
        p.drawPath(path);
    }
    const double pad = m_scale->pxF(4);
    const QString weekday = formatWeekdayAbbrev(*m_in.value);
    const QFont dayFont = m_scale->font(TextStyle().withSize(12).withWeight(700).withColor(Qt::white));
    const double dayPillWidth = QFontMetricsF(dayFont).horizontalAdvance(weekday) + m_scale->pxF(16);
    const QRectF dayPill(box.left() + pad, box.top() + pad, dayPillWidth, box.height() - 2 * pad);
    QPainterPath pill;
    pill.addRoundedRect(dayPill, m_scale->pxF(4), m_scale->pxF(4));
    p.fillPath(pill, date_picker_detail::kDayPillFill);
    p.setFont(dayFont);
    p.setPen(Qt::white);
    p.drawText(dayPill, Qt::AlignCenter, weekday);
    p.setFont(m_scale->font(TextStyle().withSize(13).withWeight(500).withColor(Qt::white)));
    const QRectF dateBox(dayPill.right() + m_scale->pxF(8), box.top(), box.right() - dayPill.right() - m_scale->pxF(8),
                         box.height());
    p.drawText(dateBox, Qt::AlignVCenter | Qt::AlignLeft, formatLongDate(*m_in.value));
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        toggleMenu();
}

void DatePicker::toggleMenu()
{
    if (!m_in.enabled)
        return;
    if (isMenuOpen()) {
        closeMenu();
        return;
    }
    // Focus comes before opening, so that losing it later closes the menu. The mouse reason makes
    // focusInEvent leave the opening to this method.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    openMenu();
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return; // the window came back; the menu stays closed
    // Qt gives focus before it delivers the press. Opening here would make toggleMenu find the
    // menu open and close it again at once.
    if (event->reason() == Qt::MouseFocusReason)
        return; // the press that brought the focus opens it
    // What remains is mainly keyboard focus such as Tab, which opens the menu directly.
    if (!m_suppressFocusOpen && m_in.enabled && !isMenuOpen())
        openMenu();
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    if (isMenuOpen())
        closeMenu();
}

void DatePicker::openMenu()
{
    if (isMenuOpen() || !window())
        return;
    std::optional<QRect> trigger;
    if (isVisible() && width() > 0)
        trigger = QRect(mapTo(window(), QPoint(0, 0)), size());
    std::optional<int> windowHeight;
    if (window()->height() > 0)
        windowHeight = window()->height();
    // The side is chosen once per opening and reused by placeMenu, so the menu does not flip while
    // its anchor moves. A hidden or zero-width picker passes no rectangle.
    m_above = datePickerOpensAbove(trigger, windowHeight, m_scale->pxF(kDatePickerMenuRoom));
    // The caption names the month of the chosen day, else of the first day that can be picked.
    const QList<QDate> grid = gridDays();
    std::optional<QDate> shown;
    if (m_in.value && grid.contains(*m_in.value))
        shown = m_in.value;
    for (auto it = grid.cbegin(); !shown && it != grid.cend(); ++it)
        if (isPickable(*it))
            shown = *it;
    // If no day in the grid can be picked, the previous caption month stays.
    if (shown)
        m_menuMonth = QDate(shown->year(), shown->month(), 1);

    auto* content = new DatePickerMenu(this);
    // The menu is constructed without a parent, so its scale is tied to the picker explicitly.
    UiScale::setScaleSource(content, this);
    m_menuContent = content;
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this]() { closeMenu(); };
    m_menu = std::make_unique<OverlayEntry>(this, content, options);
    connect(m_menu.get(), &OverlayEntry::anchorMoved, this, [this]() { placeMenu(); });
    placeMenu();
    content->show();
    // The callback is copied before the call because it may lead to setInputs, which overwrites
    // m_in.
    if (const auto fn = m_in.onMenuOpenChanged)
        fn(true);
}

// Uncentred, a menu that opens downwards covers the face from its top-left corner; the other
// placements leave a gap of 8. For a 247 by 40 anchor at (100, 300) and scale 1, a centred menu
// starts at x = 223 - 125 = 98, with its top at 348 below or 104 above. The added 1 is there
// because QRect::bottom() is the last row inside the rectangle.
void DatePicker::placeMenu()
{
    if (!m_menu || !m_menuContent)
        return;
    const QRect anchor = m_menu->anchorRect();
    const QSize size = m_menuContent->sizeHint();
    const int gap = m_scale->px(date_picker_detail::kMenuGap);
    QPoint topLeft;
    if (!m_in.centerMenu) {
        topLeft = m_above ? QPoint(anchor.left(), anchor.top() - gap - size.height()) : anchor.topLeft();
    } else {
        const int left = anchor.center().x() - size.width() / 2;
        topLeft = m_above ? QPoint(left, anchor.top() - gap - size.height()) : QPoint(left, anchor.bottom() + 1 + gap);
    }
    m_menu->setContentGeometry(QRect(topLeft, size));
}

void DatePicker::closeMenu()
{
    // Without this check a second close would report false to the owner again.
    if (!m_menu)
        return;
    if (const auto fn = m_in.onMenuOpenChanged)
        fn(false);
    // The next opening starts with no day focused by keyboard.
    m_focusedDay.reset();
    m_menu.reset();
}

void DatePicker::pickFromMenu(const QDate& day)
{
    if (!isPickable(day) || m_in.value == day)
        return;
    m_menuMonth = QDate(day.year(), day.month(), 1);
    // onChanged may destroy the picker, so the guard is checked before closeMenu touches any
    // member.
    QPointer<DatePicker> self(this);
    if (const auto fn = m_in.onChanged)
        fn(day);
    if (self)
        closeMenu();
}

// A step of 1 is a day and 7 is a grid row, that is a week. When moveFocusedDay finds no target
// the focus stays where it was.
void DatePicker::moveFocus(int step)
{
    const std::optional<QDate> next =
        moveFocusedDay(gridDays(), m_focusedDay, step, [this](const QDate& d) { return isPickable(d); });
    if (!next)
        return;
    m_focusedDay = next;
    if (m_menuContent)
        m_menuContent->update();
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    if (!m_in.enabled) {
        event->ignore();
        return;
    }
    const int key = event->key();
    const bool activate = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // With the menu closed, an arrow or activation key only opens it and moves no focus. Other
    // keys are ignored so the parent gets them; Escape can then reach an enclosing dialog, whereas
    // with the menu open it closes just the menu.
    if (!isMenuOpen()) {
        if (arrow || activate) {
            openMenu();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    switch (key) {
    case Qt::Key_Left: moveFocus(-1); break;
    case Qt::Key_Right: moveFocus(1); break;
    case Qt::Key_Up: moveFocus(-7); break;
    case Qt::Key_Down: moveFocus(7); break;
    case Qt::Key_Escape: closeMenu(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focusedDay && isPickable(*m_focusedDay)) {
            // The day is copied because closeMenu resets m_focusedDay. Here the menu closes before
            // onChanged, the reverse of pickFromMenu, so no member is touched after the owner's
            // callback. With no focused day, Enter leaves the menu open.
            const QDate day = *m_focusedDay;
            closeMenu();
            m_menuMonth = QDate(day.year(), day.month(), 1);
            if (const auto fn = m_in.onChanged)
                fn(day);
        }
        break;
    default: event->ignore(); return;
    }
    event->accept();
}

} // namespace ferrolyn
