/*
 * Builds the tile for one disputed order line: a line number chip, a description card, and a panel
 * with the counter trail, dates, notes and either action buttons or the counter editor. The
 * dispute_rules functions decide what is shown, and the code here turns their answers into
 * widgets. New inputs, scale changes and counter mode lead to a rebuild, which discards the
 * dynamic widgets and makes new ones from m_effective, the dispute with the staged reply merged
 * in. The trail's scroll area and the editor outlive those rebuilds. Editor state lives in
 * m_counter and m_counterQty: enterCounterMode fills it, submitCounter sends it and cancelCounter
 * resets it.
 */
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"

#include "core/async/async.h"
#include "core/utils/number_text.h"
#include "ui/desktop/line_items/dispute/dispute_counter_editor.h"
#include "ui/desktop/line_items/dispute/dispute_description_card.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/dispute/dispute_trail.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/desktop/share_quote/revert_changes_button.h"
#include "ui/shared/after_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace dispute_line_tile_detail {

// Sizes are unscaled; callers pass the result through m_scale->font before they set it on a
// widget.
TextStyle bodyStyle(const QColor& color, int weight = 300)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = weight;
    s.letterSpacing = 0.84;
    s.color = color;
    return s;
}

// A widget with a gapless, margin-free row layout.
std::pair<QWidget*, QHBoxLayout*> plainRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return {row, layout};
}

// Colour text for the inline span styles of the rich-text labels. Alpha is written as a fraction,
// so opaque red becomes "rgba(255,0,0,1)".
QString cssColor(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The pointing hand beside the line the screen points at, over its own blurred black shadow.
class PointRightMarker : public QWidget {
public:
    explicit PointRightMarker(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dispute.focusMarker"));
        // The marker lies above the tile, so without this it would swallow clicks meant for what
        // is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("Line in focus"));
    }

    // 39 px on screen at every scale, 4 px of shadow below.
    QSize markerSize() const { return QSize(int(std::ceil(39 * aspect())) + 8, 39 + 4 + 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Shared by the markers and loaded at the first paint, so repaints do not parse the SVG
        // again.
        static QSvgRenderer svg(QStringLiteral(":/assets/order_management/point_right.svg"));
        const QSizeF size(39 * aspect(), 39);
        const qreal dpr = devicePixelRatioF();
        // Drawn in device pixels to stay sharp on dense screens: at a ratio of 2 the 39 px height
        // becomes 78 rows, plus one spare.
        QImage shape((size * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is copied for the shadow.
            QPainter sp(&shape);
            svg.render(&sp, QRectF(QPointF(0, 0), size * dpr));
        }
        QImage shadow = shape;
        {
            QPainter sh(&shadow);
            // SourceIn keeps the hand's alpha and replaces its colour, which leaves a black
            // silhouette.
            sh.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sh.fillRect(shadow.rect(), Qt::black);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A soft shadow: a few offset copies at low opacity stand in for a sigma-2 blur.
        p.setOpacity(0.18);
        // Draws 25 copies. Where they all overlap the opacity builds up to 1 - 0.82^25, about
        // 0.99; towards the rim fewer copies overlap, so the edge fades out.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                p.drawImage(QRectF(QPointF(dx, 4 + dy), size), shadow);
        p.setOpacity(1);
        p.drawImage(QRectF(QPointF(0, 0), size), shape);
    }

private:
    // Width over height of the SVG, worked out once. It falls back to 1 when the SVG reports no
    // height, so a missing asset cannot cause a division by zero.
    static double aspect()
    {
        static const double a = [] {
            QSvgRenderer svg(QStringLiteral(":/assets/order_management/point_right.svg"));
            const QSizeF s = svg.defaultSize();
            return s.height() > 0 ? s.width() / s.height() : 1.0;
        }();
        return a;
    }
};

} // namespace dispute_line_tile_detail

using dispute_line_tile_detail::bodyStyle;
using dispute_line_tile_detail::cssColor;
using dispute_line_tile_detail::plainRow;

// Repackages the staged fields for the rules, which know nothing of the tile's input type. A new
// staged field has to be copied here too, or the rules will not see it.
DisputeStagedReply DisputeLineTileInputs::stagedReply() const
{
    DisputeStagedReply r;
    r.isStaged = isStaged;
    r.action = stagedAction;
    r.qty = stagedQty;
    r.qtyUnit = stagedQtyUnit;
    r.restockingFee = stagedRestockingFee;
    r.sellerPricePerUnit = stagedSellerPricePerUnit;
    r.sellerLineTotal = stagedSellerLineTotal;
    return r;
}

// The description column less 24, but at least 292 on viewports wider than 1300 and 265 otherwise.
// A 300 column on a 1400 viewport gives max(292, 276) = 292; a 400 column gives 376.
double DisputeLineTile::descriptionCardWidth(double viewportWidth, double descWidth)
{
    const double a = viewportWidth > 1300 ? 292 : 265;
    return std::max(a, descWidth - 24);
}

DisputeLineTile::DisputeLineTile(DisputeLineTileInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { rebuild(); })),
      m_counterQty(new TextController(this))
{
    setObjectName(QStringLiteral("disputeLineTile"));
    // The builders read m_effective rather than m_in.dispute, so it has to be ready before the
    // first rebuild.
    m_effective = dispute_rules::countersWithStaged(m_in.dispute, m_in.stagedReply());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_lnCell = new QWidget(this);
    m_lnCell->setObjectName(QStringLiteral("dispute.lnCell"));
    row->addWidget(m_lnCell, 0, Qt::AlignTop);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("dispute.descriptionCell"));
    row->addWidget(m_card, 0, Qt::AlignTop);
    row->addSpacing(24);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("dispute.panel"));
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    row->addWidget(m_panel, 1);
    row->addSpacing(10);

    // The scroll area and the editor below are created once. Rebuilds take them out of the panel
    // layout and put them back, while the widgets around them are replaced.
    m_trailScroll = new QScrollArea(m_panel);
    m_trailScroll->setObjectName(QStringLiteral("dispute.counterScroll"));
    m_trailScroll->setFrameShape(QFrame::NoFrame);
    m_trailScroll->setWidgetResizable(true);
    m_trailScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_trailScroll->viewport()->setAutoFillBackground(false);
    hideScrollbars(m_trailScroll);
    m_trailBody = new QWidget;
    m_trailBody->setAutoFillBackground(false);
    // buildTrail casts this layout back to QVBoxLayout, so the type has to stay the same.
    new QVBoxLayout(m_trailBody);
    m_trailScroll->setWidget(m_trailBody);

    m_editor = new DisputeCounterEditor(this, m_panel);
    m_editor->hide();

    // Runs last because rebuild uses the cells, the panel layout, the trail and the editor created
    // above.
    rebuild();
    pinCountersToNewest();
}

