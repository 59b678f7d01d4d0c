/*
 * Runs the price feedback panel in two modes, a preview behind a click layer and an editor, chosen
 * by the preview flag of the owner's inputs. The text controllers hold what is typed, focus
 * changes reformat it through the price edit rules, and text changes lead to refresh(), which sets
 * what is visible and focusable. Enter and the submit button share one path that builds a
 * submission from the current texts and hands it to the owner. The panel does not leave edit mode
 * by itself: the owner does that through setInputs.
 */
#include "ui/desktop/instant_price_search/price_search_edit_price/price_search_edit_price.h"

#include "core/pricing/pricing_rules.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ferrolyn {

namespace {

constexpr double kWidth = 234;
constexpr double kHeight = 88;

// The click layer of preview mode: asks the owner to open the editor.
class OpenLayer : public QWidget {
public:
    // Holds a pointer to the owner's function rather than a copy, so a function replaced later
    // through setInputs is the one that runs.
    OpenLayer(std::function<void()>* action, QWidget* parent) : QWidget(parent), m_action(action)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Give price feedback"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click needs a left press and a left release that is still inside the layer; dragging
        // out before letting go cancels it.
        const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (click && *m_action) {
            // Runs a copy, since the owner may answer by calling setInputs, which overwrites the
            // function behind m_action while it is running.
            auto action = *m_action;
            action();
        }
    }

private:
    std::function<void()>* m_action;
    bool m_pressed = false;
};

// Replaces the text only when it differs, caret at the end.
void setTextIfChanged(TextController* controller, const QString& text)
{
    if (controller->text() != text)
        controller->setText(text);
}

} // namespace

