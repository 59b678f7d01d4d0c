#include "ui/desktop/common/expiration_date_field.h"

#include "core/utils/clock.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/blur.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ferrolyn {

class DateMaskFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const override
    {
        return TextEditingValue::caretAtEnd(maskDate(newValue.text));
    }
};

namespace {

constexpr double kFieldHeight = 40;
constexpr double kFieldInset = 16;
constexpr double kIcon = 16;
constexpr double kPanelWidth = 280;
constexpr double kPanelInset = 12;
constexpr double kHeaderHeight = 24;
constexpr double kHeaderGap = 8;
constexpr double kWeekdayHeight = 16;
constexpr double kWeekdayGap = 4;
const QColor kMuted = QColor::fromRgb(0x61, 0x65, 0x75);
const QColor kExpiryAccent = QColor::fromRgba(0xFF459FFF);

// The panel's shadow: black at alpha 153, blur 24, spread 2, no offset.
constexpr double kShadowBlur = 24;
constexpr double kShadowSpread = 2;
constexpr int kShadowAlpha = 153;
constexpr double kPanelRadius = 12;

// A blur radius as a Gaussian sigma, the usual convention for box shadows.
double shadowSigma(double blur) { return blur * 0.57735 + 0.5; }

// Drawn under the panel, in the window; lets every pointer event through.
class CalendarShadow : public QWidget {
public:
    explicit CalendarShadow(QWidget* window) : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // How far the shadow reaches beyond the panel at `factor`.
    static int extent(double factor)
    {
        return int(std::ceil((kShadowSpread + 3 * shadowSigma(kShadowBlur)) * factor));
    }
    void place(const QRect& panel, double factor)
    {
        const int e = extent(factor);
        if (panel.size() != m_panelSize || factor != m_factor) {
            m_panelSize = panel.size();
            m_factor = factor;
            render();
        }
        setGeometry(panel.adjusted(-e, -e, e, e));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    void render()
    {
        const int e = extent(m_factor);
        m_image = QImage(m_panelSize + QSize(2 * e, 2 * e), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        {
            QPainter p(&m_image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, kShadowAlpha));
            const double spread = kShadowSpread * m_factor;
            const QRectF box = QRectF(e, e, m_panelSize.width(), m_panelSize.height()).adjusted(-spread, -spread, spread, spread);
            const double r = kPanelRadius * m_factor + spread;
            p.drawRoundedRect(box, r, r);
        }
        gaussianBlur(m_image, shadowSigma(kShadowBlur) * m_factor, BlurEdges::Transparent);
    }

    QImage m_image;
    QSize m_panelSize;
    double m_factor = 0;
};

TextStyle inter(double size, int weight = 400, QColor color = Qt::white)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

} // namespace

ExpirationDateField::ExpirationDateField(ExpirationDateFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    m_controller = new TextController(m_in.value, this);
    m_edit = new KitLineEdit(m_controller, this);
    m_edit->setAccessibleName(QStringLiteral("Expiration date"));
    m_edit->setTextStyle(inter(14));
    m_edit->setPlaceholder(QStringLiteral("MM/DD/YYYY"), inter(14, 400, kMuted));
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_edit->setFormatters({std::make_shared<DateMaskFormatter>(), std::make_shared<MaxLengthFormatter>(10)});
    m_edit->setOnEdited([this](const QString& t) {
        if (m_in.onChanged)
            m_in.onChanged(t);
        if (auto* c = calendar())
            c->update();
    });
    m_fieldFocus = new FocusHandle(this);
    m_fieldFocus->attach(m_edit);
    const auto parsed = tryParseMdY(m_in.value);
    const QDate base = parsed.value_or(today());
    m_viewMonth = QDate(base.year(), base.month(), 1);
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return calendarOpen(); }, [this] { close(); });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    setMouseTracking(true);
    // The painted calendar button, named for what a press does.
    AccessibleDescription a11y;
    a11y.items = [this] {
        AccessibleItem button;
        button.name = calendarOpen() ? QStringLiteral("Close calendar") : QStringLiteral("Open calendar");
        button.rect = calendarButtonRect();
        QPointer<ExpirationDateField> self(this);
        button.press = [self] {
            if (self)
                self->toggle();
        };
        return QList<AccessibleItem>{button};
    };
    describeAccessible(this, std::move(a11y));
    relayout();
}

