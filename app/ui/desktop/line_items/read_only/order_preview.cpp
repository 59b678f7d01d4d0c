/*
 * Shows an order's lines as a scrolling table under a painted header, with widgets built only for
 * rows near the viewport. relayout() picks the columns and matches existing widgets to the new
 * m_slots; computeSlots() then gives each slot a top and a height, measured if its widget exists
 * and estimated if not; syncRows() builds, places and drops widgets. New inputs, a resize and a
 * scale change go through relayout(), while scrolling needs just syncRows(). Dispute tiles live on
 * in m_tiles when they scroll away; other rows are deleted and built again from m_in.
 */
#include "ui/desktop/line_items/read_only/order_preview.h"

#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/shared/after_frame.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace ferrolyn {

namespace order_preview_detail {

// Base units, scaled where they are used. kMinHeight serves both the size hint and the least view
// height that syncRows() fills with rows.
constexpr double kHeaderHeight = 51;
constexpr double kDateBandHeight = 34;
constexpr double kDisputeGap = 24;
constexpr double kRowGap = 32;
constexpr double kBottomSpace = 24;
constexpr double kMinHeight = 720;
constexpr double kOpenCanceledInset = 49.2;
constexpr double kDefaultWidth = 741;

TextStyle headerStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 16;
    s.weight = 700;
    s.color = QColor(0x9B, 0x9E, 0xAC);
    return s;
}

// Left and width are in base units and scaled while painting, so a change of scale needs only a
// repaint of the strip.
struct HeaderCell {
    QString label;
    double left;
    double width;
    Qt::Alignment align;
};

class HeaderStrip : public QWidget {
public:
    explicit HeaderStrip(QWidget* parent) : QWidget(parent), m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("orderPreview.header"));
    }
    void setCells(std::vector<HeaderCell> cells)
    {
        m_cells = std::move(cells);
        update();
    }
    const std::vector<HeaderCell>& cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(m_scale->font(headerStyle()));
        p.setPen(headerStyle().color);
        const QFontMetricsF fm(p.font());
        for (const HeaderCell& c : m_cells) {
            const QRectF box(m_scale->pxF(c.left), m_scale->pxF(16), m_scale->pxF(c.width), fm.height());
            p.save();
            // Clipping keeps a label that is too wide for its column out of the next one.
            p.setClipRect(box);
            p.drawText(box, c.align | Qt::AlignTop | Qt::TextSingleLine, c.label);
            p.restore();
        }
    }

private:
    std::vector<HeaderCell> m_cells;
    ScaleBinding* m_scale;
};

// The order-management frame: a 1-px stroke fading from grey to the background by 26 % of the height.
class FramePainter : public QWidget {
public:
    explicit FramePainter(QWidget* parent) : QWidget(parent)
    {
        // The frame is raised above the header and the rows, so it has to let the mouse through to
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("orderPreview.frame"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x5A, 0x5C, 0x66));
        g.setColorAt(0.26, QColor(0x19, 0x1A, 0x20));
        g.setColorAt(1, QColor(0x19, 0x1A, 0x20));
        p.setPen(QPen(QBrush(g), 1));
        p.setBrush(Qt::NoBrush);
        // A 1-px pen is centered on its path; moving the path in by half a pixel keeps the whole
        // stroke inside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The line's new delivery date under an ordinary row.
class DateBand : public QWidget {
public:
    DateBand(const QString& label, const QString& date, double pillLeft, QWidget* parent)
        : QWidget(parent), m_label(label), m_date(date), m_left(pillLeft),
          m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("orderPreview.dateBand"));
        // The text is painted, not held by a label, so assistive tools can read it only from this
        // name.
        setAccessibleName(text());
    }
    QString text() const { return m_label + QLatin1Char(' ') + m_date; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        TextStyle s;
        s.pixelSize = 12;
        const QFont f = m_scale->font(s);
        const QFontMetricsF fm(f);
        const double textW = fm.horizontalAdvance(m_label) + m_scale->pxF(4) + fm.horizontalAdvance(m_date);
        // The pill is 325 wide unless the text needs more: at scale 1 a text of 310 gives 310 + 32
        // = 342, which leaves 16 on each side.
        const double w = std::max(m_scale->pxF(325), textW + m_scale->pxF(32));
        const QRectF pill(m_scale->pxF(m_left), m_scale->pxF(5), w, height() - m_scale->pxF(10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(f);
        const double x = pill.center().x() - textW / 2;
        p.setPen(QColor(0x9B, 0x9E, 0xAC));
        p.drawText(QRectF(x, pill.top(), fm.horizontalAdvance(m_label) + 1, pill.height()), Qt::AlignVCenter, m_label);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + fm.horizontalAdvance(m_label) + m_scale->pxF(4), pill.top(),
                          fm.horizontalAdvance(m_date) + 1, pill.height()),
                   Qt::AlignVCenter, m_date);
    }