// m_unit is taken from m_in, not from the parameter, which has been moved from by then. This
// depends on m_in being declared before m_unit.
PriceSearchEditPrice::PriceSearchEditPrice(PriceSearchEditPriceInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_unit(m_in.unit), m_scale(new ScaleBinding(this, [this] { layoutParts(); }))
{
    // Focus handles first, in Tab order, then the texts.
    m_priceFocus = new FocusHandle(this);
    m_zipFocus = new FocusHandle(this);
    m_quantityFocus = new FocusHandle(this);
    m_submitFocus = new FocusHandle(this);
    m_cancelFocus = new FocusHandle(this);

    // An earlier accepted price wins in both modes. Without one, preview shows the row's price,
    // while the editor starts empty and shows that price as the hint.
    QString price;
    if (m_in.earlierPrice)
        price = formatPrice(*m_in.earlierPrice);
    else if (m_in.preview)
        price = formatPrice(m_in.currentPrice);
    m_priceCtrl = new TextController(price, this);
    m_zipCtrl = new TextController(m_in.earlierZip.isEmpty() ? m_in.defaultZip : m_in.earlierZip, this);
    m_quantityCtrl = new TextController(m_in.earlierQuantity ? priceEditFormatPlain(*m_in.earlierQuantity) : QString(), this);

    PriceEditInputCluster::Inputs cluster;
    cluster.price = m_priceCtrl;
    cluster.zip = m_zipCtrl;
    cluster.quantity = m_quantityCtrl;
    cluster.priceFocus = m_priceFocus;
    cluster.zipFocus = m_zipFocus;
    cluster.quantityFocus = m_quantityFocus;
    cluster.priceHint = formatPrice(m_in.currentPrice);
    cluster.zipHint = m_in.defaultZip;
    cluster.unit = m_unit;
    // The menu always offers these four, whatever the owner passes.
    cluster.unitChoices = {QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("CWT"), QStringLiteral("FT")};
    // The new unit counts for the decimals used on the next blur and for the submission. The price
    // text is neither converted nor reformatted here.
    cluster.onUnitChanged = [this](const QString& unit) {
        m_unit = unit;
        m_cluster->setUnit(unit);
        refresh();
    };
    m_cluster = new PriceEditInputCluster(std::move(cluster), this);
    // The address of m_in.onOpen stays valid because setInputs assigns into m_in and does not
    // replace the object.
    m_openLayer = new OpenLayer(&m_in.onOpen, this);
    m_submit = new PriceEditSubmitButton([this] { handleSubmit(); }, m_submitFocus, this);
    m_cancel = new PriceEditCancelButton([this] {
        if (m_in.onCancel) {
            auto cancel = m_in.onCancel;
            cancel();
        }
    }, m_cancelFocus, this);

    // The submit button depends on the price text, so its visibility is worked out again as the
    // text changes.
    for (TextController* c : {m_priceCtrl, m_zipCtrl, m_quantityCtrl})
        connect(c, &TextController::valueChanged, this, [this] { refresh(); });
    connect(m_priceFocus, &FocusHandle::focusChanged, this, [this](bool f) { onPriceFocusChanged(f); });
    connect(m_zipFocus, &FocusHandle::focusChanged, this, [this](bool f) { onZipFocusChanged(f); });
    connect(m_quantityFocus, &FocusHandle::focusChanged, this, [this](bool f) { onQuantityFocusChanged(f); });

    // Keys go through the panel first: Enter submits, Tab walks the panel's own ring.
    for (QWidget* w : {static_cast<QWidget*>(m_cluster->priceField()->editor()), static_cast<QWidget*>(m_cluster->zipField()->editor()),
                       static_cast<QWidget*>(m_cluster->quantityField()->editor()), static_cast<QWidget*>(m_submit),
                       static_cast<QWidget*>(m_cancel)})
        w->installEventFilter(this);
    // The panel filters its own key presses as well, so Enter and Tab work when the panel itself
    // has the focus.
    installEventFilter(this);

    layoutParts();
    refresh();
    if (!m_in.preview)
        focusPriceAfterFrame();
}

// The controllers and focus handles are children and are deleted by the base class, after this
// class's own members are gone. The connections therefore have to be cut here.
PriceSearchEditPrice::~PriceSearchEditPrice()
{
    // Focus changes during teardown must not write into half-destroyed parts.
    disconnect(m_priceFocus, nullptr, this, nullptr);
    disconnect(m_zipFocus, nullptr, this, nullptr);
    disconnect(m_quantityFocus, nullptr, this, nullptr);
    for (TextController* c : {m_priceCtrl, m_zipCtrl, m_quantityCtrl})
        disconnect(c, nullptr, this, nullptr);
}

// Uses the row's unit, not the unit chosen in the menu, because the current price is given in the
// row's unit.
QString PriceSearchEditPrice::formatPrice(double price) const
{
    return formatPriceWithCommas(price, pricePrecisionForUnit(m_in.unit, m_in.fourDecimalUnits, m_in.isSafeProduct));
}

// Texts are replaced when the mode changes; new inputs in the same mode leave what the user has
// typed in place.
void PriceSearchEditPrice::setInputs(PriceSearchEditPriceInputs inputs)
{
    // The old mode has to be read before m_in is overwritten, or no switch would be seen below.
    const bool wasPreview = m_in.preview;
    m_in = std::move(inputs);
    m_cluster->setHints(formatPrice(m_in.currentPrice), m_in.defaultZip);
    // Focus rules first: a field losing its focus formats its text, which the mode change then replaces.
    applyFocusPolicy();
    // Opening the editor empties the price, so the row's price shows as the hint and the submit
    // button stays hidden until something is typed.
    if (wasPreview && !m_in.preview) {
        m_priceCtrl->clear();
        m_quantityCtrl->clear();
        focusPriceAfterFrame();
    } else if (!wasPreview && m_in.preview) {
        setTextIfChanged(m_priceCtrl, formatPrice(m_in.currentPrice));
        m_quantityCtrl->clear();
    }
    refresh();
}

void PriceSearchEditPrice::focusPriceAfterFrame()
{
    QPointer<PriceSearchEditPrice> self(this);
    // The panel may be deleted or put back into preview before the callback runs, so both are
    // checked at that point and not when it is scheduled.
    runAfterFrame(this, [self] {
        if (self && !self->m_in.preview)
            self->m_priceFocus->requestFocus();
    });
}

QString PriceSearchEditPrice::priceText() const { return m_priceCtrl->text(); }
QString PriceSearchEditPrice::zipText() const { return m_zipCtrl->text(); }
QString PriceSearchEditPrice::quantityText() const { return m_quantityCtrl->text(); }
// Dirty is weaker than submittable: "abc" is dirty but is not a number, so canSubmit() is false
// for it.
bool PriceSearchEditPrice::isDirty() const { return priceEditIsDirty(m_priceCtrl->text()); }
bool PriceSearchEditPrice::canSubmit() const { return priceEditCanSubmit(m_priceCtrl->text()); }

QSize PriceSearchEditPrice::sizeHint() const
{
    return {m_scale->px(kWidth), m_scale->px(kHeight)};
}

void PriceSearchEditPrice::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutParts();
}

// Places the parts from a 234 x 88 design, scaled. The cluster ends at 98 + 136 = 234, the full
// width, and the cancel button ends at 70.9 + 16 = 86.9, just inside the height.
void PriceSearchEditPrice::layoutParts()
{
    // A changed size leads to resizeEvent, which calls this method again; that pass sets the same
    // size, so it ends there.
    setFixedSize(m_scale->px(kWidth), m_scale->px(kHeight));
    auto r = [this](double x, double y, double w, double h) {
        return QRectF(m_scale->pxF(x), m_scale->pxF(y), m_scale->pxF(w), m_scale->pxF(h)).toRect();
    };
    m_cluster->setGeometry(r(98, 0, 136, 68));
    m_openLayer->setGeometry(r(98, 0, 136, 68));
    m_submit->setGeometry(r(0, 30, 76, 37));
    m_cancel->setGeometry(r(168, 70.9, 64, 16));
    // The layer has the same rectangle as the cluster and must lie above it to receive the clicks
    // in preview.
    m_openLayer->raise();
}