DisputeLineTile::~DisputeLineTile()
{
    // The marker is normally a child of the tile's parent, so Qt does not delete it together with
    // the tile.
    if (m_marker)
        delete m_marker.data();
}

void DisputeLineTile::setInputs(DisputeLineTileInputs inputs)
{
    // This is a reference into m_in, so the comparison has to come before the move below
    // overwrites it.
    const DisputeLineInfo& old = m_in.dispute;
    // Scrolls to the newest counter only when the number of counters or the counter id changes.
    // The raw dispute is compared, so a newly staged reply alone does not move the reader's scroll
    // position.
    const bool pin = inputs.dispute.counters.size() != old.counters.size() || inputs.dispute.counterId != old.counterId;
    m_in = std::move(inputs);
    m_effective = dispute_rules::countersWithStaged(m_in.dispute, m_in.stagedReply());
    rebuild();
    if (pin)
        pinCountersToNewest();
}

// Brings the whole tile in line with m_in, m_effective, m_counter and the current scale. The
// marker comes last because it is centred on the tile's height.
void DisputeLineTile::rebuild()
{
    setFixedWidth(m_scale->px(m_in.columns.totalWidth));
    // The else branch clears the tooltip, so a line that has been unlocked does not keep its old
    // message.
    if (m_in.locked && m_in.lockedMessage && !m_in.lockedMessage->isEmpty())
        setToolTip(*m_in.lockedMessage);
    else
        setToolTip(QString());
    rebuildCard();
    rebuildPanel();
    placeMarker();
}

void DisputeLineTile::rebuildCard()
{
    m_lnCell->setFixedWidth(m_scale->px(m_in.columns.lnWidth));
    // The chip and its layout are made on the first pass and updated afterwards, since a widget
    // accepts only one layout.
    if (!m_chip) {
        m_chip = makeDisputeLineChip(m_in.poLineNumber, m_effective.domesticOnly, m_in.columns.lnWidth, m_lnCell);
        auto* lay = new QVBoxLayout(m_lnCell);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(m_chip, 0, Qt::AlignHCenter | Qt::AlignTop);
        lay->addStretch(1);
    } else {
        updateDisputeLineChip(m_chip, m_in.poLineNumber, m_effective.domesticOnly, m_in.columns.lnWidth);
    }

    const double viewport = UiScale::logicalViewportWidthOf(this);
    const double cardW = descriptionCardWidth(viewport, m_in.columns.descWidth);
    m_card->setFixedSize(m_scale->px(cardW), m_scale->px(162));

    DisputeDescriptionCardInputs card;
    card.description = m_in.description;
    // The tag is passed on for the buyer, and for the seller only when showZdxPart is set.
    // hideTagField below is the exact opposite, so a field is hidden just when its tag is left
    // out.
    if (!m_in.isSellerView || m_in.showZdxPart)
        card.productTag = m_in.productTag;
    card.hideTagField = m_in.isSellerView && !m_in.showZdxPart;
    card.tagEnabled = m_in.tagEditable;
    card.onTagChanged = m_in.onTagChanged;
    card.onTagCommitted = m_in.onTagCommitted;
    if (m_in.zdxPartNumber)
        card.topLabel = QStringLiteral("ZDX PART: ") + *m_in.zdxPartNumber;
    const int inset = m_in.isSellerView ? 0 : m_scale->px(4);
    updateDisputeDescriptionCard(m_card, card, inset);

    const dispute_rules::Tone tone = dispute_rules::borderTone(m_effective, m_in.isSellerView);
    // A plain tone removes the strip; any other tone creates it on first use and then recolours
    // the same widget.
    if (tone == dispute_rules::Tone::plain) {
        delete m_cardBorder;
        m_cardBorder = nullptr;
    } else {
        if (!m_cardBorder)
            m_cardBorder = new DisputeCardLeftBorder(dispute_colors::tone(tone), m_card);
        m_cardBorder->setColor(dispute_colors::tone(tone));
        // The strip is placed by hand, not by a layout, so its geometry is set here and again in
        // resizeEvent.
        m_cardBorder->setGeometry(m_card->rect());
        // Raised on each pass, since siblings added to the card later would otherwise lie on top
        // of it.
        m_cardBorder->raise();
        m_cardBorder->show();
    }
}

// Registers a widget for removal by the next clearDynamic and hands it back, so it can wrap a
// return value. Register the outermost widget only; its children go with it.
QWidget* DisputeLineTile::keep(QWidget* widget)
{
    m_dynamic.emplace_back(widget);
    return widget;
}