private:
    QString m_label;
    QString m_date;
    double m_left;
    ScaleBinding* m_scale;
};

// Rows of fixed height report it; a tile reports what its layout needs.
int rowHeightOf(const QWidget* w)
{
    // setFixedSize() makes both limits equal, and that is the test for a fixed row. The builders
    // of canceled and ordinary rows must therefore fix the size of the widget they return.
    if (w->minimumHeight() == w->maximumHeight())
        return w->minimumHeight();
    return w->sizeHint().height();
}

QString withoutFinalColon(const QString& label)
{
    return label.endsWith(QLatin1Char(':')) ? label.chopped(1) : label;
}

} // namespace order_preview_detail

namespace op = order_preview_detail;

OrderPreview::OrderPreview(OrderPreviewInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] {
          // Rows get their pixel sizes when they are built, so a new scale discards them all,
          // dispute tiles included. Deleting a widget clears the slot's QPointer, and relayout()
          // then finds nothing to reuse.
          for (RowSlot& s : m_slots)
              delete s.widget.data();
          m_tiles.clear();
          relayout();
      })),
      m_header(new op::HeaderStrip(this)), m_scroll(new QScrollArea(this)), m_body(new QWidget)
{
    setObjectName(QStringLiteral("orderPreview"));
    m_lastFocusRequest = m_in.focusRequest;
    m_scroll->setObjectName(QStringLiteral("orderPreview.rows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body's size is set by computeSlots(), which knows the height of rows that are not built
    // yet.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    hideScrollbars(m_scroll);
    // Scrolling changes no heights, so it only builds and drops rows.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncRows(); });
    relayout();
    if (m_in.focusedDisputeLine)
        runAfterFrame(this, [this] { scrollToFocusedLine(); });
}

OrderPreview::~OrderPreview() = default;

void OrderPreview::setInputs(OrderPreviewInputs inputs)
{
    // The request value is compared, not the line, so a new request scrolls again even to the same
    // line.
    const bool focusChanged = inputs.focusRequest != m_lastFocusRequest;
    m_lastFocusRequest = inputs.focusRequest;
    // Rows are matched by PO line; a row whose kind changed is built again.
    m_in = std::move(inputs);
    // Slots are matched to the new lines first, because updateRow() reads the inputs by position.
    relayout();
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].widget)
            updateRow(int(i));
    syncRows();
    if (focusChanged && m_in.focusedDisputeLine)
        runAfterFrame(this, [this] { scrollToFocusedLine(); });
}

// A line without a PO number goes by its place, counted from 1: the third line becomes 3.
// Disputes, cancellations and tiles are looked up by this number.
int OrderPreview::poLineAt(int position) const
{
    return m_in.lines[std::size_t(position)].poLineNumber.value_or(position + 1);
}

// The width in base units: 1112 px at a factor of 1.5 gives 741. A width of 0, or a factor of 0
// that makes the division infinite or not a number, falls back to the default.
int OrderPreview::innerWidth() const
{
    double w = width() / m_scale->factor();
    if (!std::isfinite(w) || w <= 0)
        w = op::kDefaultWidth;
    return int(w);
}