ExpirationDateField::~ExpirationDateField()
{
    delete m_overlay.data();
    delete m_shadow.data();
}

QDate ExpirationDateField::today() const
{
    const Clock& clock = m_in.clock ? *m_in.clock : Clock::system();
    return clock.now().toLocalTime().date();
}

void ExpirationDateField::setInputs(ExpirationDateFieldInputs inputs)
{
    const QString previous = m_in.value;
    m_in = std::move(inputs);
    if (m_in.value != previous && m_in.value != m_controller->text()) {
        m_controller->setText(m_in.value);
        if (const auto d = tryParseMdY(m_in.value))
            m_viewMonth = QDate(d->year(), d->month(), 1);
    }
    relayout();
}

QSize ExpirationDateField::sizeHint() const
{
    return {m_scale->px(240), m_scale->px(kFieldHeight)};
}

QRect ExpirationDateField::calendarButtonRect() const
{
    const int s = m_scale->px(kIcon);
    return {width() - m_scale->px(kFieldInset) - s, (height() - s) / 2, s, s};
}

void ExpirationDateField::relayout()
{
    setMinimumHeight(m_scale->px(kFieldHeight));
    m_edit->setReadOnly(!m_in.enabled);
    m_edit->setEnabled(m_in.enabled);
    const int inset = m_scale->px(kFieldInset);
    m_edit->setGeometry(inset, 0, std::max(0, calendarButtonRect().left() - inset - m_scale->px(8)), height());
    if (auto* c = calendar())
        c->relayout();
    placePanel();
    update();
}

void ExpirationDateField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ExpirationDateField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box = rect();
    p.setPen(m_in.hasError ? QPen(QColor::fromRgb(0xFF, 0x52, 0x47), 1) : Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawRoundedRect(m_in.hasError ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, 12 * f, 12 * f);
    // Outlined calendar icon.
    QColor icon = kMuted;
    if (!m_in.enabled)
        icon.setAlphaF(0.4);
    const QRectF r = QRectF(calendarButtonRect()).adjusted(1.5 * f, 2.5 * f, -1.5 * f, -1.5 * f);
    p.setPen(QPen(icon, 1.3 * f));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 2 * f, 2 * f);
    p.drawLine(QPointF(r.left(), r.top() + 3.5 * f), QPointF(r.right(), r.top() + 3.5 * f));
    p.drawLine(QPointF(r.left() + 3 * f, r.top() - 1.5 * f), QPointF(r.left() + 3 * f, r.top() + 1 * f));
    p.drawLine(QPointF(r.right() - 3 * f, r.top() - 1.5 * f), QPointF(r.right() - 3 * f, r.top() + 1 * f));
}

