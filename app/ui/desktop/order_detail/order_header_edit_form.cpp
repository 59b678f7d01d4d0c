#include "ui/desktop/order_detail/order_header_edit_form.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_details_headers.h"
#include "ui/desktop/order_detail/order_header_formats.h"
#include "ui/desktop/order_detail/held_callback.h"
#include "ui/desktop/order_detail/order_field_box.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/date_picker_rules.h"
#include "ui/shared/close_overlay_on_route_covered.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ferrolyn {

QString formatSplitInvoiceLongDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date, QStringLiteral("MMMM d, yyyy"));
}

TextEditingValue OrderPoNameLengthFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                             const TextEditingValue& newValue) const
{
    if (newValue.text.size() <= m_max)
        return newValue;
    const bool collapsed = oldValue.selectionBase == oldValue.selectionExtent;
    if (oldValue.text.size() == m_max && collapsed)
        return oldValue;
    TextEditingValue v = newValue;
    v.text = newValue.text.left(m_max);
    v.selectionBase = std::min<int>(std::max(0, v.selectionBase), m_max);
    v.selectionExtent = std::min<int>(std::max(0, v.selectionExtent), m_max);
    v.composingStart = v.composingEnd = -1;
    return v;
}

namespace order_header_edit_detail {

const QColor kPlaceholderGrey = QColor(0xFF8A8D98);

TextStyle compactValueStyle() { return TextStyle{QStringLiteral("Inter"), 12, 400, 0.48, 1.0, Qt::white}; }
TextStyle compactPlaceholderStyle(bool focused)
{
    return TextStyle{QStringLiteral("SyncopateRegular"), 12, 400, 0.56, 1.0,
                     focused ? QColor(Qt::white) : kPlaceholderGrey};
}

// The information icon of the line-level lock, painted (a ring with an "i").
class LockInfoIcon : public QWidget {
public:
    explicit LockInfoIcon(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("orderEditLockInfo"));
        setToolTip(QStringLiteral("Line level changes so cannot update state/zip code for this order"));
        setAccessibleName(toolTip());
        m_scale = new ScaleBinding(this, [this] { setFixedSize(m_scale->px(18), m_scale->px(14)); });
        setFixedSize(m_scale->px(18), m_scale->px(14));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c(255, 255, 255, 128);
        const double f = m_scale->factor();
        p.setPen(QPen(c, 1.2 * f));
        p.setBrush(Qt::NoBrush);
        const QRectF r = QRectF(0, 0, 14 * f, 14 * f).adjusted(1 * f, 1 * f, -1 * f, -1 * f);
        p.drawEllipse(r);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QPointF cx = r.center();
        p.drawEllipse(QPointF(cx.x(), r.top() + r.height() * 0.28), 0.9 * f, 0.9 * f);
        p.drawRoundedRect(QRectF(cx.x() - 0.8 * f, r.top() + r.height() * 0.42, 1.6 * f, r.height() * 0.38), 0.6 * f,
                          0.6 * f);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        hide();
        show(); // a tap dismisses the tooltip
    }

private:
    ScaleBinding* m_scale;
};

} // namespace order_header_edit_detail

namespace ohed = order_header_edit_detail;
namespace ohdr = order_headers_detail;

// The date control's face: the weekday cell and the long date.
class OrderDetailsEditMode::DateFace : public QWidget {
public:
    explicit DateFace(QDate date) : m_date(date)
    {
        setObjectName(QStringLiteral("orderEditDateFace"));
        m_scale = new ScaleBinding(this, [this] { update(); });
    }
    void setDate(const QDate& date)
    {
        m_date = date;
        update();
    }
    QString weekdayText() const { return m_date.isValid() ? formatWeekdayAbbrev(m_date) : QString(); }
    QString dateText() const { return formatSplitInvoiceLongDate(m_date); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double r = m_scale->pxF(4);
        paintOrderFaintBox(p, QRectF(rect()), r);
        const QRectF cell(0, 0, std::min<double>(m_scale->pxF(72), width()), height());
        paintOrderFaintBox(p, cell, r);
        const QFont font = m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0.56, 1.0, Qt::white});
        paintOrderText(p, cell, weekdayText(), font, Qt::white, Qt::AlignCenter);
        paintOrderText(p, QRectF(cell.right(), 0, width() - cell.width(), height()), dateText(), font, Qt::white,
                       Qt::AlignCenter);
    }

