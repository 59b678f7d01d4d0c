/*
 * Shows one dispute as a heading, a scrolling list of values and, when answers are allowed, a note
 * with buttons. The constructor builds every child once from the inputs it takes over. After that
 * only applyScale changes the layout, fitting the list's box to its rows. The lock and the staged
 * answer decide which buttons are given an action, and a button without one stays disabled. The
 * accept and reject actions run through the gate, while a counter date goes straight from the
 * picker to its callback.
 */
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/share_quote/revert_changes_button.h"
#include "ui/shared/after_frame.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferrolyn {

namespace counter_trail_detail {

// Unscaled units, like the other sizes here; ScaleBinding turns them into pixels.
constexpr double kAuthorColumn = 80;
constexpr double kEntriesMaxHeight = 85;
const QColor kStruck = QColor(0xFF71737F);

// The enabled and disabled colours are the same, so only the 0.4 opacity sets a disabled button
// apart. Whoever recolours the text must therefore change both text and disabledText.
OrderPillLook trailButtonLook()
{
    OrderPillLook look;
    look.fill = QColor(255, 255, 255, 15);
    look.text = QColor(255, 255, 255, 128);
    look.hoverText = Qt::white;
    look.disabledFill = QColor(255, 255, 255, 15);
    look.disabledText = QColor(255, 255, 255, 128);
    look.disabledOpacity = 0.4;
    look.height = 32;
    look.minWidth = 112;
    look.font = TextStyle{QStringLiteral("Inter"), 12, 500, 0, 1.0, Qt::white};
    return look;
}

// One entry: the author in a fixed column, then the value.
class TrailLedgerRow : public QWidget {
public:
    TrailLedgerRow(const QString& label, const QString& value, bool latest, QWidget* parent)
        : QWidget(parent), m_label(label), m_value(value), m_latest(latest),
          m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
    {
        // The row paints its text itself, so a screen reader gets it from this name.
        setAccessibleName(label + QStringLiteral(": ") + value);
    }
    QSize sizeHint() const override
    {
        // Only the value widens the row; the author has the fixed column however long the name is.
        // The cast drops the fraction of the text width and the 2 makes up for it: at scale 1 a
        // value 60.7 wide gives 80 + 60 + 2 = 142.
        const QFontMetricsF fm(font13());
        return QSize(m_scale->px(kAuthorColumn) + int(fm.horizontalAdvance(m_value)) + 2, int(std::ceil(fm.height())));
    }
    // A long trail scrolls in its box: its rows are never squeezed together.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font13();
        const double col = m_scale->pxF(kAuthorColumn);
        // The 4 pixels keep a long author name off the value.
        paintOrderText(p, QRectF(0, 0, col - 4, height()), m_label, f, Qt::white);
        // Set only after the author is drawn, so the strike goes through the value alone.
        f.setStrikeOut(!m_latest);
        paintOrderText(p, QRectF(col, 0, width() - col, height()), m_value, f, m_latest ? QColor(Qt::white) : kStruck);
    }

private:
    QFont font13() const { return m_scale->font(TextStyle{QStringLiteral("Inter"), 13, 400, 0, 1.3, Qt::white}); }
    QString m_label;
    QString m_value;
    bool m_latest;
    ScaleBinding* m_scale;
};

} // namespace counter_trail_detail

namespace ctd = counter_trail_detail;

