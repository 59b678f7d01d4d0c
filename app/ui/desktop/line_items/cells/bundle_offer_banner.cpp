/*
 * Shows an offer as a one-row slab that opens into a larger one in an overlay, and a second banner
 * for an accepted offer. BundleQtyOfferBanner keeps the closed slab as a child and builds a fresh
 * open one in each open(). Both come from buildSlab(), and the slab class tells the two states
 * apart by whether it has a body. The banner holds the open state, which open() sets and close()
 * clears as a whole. Callbacks are read from the banner at the moment of a tap, so replaced inputs
 * also reach a slab that is already open.
 */
#include "ui/desktop/line_items/cells/bundle_offer_banner.h"

#include "features/purchase_order/utils/create_po_format.h"
#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace ferrolyn {

namespace bundle_offer_detail {

const QColor kYellow = QColor::fromRgb(0xFFC83D);
const QColor kOpenBase = QColor::fromRgb(0x1E1F27);
// These are base units, converted with the current scale where they are used, so none of them is a
// pixel count.
constexpr double kPadX = 14;
constexpr double kPadY = 7;
constexpr double kTitleActionGap = 37;
constexpr double kRadius = 10;
constexpr double kBodyGap = 12;
constexpr double kFigureGap = 6;
constexpr double kFigureHeight = 22;

TextStyle titleStyle(const QColor& color)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 12;
    s.weight = 700;
    s.color = color;
    return s;
}

TextStyle actionStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 200;
    s.letterSpacing = 1.68;
    s.color = color;
    return s;
}

TextStyle figureStyle()
{
    TextStyle s;
    s.pixelSize = 16;
    s.color = Qt::white;
    return s;
}

TextStyle acceptStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 14;
    s.color = color;
    return s;
}

void describeAsButton(QWidget* w, const QString& label)
{
    w->setAccessibleName(label);
    AccessibleDescription d;
    d.role = QAccessible::Button;
    describeAccessible(w, std::move(d));
}