private:
    QDate m_date;
    ScaleBinding* m_scale;
};

OrderDetailsEditMode::OrderDetailsEditMode(OrderDetailsEditModeInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setObjectName(QStringLiteral("orderDetailsEditMode"));
    setAccessibleName(QStringLiteral("Order details, edit mode."));
    build();
    m_routeClose = new CloseOverlayOnRouteCovered(
        this, [this] { return m_block && (m_block->autocompleteOpen() || m_block->stateMenuOpen()); },
        [this] { closeOverlay(); });
}

OrderDetailsEditMode::~OrderDetailsEditMode()
{
    // A field still focused ends its visit now, while the form is whole, so
    // its undo step is handed back and not lost with the form.
    if (QWidget* fw = QApplication::focusWidget(); fw && isAncestorOf(fw))
        fw->clearFocus();
    if (m_poEdit)
        m_poEdit->removeEventFilter(this);
    closeOverlay();
}

QString OrderDetailsEditMode::poNameText() const { return m_poName->text(); }

void OrderDetailsEditMode::closeOverlay()
{
    if (m_block)
        m_block->closeOverlay();
}

OrderAddressBlockInputs OrderDetailsEditMode::blockInputs() const
{
    OrderAddressBlockInputs b;
    b.deliveryAddress = m_in.deliveryAddress;
    b.savedAddresses = m_in.savedAddresses;
    b.availableStateCodes = m_in.availableStateCodes;
    b.zipErrorText = m_in.zipErrorText;
    b.deliverToDisputeOpen = m_in.deliverToDisputeOpen;
    b.addressLockedForTenant = m_in.addressLockedForTenant;
    b.lineLevelChangesLock = m_in.lineLevelChangesLock;
    b.onAddressChanged = [this](const OrderDetailsAddress& a) {
        callHeldCallback(m_in.onAddressChanged, a);
    };
    b.onAddressCommitted = [this](const OrderDetailsAddress& a) {
        callHeldCallback(m_in.onAddressCommitted, a);
    };
    b.onSavedAddressSelected = [this](const AddressSavedOption& o) {
        callHeldCallback(m_in.onSavedAddressSelected, o);
    };
    return b;
}