// Safe to call repeatedly with unchanged inputs: rows that still match are kept, and columns that
// come out the same rebuild nothing. It must end with computeSlots() before syncRows(), since the
// second places rows by the tops and heights of the first.
void OrderPreview::relayout()
{
    const double w = width() > 0 ? width() / m_scale->factor() : op::kDefaultWidth;
    const bool om = m_in.chrome == OrderPreviewChrome::orderManagement;
    const double inset = om ? 8 : 0;
    const OrderLineColumns previous = m_columns;
    // The 16 is the inset of 8 on both sides, which the header and the scroll area lose below.
    m_columns = om ? OrderLineColumns::forOrderManagement(w - 16, UiScale::logicalViewportWidthOf(this))
                   : OrderLineColumns::forWidth(w);
    const bool geometryChanged = !(previous == m_columns);
    const OrderLineColumns& c = m_columns;
    // The EXT label is right-aligned in a box shortened by the inset: with the 760 layout it spans
    // 620 to 736 and not 760.
    static_cast<op::HeaderStrip*>(m_header)->setCells({
        {QStringLiteral("LN"), c.lnLeft, c.lnWidth, Qt::AlignHCenter},
        {QStringLiteral("DESCRIPTION"), c.descLeft, c.descWidth, Qt::AlignLeft},
        {QStringLiteral("QTY"), c.qtyLeft, c.qtyWidth, Qt::AlignHCenter},
        {QStringLiteral("$/UNIT"), c.priceLeft, c.priceWidth, Qt::AlignHCenter},
        {QStringLiteral("EXT ($)"), c.extLeft, c.extWidth - c.extRightInset, Qt::AlignRight},
    });
    const int insetPx = m_scale->px(inset);
    const int headerH = m_scale->px(op::kHeaderHeight);
    m_header->setGeometry(insetPx, 0, std::max(0, width() - 2 * insetPx), headerH);
    m_scroll->setGeometry(insetPx, headerH, std::max(0, width() - 2 * insetPx), std::max(0, height() - headerH));
    if (om) {
        if (!m_frame)
            m_frame = new op::FramePainter(this);
        m_frame->setGeometry(rect());
        m_frame->raise();
        m_frame->show();
    } else if (m_frame) {
        delete m_frame;
        m_frame = nullptr;
    }

    // Keep built rows whose PO line and kind still match.
    std::vector<RowSlot> old = std::move(m_slots);
    QHash<int, QPointer<QWidget>> byLine;
    for (RowSlot& s : old)
        if (s.widget)
            byLine.insert(s.poLine * 4 + int(s.kind), s.widget);
    m_slots.assign(m_in.lines.size(), RowSlot{});
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        RowSlot& s = m_slots[i];
        s.poLine = poLineAt(int(i));
        // A dispute outranks a cancellation: a line in both maps gets a tile.
        s.kind = m_in.lineDisputes.contains(s.poLine) ? RowKind::disputed
            : m_in.canceledLines.contains(s.poLine)   ? RowKind::canceled
                                                      : RowKind::ordinary;
        const int key = s.poLine * 4 + int(s.kind);
        if (byLine.contains(key)) {
            // take() removes the match, so what remains in byLine afterwards belongs to no slot.
            s.widget = byLine.take(key);
        }
    }
    // Leftover tiles are spared here because m_tiles still refers to them; the loop over m_tiles
    // below deletes those whose dispute is gone.
    for (auto it = byLine.begin(); it != byLine.end(); ++it)
        if (it.value() && !qobject_cast<DisputeLineTile*>(it.value().data()))
            delete it.value().data();
    // Column positions are fixed into a row when it is built. A tile takes the new ones in place
    // and so keeps its own state; other rows are dropped and syncRows() builds them again.
    if (geometryChanged) {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            RowSlot& s = m_slots[i];
            if (!s.widget)
                continue;
            if (auto* tile = qobject_cast<DisputeLineTile*>(s.widget.data())) {
                tile->setInputs(tileInputs(int(i)));
            } else {
                delete s.widget.data();
                s.widget = nullptr;
            }
        }
    }
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!m_in.lineDisputes.contains(it.key())) {
            delete it.value().data();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    computeSlots();
    syncRows();
    update();
}