OrderDisputeCounterTrail::OrderDisputeCounterTrail(OrderDisputeCounterTrailInputs inputs, OrderActionGate* gate,
                                                   QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_gate(gate), m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setObjectName(QStringLiteral("orderDisputeCounterTrail"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    // Read from m_in, because inputs has been moved from by now.
    auto* heading = new QLabel(m_in.title + QLatin1Char(':'), this);
    QFont hf = m_scale->font(TextStyle{QStringLiteral("Inter"), 14, 700, 0, 1.2, Qt::white});
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: white;"));
    col->addWidget(heading);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_entries = new QScrollArea(this);
    m_entries->setFrameShape(QFrame::NoFrame);
    m_entries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_entries->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_entries->setWidgetResizable(true);
    m_entries->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("trailEntries"));
    // The id selector keeps the style off the rows inside. The scroll area, this list and the
    // viewport all have to be transparent, or the panel drawn in paintEvent would be covered.
    list->setStyleSheet(QStringLiteral("#trailEntries { background: transparent; }"));
    list->setAutoFillBackground(false);
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(8);
    for (const DisputeCounterEntry& e : m_in.entries)
        listCol->addWidget(new ctd::TrailLedgerRow(e.author, e.value, e.isLatest, list));
    // Takes up spare height, so that a short list stays at the top instead of spreading out.
    listCol->addStretch(1);
    m_entries->setWidget(list);
    m_entries->viewport()->setAutoFillBackground(false);
    row->addWidget(m_entries, 1, Qt::AlignTop);

    // Without actions the button, picker and revert pointers stay null, and so do the results of
    // their accessors.
    if (m_in.showActions) {
        auto* actions = new QVBoxLayout;
        actions->setSpacing(6);
        if (m_in.note) {
            auto* note = new QLabel(*m_in.note, this);
            note->setObjectName(QStringLiteral("trailNote"));
            QFont nf = m_scale->font(TextStyle{QStringLiteral("Inter"), 11, 400, 0, 1.2, Qt::white});
            nf.setItalic(true);
            note->setFont(nf);
            note->setStyleSheet(QStringLiteral("color: %1;").arg(noteColor().name(QColor::HexArgb)));
            actions->addWidget(note, 0, Qt::AlignRight);
        }
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        const auto staged = m_in.stagedAction;
        // With nothing staged all three answers are on. Once one is staged only that one stays on:
        // a staged accept turns counter and reject off. A lock turns off all three, whatever is
        // staged.
        const bool acceptOn = !m_in.locked && (!staged || staged == DisputeTrailAction::accept);
        const bool counterOn = !m_in.locked && (!staged || staged == DisputeTrailAction::counter);
        const bool rejectOn = !m_in.locked && (!staged || staged == DisputeTrailAction::reject);

        OrderPillLook acceptLook = ctd::trailButtonLook();
        // Both colours are set so that the staged answer keeps its green when a lock disables the
        // button.
        if (staged == DisputeTrailAction::accept)
            acceptLook.text = acceptLook.disabledText = QColor(0xFF32FF6C);
        m_accept = new OrderPillButton(QStringLiteral("Accept"), acceptLook, this);
        m_accept->setObjectName(QStringLiteral("trailAccept"));
        if (acceptOn && m_in.onAccept)
            m_accept->setGuardedAction(m_gate, m_in.onAccept);
        buttons->addWidget(m_accept);

        if (m_in.showCounter) {
            m_counter = new OrderPillButton(QStringLiteral("Counter"), ctd::trailButtonLook(), this);
            m_counter->setObjectName(QStringLiteral("trailCounter"));
            if (!m_in.onCounterDate) {
                buttons->addWidget(m_counter);
            } else {
                // The picker opens on a click of its face; the face only shows the state.
                m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
                // The empty action only makes the face look enabled. Clicks pass through it to the
                // picker, which does the work.
                if (counterOn)
                    m_counter->setAction([] {});
                DatePickerInputs pin;
                pin.label = QStringLiteral("Deliver By");
                pin.businessDaysOnly = true;
                pin.centerMenu = true;
                pin.allowedDates = m_in.allowedCounterDates;
                // A limited set of dates starts from today, by the injected clock if there is one.
                // Without such a set firstDate keeps the picker's default.
                if (m_in.allowedCounterDates)
                    pin.firstDate = m_in.today ? m_in.today() : QDate::currentDate();
                pin.enabled = counterOn;
                pin.onChanged = m_in.onCounterDate;
                // The button becomes the picker's face, so in this branch the picker goes into the
                // row and the button is not added itself.
                pin.trigger = m_counter;
                pin.today = m_in.today;
                // No face width of its own: the picker is as wide as its "Counter" face.
                pin.width = 0;
                m_picker = new DatePicker(std::move(pin), this);
                m_picker->setObjectName(QStringLiteral("trailCounterPicker"));
                m_picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                buttons->addWidget(m_picker);
            }
        }

        OrderPillLook rejectLook = ctd::trailButtonLook();
        if (staged == DisputeTrailAction::reject)
            rejectLook.text = rejectLook.disabledText = QColor(0xFFFF4848);
        m_reject = new OrderPillButton(QStringLiteral("Reject"), rejectLook, this);
        m_reject->setObjectName(QStringLiteral("trailReject"));
        if (rejectOn && m_in.onReject)
            m_reject->setGuardedAction(m_gate, m_in.onReject);
        buttons->addWidget(m_reject);

        if (m_in.onRevert) {
            m_revert = new RevertChangesButton(m_in.onRevert, this);
            m_revert->setObjectName(QStringLiteral("trailRevert"));
            buttons->addWidget(m_revert);
        }
        actions->addLayout(buttons);
        row->addLayout(actions, 0);
    }
    col->addLayout(row);
    // Has to come after setWidget, since applyScale uses the scroll area and its list without a
    // null check.
    applyScale();
    // A trail that scrolls opens on its newest (or staged) entry.
    runAfterFrame(this, [this] {
        // The bar's range follows from the laid-out sizes, which are not settled in the
        // constructor. The entries run oldest first, so the maximum shows the last one.
        QScrollBar* bar = m_entries->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Gives the box the height of its rows up to the cap. At scale 1 rows needing 60 get 60 and no
// scrollbar; rows needing 140 get 85 and scroll.
void OrderDisputeCounterTrail::applyScale()
{
    QWidget* list = m_entries->widget();
    list->adjustSize();
    m_entries->setFixedHeight(std::min(list->sizeHint().height(), m_scale->px(ctd::kEntriesMaxHeight)));
    // The values are never cut: the entries keep the width of their widest row
    // (and of the scrollbar when they scroll).
    int widest = 0;
    // The list's direct child widgets are its rows. If the widest needs 142 and a scrollbar takes
    // 12, the minimum width is 154; with no entries it starts from 0.
    for (QWidget* row : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widest = std::max(widest, row->sizeHint().width());
    const bool scrolls = list->sizeHint().height() > m_scale->px(ctd::kEntriesMaxHeight);
    m_entries->setMinimumWidth(widest + (scrolls ? m_entries->verticalScrollBar()->sizeHint().width() : 0));
    update();
}

std::vector<OrderDisputeCounterTrail::Row> OrderDisputeCounterTrail::rows() const
{
    // Follows the painting rule: whatever is not the latest entry is struck through.
    std::vector<Row> out;
    for (const DisputeCounterEntry& e : m_in.entries)
        out.push_back({e.author, e.value, !e.isLatest});
    return out;
}

QString OrderDisputeCounterTrail::noteText() const
{
    // Comes from the inputs, so it returns the note even when the actions are hidden and no note
    // label was built. Without a note it is empty.
    return m_in.note.value_or(QString());
}

QColor OrderDisputeCounterTrail::noteColor() const
{
    return m_in.noteHighlighted ? QColor(0xFFFF8C4C) : QColor(0xFFEAECF0);
}

void OrderDisputeCounterTrail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(12), m_scale->pxF(12));
    p.fillPath(path, QColor(255, 255, 255, 10));
}

} // namespace ferrolyn