// The three figures of the open offer in equal columns: centred, centred, right-aligned.
class OfferFigures : public QWidget {
public:
    explicit OfferFigures(QWidget* parent) : QWidget(parent)
    {
        m_scale = new ScaleBinding(this, [this] {
            updateGeometry();
            update();
        });
    }
    void setFigures(const BundleQtyOfferFigures& figures)
    {
        m_figures = figures;
        // The figures are painted rather than held in labels, so this name is what carries their
        // text to assistive tools. It has to be renewed with every change.
        setAccessibleName(figures.quantity + QStringLiteral(", ") + figures.unitPrice + QStringLiteral(", ")
                          + figures.extendedPrice);
        update();
    }
    const BundleQtyOfferFigures& figures() const { return m_figures; }
    // Fixed in base units and independent of the texts, so new figures never need a new layout;
    // long ones are elided in paintEvent().
    QSize sizeHint() const override { return {m_scale->px(300), m_scale->px(kFigureHeight)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(m_scale->font(figureStyle()));
        p.setPen(Qt::white);
        const double gap = m_scale->pxF(kFigureGap);
        // Two gaps separate three columns: at scale 1 a width of 300 gives (300 - 12) / 3 = 96,
        // with columns starting at 0, 102 and 204. The lower bound keeps a very narrow widget from
        // getting negative cells.
        const double colW = std::max(0.0, (width() - 2 * gap) / 3);
        const QFontMetricsF fm(p.font());
        const QString texts[3] = {m_figures.quantity, m_figures.unitPrice, m_figures.extendedPrice};
        const Qt::Alignment align[3] = {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            const QRectF cell(i * (colW + gap), 0, colW, height());
            p.drawText(cell, int(align[i] | Qt::AlignVCenter) | Qt::TextSingleLine,
                       fm.elidedText(texts[i], Qt::ElideRight, cell.width()));
        }
    }

private:
    BundleQtyOfferFigures m_figures;
    ScaleBinding* m_scale;
};

// The open slab's body: the figures, then the accept button at the right.
class OfferBody : public QWidget {
public:
    // Takes over a button made by the caller and makes it a child. Both children must exist before
    // layoutParts() or sizeHint() runs, as neither checks for null.
    OfferBody(BundleQtyOfferAcceptButton* accept, QWidget* parent = nullptr) : QWidget(parent), m_accept(accept)
    {
        m_figures = new OfferFigures(this);
        accept->setParent(this);
        m_scale = new ScaleBinding(this, [this] {
            updateGeometry();
            layoutParts();
        });
    }
    OfferFigures* figures() const { return m_figures; }
    QSize sizeHint() const override
    {
        return {m_figures->sizeHint().width(),
                m_scale->px(kBodyGap) * 2 + m_figures->sizeHint().height() + m_accept->sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutParts(); }

private:
    // Stacks gap, figures, gap, button: at scale 1 the figures start at 12 and the button at 12 +
    // 22 + 12 = 46. No gap follows the button, because the slab adds the space below the body.
    void layoutParts()
    {
        const int gap = m_scale->px(kBodyGap);
        const int fh = m_figures->sizeHint().height();
        m_figures->setGeometry(0, gap, width(), fh);
        const QSize b = m_accept->sizeHint();
        // Right-aligned while it fits. In a body 200 wide, a button that wants 260 starts at 0 and
        // is narrowed to 200.
        m_accept->setGeometry(std::max(0, width() - b.width()), gap + fh + gap, std::min(b.width(), width()),
                              b.height());
    }

    OfferFigures* m_figures;
    BundleQtyOfferAcceptButton* m_accept;
    ScaleBinding* m_scale;
};

} // namespace bundle_offer_detail

BundleQtyOfferFigures bundleQtyOfferFigures(const BundleQtyOffer& offer, const QString& pricingUnit,
                                            const QSet<QString>& fourDecimalUnits)
{
    // The unit is lowercased for the lookup, so the keys of prices must be lower case to be found.
    // A unit without an entry gives 0.0, which is then formatted like any other price.
    const double price = offer.prices.value(pricingUnit.toLower(), 0.0);
    // The extended price is taken from the offer as it stands, not multiplied out from the
    // quantity and unit price shown beside it.
    return {formatQtyOfferNum(offer.offeredQty) + QLatin1Char(' ') + offer.unit.toUpper(),
            formatCreatePoUnitPrice(price, fourDecimalUnits, pricingUnit) + QLatin1Char(' ') + pricingUnit.toUpper(),
            formatCreatePoMoney(offer.offeredExtendedPrice)};
}

// ---- BundleQtyOfferAction ----

BundleQtyOfferAction::BundleQtyOfferAction(QString text, QString accessibleLabel, std::function<void()> onTap,
                                           QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    bundle_offer_detail::describeAsButton(this, accessibleLabel);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

QColor BundleQtyOfferAction::textColor() const
{
    return m_hovered ? bundle_offer_detail::kYellow : QColor(255, 255, 255, 128);
}

QSize BundleQtyOfferAction::sizeHint() const
{
    // Colour has no effect on text metrics, so white serves for measuring here and in the other
    // size hints.
    const QFontMetricsF fm(m_scale->font(bundle_offer_detail::actionStyle(Qt::white)));
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 2, int(std::ceil(fm.height()))};
}

void BundleQtyOfferAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_scale->font(bundle_offer_detail::actionStyle(textColor())));
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void BundleQtyOfferAction::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void BundleQtyOfferAction::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void BundleQtyOfferAction::mousePressEvent(QMouseEvent* event)
{
    // Without this the press would pass to the parent, and the release that triggers the action
    // would not arrive here.
    event->accept();
}

void BundleQtyOfferAction::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // The action may delete this widget (closing the open slab).
        const auto tap = m_onTap;
        // Nothing after this call may read a member, since the widget can be gone by then.
        tap();
    }
}

// ---- BundleQtyOfferAcceptButton ----

BundleQtyOfferAcceptButton::BundleQtyOfferAcceptButton(std::function<void()> onAccept, QWidget* parent)
    : QWidget(parent), m_onAccept(std::move(onAccept))
{
    setObjectName(QStringLiteral("bundleQtyOfferAccept"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    bundle_offer_detail::describeAsButton(this, QStringLiteral("Update Qty with Bundle Discount"));
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

QColor BundleQtyOfferAcceptButton::backgroundColor() const
{
    return m_hovered ? bundle_offer_detail::kYellow : QColor(255, 255, 255, 20);
}

QColor BundleQtyOfferAcceptButton::textColor() const
{
    return m_hovered ? QColor(Qt::black) : QColor::fromRgb(0xB5B7C2);
}

QSize BundleQtyOfferAcceptButton::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(bundle_offer_detail::acceptStyle(Qt::white)));
    // The 28 and 14 are the button's padding on both sides together; paintEvent() takes 14 off
    // each side again. The label is repeated there and must stay the same, or the measured width
    // no longer fits it.
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("Update Qty with Bundle Discount")))) + m_scale->px(28),
            int(std::ceil(fm.height())) + m_scale->px(14)};
}

void BundleQtyOfferAcceptButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 10 * m_scale->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setFont(m_scale->font(bundle_offer_detail::acceptStyle(textColor())));
    p.setPen(textColor());
    p.drawText(rect().adjusted(m_scale->px(14), 0, -m_scale->px(14), 0),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Update Qty with Bundle Discount"));
}

void BundleQtyOfferAcceptButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void BundleQtyOfferAcceptButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void BundleQtyOfferAcceptButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BundleQtyOfferAcceptButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onAccept) {
        // Copied for the same reason as in BundleQtyOfferAction: accepting can remove the button
        // while its own handler is running.
        const auto accept = m_onAccept;
        accept();
    }
}

// ---- BundleQtyOfferSlab ----

BundleQtyOfferSlab::BundleQtyOfferSlab(QString title, QColor titleColor, BundleQtyOfferAction* action, QWidget* body,
                                       std::optional<QColor> expandedTitleColor, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_titleColor(std::move(titleColor)),
      m_expandedTitleColor(std::move(expandedTitleColor)), m_action(action), m_body(body)
{
    setObjectName(QStringLiteral("bundleQtyOfferSlab"));
    setAccessibleName(m_title);
    // The slab adopts the action and the optional body. The action must not be null, because every
    // size and layout method reads its hint; the body may be.
    m_action->setParent(this);
    if (m_body)
        m_body->setParent(this);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        layoutParts();
        update();
    });
}

// The expanded colour counts only with a body, so a caller can pass it for both states. The closed
// slab then still gets m_titleColor.
QColor BundleQtyOfferSlab::effectiveTitleColor() const
{
    return m_body && m_expandedTitleColor ? *m_expandedTitleColor : m_titleColor;
}

QSize BundleQtyOfferSlab::sizeHint() const
{
    using namespace bundle_offer_detail;
    const QFontMetricsF fm(m_scale->font(titleStyle(Qt::white)));
    const QSize a = m_action->sizeHint();
    const int w = int(std::ceil(fm.horizontalAdvance(m_title))) + m_scale->px(kTitleActionGap) + a.width()
        + 2 * m_scale->px(kPadX);
    // The width is whichever needs more, the title row or the padded body. The height does not
    // depend on it, so passing w rather than the larger value makes no difference.
    return {m_body ? std::max(w, m_body->sizeHint().width() + 2 * m_scale->px(kPadX)) : w, heightForWidth(w)};
}

// A minimum width of 0 lets the slab be squeezed below its title, which is then elided; the height
// is not given up.
QSize BundleQtyOfferSlab::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

// Ignores the width because nothing in the slab wraps. The title row is as high as the taller of
// title and action, and the same formula is repeated in layoutParts() and paintEvent(); all three
// must agree.
int BundleQtyOfferSlab::heightForWidth(int) const
{
    using namespace bundle_offer_detail;
    const QFontMetricsF fm(m_scale->font(titleStyle(Qt::white)));
    const int row = std::max(int(std::ceil(fm.height())), m_action->sizeHint().height());
    int h = row + 2 * m_scale->px(kPadY);
    // With a body, the bottom padding of 7 is swapped for the body gap of 12. The total becomes 7
    // + row + body + 12 in base units.
    if (m_body)
        h += m_body->sizeHint().height() + m_scale->px(kBodyGap) - m_scale->px(kPadY);
    return h;
}

void BundleQtyOfferSlab::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

// Pins the action to the right edge, centred in the title row, and puts the body straight below
// that row. At scale 1 an action 40 wide in a slab 400 wide gets x = 400 - 14 - 40 = 346.
void BundleQtyOfferSlab::layoutParts()
{
    using namespace bundle_offer_detail;
    const QFontMetricsF fm(m_scale->font(titleStyle(Qt::white)));
    const int row = std::max(int(std::ceil(fm.height())), m_action->sizeHint().height());
    const int padX = m_scale->px(kPadX);
    const int padY = m_scale->px(kPadY);
    const QSize a = m_action->sizeHint();
    m_action->setGeometry(width() - padX - a.width(), padY + (row - a.height()) / 2, a.width(), a.height());
    if (m_body)
        m_body->setGeometry(padX, padY + row, std::max(0, width() - 2 * padX), m_body->sizeHint().height());
}