// Walks the slots from top to bottom and sizes the body. At scale 1, an ordinary row of 100
// followed by a dispute tile of 200 gives tops of 0 and 132 and a body height of 332 + 24 = 356.
void OrderPreview::computeSlots()
{
    int y = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        RowSlot& s = m_slots[i];
        // A tile kept from earlier is attached again before measuring, so its real height is used
        // in place of the estimate.
        if (s.kind == RowKind::disputed && !s.widget && m_tiles.contains(s.poLine))
            s.widget = m_tiles.value(s.poLine).data();
        if (s.widget) {
            s.height = op::rowHeightOf(s.widget);
        } else {
            switch (s.kind) {
            case RowKind::disputed:
                // A placeholder until the tile exists; syncRows() measures the built tile and has
                // the slots computed again if it differs.
                s.height = m_scale->px(200);
                break;
            case RowKind::canceled:
                // The open height is estimated with the same inset that buildCanceledRow() uses,
                // so the two must change together.
                s.height = m_expandedCanceled.contains(s.poLine)
                    ? m_scale->px(OrderPreviewRow::logicalHeightFor(rowInputs(int(i), op::kOpenCanceledInset, false)))
                    : m_scale->px(kCanceledLineClosedHeight);
                break;
            case RowKind::ordinary: {
                // The row and its date band are added in base units and scaled once.
                double h = OrderPreviewRow::logicalHeightFor(rowInputs(int(i), 0, false));
                if (!m_in.lines[i].deliveryDateText.isEmpty())
                    h += op::kDateBandHeight;
                s.height = m_scale->px(h);
                break;
            }
            }
        }
        s.top = y;
        const bool last = i + 1 == m_slots.size();
        // The gap depends on the row above it, and the last row has none because the bottom space
        // follows.
        s.gapAfter = last ? 0 : m_scale->px(s.kind == RowKind::disputed ? op::kDisputeGap : op::kRowGap);
        y += s.height + s.gapAfter;
    }
    const int rowW = m_scale->px(m_columns.rowWidth());
    // The body is never narrower than the viewport, even when the columns are.
    m_body->setFixedSize(std::max(rowW, m_scroll->viewport()->width()), y + m_scale->px(op::kBottomSpace));
}

// Brings the built widgets in line with the scroll position. It relies on slots that
// computeSlots() has already filled.
void OrderPreview::syncRows()
{
    // Resizing the body can move the scroll bar, whose signal calls this method again; the flag
    // stops that nested call from changing the slots in mid-loop.
    if (m_syncing)
        return;
    m_syncing = true;
    // A row built here may differ from its estimate and shift the rows below it, so the slots are
    // computed again and the next pass places them. The limit of three passes ends the loop even
    // if heights keep changing.
    for (int pass = 0; pass < 3; ++pass) {
        const int viewTop = m_scroll->verticalScrollBar()->value();
        // Takes at least the minimum height, so that rows are built even while the viewport is
        // still small or empty.
        const int viewH = std::max(m_scroll->viewport()->height(), m_scale->px(op::kMinHeight));
        const int margin = viewH / 2;
        bool heightsChanged = false;
        QWidget* focus = QApplication::focusWidget();
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            RowSlot& s = m_slots[i];
            // Half a view is added at both ends: scrolled to 1000 with a view of 800, the rows
            // that touch 600 to 2200 are built.
            const bool inView = s.top + s.height >= viewTop - margin && s.top <= viewTop + viewH + margin;
            if (inView) {
                if (!s.widget) {
                    s.widget = buildRow(int(i));
                    const int h = op::rowHeightOf(s.widget);
                    if (h != s.height)
                        heightsChanged = true;
                }
                s.widget->setGeometry(0, s.top, m_scale->px(m_columns.rowWidth()), s.height);
                s.widget->show();
            } else if (s.widget) {
                // Deleting a tile would lose its state, and deleting the row with the keyboard
                // focus would cut off typing. Kept rows are still moved, since their tops may have
                // changed.
                const bool keep = s.kind == RowKind::disputed || (focus && s.widget->isAncestorOf(focus));
                if (keep) {
                    s.widget->setGeometry(0, s.top, m_scale->px(m_columns.rowWidth()), s.height);
                } else {
                    delete s.widget.data();
                    s.widget = nullptr;
                }
            }
        }
        if (!heightsChanged)
            break;
        computeSlots();
    }
    m_syncing = false;
}