void PriceSearchEditPrice::applyFocusPolicy()
{
    // In preview the click layer covers the fields: they take no focus, not even the window's first one.
    for (FocusHandle* f : {m_priceFocus, m_zipFocus, m_quantityFocus})
        f->setCanRequestFocus(!m_in.preview);
}

// Derives the visible state from the preview flag and the price text alone, so it can be called
// after any change and as often as needed.
void PriceSearchEditPrice::refresh()
{
    const bool editing = !m_in.preview;
    applyFocusPolicy();
    m_openLayer->setVisible(!editing);
    if (!editing)
        m_openLayer->raise();
    // Follows isDirty(), not canSubmit(): the button also appears for text that is not a number,
    // and handleSubmit() then does nothing.
    m_submit->setVisible(editing && isDirty());
    m_cancel->setVisible(editing);
}

// Editing works on plain text: "1,234.5" becomes "1234.5" on focus. On leaving, "1234.567" becomes
// "1,234.567" for LB but "1,234.57" for CWT. Text that is not a number is emptied, which also
// makes the panel no longer dirty.
void PriceSearchEditPrice::onPriceFocusChanged(bool focused)
{
    if (focused)
        setTextIfChanged(m_priceCtrl, priceEditStripForEditing(m_priceCtrl->text()));
    else
        setTextIfChanged(m_priceCtrl, priceEditFormatOnBlur(m_priceCtrl->text(), priceEditBlurDecimals(m_unit)));
}

void PriceSearchEditPrice::onZipFocusChanged(bool focused)
{
    // An emptied ZIP goes back to the ZIP of the search when the field is left.
    if (!focused && m_zipCtrl->text().isEmpty())
        setTextIfChanged(m_zipCtrl, m_in.defaultZip);
}

void PriceSearchEditPrice::onQuantityFocusChanged(bool focused)
{
    if (focused)
        setTextIfChanged(m_quantityCtrl, priceEditStripForEditing(m_quantityCtrl->text()));
    else
        setTextIfChanged(m_quantityCtrl, priceEditFormatQuantityOnBlur(m_quantityCtrl->text()));
}

// Reads the texts as they stand, without waiting for a blur. After Enter in the price field,
// "12.34567" is submitted with all its digits, not rounded to the display decimals.
void PriceSearchEditPrice::handleSubmit()
{
    const std::optional<PriceSearchEditPriceSubmission> s =
        priceEditSubmission(m_priceCtrl->text(), m_zipCtrl->text(), m_quantityCtrl->text(), m_unit, m_in.defaultZip);
    if (!s || !m_in.onSubmit)
        return;
    // The copy keeps the function alive if the owner replaces the inputs during the call.
    auto submit = m_in.onSubmit;
    submit(*s);
}

// The Tab order, built anew for each key press because submit belongs to it only while the price
// is dirty. The three fields are in it in both modes, so the list is never empty and the modulo in
// handleKey() has a non-zero divisor.
QList<FocusHandle*> PriceSearchEditPrice::ring() const
{
    QList<FocusHandle*> out{m_priceFocus, m_zipFocus, m_quantityFocus};
    if (isDirty())
        out << m_submitFocus;
    if (!m_in.preview)
        out << m_cancelFocus;
    return out;
}

// Returns true for keys it has dealt with, which stops them from reaching the focused widget.
// Enter counts as dealt with even when nothing could be submitted.
bool PriceSearchEditPrice::handleKey(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handleSubmit();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both mean
        // backwards.
        const bool back = e->key() == Qt::Key_Backtab || e->modifiers().testFlag(Qt::ShiftModifier);
        const QList<FocusHandle*> order = ring();
        qsizetype at = -1;
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order[i]->hasFocus())
                at = i;
        qsizetype next;
        // With no handle focused, Tab enters at the first stop and Shift+Tab at the last.
        // Otherwise the index wraps: in a ring of 5, going back from 0 gives (0 - 1 + 5) % 5 = 4.
        if (at < 0)
            next = back ? order.size() - 1 : 0;
        else
            next = back ? (at - 1 + order.size()) % order.size() : (at + 1) % order.size();
        order[next]->requestFocus();
        return true;
    }
    default:
        return false;
    }
}

bool PriceSearchEditPrice::eventFilter(QObject* watched, QEvent* event)
{
    // The watched object does not matter here, since handleKey() finds the current stop from the
    // focus handles. Keys it declines go on to the widget, so typing works as usual.
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