void OrderDetailsEditMode::build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_scale->px(12));

    auto* panel = new OrderPanelSurface(12, this);
    panel->setObjectName(QStringLiteral("orderEditPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(m_scale->px(12), m_scale->px(12), m_scale->px(12), m_scale->px(12));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(m_scale->px(12));
    grid->setColumnMinimumWidth(1, m_scale->px(3));
    grid->setColumnMinimumWidth(3, m_scale->px(8));
    grid->setColumnStretch(4, 1);
    const TextStyle label = ohdr::headerLabelStyle();
    auto addLabel = [&](int r, const QString& text, Qt::Alignment align) {
        QLabel* l = ohdr::headerText(text, label, label.color, panel, m_scale);
        l->setFixedWidth(m_scale->px(89));
        grid->addWidget(l, r, 0, align);
        grid->addWidget(ohdr::headerText(QStringLiteral(":"), label, label.color, panel, m_scale), r, 2, align);
        return l;
    };

    // Created in keyboard order: PO name, date, then the address fields.
    addLabel(0, QStringLiteral("PO Name"), Qt::AlignVCenter | Qt::AlignLeft);
    m_poName = new TextController(m_in.poName, this);
    m_poEdit = new KitLineEdit(m_poName);
    m_poEdit->setObjectName(QStringLiteral("OrderDetailsEditMode/PoName"));
    m_poEdit->setAccessibleName(QStringLiteral("JOB / PO#"));
    m_poEdit->setFrame(false);
    m_poEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    m_poEdit->setTextStyle(ohed::compactValueStyle());
    m_poEdit->setFormatters({std::make_shared<OrderPoNameLengthFormatter>(kPoNameMaxLength)});
    m_poEdit->setOnEdited([this](const QString& text) {
        callHeldCallback(m_in.onPoNameChanged, text);
    });
    m_poEdit->installEventFilter(this);
    m_poBox = new OrderFieldBox(m_poEdit, OrderFieldBoxLook{4, 8, 0, true}, panel);
    m_poBox->setObjectName(QStringLiteral("orderEditPoNameBox"));
    grid->addWidget(m_poBox, 0, 4);

    m_dateLabel = addLabel(1, QString(), Qt::AlignVCenter | Qt::AlignLeft);
    m_dateRow = new QWidget(panel);
    m_dateRow->setObjectName(QStringLiteral("orderEditDateRow"));
    auto* dateLayout = new QHBoxLayout(m_dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    m_dateControl = new QWidget(m_dateRow);
    m_dateControl->setObjectName(QStringLiteral("orderEditDateControl"));
    m_dateControl->installEventFilter(this);
    auto* controlLayout = new QHBoxLayout(m_dateControl);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    m_face = new DateFace(m_in.deliveryDate);
    DatePickerInputs d;
    d.trigger = m_face;
    d.width = 0;
    d.label = QStringLiteral("Delivery date");
    m_picker = new DatePicker(std::move(d), m_dateControl);
    m_picker->setObjectName(QStringLiteral("orderEditDatePicker"));
    controlLayout->addWidget(m_picker);
    dateLayout->addWidget(m_dateControl);
    grid->addWidget(m_dateRow, 1, 4);

    m_addressLabel = addLabel(2, QString(), Qt::AlignTop | Qt::AlignLeft);
    auto* addressRow = new QWidget(panel);
    auto* addressLayout = new QHBoxLayout(addressRow);
    addressLayout->setContentsMargins(0, 0, 0, 0);
    addressLayout->setSpacing(0);
    // Under the line-level lock an information icon comes first.
    m_lockInfo = new ohed::LockInfoIcon(addressRow);
    addressLayout->addWidget(m_lockInfo, 0, Qt::AlignTop);
    m_block = new OrderAddressBlock(blockInputs(), addressRow);
    addressLayout->addWidget(m_block, 1, Qt::AlignTop);
    grid->addWidget(addressRow, 2, 4);
    grid->setRowStretch(3, 1);

    row->addWidget(panel, 4500);
    const QString name = m_in.counterpartyName.isEmpty() ? QStringLiteral("-") : m_in.counterpartyName;
    m_fulfilled = ohdr::statisticsPanel(QStringLiteral("Fulfilled By:"), name, m_in.counterpartyCompanyName, 12, this,
                                        m_scale);
    row->addWidget(m_fulfilled, 2539);
    m_created = ohdr::statisticsPanel(QStringLiteral("PO Create Date:"),
                                      formatOrderDetailsPoCreateDate(m_in.poCreateDate),
                                      formatOrderDetailsPoCreateTime(m_in.poCreateDate), 12, this, m_scale);
    row->addWidget(m_created, 2539);
    applyDateInputs();
    refreshLabels();
    applyScale();
}

void OrderDetailsEditMode::applyScale()
{
    m_poEdit->setPlaceholder(QStringLiteral("JOB / PO#"), ohed::compactPlaceholderStyle(m_poBox->focused()));
    m_poBox->setFixedHeight(m_scale->px(20));
    m_dateControl->setFixedHeight(m_scale->px(20));
    m_picker->setFixedHeight(m_scale->px(20));
    if (m_badge) {
        const int side = qRound(slideLabelTickSize(this) * m_scale->factor());
        m_badge->setGeometry(m_dateControl->width() - m_scale->px(10) - side, qRound(m_scale->pxF(4.5)), side, side);
        m_badge->raise();
    }
}

void OrderDetailsEditMode::refreshLabels()
{
    const bool pickup = isPickupFreightTerm(m_in.freightTerm);
    m_dateLabel->setText(pickup ? QStringLiteral("Pickup By") : QStringLiteral("Delivery By"));
    m_addressLabel->setText(pickup ? QStringLiteral("Pickup At") : QStringLiteral("Delivery To"));
    const bool showDate = !m_in.deliverByDisputeOpen;
    m_dateLabel->setVisible(showDate);
    m_dateRow->setVisible(showDate);
    if (auto* grid = qobject_cast<QGridLayout*>(m_dateRow->parentWidget()->layout())) {
        // A hidden row keeps no gap.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QLayoutItem* item = grid->itemAtPosition(1, c))
                if (QWidget* w = item->widget())
                    w->setVisible(showDate);
        grid->setRowMinimumHeight(1, 0);
    }
    m_lockInfo->setVisible(m_in.lineLevelChangesLock && !m_in.deliverToDisputeOpen);
}

void OrderDetailsEditMode::applyDateInputs()
{
    const bool noDates = m_in.noDeliveryDatesAvailable;
    DatePickerInputs d = m_picker->inputs();
    d.value = m_in.deliveryDate.isValid() ? std::optional<QDate>(m_in.deliveryDate) : std::nullopt;
    d.label = QStringLiteral("Delivery date");
    d.width = 0;
    if (noDates) {
        d.enabled = false;
        d.firstDate.reset();
        d.allowedDates.reset();
        d.businessDaysOnly = false;
        d.onChanged = nullptr;
    } else {
        d.enabled = true;
        d.firstDate = m_in.firstDeliveryDate.isValid() ? std::optional<QDate>(m_in.firstDeliveryDate) : std::nullopt;
        d.allowedDates = m_in.allowedDeliveryDates;
        d.businessDaysOnly = true;
        d.onChanged = [this](const QDate& date) {
            callHeldCallback(m_in.onDeliveryDatePicked, date);
        };
    }
    if (noDates && m_picker->isMenuOpen())
        m_picker->closeMenu();
    m_picker->setInputs(std::move(d));
    // The inert picker ignores the pointer; its row reports the tap instead.
    m_picker->setAttribute(Qt::WA_TransparentForMouseEvents, noDates);
    m_dateControl->setCursor(noDates ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_face->setDate(m_in.deliveryDate);
    if (m_in.headerDeliveryDateBadge) {
        if (!m_badge)
            m_badge = new SlideLabelTick(*m_in.headerDeliveryDateBadge, SlideLabelSkin::headerDeliveryDate,
                                         m_dateControl);
        else
            m_badge->setContent(*m_in.headerDeliveryDateBadge);
        m_badge->show();
    } else if (m_badge) {
        delete m_badge;
        m_badge = nullptr;
    }
    applyScale();
}

void OrderDetailsEditMode::setInputs(OrderDetailsEditModeInputs inputs)
{
    const bool statsChanged = inputs.counterpartyName != m_in.counterpartyName
        || inputs.counterpartyCompanyName != m_in.counterpartyCompanyName || inputs.poCreateDate != m_in.poCreateDate;
    m_in = std::move(inputs);
    // The PO name follows the pane even under the caret (an undo lands here).
    if (m_poName->text() != m_in.poName)
        m_poName->setText(m_in.poName);
    applyDateInputs();
    refreshLabels();
    m_block->setInputs(blockInputs());
    if (statsChanged) {
        auto* row = static_cast<QHBoxLayout*>(layout());
        const QString name = m_in.counterpartyName.isEmpty() ? QStringLiteral("-") : m_in.counterpartyName;
        QWidget* fulfilled = ohdr::statisticsPanel(QStringLiteral("Fulfilled By:"), name,
                                                   m_in.counterpartyCompanyName, 12, this, m_scale);
        QWidget* created = ohdr::statisticsPanel(QStringLiteral("PO Create Date:"),
                                                 formatOrderDetailsPoCreateDate(m_in.poCreateDate),
                                                 formatOrderDetailsPoCreateTime(m_in.poCreateDate), 12, this, m_scale);
        row->replaceWidget(m_fulfilled, fulfilled);
        row->replaceWidget(m_created, created);
        row->setStretchFactor(fulfilled, 2539);
        row->setStretchFactor(created, 2539);
        delete m_fulfilled;
        delete m_created;
        m_fulfilled = fulfilled;
        m_created = created;
    }
}

bool OrderDetailsEditMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_poEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (event->type() == QEvent::FocusIn) {
            if (!m_poNameAtFocus)
                m_poNameAtFocus = m_poName->text();
        } else if (m_poNameAtFocus) {
            const QString entered = *m_poNameAtFocus;
            m_poNameAtFocus.reset();
            // Only the current text is trimmed before the comparison.
            if (m_poName->text().trimmed() != entered)
                callHeldCallback(m_in.onPoNameCommitted, entered);
        }
        m_poBox->setFocused(event->type() == QEvent::FocusIn);
        m_poEdit->setPlaceholder(QStringLiteral("JOB / PO#"), ohed::compactPlaceholderStyle(m_poBox->focused()));
    } else if (watched == m_dateControl) {
        if (event->type() == QEvent::MouseButtonPress && m_in.noDeliveryDatesAvailable) {
            static_cast<QMouseEvent*>(event)->accept();
            callHeldCallback(m_in.onNoDeliveryDates);
            return true;
        }
        if (event->type() == QEvent::Resize)
            applyScale();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