QWidget* OrderPreview::buildRow(int position)
{
    switch (m_slots[std::size_t(position)].kind) {
    case RowKind::disputed:
        return buildDisputeTile(position);
    case RowKind::canceled:
        return buildCanceledRow(position);
    case RowKind::ordinary:
        break;
    }
    return buildOrdinaryRow(position);
}

// Brings a built row up to date with m_in. The slot must have a widget, which setInputs() checks
// before the call.
void OrderPreview::updateRow(int position)
{
    RowSlot& s = m_slots[std::size_t(position)];
    if (s.kind == RowKind::disputed) {
        if (auto* tile = qobject_cast<DisputeLineTile*>(s.widget.data()))
            tile->setInputs(tileInputs(position));
        return;
    }
    // Canceled and ordinary rows hold no state of their own: build them again.
    QWidget* focus = QApplication::focusWidget();
    // A row that holds the keyboard focus is updated in place, so an edit in progress is not
    // destroyed.
    if (focus && s.widget->isAncestorOf(focus)) {
        if (auto* row = s.widget->findChild<OrderPreviewRow*>())
            row->setInputs(s.kind == RowKind::canceled
                               ? rowInputs(position, m_expandedCanceled.contains(s.poLine) ? op::kOpenCanceledInset : 0, false)
                               : rowInputs(position, 0, !m_in.disputesLocked));
        return;
    }
    delete s.widget.data();
    s.widget = buildRow(position);
    s.widget->setGeometry(0, s.top, m_scale->px(m_columns.rowWidth()), s.height);
    s.widget->show();
}

// Returns an empty function when there is no callback or no product id to save the tag under.
std::function<void(const std::optional<QString>&)> OrderPreview::rowTagCommit(int position) const
{
    const OrderPreviewLine& line = m_in.lines[std::size_t(position)];
    if (!m_in.onProductTagCommit || !line.productId || line.productId->isEmpty())
        return {};
    const int poLine = poLineAt(position);
    const QString productId = *line.productId;
    // The closure holds copies, so it stays valid after setInputs() has replaced m_in.
    auto commit = m_in.onProductTagCommit;
    return [commit, poLine, productId](const std::optional<QString>& tag) { commit(poLine, productId, tag); };
}

// Also used by computeSlots() just to measure, so it must not change anything. topInset is in base
// units.
OrderPreviewRowInputs OrderPreview::rowInputs(int position, double topInset, bool tagEditable) const
{
    OrderPreviewRowInputs r;
    r.line = m_in.lines[std::size_t(position)];
    r.fallbackLineNumber = position + 1;
    r.isZdxTenant = m_in.isZdxTenant;
    r.columns = m_columns;
    r.chrome = m_in.chrome;
    r.topInset = topInset;
    r.fourDecimalUnits = m_in.fourDecimalUnits;
    r.onTagCommit = rowTagCommit(position);
    r.tagEditable = tagEditable;
    return r;
}