void ExpirationDateField::mouseMoveEvent(QMouseEvent* event)
{
    const bool overButton = calendarButtonRect().adjusted(-4, -4, 4, 4).contains(event->position().toPoint());
    setCursor(overButton && m_in.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ExpirationDateField::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (calendarButtonRect().adjusted(-4, -4, 4, 4).contains(event->position().toPoint()))
        toggle();
}

void ExpirationDateField::toggle()
{
    if (!m_in.enabled)
        return;
    if (calendarOpen())
        close();
    else
        openCalendar();
}

CalendarPanel* ExpirationDateField::calendar() const
{
    return m_overlay ? static_cast<CalendarPanel*>(m_overlay->content()) : nullptr;
}

void ExpirationDateField::openCalendar()
{
    if (calendarOpen() || !window())
        return;
    m_view = CalendarView::Days;
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { close(); };
    m_overlay = new OverlayEntry(this, new CalendarPanel(this), options);
    connect(m_overlay, &OverlayEntry::anchorMoved, this, &ExpirationDateField::placePanel);
    // Above the barrier, under the panel.
    m_shadow = new CalendarShadow(m_overlay->window());
    m_shadow->stackUnder(calendar());
    calendar()->relayout();
    placePanel();
    update();
}

void ExpirationDateField::placePanel()
{
    if (!m_overlay || !calendar())
        return;
    calendar()->setVisible(isVisible());
    const QRect a = m_overlay->anchorRect();
    m_overlay->setContentGeometry(QRect(a.bottomLeft() + QPoint(0, 1 + m_scale->px(4)), calendar()->size()));
    if (m_shadow) {
        static_cast<CalendarShadow*>(m_shadow.data())->place(calendar()->geometry(), m_scale->factor());
        m_shadow->setVisible(calendar()->isVisible());
        m_shadow->stackUnder(calendar());
    }
}

void ExpirationDateField::close()
{
    delete m_overlay.data();
    if (m_shadow) {
        m_shadow->hide();
        m_shadow->deleteLater();
    }
    update();
}

void ExpirationDateField::pick(const QDate& date)
{
    const QString text = formatMdY(date);
    m_controller->setText(text);
    if (m_in.onChanged)
        m_in.onChanged(text);
    m_viewMonth = QDate(date.year(), date.month(), 1);
    close();
}

CalendarPanel::CalendarPanel(ExpirationDateField* field) : m_field(field)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

int CalendarPanel::columns() const
{
    return m_field->m_view == CalendarView::Days ? 7 : 4;
}

double CalendarPanel::cellHeight() const
{
    const double inner = kPanelWidth - 2 * kPanelInset;
    const double w = inner / columns();
    return m_field->m_view == CalendarView::Days ? w : w / 2;
}

double CalendarPanel::gridTop() const
{
    double top = kPanelInset + kHeaderHeight + kHeaderGap;
    if (m_field->m_view == CalendarView::Days)
        top += kWeekdayHeight + kWeekdayGap;
    return top;
}

void CalendarPanel::relayout()
{
    const double rows = m_field->m_view == CalendarView::Days ? 6 : 3;
    const double h = gridTop() + rows * cellHeight() + kPanelInset;
    setFixedSize(m_field->m_scale->px(kPanelWidth), m_field->m_scale->px(h));
    update();
}

QString CalendarPanel::headerText() const
{
    return calendarHeaderText(m_field->m_view, m_field->m_viewMonth);
}

std::vector<CalendarCell> CalendarPanel::cells() const
{
    const QDate today = m_field->today();
    const auto range = SelectableRange::fromToday(today);
    const auto selected = tryParseMdY(m_field->m_controller->text());
    switch (m_field->m_view) {
    case CalendarView::Days: return calendarDayCells(m_field->m_viewMonth, selected, today, range);
    case CalendarView::Months: return calendarMonthCells(m_field->m_viewMonth, selected, today, range);
    case CalendarView::Years: return calendarYearCells(m_field->m_viewMonth, selected, today, range);
    }
    return {};
}

QRect CalendarPanel::cellRect(int index) const
{
    const double f = m_field->m_scale->factor();
    const double inner = kPanelWidth - 2 * kPanelInset;
    const double w = inner / columns();
    const double h = cellHeight();
    const int col = index % columns(), row = index / columns();
    return QRectF((kPanelInset + col * w + 2) * f, (gridTop() + row * h + 2) * f, (w - 4) * f, (h - 4) * f).toRect();
}

QRect CalendarPanel::prevRect() const
{
    const double f = m_field->m_scale->factor();
    return QRectF(kPanelInset * f, kPanelInset * f, kHeaderHeight * f, kHeaderHeight * f).toRect();
}

QRect CalendarPanel::nextRect() const
{
    const double f = m_field->m_scale->factor();
    return QRectF((kPanelWidth - kPanelInset - kHeaderHeight) * f, kPanelInset * f, kHeaderHeight * f,
                  kHeaderHeight * f)
        .toRect();
}

QRect CalendarPanel::headerRect() const
{
    const double f = m_field->m_scale->factor();
    return QRectF((kPanelInset + kHeaderHeight) * f, kPanelInset * f,
                  (kPanelWidth - 2 * kPanelInset - 2 * kHeaderHeight) * f, kHeaderHeight * f)
        .toRect();
}

void CalendarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ScaleBinding* s = m_field->m_scale;
    const double f = s->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0x19, 0x1A, 0x20));
    p.drawRoundedRect(QRectF(rect()), 12 * f, 12 * f);

    // Header: arrows and the text.
    p.setPen(QPen(Qt::white, 1.6 * f, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& [box, left] : {std::pair{prevRect(), true}, std::pair{nextRect(), false}}) {
        const QPointF c = QRectF(box).center();
        const double d = 4 * f;
        if (left)
            p.drawPolyline(QPolygonF{{c.x() + d / 2, c.y() - d}, {c.x() - d / 2, c.y()}, {c.x() + d / 2, c.y() + d}});
        else
            p.drawPolyline(QPolygonF{{c.x() - d / 2, c.y() - d}, {c.x() + d / 2, c.y()}, {c.x() - d / 2, c.y() + d}});
    }
    p.setFont(s->font(inter(14, 600)));
    p.drawText(headerRect(), Qt::AlignCenter, headerText());

    if (m_field->m_view == CalendarView::Days) {
        p.setFont(s->font(inter(11)));
        p.setPen(QColor::fromRgb(0x71, 0x73, 0x7F));
        const QString initials[] = {"S", "M", "T", "W", "T", "F", "S"};
        const double w = (kPanelWidth - 2 * kPanelInset) / 7;
        for (int i = 0; i < 7; ++i)
            p.drawText(QRectF((kPanelInset + i * w) * f, (kPanelInset + kHeaderHeight + kHeaderGap) * f, w * f,
                              kWeekdayHeight * f),
                       Qt::AlignCenter, initials[i]);
    }

    const auto list = cells();
    for (int i = 0; i < int(list.size()); ++i) {
        const CalendarCell& c = list[size_t(i)];
        const QRectF box = cellRect(i);
        QColor text = Qt::white;
        if (c.selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(kExpiryAccent);
            p.drawRoundedRect(box, 8 * f, 8 * f);
        } else {
            if (c.disabled)
                text.setAlphaF(0.2);
            else if (c.muted)
                text.setAlphaF(0.35);
            if (c.today) {
                p.setPen(QPen(kExpiryAccent, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8 * f, 8 * f);
            }
        }
        p.setFont(s->font(inter(12, c.selected ? 600 : 400)));
        p.setPen(text);
        p.drawText(box, Qt::AlignCenter, c.label);
    }
}

void CalendarPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (prevRect().contains(pos) || nextRect().contains(pos)
        || (headerRect().contains(pos) && m_field->m_view != CalendarView::Years))
        shape = Qt::PointingHandCursor;
    const auto list = cells();
    for (int i = 0; i < int(list.size()); ++i)
        if (cellRect(i).contains(pos) && !list[size_t(i)].disabled)
            shape = Qt::PointingHandCursor;
    setCursor(shape);
}

void CalendarPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    ExpirationDateField* fd = m_field;
    if (prevRect().contains(pos) || nextRect().contains(pos)) {
        fd->m_viewMonth = calendarStep(fd->m_view, fd->m_viewMonth, nextRect().contains(pos));
        update();
        return;
    }
    if (headerRect().contains(pos)) {
        if (fd->m_view == CalendarView::Days)
            fd->m_view = CalendarView::Months;
        else if (fd->m_view == CalendarView::Months)
            fd->m_view = CalendarView::Years;
        relayout();
        return;
    }
    const auto list = cells();
    for (int i = 0; i < int(list.size()); ++i) {
        const CalendarCell& c = list[size_t(i)];
        if (!cellRect(i).contains(pos) || c.disabled)
            continue;
        switch (fd->m_view) {
        case CalendarView::Days:
            fd->pick(c.date); // removes this panel
            return;
        case CalendarView::Months:
            fd->m_viewMonth = c.date;
            fd->m_view = CalendarView::Days;
            break;
        case CalendarView::Years:
            fd->m_viewMonth = QDate(c.date.year(), fd->m_viewMonth.month(), 1);
            fd->m_view = CalendarView::Months;
            break;
        }
        relayout();
        return;
    }
}

} // namespace ferrolyn