void BundleQtyOfferSlab::paintEvent(QPaintEvent*)
{
    using namespace bundle_offer_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius * f, kRadius * f);
    if (m_body) {
        // The base colour goes under the picture, so the slab stays filled if the picture cannot
        // be loaded.
        p.fillPath(shape, kOpenBase);
        p.save();
        // Keeps the picture within the rounded corners; the restore below ends the clip before the
        // shadow and title are drawn.
        p.setClipPath(shape);
        QSvgRenderer svg(QStringLiteral(":/assets/order_ui/bundle_qty_offer_bg.svg"));
        if (svg.isValid()) {
            // Cover, anchored at the bottom right.
            QSizeF s = svg.defaultSize();
            // For example, a 200 x 100 picture in a 400 x 100 box grows to 400 x 200 and is drawn
            // from y = -100, so its top half is cut off.
            s.scale(box.size(), Qt::KeepAspectRatioByExpanding);
            svg.render(&p, QRectF(box.right() - s.width(), box.bottom() - s.height(), s.width(), s.height()));
        }
        p.restore();
        paintInnerShadow(p, box, InnerShadowSpec{QPointF(3, 3), 7.4 * 0.57735 + 0.5, 0, Qt::black, kRadius}.scaled(f));
    } else {
        p.fillPath(shape, QColor(255, 255, 255, 18));
    }
    const QFontMetricsF fm(m_scale->font(titleStyle(Qt::white)));
    const int row = std::max(int(std::ceil(fm.height())), m_action->sizeHint().height());
    // The title ends one gap before the action and relies on the position set by layoutParts().
    // With the action at x = 346 it gets 346 - 37 - 14 = 295 at scale 1, and longer text is
    // elided.
    const QRectF titleRect(m_scale->pxF(kPadX), m_scale->pxF(kPadY),
                           std::max(0.0, m_action->x() - m_scale->pxF(kTitleActionGap) - m_scale->pxF(kPadX)), row);
    p.setFont(m_scale->font(titleStyle(effectiveTitleColor())));
    p.setPen(effectiveTitleColor());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(m_title, Qt::ElideRight, titleRect.width()));
}

// ---- BundleQtyOfferBanner ----

BundleQtyOfferBanner::BundleQtyOfferBanner(BundleQtyOfferBannerInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("bundleQtyOfferBanner"));
    m_slab = buildSlab(false);
    m_slab->setParent(this);
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isOpen(); }, [this] { close(); });
    // The open slab is not in this widget's layout, so a new scale has to place it explicitly.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        placeExpanded();
    });
}

// The entry's callbacks capture this banner, so it must not outlive it. Unlike close(), this emits
// no openChanged.
BundleQtyOfferBanner::~BundleQtyOfferBanner()
{
    delete m_entry.data();
}

// Makes a slab without a parent, which the caller has to place. Only the expanded form gets a
// body, and only it sets m_accept, so building the closed slab leaves that pointer alone.
BundleQtyOfferSlab* BundleQtyOfferBanner::buildSlab(bool expanded)
{
    auto* action = new BundleQtyOfferAction(expanded ? QStringLiteral("hide") : QStringLiteral("show"),
                                            expanded ? QStringLiteral("Hide") : QStringLiteral("Show"),
                                            [this] { toggle(); });
    QWidget* body = nullptr;
    if (expanded) {
        // The button only reports the acceptance; the open slab stays until something calls
        // close() or the banner is destroyed.
        auto* accept = new BundleQtyOfferAcceptButton([this] {
            // A copy: accepting may replace this banner's inputs or delete it.
            const auto onAccept = m_in.onAccept;
            if (onAccept)
                onAccept();
        });
        m_accept = accept;
        auto* offerBody = new bundle_offer_detail::OfferBody(accept);
        offerBody->figures()->setFigures(bundleQtyOfferFigures(m_in.offer, m_in.pricingUnit, m_in.fourDecimalUnits));
        body = offerBody;
    }
    return new BundleQtyOfferSlab(QStringLiteral("BUNDLE QTY OFFER AVAILABLE"), QColor(255, 255, 255, 150), action,
                                  body, QColor(Qt::white));
}

QSize BundleQtyOfferBanner::sizeHint() const
{
    return m_slab->sizeHint();
}

void BundleQtyOfferBanner::resizeEvent(QResizeEvent*)
{
    m_slab->setGeometry(rect());
    placeExpanded();
}

void BundleQtyOfferBanner::setInputs(BundleQtyOfferBannerInputs inputs)
{
    m_in = std::move(inputs);
    // The closed slab shows none of the inputs, so only the open one needs refreshing. m_in itself
    // is replaced at once, and the figures follow after the frame.
    runAfterFrame(this, [this] { rebuildExpanded(); });
}