// Collects what a tile needs for one line and ties the order-wide callbacks to that line's PO
// number.
DisputeLineTileInputs OrderPreview::tileInputs(int position) const
{
    const OrderPreviewLine& line = m_in.lines[std::size_t(position)];
    const int n = poLineAt(position);
    DisputeLineTileInputs t;
    t.poLineNumber = n;
    t.description = line.description;
    t.productTag = line.productTag;
    t.showZdxPart = m_in.isZdxTenant;
    if (m_in.isZdxTenant)
        t.zdxPartNumber = line.productId;
    const bool hasProduct = line.productId && !line.productId->isEmpty();
    t.tagEditable = m_in.isZdxTenant && m_in.onProductTagCommit && hasProduct && !m_in.disputesLocked
        && !m_in.canceledLines.contains(n);
    // The tile's callbacks check this pointer, so a call that arrives after the preview is gone
    // does nothing.
    QPointer<const OrderPreview> self(this);
    const QString tagNow = line.productTag.value_or(QString());
    // Only the first change of an edit stores the old tag. With "A1" in place, typing "A2" and
    // then "A23" still leaves "A1" as the value to compare with on commit.
    t.onTagChanged = [self, n, tagNow](const QString&) {
        if (self && !self->m_tagAtEditStart.contains(n))
            const_cast<OrderPreview*>(self.data())->m_tagAtEditStart.insert(n, tagNow);
    };
    t.onTagCommitted = [self, n](const QString& text) {
        if (self)
            const_cast<OrderPreview*>(self.data())->commitDisputeTag(n, text);
    };
    t.columns = DisputeRowColumns{m_columns.lnWidth, m_columns.descWidth, m_columns.extLeft + m_columns.extWidth};
    t.dispute = m_in.lineDisputes.value(n);
    // An unset callback has to stay unset: a lambda around it would look usable and throw
    // std::bad_function_call when run.
    auto bind = [n](const std::function<void(int)>& f) -> std::function<void()> {
        if (!f)
            return {};
        return [f, n] { f(n); };
    };
    t.onAccept = bind(m_in.onDisputeAccept);
    t.onReject = bind(m_in.onDisputeReject);
    t.onAcceptFee = bind(m_in.onDisputeAcceptFee);
    t.onCounterFee = bind(m_in.onDisputeCounterFee);
    t.onRevertStaged = bind(m_in.onRevertStaged);
    if (m_in.onDisputeCounter) {
        auto f = m_in.onDisputeCounter;
        t.onCounter = [f, n](double q, const QString& u, const std::optional<QString>& d) { f(n, q, u, d); };
    }
    if (m_in.onDisputeCounterAsync) {
        auto f = m_in.onDisputeCounterAsync;
        t.onCounterAsync = [f, n](double q, const QString& u, const std::optional<QString>& d) {
            return f(n, q, u, d);
        };
    }
    t.onCancelLine = bind(m_in.onDisputeCancelLine);
    t.onRevertToOriginal = bind(m_in.onDisputeRevert);
    t.onRescindCancel = bind(m_in.onDisputeRescindFee);
    t.isSellerView = !m_in.buyerView;
    t.actionsDisabled = m_in.disputeActionsDisabled;
    t.locked = m_in.disputesLocked;
    t.lockedMessage = m_in.disputeLockMessage;
    t.selectableDates = m_in.disputeSelectableDates;
    t.lineDateLabel = m_in.lineDateLabel;
    t.collapseCancelLineTrail = m_in.collapseCancelLineTrail;
    // False when no line is focused, since an empty optional never equals a number.
    t.isFocusTarget = m_in.focusedDisputeLine == n;
    t.isStaged = m_in.stagedLines.contains(n);
    // Staged values are copied only for lines that have an entry; otherwise the tile inputs keep
    // their own defaults.
    if (m_in.stagedActions.contains(n))
        t.stagedAction = m_in.stagedActions.value(n);
    if (m_in.stagedQtys.contains(n))
        t.stagedQty = m_in.stagedQtys.value(n);
    if (m_in.stagedQtyUnits.contains(n))
        t.stagedQtyUnit = m_in.stagedQtyUnits.value(n);
    if (m_in.stagedRestockingFees.contains(n))
        t.stagedRestockingFee = m_in.stagedRestockingFees.value(n);
    if (m_in.stagedSellerPrices.contains(n)) {
        t.stagedSellerPricePerUnit = m_in.stagedSellerPrices.value(n).sellerPricePerUnit;
        t.stagedSellerLineTotal = m_in.stagedSellerPrices.value(n).sellerLineTotal;
    }
    return t;
}

// Reports a tag edit once, and only if it changed something. With "X9" stored at the start,
// committing " x9 " calls nothing, because the text is trimmed and compared without regard to
// case.
void OrderPreview::commitDisputeTag(int poLine, const QString& text)
{
    if (!m_tagAtEditStart.contains(poLine))
        return;
    // take() ends the edit, so a second commit without a new change stops at the check above.
    const QString before = m_tagAtEditStart.take(poLine);
    // Looks the line up by PO number because the lines may have been replaced or moved since the
    // edit began.
    int position = -1;
    for (std::size_t i = 0; i < m_in.lines.size(); ++i)
        if (poLineAt(int(i)) == poLine)
            position = int(i);
    if (position < 0)
        return;
    const OrderPreviewLine& line = m_in.lines[std::size_t(position)];
    if (!line.productId || line.productId->isEmpty())
        return;
    const QString t = text.trimmed();
    if (t.compare(before, Qt::CaseInsensitive) == 0)
        return;
    // An emptied tag is passed on as no value, not as an empty string.
    if (m_in.onProductTagCommit)
        m_in.onProductTagCommit(poLine, *line.productId, t.isEmpty() ? std::nullopt : std::optional<QString>(t));
}