void DisputeLineTile::clearDynamic()
{
    // Buttons may be running the tap that led here: take them off screen now, delete them later.
    for (const QPointer<QWidget>& w : m_dynamic) {
        // The entry is a QPointer, so it reads null when the widget has already been destroyed
        // elsewhere.
        if (!w)
            continue;
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    // The pointers below lead to widgets that are now waiting for deletion. A new member that
    // points into the dynamic widgets has to be reset here as well, or lookups such as
    // actionButton would return a dying widget.
    m_dynamic.clear();
    m_trailRows.clear();
    m_repeatedRow = nullptr;
    m_note = nullptr;
    m_buttons.clear();
    m_cancelButton = nullptr;
    m_revertButton = nullptr;
    m_dateTexts.clear();
    // Deleting a layout item frees the item or spacer but not its widget, which is how the scroll
    // area and the editor survive.
    while (m_panelLayout->count() > 0)
        delete m_panelLayout->takeAt(0);
}

// Fills the panel from top to bottom: trail, repeated counter or delivery dates, accepted date, a
// stretch, the buyer's note, then the editor or the buttons.
void DisputeLineTile::rebuildPanel()
{
    // Read before anything is torn down, because hiding widgets can move the focus. It is given
    // back to the quantity field further down if the editor lost it.
    const bool hadFocus = m_editor->isAncestorOf(QApplication::focusWidget());
    clearDynamic();
    m_panel->setMinimumHeight(m_scale->px(165));
    const DisputeLineInfo& d = m_effective;

    m_panelLayout->addWidget(buildTrail());
    // A delivery-date dispute shows its date block until counter mode opens; from then on it
    // follows the same repeated-counter path as the other kinds. The check for an empty list
    // protects the back() call.
    if (!d.isDeliveryDateDispute() || m_counter.mode) {
        if (dispute_rules::showRepeatedLastCounter(d, m_in.isSellerView) && !d.counters.empty()) {
            m_panelLayout->addSpacing(m_scale->px(4));
            m_repeatedRow = new DisputeCounterRow(d.counters.back(), true, true, m_in.isSellerView, m_panel);
            m_repeatedRow->setObjectName(QStringLiteral("dispute.repeatedCounter"));
            m_repeatedRow->setFixedHeight(m_scale->px(17));
            m_panelLayout->addWidget(keep(m_repeatedRow));
        }
    } else {
        m_panelLayout->addWidget(buildDeliveryDateBlock());
    }
    if (QWidget* strip = buildAcceptedDateStrip())
        m_panelLayout->addWidget(strip);
    // Takes up the spare height, which keeps the note and the actions at the bottom of the panel.
    m_panelLayout->addStretch(1);
    if (QWidget* note = buildBuyerNote())
        m_panelLayout->addWidget(note);

    const dispute_rules::ActionArea area =
        dispute_rules::actionArea(d, m_in.isSellerView, m_in.locked, m_counter.mode);
    if (area == dispute_rules::ActionArea::editor) {
        // Synced before it is shown, so the editor does not appear with the values of an earlier
        // state.
        m_editor->sync();
        m_panelLayout->addWidget(m_editor);
        m_editor->show();
        if (hadFocus && !m_editor->isAncestorOf(QApplication::focusWidget()))
            m_editor->qtyField()->setFocus();
    } else {
        m_editor->hide();
        // buildActionArea asks the rules again with the same arguments, so it reaches the same
        // area; null means that there is nothing to add.
        if (QWidget* actions = buildActionArea())
            m_panelLayout->addWidget(actions);
    }
    // Keep a closed menu closed and an open one on its new button.
    if (m_cancelMenuOpen && !m_cancelButton)
        m_cancelMenuOpen = false;
    else if (m_cancelButton)
        m_cancelButton->setOpen(m_cancelMenuOpen);
}

// Replaces the rows inside the lasting scroll area and sizes it to fit. These rows belong to
// m_trailBody and are removed here, not through keep and clearDynamic.
QWidget* DisputeLineTile::buildTrail()
{
    auto* lay = static_cast<QVBoxLayout*>(m_trailBody->layout());
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(m_scale->px(2));
    const DisputeLineInfo& d = m_effective;
    const int count = dispute_rules::visibleCounterCount(d, m_in.isSellerView, m_in.collapseCancelLineTrail);
    const int rowH = m_scale->px(17);
    // Rows run from the oldest entry, so a count below the list size drops the newest ones. The
    // second bound keeps the index inside the list should the count be larger.
    for (int i = 0; i < count && i < static_cast<int>(d.counters.size()); ++i) {
        // Measured against the full list, not the visible count. With 3 counters and 2 visible, no
        // row is marked as latest, because the latest one is not in the trail.
        const bool latest = i == static_cast<int>(d.counters.size()) - 1;
        auto* row = new DisputeCounterRow(d.counters[std::size_t(i)], latest, false, m_in.isSellerView, m_trailBody);
        row->setFixedHeight(rowH);
        lay->addWidget(row);
        row->show();
        m_trailRows.push_back(row);
    }
    // Row heights plus the gaps between them. At scale 1, three rows need 3 * 17 + 2 * 2 = 55 and
    // fit; four need 74 and scroll inside the 59 px limit. No rows gives a height of zero.
    const int contentH = count > 0 ? count * rowH + (count - 1) * m_scale->px(2) : 0;
    m_trailScroll->setFixedHeight(std::min(contentH, m_scale->px(59)));
    m_trailBody->setFixedHeight(contentH);
    return m_trailScroll;
}

// Shows the original delivery date and, once there is more than one counter, the latest date below
// it with its author.
QWidget* DisputeLineTile::buildDeliveryDateBlock()
{
    const DisputeLineInfo& d = m_effective;
    auto* block = new QWidget(m_panel);
    block->setObjectName(QStringLiteral("dispute.deliveryDateBlock"));
    auto* lay = new QVBoxLayout(block);
    // At scale 1 this is 30 - 16 = 14. The lower bound of 0 keeps the margin from turning
    // negative.
    const int indent = std::max(0, m_scale->px(0.1 * 300) - m_scale->px(16));
    lay->setContentsMargins(indent, m_scale->px(4), 0, 0);
    lay->setSpacing(m_scale->px(4));
    // The first entry alone carries the original date, so it takes a second one to supersede it.
    // The original row then turns grey.
    const bool superseded = d.counters.size() > 1;
    const QString first = dispute_rules::formatDisputeDate(d.originalDeliveryDate);
    auto* original = new DisputeDeliveryDateRow(m_in.lineDateLabel, first,
                                                superseded ? dispute_colors::lightGrey() : QColor(Qt::white),
                                                dispute_colors::lightGrey(), superseded, block);
    original->setFixedHeight(m_scale->px(17));
    lay->addWidget(original);
    // m_dateTexts mirrors the rows as plain text, in display order, for deliveryDateTexts.
    m_dateTexts << m_in.lineDateLabel + QLatin1Char(' ') + first;
    if (superseded) {
        const QString label = dispute_rules::newLineAuthorLabel(d, m_in.isSellerView);
        const QString latest = dispute_rules::formatDisputeDate(d.latestDeliveryDate);
        auto* row = new DisputeDeliveryDateRow(label, latest, Qt::white, Qt::white, false, block);
        row->setFixedHeight(m_scale->px(17));
        lay->addWidget(row);
        m_dateTexts << label + QLatin1Char(' ') + latest;
    }
    return keep(block);
}

QWidget* DisputeLineTile::buildAcceptedDateStrip()
{
    const DisputeLineInfo& d = m_effective;
    // With no date, or an empty one, there is no strip, and the caller skips the null.
    if (!d.lineDeliveryDate || d.lineDeliveryDate->isEmpty())
        return nullptr;
    auto* strip = new QLabel(m_panel);
    strip->setObjectName(QStringLiteral("dispute.acceptedDate"));
    const QString date = dispute_rules::formatDisputeDate(d.lineDeliveryDate);
    strip->setTextFormat(Qt::RichText);
    // Label and date are escaped because the text is parsed as HTML. The three-argument arg fills
    // the places in one pass, so a "%2" inside the label is not taken for a placeholder.
    strip->setText(QStringLiteral("<span style='color:%1'>%2</span>&nbsp;<span style='color:white'>%3</span>")
                       .arg(cssColor(dispute_colors::lightGrey()), m_in.lineDateLabel.toHtmlEscaped(),
                            date.toHtmlEscaped()));
    strip->setFont(m_scale->font(bodyStyle(Qt::white)));
    strip->setAccessibleName(m_in.lineDateLabel + QLatin1Char(' ') + date);
    m_dateTexts << m_in.lineDateLabel + QLatin1Char(' ') + date;
    return keep(strip);
}

// Returns null when the rules call for no note. The fee ledger is a small table of its own; the
// other kinds share one rich-text label.
QWidget* DisputeLineTile::buildBuyerNote()
{
    const DisputeLineInfo& d = m_effective;
    const dispute_rules::BuyerNote kind = dispute_rules::buyerNote(d, m_in.isSellerView, m_in.locked);
    if (kind == dispute_rules::BuyerNote::none)
        return nullptr;
    if (kind == dispute_rules::BuyerNote::ownFeeLedger) {
        auto* ledger = new QWidget(m_panel);
        ledger->setObjectName(QStringLiteral("dispute.feeLedger"));
        auto* lay = new QVBoxLayout(ledger);
        lay->setContentsMargins(0, 0, 0, m_scale->px(4));
        lay->setSpacing(m_scale->px(2));
        auto addRow = [&](const QString& who, std::optional<double> fee) {
            auto [row, h] = plainRow(ledger);
            const QStringList cells = {who, dispute_rules::plainFeeText(fee), QStringLiteral("restocking fee"), QString()};
            // Column shares out of 100. The empty fourth cell takes the last 20, which keeps the
            // text columns of both rows lined up.
            const int stretch[] = {25, 30, 25, 20};
            for (int i = 0; i < 4; ++i) {
                auto* cell = new QLabel(cells[i], row);
                cell->setFont(m_scale->font(bodyStyle(Qt::white)));
                cell->setStyleSheet(QStringLiteral("color: white;"));
                h->addWidget(cell, stretch[i]);
            }
            lay->addWidget(row);
        };
        // Here the previous fee is the supplier's proposal and the current one is the buyer's own
        // counter.
        addRow(QStringLiteral("Supplier"), d.previousRestockingFee);
        addRow(QStringLiteral("Me"), d.restockingFee);
        // The ledger has no single label, so noteText returns an empty string for it.
        m_note = nullptr;
        return keep(ledger);
    }
    auto* note = new QLabel(m_panel);
    note->setObjectName(QStringLiteral("dispute.note"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::RichText);
    note->setFont(m_scale->font(bodyStyle(Qt::white)));
    QString html;
    switch (kind) {
    case dispute_rules::BuyerNote::resolved:
        html = QStringLiteral("<i>No action required.</i><br>The supplier has accepted your request.");
        break;
    case dispute_rules::BuyerNote::acceptedSupplierCounter:
        html = QStringLiteral("<i>No action required.</i><br>") + QString::fromUtf8(dispute_rules::kAcceptedSupplierCounterText).toHtmlEscaped();
        break;
    case dispute_rules::BuyerNote::rejectReason:
        // The reason is free text and is escaped before it enters the markup. A missing reason
        // gives an empty note.
        html = QStringLiteral("<span style='color:%1'>%2</span>")
                   .arg(cssColor(dispute_colors::red()), d.rejectReason.value_or(QString()).toHtmlEscaped());
        break;
    case dispute_rules::BuyerNote::cancellationSent:
        // The size is scaled by hand, because a CSS font size in the markup overrides the scaled
        // font set on the label.
        html = QStringLiteral("<span style='color:%1; font-size:%2px'>Cancellation request has been sent to Supplier.</span>")
                   .arg(cssColor(dispute_colors::red()))
                   .arg(m_scale->px(14));
        break;
    case dispute_rules::BuyerNote::supplierFee:
        html = QStringLiteral("This line cancelation incurred the following restocking fee from the supplier: <b>$%1</b>")
                   .arg(dispute_rules::plainFeeText(d.restockingFee).toHtmlEscaped());
        break;
    // Both kinds have returned above; they are listed so that the switch names every value.
    case dispute_rules::BuyerNote::ownFeeLedger:
    case dispute_rules::BuyerNote::none:
        break;
    }
    note->setText(html);
    note->setStyleSheet(QStringLiteral("color: white;"));
    m_note = note;
    return keep(note);
}

// Null unless a reply is staged and there is a callback to undo it. The button is made without a
// parent, so the caller has to put it into a row.
QWidget* DisputeLineTile::revertButton()
{
    if (!m_in.isStaged || !m_in.onRevertStaged)
        return nullptr;
    auto* button = new RevertChangesButton(m_in.onRevertStaged);
    button->setObjectName(QStringLiteral("Revert Changes"));
    m_revertButton = button;
    return button;
}

// Adds the button to a row that already exists, followed by the revert button if there is one. The
// closing stretch keeps both at their own width, and whatever is added later lands to the right of
// it.
void DisputeLineTile::addButtonWithRevert(DisputeActionButton* button, QWidget* row, QHBoxLayout* layout)
{
    button->setParent(row);
    layout->addWidget(button);
    m_buttons.push_back(button);
    if (QWidget* revert = revertButton()) {
        layout->addSpacing(m_scale->px(10));
        revert->setParent(row);
        layout->addWidget(revert);
    }
    layout->addStretch(1);
}

// Builds a left-aligned row and takes over the given buttons. The row is not registered for
// removal, so the caller has to pass it to keep or place it inside a widget that is kept.
QWidget* DisputeLineTile::buttonRow(const std::vector<QWidget*>& buttons, int gap, bool withRevert)
{
    auto* row = new QWidget(m_panel);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(m_scale->px(gap));
    for (QWidget* b : buttons) {
        b->setParent(row);
        h->addWidget(b);
        // Only DisputeActionButton objects join m_buttons, the list that actionButton searches.
        if (auto* ab = qobject_cast<DisputeActionButton*>(b))
            m_buttons.push_back(ab);
    }
    if (withRevert)
        if (QWidget* revert = revertButton()) {
            revert->setParent(row);
            h->addWidget(revert);
        }
    h->addStretch(1);
    return row;
}

// Builds the buttons shown while the editor is closed, or returns null when the area has none.
QWidget* DisputeLineTile::buildActionArea()
{
    const DisputeLineInfo& d = m_effective;
    using dispute_rules::ActionArea;
    switch (dispute_rules::actionArea(d, m_in.isSellerView, m_in.locked, m_counter.mode)) {
    case ActionArea::editor:
    case ActionArea::none:
        return nullptr;
    case ActionArea::seller:
        return buildSellerArea();
    case ActionArea::feeReply:
        return keep(buttonRow({new DisputeActionButton(QStringLiteral("Accept Fee"), m_in.onAcceptFee),
                               new DisputeActionButton(QStringLiteral("Counter"), m_in.onCounterFee),
                               new DisputeActionButton(QStringLiteral("Rescind Cancel"), m_in.onRescindCancel)},
                              10, false));
    case ActionArea::ordinary:
        break;
    }
    const bool disabled = m_in.actionsDisabled;
    // A buyer cannot accept its own newest counter, so Accept gets an empty callback in that case,
    // just as it does when actions are disabled.
    const bool ownLatest = d.createdBy == QStringLiteral("BUYER");
    auto* accept = new DisputeActionButton(QStringLiteral("Accept"),
                                           ownLatest || disabled ? std::function<void()>() : m_in.onAccept);
    auto* counter = new DisputeActionButton(QStringLiteral("Counter"),
                                            disabled ? std::function<void()>() : [this] { enterCounterMode(); });
    QWidget* third = nullptr;
    // A delivery-date dispute has a plain Cancel button. The other kinds get a menu that offers
    // cancelling the line or going back to the original.
    if (d.isDeliveryDateDispute()) {
        third = new DisputeActionButton(QStringLiteral("Cancel"), disabled ? std::function<void()>() : m_in.onCancelLine);
    } else {
        m_cancelButton = new CancelDropdownButton(
            [this] { setCancelMenuOpen(!m_cancelMenuOpen); },
            [this] {
                setCancelMenuOpen(false);
                if (m_in.onCancelLine) {
                    // Runs a copy, because the callback may lead to setInputs, which replaces m_in
                    // and would destroy the function while it is running.
                    auto f = m_in.onCancelLine;
                    f();
                }
            },
            [this] {
                setCancelMenuOpen(false);
                if (m_in.onRevertToOriginal) {
                    auto f = m_in.onRevertToOriginal;
                    f();
                }
            });
        m_cancelButton->setButtonEnabled(!disabled);
        third = m_cancelButton;
    }
    // The row sits in a wrapper just to gain the 4 px margin on top. Keeping the wrapper covers
    // the row and its buttons.
    QWidget* row = buttonRow({accept, counter, third}, 10, false);
    auto* wrap = new QWidget(m_panel);
    auto* v = new QVBoxLayout(wrap);
    v->setContentsMargins(0, m_scale->px(4), 0, 0);
    row->setParent(wrap);
    v->addWidget(row);
    return keep(wrap);
}

// Builds the seller's side: an explanatory note or status line first, then the buttons for the
// situation that sellerArea reports.
QWidget* DisputeLineTile::buildSellerArea()
{
    const DisputeLineInfo& d = m_effective;
    const DisputeStagedReply staged = m_in.stagedReply();
    const bool disabled = m_in.actionsDisabled;
    auto* area = new QWidget(m_panel);
    area->setObjectName(QStringLiteral("dispute.sellerArea"));
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(m_scale->px(10), m_scale->px(12), m_scale->px(10), 0);
    v->setSpacing(0);
    auto note = [&](const QString& html) {
        auto* label = new QLabel(area);
        label->setObjectName(QStringLiteral("dispute.note"));
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setText(html);
        label->setFont(m_scale->font(bodyStyle(Qt::white)));
        label->setStyleSheet(QStringLiteral("color: white;"));
        m_note = label;
        v->addWidget(label);
    };
    const QColor acceptColor = dispute_colors::green();
    const QColor rejectColor = dispute_colors::red();
    // The staged choice is coloured on its own button: green for "accept", red for "reject". With
    // no staged action the comparison is false and the button keeps its normal look.
    auto acceptTint = [&]() -> std::optional<QColor> {
        return staged.action == QStringLiteral("accept") ? std::optional<QColor>(acceptColor) : std::nullopt;
    };
    auto rejectTint = [&]() -> std::optional<QColor> {
        return staged.action == QStringLiteral("reject") ? std::optional<QColor>(rejectColor) : std::nullopt;
    };

    using dispute_rules::SellerArea;
    switch (dispute_rules::sellerArea(d, staged)) {
    case SellerArea::buyerCounteredFee: {
        note(QStringLiteral("This line cancelation incurred the following restocking fee from the buyer: <b>$%1</b>")
                 .arg(formatToTwoDecimalPlaces(d.restockingFee)));
        v->addSpacing(m_scale->px(8));
        v->addWidget(buttonRow({new DisputeActionButton(QStringLiteral("Accept Fee"), m_in.onAcceptFee, acceptTint()),
                                new DisputeActionButton(QStringLiteral("Counter"), m_in.onCounterFee),
                                new DisputeActionButton(QStringLiteral("Reject"), m_in.onReject, rejectTint())},
                               10, true));
        break;
    }
    case SellerArea::feePresented: {
        note(QStringLiteral("Buyer is presented with the restocking fee and they must Accept, Counter or Rescind. We will notify you."));
        // A reply that is still staged reads as waiting in the queue; otherwise the fee counts as
        // countered.
        auto* status = new CounterStatusLine(staged.isStaged ? dispute_rules::CounterStatus::inSubmissionQueue
                                                             : dispute_rules::CounterStatus::countered,
                                             false, area);
        status->setObjectName(QStringLiteral("dispute.statusLine"));
        v->addWidget(status);
        // True for a staged acceptance of a line cancellation with no fee from either source,
        // which reads "$0". Otherwise a staged fee wins over the dispute's own: with 25 staged and
        // 40 on the dispute, 25 is shown.
        const bool acceptedWithoutFee = d.isCancelLineEvent() && staged.isStaged
            && staged.action == QStringLiteral("accept") && !staged.restockingFee && !d.isRestockingFeeProposal();
        const QString feeText = acceptedWithoutFee
            ? QStringLiteral("$0 restocking fee")
            : QStringLiteral("$") + formatToTwoDecimalPlaces(staged.restockingFee ? staged.restockingFee : d.restockingFee)
                + QStringLiteral(" restocking fee");
        auto [row, h] = plainRow(area);
        h->addStretch(1);
        auto* original = new QLabel(QStringLiteral("Original"), row);
        original->setFont(m_scale->font(bodyStyle(dispute_colors::lightGrey())));
        original->setStyleSheet(QStringLiteral("color: %1;").arg(dispute_colors::lightGrey().name()));
        h->addWidget(original);
        h->addSpacing(m_scale->px(16));
        auto* fee = new QLabel(feeText, row);
        fee->setObjectName(QStringLiteral("dispute.feeText"));
        fee->setFont(m_scale->font(bodyStyle(Qt::white)));
        fee->setStyleSheet(QStringLiteral("color: white;"));
        fee->setMinimumWidth(0);
        h->addWidget(fee, 1);
        h->addSpacing(m_scale->px(10));
        auto* edit = new DisputeActionButton(QStringLiteral("Edit Fee"), m_in.onCounterFee);
        // Equal minimum and maximum pin the button to one logical width.
        edit->setMinimumLogicalWidth(107);
        edit->setMaximumLogicalWidth(107);
        addButtonWithRevert(edit, row, h);
        // The fee text goes into the same list as the dates, so deliveryDateTexts returns it too.
        m_dateTexts << feeText;
        v->addWidget(row);
        break;
    }
    case SellerArea::cancelLineRequest: {
        note(QStringLiteral("Buyer requests to cancel this line. If you choose to accept this line cancelation, you'll have the option to apply a restocking fee."));
        v->addSpacing(m_scale->px(7));
        auto [row, h] = plainRow(area);
        h->addStretch(40);
        // Accept runs onCounterFee, not onAccept, because accepting a cancellation first offers
        // the seller the choice of a restocking fee.
        QWidget* buttons = buttonRow({new DisputeActionButton(QStringLiteral("Accept"), m_in.onCounterFee, acceptTint()),
                                      new DisputeActionButton(QStringLiteral("Reject"), m_in.onReject, rejectTint())},
                                     8, true);
        buttons->setParent(row);
        h->addWidget(buttons, 60);
        v->addWidget(row);
        break;
    }
    case SellerArea::awaitingBuyer: {
        note(QStringLiteral("Buyer has not replied to your counter yet.  Before they do you can edit/cancel your most recent counter."));
        v->addSpacing(m_scale->px(16));
        auto [row, h] = plainRow(area);
        // Reopens the editor with values from m_effective, so a staged counter is what gets
        // edited.
        auto* edit = new DisputeActionButton(QStringLiteral("Edit Counter"),
                                             disabled ? std::function<void()>() : [this] { enterCounterMode(); });
        edit->setMinimumLogicalWidth(160);
        // Logical width left for the row. The 54 is the 24 and 10 beside the panel plus the 10 px
        // margin on each side of this area. A total of 1000 with a 60 line cell and a 292 card
        // leaves 594, so the button may grow to about 238.
        const double rowW = (m_in.columns.totalWidth - m_in.columns.lnWidth
                             - descriptionCardWidth(UiScale::logicalViewportWidthOf(this), m_in.columns.descWidth) - 54);
        edit->setMaximumLogicalWidth(std::max(160.0, 0.4 * rowW));
        addButtonWithRevert(edit, row, h);
        std::optional<dispute_rules::CounterStatus> status;
        // A staged reply takes precedence over the stored status. A status other than PENDING or
        // COUNTERED shows no line.
        if (staged.isStaged)
            status = dispute_rules::CounterStatus::inSubmissionQueue;
        else if (d.counterStatus == QLatin1String("PENDING") || d.counterStatus == QLatin1String("COUNTERED"))
            status = dispute_rules::CounterStatus::countered;
        if (status) {
            auto* line = new CounterStatusLine(*status, true, row);
            line->setObjectName(QStringLiteral("dispute.statusLine"));
            h->addWidget(line, 0, Qt::AlignVCenter);
        }
        v->addWidget(row);
        break;
    }
    case SellerArea::ordinary: {
        // A staged reply comes first; without one, a dispute last written by the seller is shown
        // as rejected.
        std::optional<dispute_rules::CounterStatus> status;
        if (staged.isStaged)
            status = dispute_rules::CounterStatus::inSubmissionQueue;
        else if (d.createdBy == QStringLiteral("SELLER"))
            status = dispute_rules::CounterStatus::rejected;
        if (status) {
            auto* line = new CounterStatusLine(*status, false, area);
            line->setObjectName(QStringLiteral("dispute.statusLine"));
            v->addWidget(line);
        }
        // The seller cannot accept or reject its own latest entry, but Counter stays available
        // unless actions are disabled.
        const bool sellerLatest = d.createdBy == QStringLiteral("SELLER");
        const bool rejected = d.isRejected();
        auto* accept = new DisputeActionButton(QStringLiteral("Accept"),
                                               sellerLatest || disabled ? std::function<void()>() : m_in.onAccept,
                                               acceptTint(), rejected);
        auto* counter = new DisputeActionButton(QStringLiteral("Counter"),
                                                disabled ? std::function<void()>() : [this] { enterCounterMode(); },
                                                std::nullopt, rejected);
        auto* reject = new DisputeActionButton(QStringLiteral("Reject"),
                                               sellerLatest || disabled ? std::function<void()>() : m_in.onReject,
                                               rejectTint(), rejected);
        v->addWidget(buttonRow({accept, counter, reject}, 10, true));
        break;
    }
    }
    return keep(area);
}

// Shows, moves or hides the pointing hand. It is safe to call repeatedly, and the move, resize and
// show events do so because no layout manages the marker.
void DisputeLineTile::placeMarker()
{
    if (!m_in.isFocusTarget) {
        if (m_marker)
            m_marker->hide();
        return;
    }
    // The marker sticks out 9 px to the left of the tile. As a child of the tile that part would
    // be clipped, so it goes into the parent when there is one.
    QWidget* host = parentWidget() ? parentWidget() : this;
    // A tile moved to another parent needs a new marker there, since the old one still belongs to
    // the former host.
    if (!m_marker || m_marker->parentWidget() != host) {
        delete m_marker.data();
        m_marker = new dispute_line_tile_detail::PointRightMarker(host);
    }
    auto* marker = static_cast<dispute_line_tile_detail::PointRightMarker*>(m_marker.data());
    const QSize size = marker->markerSize();
    // Coordinates are relative to the host: the tile's position inside its parent, or zero when
    // the tile hosts the marker itself.
    const QPoint origin = host == this ? QPoint(0, 0) : pos();
    // Centred vertically: a tile 165 high and a marker 49 high give an offset of 58.
    marker->setGeometry(origin.x() - 9, origin.y() + (height() - size.height()) / 2, size.width(), size.height());
    // A sibling does not follow the tile's visibility by itself, so it is matched here. A child
    // can be marked visible at once, because it stays off screen until the tile is shown.
    marker->setVisible(isVisible() || host == this);
    marker->raise();
}

void DisputeLineTile::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeMarker();
}

void DisputeLineTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_cardBorder)
        m_cardBorder->setGeometry(m_card->rect());
    placeMarker();
}

void DisputeLineTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMarker();
}

void DisputeLineTile::hideEvent(QHideEvent* event)
{
    // A marker inside the tile disappears with it; one in the parent has to be hidden explicitly.
    if (m_marker && m_marker->parentWidget() != this)
        m_marker->hide();
    QWidget::hideEvent(event);
}

// Scrolls the trail to its end. The work waits until after the frame, because the scroll range is
// correct only once the new rows have been laid out.
void DisputeLineTile::pinCountersToNewest()
{
    if (m_in.dispute.counters.empty())
        return;
    runAfterFrame(this, [this] {
        // A hidden trail is left alone; the request is dropped, not repeated later.
        if (!m_trailScroll->isVisible())
            return;
        QScrollBar* bar = m_trailScroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void DisputeLineTile::setCancelMenuOpen(bool open)
{
    if (open == m_cancelMenuOpen)
        return;
    // Stored apart from the button, so an open menu survives a rebuild that replaces the button.
    m_cancelMenuOpen = open;
    if (m_cancelButton)
        m_cancelButton->setOpen(open);
}

std::vector<DisputeCounterRow*> DisputeLineTile::trailRows() const
{
    return m_trailRows;
}

// Finds a button that is currently in use, or returns null. Panel buttons are matched by object
// name, the editor's by label.
DisputeActionButton* DisputeLineTile::actionButton(const QString& label) const
{
    for (DisputeActionButton* b : m_buttons)
        if (b->objectName() == label)
            return b;
    // The editor's buttons exist even while it is hidden, so they count only in counter mode.
    if (m_counter.mode && m_editor) {
        for (DisputeActionButton* b : {m_editor->cancelButton(), m_editor->submitButton()})
            if (b->label() == label)
                return b;
    }
    return nullptr;
}

QString DisputeLineTile::noteText() const
{
    return m_note ? m_note->text() : QString();
}

QStringList DisputeLineTile::deliveryDateTexts() const
{
    return m_dateTexts;
}

// ---- counter editor state

bool DisputeLineTile::submitCounterDisabled() const
{
    // Gathers the live editor state for the rules, which judge it against the effective dispute.
    dispute_rules::CounterDraft draft;
    draft.qtyText = m_counterQty->text();
    draft.unit = m_counter.unit;
    draft.date = m_counter.date;
    draft.qtyInvalid = m_counter.qtyInvalid;
    return dispute_rules::disableSubmitCounter(draft, m_effective);
}

std::optional<QString> DisputeLineTile::counterIncrementMessage() const
{
    // No message while the quantity is valid, so an empty result also means that there is no error
    // to show.
    if (!m_counter.qtyInvalid)
        return std::nullopt;
    const double inc = m_effective.orderIncrementFor(m_counter.unit).value_or(0);
    return QStringLiteral("Quantity can only be multiples of ") + numberText(inc);
}

void DisputeLineTile::setCounterUnit(const QString& unit)
{
    if (unit == m_counter.unit)
        return;
    m_counter.unit = unit;
    // Increments depend on the unit, so the same number can change its verdict: 30 fits an
    // increment of 10 but not one of 25.
    revalidateCounterQty();
}

void DisputeLineTile::setCounterDate(const QDate& date)
{
    m_counter.date = date;
    rebuildPanel();
}

// Opens the editor, filled with the dispute's latest quantity, unit and date. It waits until after
// the frame, because the call comes from a button that the rebuild removes.
void DisputeLineTile::enterCounterMode()
{
    runAfterFrame(this, [this] {
        const DisputeLineInfo& d = m_effective;
        m_counterQty->setText(d.latestQty ? numberText(*d.latestQty) : QString());
        // Units are held in upper case, so "pc" becomes "PC"; a missing or empty unit falls back
        // to "PC".
        m_counter.unit = d.latestQtyUnit && !d.latestQtyUnit->isEmpty() ? d.latestQtyUnit->toUpper() : QStringLiteral("PC");
        const std::optional<QDateTime> date = dispute_rules::parseDisputeDate(d.latestDeliveryDate);
        m_counter.date = date ? std::optional<QDate>(date->date()) : std::nullopt;
        // The prefilled quantity starts unmarked, whatever the increment says.
        m_counter.qtyInvalid = false;
        // Set before the rebuild, because actionArea reads it to choose the editor.
        m_counter.mode = true;
        rebuildPanel();
        // Follows the rebuild, which is what puts the editor on screen.
        m_editor->qtyField()->setFocus();
        emit counterModeChanged(true);
    });
}

// Closes the editor and resets its state. Besides a cancel, this is also how a successful submit
// ends.
void DisputeLineTile::cancelCounter()
{
    // Remembered so that the signal goes out only when the mode really changes, not on a call with
    // the editor already closed.
    const bool wasOpen = m_counter.mode;
    m_counter.mode = false;
    m_counterQty->clear();
    m_counter.unit = QStringLiteral("PC");
    m_counter.date.reset();
    m_counter.qtyInvalid = false;
    rebuildPanel();
    if (wasOpen)
        emit counterModeChanged(false);
}

// Recomputes the error flag from the current text and unit. A closed editor is not synced, since
// rebuildPanel does that when it opens.
void DisputeLineTile::revalidateCounterQty()
{
    m_counter.qtyInvalid =
        !dispute_rules::counterQtyValid(m_counterQty->text(), m_effective.orderIncrementFor(m_counter.unit));
    if (m_counter.mode)
        m_editor->sync();
}

// Sends the counter through the asynchronous callback if there is one, else through the plain one.
// Text that is not a number ends the call and leaves the editor open.
void DisputeLineTile::submitCounter()
{
    const std::optional<double> q = dispute_rules::counterQtyNumber(m_counterQty->text());
    if (!q)
        return;
    const std::optional<QString> dateText = dispute_rules::counterDateText(m_effective, m_counter.date);
    // Copied, because m_counter may be reset while the callback runs.
    const QString unit = m_counter.unit;
    // The plain callback reports no result, so the editor closes straight away.
    if (!m_in.onCounterAsync) {
        if (m_in.onCounter) {
            auto f = m_in.onCounter;
            f(*q, unit, dateText);
        }
        cancelCounter();
        return;
    }
    // Ignores further submits while one is on its way, so a double tap sends a single counter.
    if (m_counter.submitting)
        return;
    // Set before the sync, so the editor already reflects the running submit.
    m_counter.submitting = true;
    m_editor->sync();
    launchDetached(QStringLiteral("[DISPUTE] counter"), submitCounterAsync(*q, unit, dateText));
}

// Parameters are taken by value because the coroutine outlives its caller; references would dangle
// after the first suspension.
QCoro::Task<void> DisputeLineTile::submitCounterAsync(double qty, QString unit, std::optional<QString> dateText)
{
    // Taken before the first suspension, because the tile may be destroyed while the request is
    // running.
    const AliveGuard alive = aliveGuard(this);
    // A copy in the coroutine frame stays valid if setInputs replaces the callback in the
    // meantime.
    DisputeCounterAsyncAction action = m_in.onCounterAsync;
    bool ok = false;
    std::exception_ptr failure;
    try {
        ok = co_await action(qty, unit, dateText);
    } catch (...) {
        // Held back so that the submitting flag is cleared first. It is thrown again at the end,
        // for launchDetached to deal with.
        failure = std::current_exception();
    }
    // Members may be touched only while the tile still exists.
    if (alive) {
        // cancelCounter does not reset this flag, so it is cleared here for both outcomes.
        m_counter.submitting = false;
        // Success closes the editor. After a false result or an exception it stays open with the
        // typed values for another try; if the user closed it meanwhile, there is nothing to sync.
        if (ok)
            cancelCounter();
        else if (m_counter.mode)
            m_editor->sync();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ferrolyn
