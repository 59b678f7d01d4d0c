/*
 * Builds the header band once, then pushes new values into the same child widgets whenever the
 * inputs change. setInputs() stores the inputs and calls rebuild(), which hands values and
 * callbacks to the children and ends in relayout(); resizes and scale changes go to relayout()
 * directly. Layout is computed in base units and turned into pixels through the scale binding. The
 * one value kept apart from the inputs is the shown delivery date, so a pick appears before the
 * host answers. Opening the date menu blurs and blocks the content widget that holds the children.
 */
#include "ui/desktop/purchasing/order_header_info.h"

#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/line_items/po_focus_order.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_header_parts.h"
#include "ui/desktop/purchasing/title_input.h"
#include "core/network/save_retry.h"
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferrolyn {

namespace order_header_info_detail {

constexpr double kPad = 20;
constexpr double kGap = 20;
constexpr double kRowGap = 12;
constexpr double kFieldHeight = 40;
constexpr double kAddressHeight = 120;
constexpr double kUnboundedColumn = 180;
constexpr double kFreightMinColumn = 249.6;

// A transparent layer whose click runs an action (hand cursor) or nothing.
class ClickLayer : public QWidget {
public:
    // Accepts both press and release, so clicks on the layer do not travel on to its parent, even
    // when no action is set.
    explicit ClickLayer(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("addShipmentLayer")); }
    void setAction(std::function<void()> action)
    {
        m_action = std::move(action);
        setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    bool hasAction() const { return static_cast<bool>(m_action); }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // Runs on release and only inside the layer, so dragging off before letting go cancels the
        // click.
        if (m_action && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};

} // namespace order_header_info_detail

namespace ohi = order_header_info_detail;

// A quarter of what is left after the gap, with a floor while the freight toggle occupies the
// column. Width 900 gives (900 - 20) * 0.25 = 220, raised to 249.6 with Will Call enabled and no
// pricing button; the floor stops mattering from 1018.4 up. A missing or non-finite width gives
// 180.
double orderHeaderRightColumnWidth(std::optional<double> width, bool willCallEnabled, bool showUpdatePricing)
{
    if (!width || !std::isfinite(*width))
        return ohi::kUnboundedColumn;
    const double minimum = (willCallEnabled && !showUpdatePricing) ? ohi::kFreightMinColumn : 0;
    return std::max((*width - ohi::kGap) * 0.25, minimum);
}

// The match is exact and case-sensitive, and an empty term never matches. A stored "Will Call"
// term has no effect while the feature is off.
bool orderHeaderIsWillCall(bool willCallEnabled, const std::optional<QString>& freightTerm)
{
    return willCallEnabled && freightTerm == QStringLiteral("Will Call");
}

// m_shownDate reads m_in, not the moved-from parameter. That relies on m_in being declared before
// m_shownDate in the class, since members initialise in declaration order.
OrderHeaderInfo::OrderHeaderInfo(OrderHeaderInputs inputs, ProviderContainer* container, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_container(container), m_shownDate(m_in.selectedDeliveryDate)
{
    setObjectName(QStringLiteral("orderHeaderInfo"));
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("orderHeaderContent"));

    TitleInputInputs title;
    title.width = 0;
    m_title = new TitleInput(title, m_content);
    m_saveNote = new QLabel(m_content);
    m_saveNote->setObjectName(QStringLiteral("draftSaveNote"));
    m_saveNote->setAlignment(Qt::AlignCenter);
    // Lets clicks on the pill reach the title field it overlaps.
    m_saveNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_saveNote->hide();

    DatePickerInputs date;
    date.width = 0;
    date.businessDaysOnly = true;
    m_date = new DatePicker(date, m_content);

    AddressInputInputs address;
    m_address = new AddressInput(address, m_content);
    m_addShipmentLayer = new ohi::ClickLayer(m_content);

    m_right = new QWidget(m_content);
    m_right->setObjectName(QStringLiteral("orderHeaderActions"));
    // Created without a parent because tagged() may wrap it. The slot, which is either the wrapper
    // or the button itself, is what gets parented, shown, hidden and positioned; state still goes
    // to the button. The video ids are read only here in the constructor.
    m_updatePricing = new UpdatePricingButton(std::nullopt, false, {});
    m_updatePricingSlot = tagged(m_updatePricing, m_in.updatePricingVideoId);
    m_updatePricingSlot->setParent(m_right);
    m_freight = new FreightTermToggle(m_right);
    m_upload = new UploadBomButton({});
    m_uploadSlot = tagged(m_upload, m_in.uploadBomVideoId);
    m_uploadSlot->setParent(m_right);

    // Keyboard order: Job/PO, date, the address fields, the upload tile.
    setPoFocusOrder(m_title->editor(), poHeaderOrder(1));
    setPoFocusOrder(m_date, poHeaderOrder(2));
    setPoFocusOrder(m_address->field(AddressInputField::Line1), poHeaderOrder(3));
    setPoFocusOrder(m_address->field(AddressInputField::Line2), poHeaderOrder(4));
    setPoFocusOrder(m_address->field(AddressInputField::City), poHeaderOrder(5));
    setPoFocusOrder(m_address->stateField(), poHeaderOrder(6));
    setPoFocusOrder(m_address->field(AddressInputField::Zip), poHeaderOrder(7));
    setPoFocusOrder(m_upload, poHeaderOrder(8));

    // Must exist before rebuild(), which reads the scale through syncSaveNote() and relayout().
    m_scale = new ScaleBinding(this, [this]() {
        updateGeometry();
        relayout();
    });
    rebuild();
}

OrderHeaderInfo::~OrderHeaderInfo() = default;

QWidget* OrderHeaderInfo::tagged(QWidget* widget, const QString& id)
{
    if (!m_container || id.isEmpty())
        return widget;
    return new HoverVideoTarget(*m_container, id, widget);
}

void OrderHeaderInfo::setInputs(OrderHeaderInputs inputs)
{
    // Compared before m_in is replaced, and against the host's previous date rather than the shown
    // one. If the host holds March 5 and the user picks March 7, another update still carrying
    // March 5 leaves March 7 on display; only a different host date replaces it.
    const bool dateChanged = inputs.selectedDeliveryDate != m_in.selectedDeliveryDate;
    m_in = std::move(inputs);
    if (dateChanged)
        m_shownDate = m_in.selectedDeliveryDate;
    rebuild();
}

// Safe to call repeatedly: no child is created here, only given fresh inputs. The callbacks handed
// to the date picker hold a QPointer, so they do nothing once this widget is gone.
void OrderHeaderInfo::rebuild()
{
    const bool willCall = isWillCall();
    QPointer<OrderHeaderInfo> self(this);

    TitleInputInputs title;
    title.value = m_in.jobPo;
    title.placeholder = QStringLiteral("JOB / PO#");
    title.semanticsLabel = QStringLiteral("Job or PO number");
    title.maxLength = 20;
    title.enabled = m_in.editable;
    title.width = 0;
    title.onFocusGained = m_in.onJobPoFocus;
    title.onBlurred = m_in.onJobPoBlur;
    m_title->setInputs(title);
    syncSaveNote();

    DatePickerInputs date;
    date.value = m_shownDate;
    date.label = willCall ? QStringLiteral("PICKUP BY") : QStringLiteral("Deliver By");
    date.allowedDates = m_in.allowedDeliveryDates;
    date.businessDaysOnly = true;
    date.invalid = m_in.deliveryDateInvalid;
    date.enabled = m_in.editable;
    date.width = 0;
    date.today = m_in.today;
    date.onMenuOpenChanged = [self](bool open) {
        if (self)
            self->setMenuOpen(open);
    };
    date.onChanged = [self](const QDate& picked) {
        if (!self)
            return;
        // The pick is shown first and reported last, so the host's handler already finds
        // shownDate() updated. The pointer is tested again after the rebuild.
        self->m_shownDate = picked;
        self->rebuild();
        if (!self)
            return;
        // Copied to a local so the function stays alive if the handler calls setInputs() and
        // replaces m_in while it runs.
        if (const auto fn = self->m_in.onDeliveryDateChanged)
            fn(picked);
    };
    m_date->setInputs(date);

    AddressInputInputs address;
    address.value = m_in.addressValue;
    address.label = willCall ? QStringLiteral("PICKUP AT") : QStringLiteral("Deliver To");
    address.semanticsLabel = QStringLiteral("Deliver to address");
    address.stateCodes = m_in.selectableStateCodes ? *m_in.selectableStateCodes : usStateCodes();
    // Under Will Call the address is the pickup place, so it cannot be edited even on an editable
    // order.
    address.enabled = m_in.editable && !willCall;
    address.zipError = m_in.addressZipError;
    address.stateError = m_in.addressStateError;
    address.savedAddresses = m_in.savedAddresses;
    address.onChanged = m_in.onAddressChanged;
    address.onBlur = m_in.onAddressBlur;
    address.onSavedAddressSelected = m_in.onSavedAddressSelected;
    address.enteredBackward = m_in.enteredBackward;
    // The width from the last layout, empty before the first one; relayout() at the end corrects
    // it when the column has changed.
    address.width = m_addressWidth;
    m_address->setInputs(address);

    // With no saved addresses, the whole address card acts as one add-shipment button: the card
    // ignores the mouse and the layer is raised over it. On a read-only order the layer stays
    // visible without an action.
    const bool shipmentLayer = m_in.noSavedAddresses && !willCall;
    m_address->setAttribute(Qt::WA_TransparentForMouseEvents, shipmentLayer);
    auto* layer = static_cast<ohi::ClickLayer*>(m_addShipmentLayer);
    layer->setVisible(shipmentLayer);
    layer->setAction(shipmentLayer && m_in.editable ? m_in.onAddShipment : std::function<void()>());
    if (shipmentLayer)
        layer->raise();

    m_right->setVisible(m_in.showActionColumn);
    m_updatePricingSlot->setVisible(m_in.showUpdatePricing);
    // Pricing button and freight toggle share the top place of the right column, and pricing wins.
    // relayout() tests them in the same order, so the two must change together.
    m_freight->setVisible(!m_in.showUpdatePricing && m_in.willCallEnabled);
    m_freight->setState(m_in.freightTerm, m_in.onFreightTermChanged, m_in.editable && !m_in.freightTermLocked);

    UploadBomButton::Inputs upload;
    upload.label = QStringLiteral("Upload Bill\nof Material");
    upload.semanticLabel = QStringLiteral("Upload Bill of Material");
    if (m_in.editable && m_in.orderInfoFilled)
        upload.onPressed = m_in.onUploadBom;
    // The tile's size belongs to relayout(). Carrying the current size over keeps this call from
    // resetting it.
    upload.width = m_upload->inputs().width;
    upload.height = m_upload->inputs().height;
    m_upload->setInputs(upload);
    relayout();
    update();
}

int OrderHeaderInfo::contentHeight() const
{
    // The left column adds up to 40 + 12 + 120 = 172, so the 180 floor decides. The right column
    // needs exactly 180: 40 + 20 + 120 with a control above the tile, or a 180 tile alone.
    const double left = ohi::kFieldHeight + ohi::kRowGap + ohi::kAddressHeight;
    return m_scale->px(std::max(left, 180.0));
}

QSize OrderHeaderInfo::sizeHint() const
{
    return {m_scale->px(900), contentHeight() + 2 * m_scale->px(ohi::kPad)};
}

void OrderHeaderInfo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrderHeaderInfo::relayout()
{
    const double f = m_scale->factor();
    const int pad = m_scale->px(ohi::kPad);
    setMinimumHeight(contentHeight() + 2 * pad);
    m_content->setGeometry(rect());
    // Base-unit width of the content.
    const double w = (width() - 2 * pad) / f;
    // At scale 1 a widget 940 wide has w = 900. Without Will Call, r = 220 and leftWidth = 660, so
    // each top field is 324 wide and the right column starts at x = 700. With the action column
    // hidden, the left side takes the full 900.
    const double r = orderHeaderRightColumnWidth(w, m_in.willCallEnabled, m_in.showUpdatePricing);
    const double leftWidth = m_in.showActionColumn ? w - ohi::kGap - r : w;
    const int left = pad;
    const int top = pad;
    const int fieldW = m_scale->px((leftWidth - ohi::kRowGap) / 2);
    const int fieldH = m_scale->px(ohi::kFieldHeight);
    m_title->setGeometry(left, top, fieldW, fieldH);
    placeSaveNote(QRect(left, top, fieldW, fieldH));
    m_date->setGeometry(left + fieldW + m_scale->px(ohi::kRowGap), top, fieldW, fieldH);
    const int addressTop = top + fieldH + m_scale->px(ohi::kRowGap);
    const QRect addressBox(left, addressTop, m_scale->px(leftWidth), m_scale->px(ohi::kAddressHeight));
    // The card takes its column's width, so it never runs under the upload tile.
    if (!m_addressWidth || std::abs(*m_addressWidth - leftWidth) >= 0.5) {
        m_addressWidth = leftWidth;
        // Starts from the card's current inputs so that only the width changes. Differences under
        // half a base unit are skipped, which spares the card new inputs on tiny resizes.
        AddressInputInputs address = m_address->inputs();
        address.width = leftWidth;
        m_address->setInputs(std::move(address));
    }
    m_address->setGeometry(addressBox);
    m_addShipmentLayer->setGeometry(addressBox);

    if (!m_in.showActionColumn)
        return;
    const bool above = m_in.showUpdatePricing || m_in.willCallEnabled;
    m_right->setGeometry(left + m_scale->px(leftWidth + ohi::kGap), top, m_scale->px(r), contentHeight());
    int y = 0;
    if (m_in.showUpdatePricing) {
        // The pricing button gets its enabled flag and callback here, along with its width, and
        // nowhere else. A change to either therefore reaches it only because rebuild() ends in
        // relayout().
        m_updatePricing->setState(r, m_in.updatePricingEnabled, m_in.onUpdatePricing);
        m_updatePricingSlot->setGeometry(0, 0, m_scale->px(r), fieldH);
        y = fieldH + m_scale->px(ohi::kGap);
    } else if (m_in.willCallEnabled) {
        m_freight->setGeometry(0, 0, m_scale->px(r), fieldH);
        y = fieldH + m_scale->px(ohi::kGap);
    }
    UploadBomButton::Inputs upload = m_upload->inputs();
    upload.width = r;
    upload.height = above ? 120 : 180;
    // Passes inputs on only when the size really differs, so plain relayouts leave the tile alone.
    if (upload.width != m_upload->inputs().width || upload.height != m_upload->inputs().height)
        m_upload->setInputs(upload);
    m_uploadSlot->setGeometry(0, y, m_scale->px(upload.width), m_scale->px(upload.height));
}

void OrderHeaderInfo::syncSaveNote()
{
    const QString& note = m_in.saveNote;
    m_saveNote->setVisible(!note.isEmpty());
    if (note.isEmpty())
        return;
    const bool refused = note == kChangeRefusedNote;
    const QColor tone = refused ? QColor(0xFFFF6B6B) : QColor(0xFFF5B041);
    // Opaque over the page's dark ground, so the field's colour under it does not show through.
    const QColor base(0xFF1B1C21);
    // Mixes 80% ground with 20% tone per channel, which gives a solid colour. For the refused
    // tone, red is 27 * 0.8 + 255 * 0.2, about 73 of 255.
    const QColor fill = QColor::fromRgbF(base.redF() * 0.8f + tone.redF() * 0.2f, base.greenF() * 0.8f + tone.greenF() * 0.2f,
                                         base.blueF() * 0.8f + tone.blueF() * 0.2f);
    const int pad = m_scale->px(7);
    m_saveNote->setText(note);
    // The selector matches the object name set in the constructor; renaming one without the other
    // drops the style. Padding and font size also feed the size hint that placeSaveNote()
    // measures.
    m_saveNote->setStyleSheet(QStringLiteral("QLabel#draftSaveNote { color: %1; background: %2; border-radius: %3px; "
                                             "border: 1px solid %1; padding: 0 %4px; font-size: %5px; font-weight: 600; }")
                                  .arg(tone.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                                  .arg(m_scale->px(10))
                                  .arg(pad)
                                  .arg(m_scale->px(11)));
    m_saveNote->setToolTip(refused ? note + QStringLiteral(": the server did not accept this draft. Your changes are kept on this computer.")
                                   : note + QStringLiteral(": the server could not be reached. Your changes are kept on this computer and sent when the server is back."));
    m_saveNote->setAccessibleName(note);
    if (m_title->width() > 0)
        placeSaveNote(m_title->geometry());
}

void OrderHeaderInfo::placeSaveNote(const QRect& field)
{
    // isHidden() reflects the explicit hide, so the pill is still placed while the window itself
    // is not yet shown; isVisible() would be false then.
    if (m_saveNote->isHidden())
        return;
    // On the field's upper edge at its right end, clear of the typed Job/PO
    // however narrow the field is.
    const int h = m_scale->px(20);
    const int w = std::min(field.width() / 2, m_saveNote->sizeHint().width());
    // Title and pill share the content widget as parent, so the field's rectangle can be used
    // directly. At scale 1, a field at x 20, y 20 and 324 wide has right() = 343, and a 100-wide
    // pill lands at x 231, y 10, half above the edge.
    m_saveNote->setGeometry(field.right() - w - m_scale->px(12), field.top() - h / 2, w, h);
    m_saveNote->raise();
}

void OrderHeaderInfo::setMenuOpen(bool open)
{
    // Repeated reports of the same state stop here, so a second open does not build another blur
    // effect.
    if (m_menuOpen == open)
        return;
    m_menuOpen = open;
    // The page behind the open menu darkens, blurs and takes no pointer input.
    if (open) {
        auto* blur = new QGraphicsBlurEffect(m_content);
        blur->setBlurRadius(m_scale->pxF(4));
        m_content->setGraphicsEffect(blur);
    } else {
        // The widget owns its effect, so setting null also deletes the blur.
        m_content->setGraphicsEffect(nullptr);
    }
    // The attribute covers the content's children too, which blocks every field in the band at
    // once.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, open);
    update();
}

void OrderHeaderInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_menuOpen ? QColor(0x0C, 0x0D, 0x10) : QColor(0x19, 0x1A, 0x20));
}

} // namespace ferrolyn