QWidget* OrderPreview::buildDisputeTile(int position)
{
    const int n = poLineAt(position);
    // A tile that was scrolled away or detached is used again with fresh inputs, so there is one
    // tile per PO line and its state survives.
    if (DisputeLineTile* kept = m_tiles.value(n).data()) {
        kept->setInputs(tileInputs(position));
        return kept;
    }
    auto* tile = new DisputeLineTile(tileInputs(position), m_body);
    tile->setObjectName(QStringLiteral("orderPreview-dispute-%1").arg(n));
    // Switching the counter mode can change the tile's height, so the rows are measured and moved
    // once the frame is done.
    connect(tile, &DisputeLineTile::counterModeChanged, this, [this] {
        runAfterFrame(this, [this] {
            computeSlots();
            syncRows();
        });
    });
    m_tiles.insert(n, tile);
    return tile;
}

QWidget* OrderPreview::buildCanceledRow(int position)
{
    const int n = poLineAt(position);
    const bool open = m_expandedCanceled.contains(n);
    auto* row = new OrderPreviewRow(rowInputs(position, open ? op::kOpenCanceledInset : 0, false));
    const int rowW = m_scale->px(m_columns.rowWidth());
    // A closed row has a fixed height whatever its content; an open one takes what the row asks
    // for, inset included.
    const int h = open ? row->sizeHint().height() : m_scale->px(kCanceledLineClosedHeight);
    auto* mask = new CanceledLineCellsMask(!open, m_columns.descLeft, row);
    mask->setFixedSize(rowW, h);
    auto* banner = new CanceledLineBanner(open, [this, n] { toggleCanceled(n); });
    std::optional<CanceledLineHeader::Note> note;
    // A missing fee counts as 0, and then no note is made even when the row is open.
    const double fee = m_in.canceledLines.value(n).restockingFee.value_or(0);
    if (open && fee > 0) {
        auto* feeNote = new CanceledLineRestockingFeeNote(fee, m_in.canceledLines.value(n).cancelDate);
        feeNote->setObjectName(QStringLiteral("orderPreview.feeNote"));
        note = CanceledLineHeader::Note{feeNote, m_columns.qtyLeft + 22};
    }
    auto* stack = new CanceledLineHeader(mask, CanceledLineHeader::Banner{banner, m_columns.descLeft, m_columns.descWidth},
                                         note, m_body);
    stack->setObjectName(QStringLiteral("orderPreviewRow.%1").arg(position));
    // The outer widget carries the height that rowHeightOf() reads, so it must match the mask's.
    stack->setFixedSize(rowW, h);
    return stack;
}

// Puts the row and, if the line has a delivery date, its band into one fixed-size column, which
// then counts as a single slot.
QWidget* OrderPreview::buildOrdinaryRow(int position)
{
    const OrderPreviewLine& line = m_in.lines[std::size_t(position)];
    auto* column = new QWidget(m_body);
    column->setObjectName(QStringLiteral("orderPreviewRow.%1").arg(position));
    auto* row = new OrderPreviewRow(rowInputs(position, 0, !m_in.disputesLocked), column);
    int h = row->sizeHint().height();
    if (!line.deliveryDateText.isEmpty()) {
        auto* band = new op::DateBand(op::withoutFinalColon(m_in.lineDateLabel), line.deliveryDateText,
                                      m_columns.dateBandLeft, column);
        band->setGeometry(0, h, m_scale->px(m_columns.rowWidth()), m_scale->px(op::kDateBandHeight));
        // Row and band are scaled separately here, so rounding may differ from the estimate;
        // syncRows() compares the two and corrects the slots.
        h += m_scale->px(op::kDateBandHeight);
    }
    column->setFixedSize(m_scale->px(m_columns.rowWidth()), h);
    return column;
}