// Exchanges the figures inside the existing open slab, so the slab, its button and the overlay
// stay as they are. Does nothing while closed, as open() reads m_in anyway.
void BundleQtyOfferBanner::rebuildExpanded()
{
    if (!m_expanded)
        return;
    // OfferBody has no Q_OBJECT, so qobject_cast cannot be used on it.
    if (auto* body = dynamic_cast<bundle_offer_detail::OfferBody*>(m_expanded->body()))
        body->figures()->setFigures(bundleQtyOfferFigures(m_in.offer, m_in.pricingUnit, m_in.fourDecimalUnits));
}

void BundleQtyOfferBanner::toggle()
{
    if (m_isOpen)
        close();
    else
        open();
}

void BundleQtyOfferBanner::open()
{
    // A banner that is its own window has nothing around it to hold an overlay. The m_isOpen test
    // prevents a second entry from replacing the first.
    if (m_isOpen || !window() || window() == this)
        return;
    auto* slab = buildSlab(true);
    m_expanded = slab;
    OverlayEntryOptions options;
    options.barrier = true;
    // A tap outside the slab goes through the same close() as the "hide" action, so the signal and
    // the cleanup are the same.
    options.onBarrierTap = [this] { close(); };
    m_entry = new OverlayEntry(this, slab, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { placeExpanded(); });
    m_isOpen = true;
    // Needs m_entry and m_expanded, both set above. The signal comes last, so listeners find the
    // slab placed and the open state already set.
    placeExpanded();
    emit openChanged(true);
}

// Lays the open slab over the banner: the anchor's top left corner, the closed slab's width and
// the open slab's own height. Runs on opening, resizing, scale changes and anchor moves, and
// returns at once while closed.
void BundleQtyOfferBanner::placeExpanded()
{
    if (!m_entry || !m_expanded)
        return;
    const QRect anchor = m_entry->anchorRect();
    // Before the first layout the open slab takes its own width.
    const int w = m_slab->width() > 0 && isVisible() ? m_slab->width() : m_expanded->sizeHint().width();
    m_entry->setContentGeometry(QRect(anchor.topLeft(), QSize(w, m_expanded->heightForWidth(w))));
}

// Can be called at any time and repeatedly: openChanged(false) is sent only if the banner was
// open. The state is cleared before the signal, so a listener may call open() again. The caller
// can be the "hide" action of the very slab being closed.
void BundleQtyOfferBanner::close()
{
    const bool wasOpen = m_isOpen;
    if (m_entry) {
        delete m_entry.data();
        m_entry = nullptr;
    }
    m_expanded = nullptr;
    m_accept = nullptr;
    m_isOpen = false;
    if (wasOpen)
        emit openChanged(false);
}

// ---- BundleQtyOfferAcceptedBanner ----

BundleQtyOfferAcceptedBanner::BundleQtyOfferAcceptedBanner(std::function<void()> onUndo, QWidget* parent)
    : QWidget(parent), m_onUndo(std::move(onUndo))
{
    setObjectName(QStringLiteral("bundleQtyOfferAcceptedBanner"));
    auto* action = new BundleQtyOfferAction(QStringLiteral("undo"), QStringLiteral("Undo"), [this] {
        // Read at the time of the tap, so setOnUndo() works without rebuilding the slab. The local
        // copy stays valid if undoing replaces m_onUndo or deletes the banner.
        const auto onUndo = m_onUndo;
        if (onUndo)
            onUndo();
    });
    // A copy, so that the changed alpha does not touch the shared constant used for the hover
    // colours.
    QColor dimYellow = bundle_offer_detail::kYellow;
    dimYellow.setAlpha(180);
    // Without a body the slab keeps its one-row look, and the expanded title colour is not needed.
    m_slab = new BundleQtyOfferSlab(QStringLiteral("BUNDLE QTY OFFER ACCEPTED"), dimYellow, action, nullptr,
                                    std::nullopt, this);
}

void BundleQtyOfferAcceptedBanner::setOnUndo(std::function<void()> onUndo)
{
    m_onUndo = std::move(onUndo);
}

QSize BundleQtyOfferAcceptedBanner::sizeHint() const
{
    return m_slab->sizeHint();
}

void BundleQtyOfferAcceptedBanner::resizeEvent(QResizeEvent*)
{
    m_slab->setGeometry(rect());
}

} // namespace ferrolyn