void OrderPreview::toggleCanceled(int poLine)
{
    if (m_expandedCanceled.contains(poLine))
        m_expandedCanceled.remove(poLine);
    else
        m_expandedCanceled.insert(poLine);
    // The banner runs this from its own click: replace the row after the event.
    runAfterFrame(this, [this, poLine] {
        // Searches by PO line because the slots may have been rebuilt before the frame ended.
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            RowSlot& s = m_slots[i];
            if (s.poLine == poLine && s.kind == RowKind::canceled && s.widget) {
                // deleteLater() leaves the old row alive for a while, so it is hidden first.
                // Clearing the pointer makes computeSlots() estimate the new state's height and
                // syncRows() build the row.
                s.widget->hide();
                s.widget->deleteLater();
                s.widget = nullptr;
            }
        }
        computeSlots();
        syncRows();
    });
}

void OrderPreview::scrollToFocusedLine()
{
    // Does nothing unless the focused line has a dispute, whose tile is what gets scrolled to.
    if (!m_in.focusedDisputeLine || !m_in.lineDisputes.contains(*m_in.focusedDisputeLine))
        return;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].poLine != *m_in.focusedDisputeLine || m_slots[i].kind != RowKind::disputed)
            continue;
        if (!m_slots[i].widget) {
            // Measure the tile before aiming at it.
            m_slots[i].widget = buildRow(int(i));
            computeSlots();
            syncRows();
        }
        const RowSlot& s = m_slots[i];
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int viewH = m_scroll->viewport()->height();
        // 30 % down the viewport: the row's top at 0.3 of the room left around it.
        const int target = std::clamp(int(s.top - 0.3 * (viewH - s.height)), bar->minimum(), bar->maximum());
        if (!m_scrollAnim) {
            m_scrollAnim = new QVariantAnimation(this);
            m_scrollAnim->setDuration(300);
            m_scrollAnim->setEasingCurve(QEasingCurve::InOutCubic);
            connect(m_scrollAnim, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& v) { m_scroll->verticalScrollBar()->setValue(v.toInt()); });
        }
        // Stopping first lets a new request start from wherever the last scroll has got to.
        m_scrollAnim->stop();
        m_scrollAnim->setStartValue(bar->value());
        m_scrollAnim->setEndValue(target);
        m_scrollAnim->start();
        return;
    }
}

QList<int> OrderPreview::builtPositions() const
{
    QList<int> out;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].widget)
            out << int(i);
    return out;
}

// Null for a position out of range and for a row that is not built at the moment.
QWidget* OrderPreview::rowWidget(int position) const
{
    return position >= 0 && position < int(m_slots.size()) ? m_slots[std::size_t(position)].widget.data() : nullptr;
}

OrderPreviewRow* OrderPreview::previewRowAt(int position) const
{
    QWidget* w = rowWidget(position);
    return w ? w->findChild<OrderPreviewRow*>() : nullptr;
}

// Finds a tile even when it is scrolled out of view, but not before it was first built.
DisputeLineTile* OrderPreview::disputeTileFor(int poLine) const
{
    return m_tiles.value(poLine).data();
}

// The position must be that of an existing slot.
int OrderPreview::rowTop(int position) const
{
    return m_slots[std::size_t(position)].top;
}

// The body's height includes estimates for rows not built yet, so the hint can change as they are
// measured.
QSize OrderPreview::sizeHint() const
{
    const int body = m_body->height();
    const int h = std::max(m_scale->px(op::kMinHeight), m_scale->px(op::kHeaderHeight) + body);
    return QSize(m_scale->px(op::kDefaultWidth), h);
}

void OrderPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same color the order-management frame fades to, which is why its stroke disappears
    // further down.
    p.fillRect(rect(), QColor(0x19, 0x1A, 0x20));
    if (m_in.chrome == OrderPreviewChrome::preview)
        p.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 77));
}

void OrderPreview::resizeEvent(QResizeEvent*)
{
    // Width decides the columns and height decides how many rows are built, so both need the full
    // pass.
    relayout();
}

void OrderPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncRows();
}

} // namespace ferrolyn
