/*
 * Edits the delivery address as four text fields plus a state picked from a grid, and hands edits
 * back as whole addresses. Typing goes through emitChanged, while focus events seen by the event
 * filter open and end a visit and steer the saved-address list. setInputs writes the owner's
 * values into the same widgets under m_applyingInputs, so they are not reported back as edits. The
 * list and the state menu are overlay entries placed from the boxes they belong to, and they close
 * when a lock, a dispute or a covering route calls for it.
 */
#include "ui/desktop/order_detail/order_address_block.h"

#include "ui/desktop/common/address_input_suggestions.h"
#include "ui/desktop/common/create_po_state_picker.h"
#include "ui/desktop/common/state_menu_rules.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/held_callback.h"
#include "ui/desktop/order_detail/order_field_box.h"
#include "ui/desktop/order_detail/order_header_formats.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

namespace order_address_block_detail {

// Base units, before scaling. The rows fill the block exactly: the tops 4, 28, 52 and 76 are a
// 20-high field and a gap of 4 apart, and 76 + 20 + 4 gives 100.
constexpr double kBlockHeight = 100;
constexpr double kFieldHeight = 20;
constexpr double kEdge = 4;
constexpr double kFieldTops[3] = {4, 28, 52};
constexpr double kStateRowTop = 76;
constexpr double kListRowHeight = 31; // 8 + 13-px line + 8 (rounded up)
constexpr double kListMaxHeight = 160;

const QColor kDisputeYellow = QColor::fromRgba(0xFFFFB800);

TextStyle valueStyle()
{
    return TextStyle{QStringLiteral("Inter"), 12, 400, 0.48, 1.0, Qt::white};
}

TextStyle placeholderStyle(bool error)
{
    return TextStyle{QStringLiteral("SyncopateRegular"), 12, 400, 0.56, 1.0,
                     error ? QColor(Qt::white) : QColor(0xFF8A8D98)};
}

// Same order as m_text, m_edits and m_boxes. The labels serve as accessible names and, in upper
// case, as placeholders.
const char* const kLabels[4] = {"Address 1", "Address 2", "City", "Zip"};

OrderDetailsAddress addressFromSaved(const AddressSavedOption& option)
{
    OrderDetailsAddress a;
    a.line1 = option.value.address1;
    // An empty second line stays unset, as in currentAddress, so that "no Address 2" has one form.
    if (!option.value.address2.isEmpty())
        a.line2 = option.value.address2;
    a.city = option.value.city;
    a.stateCode = option.value.state.value_or(QString());
    a.zip = option.value.zip;
    return a;
}

SavedAddressSuggestionStyle savedListStyle()
{
    SavedAddressSuggestionStyle style;
    style.rowHeight = kListRowHeight;
    style.maxHeight = kListMaxHeight;
    return style;
}

// The state menu's two pieces in one layer; the rest of the layer lets the barrier take the press.
class StateMenuLayer : public QWidget {
public:
    CreatePoStateOpenTrigger* trigger = nullptr;
    CreatePoStatePickerGrid* grid = nullptr;
};

} // namespace order_address_block_detail

namespace oabd = order_address_block_detail;

// The State field: the code or "STATE"; a press toggles the menu. Pointer only.
class OrderAddressBlock::StateBox : public QWidget {
public:
    StateBox(OrderAddressBlock* block) : QWidget(block), m_block(block)
    {
        setObjectName(QStringLiteral("orderAddressState"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("State"));
        setAccessibleDescription(QStringLiteral("Opens state picker"));
        describeAccessible(this, {.role = QAccessible::Button, .value = [this] {
                                      return m_block->m_stateCode.value_or(QStringLiteral("not selected"));
                                  }});
        m_scale = new ScaleBinding(this, [this] { update(); });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Accepted even when the state is locked, so the press does not travel on to the parent
        // widgets.
        e->accept();
        if (m_block->stateReadOnly())
            return;
        if (m_block->stateMenuOpen())
            m_block->closeStateMenu();
        else
            m_block->openStateMenu();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintOrderFaintBox(p, QRectF(rect()), m_scale->pxF(4));
        const bool has = m_block->m_stateCode.has_value();
        const TextStyle style = has ? oabd::valueStyle() : oabd::placeholderStyle(false);
        p.setFont(m_scale->font(style));
        p.setPen(style.color);
        const QRect text = rect().adjusted(m_scale->px(8), 0, -m_scale->px(8), 0);
        const QString value = has ? *m_block->m_stateCode : QStringLiteral("STATE");
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(value, Qt::ElideRight, text.width()));
    }

private:
    OrderAddressBlock* m_block;
    ScaleBinding* m_scale;
};

OrderAddressBlock::OrderAddressBlock(OrderAddressBlockInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setObjectName(QStringLiteral("orderAddressBlock"));
    m_fields = new QWidget(this);
    m_fields->setObjectName(QStringLiteral("orderAddressFields"));
    const OrderDetailsAddress& a = m_in.deliveryAddress;
    const QString starts[4] = {a.line1, a.line2.value_or(QString()), a.city, a.zip};
    static const char* const focusNames[4] = {"OrderDetailsEditMode/Address1", "OrderDetailsEditMode/Address2",
                                              "OrderDetailsEditMode/City", "OrderDetailsEditMode/Zip"};
    for (int i = 0; i < 4; ++i) {
        m_text[i] = new TextController(starts[i], this);
        m_edits[i] = new KitLineEdit(m_text[i]);
        m_edits[i]->setObjectName(QString::fromLatin1(focusNames[i]));
        m_edits[i]->setAccessibleName(QString::fromLatin1(oabd::kLabels[i]));
        m_edits[i]->setTextStyle(oabd::valueStyle());
        m_edits[i]->setFrame(false);
        m_edits[i]->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
        m_edits[i]->installEventFilter(this);
        m_boxes[i] = new OrderFieldBox(m_edits[i], OrderFieldBoxLook{}, m_fields);
        m_edits[i]->setOnEdited([this](const QString&) { emitChanged(); });
    }
    m_edits[3]->setFormatters({std::make_shared<UsaZipFormatter>()});
    m_edits[3]->setInputMethodHints(Qt::ImhDigitsOnly);
    // Zip is left out: it has no saved-address list, and its error comes from the owner's
    // zipErrorText. For the other three a text change, typed or set by code, refilters the list if
    // the field is the active one. Address 1 and City must not be blank, so a text of spaces trims
    // to empty and shows the error; Address 2 may be empty.
    for (int i = 0; i < 3; ++i)
        connect(m_text[i], &TextController::valueChanged, this, [this, i] {
            if (m_active && int(*m_active) == i)
                refreshAutocomplete();
            m_boxes[i]->setError((i == 0 || i == 2) && m_text[i]->text().trimmed().isEmpty());
        });
    m_stateBox = new StateBox(this);
    // Moved into m_fields so that hiding, dimming and mouse blocking of that container cover the
    // state box too.
    m_stateBox->setParent(m_fields);
    if (!a.stateCode.isEmpty())
        m_stateCode = a.stateCode;
    m_zipTooltip = new FieldErrorTooltip(m_boxes[3], m_in.zipErrorText);
    m_disputeText = new QLabel(this);
    m_disputeText->setObjectName(QStringLiteral("orderAddressDisputeText"));
    m_disputeText->setWordWrap(true);
    m_stateFilter = new TextController(this);
    m_stateFilterFocus = new FocusHandle(this);
    m_routeClose = new CloseOverlayOnRouteCovered(
        this, [this] { return autocompleteOpen() || stateMenuOpen(); }, [this] { closeOverlay(); });
    // These two come last because they touch the edits, boxes, state box and labels made above.
    applyLocks();
    applyScale();
}

OrderAddressBlock::~OrderAddressBlock()
{
    // A visit still open ends now, while the block is whole: its commit is not lost.
    if (QWidget* fw = QApplication::focusWidget(); fw && isAncestorOf(fw))
        fw->clearFocus();
    // The edits are children and outlive this destructor's body. With the filter off, no focus
    // change during the rest of the teardown reaches onFocusMoved.
    for (KitLineEdit* e : m_edits)
        e->removeEventFilter(this);
    // Deleted directly, because the callbacks of both entries capture this block and must not run
    // once it is gone.
    delete m_list.data();
    delete m_stateMenu.data();
}

// The cast works because OrderAddressField lists its values in the order of the arrays: zip is 3,
// the fourth edit.
KitLineEdit* OrderAddressBlock::field(OrderAddressField f) const { return m_edits[int(f)]; }
QWidget* OrderAddressBlock::stateField() const { return m_stateBox; }
bool OrderAddressBlock::fieldInError(OrderAddressField f) const { return m_boxes[int(f)]->error(); }
bool OrderAddressBlock::stateReadOnly() const { return m_in.lineLevelChangesLock || m_in.addressLockedForTenant; }

QSize OrderAddressBlock::sizeHint() const
{
    if (m_in.deliverToDisputeOpen)
        return m_disputeText->sizeHint();
    return QSize(m_scale->px(204), m_scale->px(oabd::kBlockHeight));
}

// Reads the controllers and m_stateCode, not m_in, so it includes edits the owner has not sent
// back yet.
OrderDetailsAddress OrderAddressBlock::currentAddress() const
{
    OrderDetailsAddress a;
    a.line1 = m_text[0]->text();
    const QString line2 = m_text[1]->text();
    if (!line2.isEmpty())
        a.line2 = line2;
    a.city = m_text[2]->text();
    a.stateCode = m_stateCode.value_or(QString());
    a.zip = m_text[3]->text();
    return a;
}

void OrderAddressBlock::applyScale()
{
    TextStyle dispute{QStringLiteral("Inter"), 14, 400, 0.56, 1.2, oabd::kDisputeYellow};
    m_disputeText->setFont(m_scale->font(dispute));
    QPalette pal = m_disputeText->palette();
    pal.setColor(QPalette::WindowText, oabd::kDisputeYellow);
    m_disputeText->setPalette(pal);
    const bool zipError = m_in.zipErrorText.has_value();
    for (int i = 0; i < 4; ++i) {
        // Zip is the one field whose placeholder colour depends on an error, which is why
        // setInputs also has to run applyScale.
        const bool whitePlaceholder = i == 3 && zipError;
        m_edits[i]->setPlaceholder(QString::fromLatin1(oabd::kLabels[i]).toUpper(),
                                   oabd::placeholderStyle(whitePlaceholder));
    }
    // The dispute text gets its height in relayout. When the dispute ends, this line brings the
    // fixed height of 100 units back.
    if (!m_in.deliverToDisputeOpen)
        setFixedHeight(m_scale->px(oabd::kBlockHeight));
    relayout();
    updateGeometry();
}

void OrderAddressBlock::relayout()
{
    const bool dispute = m_in.deliverToDisputeOpen;
    m_disputeText->setVisible(dispute);
    m_fields->setVisible(!dispute);
    if (dispute) {
        m_disputeText->setText(formatOrderDetailsAddress(m_in.deliveryAddress));
        m_disputeText->setGeometry(rect());
        // The height follows the wrapped text at the current width. setFixedHeight resizes the
        // block and resizeEvent calls relayout again, so the test against height() is what ends
        // the recursion.
        const int h = m_disputeText->heightForWidth(std::max(width(), 1));
        if (h > 0 && h != height())
            setFixedHeight(h);
        return;
    }
    m_fields->setGeometry(rect());
    // Kept in base units for refreshAutocomplete, which sizes the list from it. It is not updated
    // while the dispute text shows, since that branch returns earlier.
    m_lastWidth = width() / m_scale->factor();
    const int edge = m_scale->px(oabd::kEdge);
    const int fieldH = m_scale->px(oabd::kFieldHeight);
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setGeometry(edge, m_scale->px(oabd::kFieldTops[i]), width() - 2 * edge, fieldH);
    // The 12 is the two edges plus the gap between State and Zip. At a width of 204, inner is 192
    // and State gets 86.4; Zip then starts near 94 and takes the rest up to the right edge, about
    // 106. When inner is not positive, State falls back to 85 and Zip's width is clamped to zero.
    const double inner = *m_lastWidth - 12;
    const double stateW = inner > 0 ? 0.45 * inner : 85;
    const int top = m_scale->px(oabd::kStateRowTop);
    const int sw = m_scale->px(stateW);
    m_stateBox->setGeometry(edge, top, sw, fieldH);
    const int zipLeft = edge + sw + m_scale->px(4);
    m_boxes[3]->setGeometry(zipLeft, top, std::max(0, width() - edge - zipLeft), fieldH);
    placeAutocomplete();
}

void OrderAddressBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrderAddressBlock::paintEvent(QPaintEvent*)
{
    if (m_in.deliverToDisputeOpen)
        return;
    QPainter p(this);
    paintOrderFaintBox(p, QRectF(rect()), m_scale->pxF(4));
}

void OrderAddressBlock::applyLocks()
{
    const bool tenant = m_in.addressLockedForTenant;
    // Read-only rather than pointer-blind: a locked field must not change under Tab either.
    for (int i = 0; i < 4; ++i) {
        // With the line-level lock alone, Address 1, Address 2 and City stay editable, and Zip can
        // still take focus but not change.
        const bool locked = tenant || (i == 3 && m_in.lineLevelChangesLock);
        m_edits[i]->setReadOnly(locked);
        m_edits[i]->setFocusPolicy(tenant ? Qt::NoFocus : Qt::StrongFocus);
    }
    m_stateBox->setCursor(stateReadOnly() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_fields->setAttribute(Qt::WA_TransparentForMouseEvents, tenant);
    if (tenant) {
        // setInputs comes through here again and again, so the effect is made once and kept.
        // Passing nullptr in the other branch makes Qt delete it.
        if (!m_fields->graphicsEffect()) {
            auto* dim = new QGraphicsOpacityEffect(m_fields);
            dim->setOpacity(0.5);
            m_fields->setGraphicsEffect(dim);
        }
        closeOverlay();
        QWidget* fw = QApplication::focusWidget();
        // Clearing the focus runs onFocusMoved through the event filter, so a visit still open
        // ends here.
        if (fw && m_fields->isAncestorOf(fw))
            fw->clearFocus();
    } else {
        m_fields->setGraphicsEffect(nullptr);
    }
    // The tenant branch has already closed the menu; this handles the line-level lock on its own.
    if (m_in.lineLevelChangesLock && stateMenuOpen())
        closeStateMenu();
    // The check is repeated here because valueChanged does not cover a text that was blank from
    // the start, such as an empty City at construction.
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setError((i == 0 || i == 2) && m_text[i]->text().trimmed().isEmpty());
    m_boxes[3]->setError(m_in.zipErrorText.has_value());
    m_edits[3]->setAccessibleDescription(m_in.zipErrorText.value_or(QString()));
}

void OrderAddressBlock::setInputs(OrderAddressBlockInputs inputs)
{
    // Compared before the move below replaces the old flag.
    const bool disputeChanged = inputs.deliverToDisputeOpen != m_in.deliverToDisputeOpen;
    m_in = std::move(inputs);
    // Keeps emitChanged silent while the owner's values are written; otherwise they would go back
    // as edits of the buyer.
    m_applyingInputs = true;
    const OrderDetailsAddress& a = m_in.deliveryAddress;
    const QString next[4] = {a.line1, a.line2.value_or(QString()), a.city, a.zip};
    // A focused field is skipped so that a late answer to one keystroke does not overwrite the
    // next. Such a field takes the owner's text at the first setInputs after the focus has left
    // it.
    for (int i = 0; i < 4; ++i)
        if (!m_edits[i]->hasFocus() && m_text[i]->text() != next[i])
            m_text[i]->setText(next[i]);
    const std::optional<QString> code = a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode);
    // placeStateMenu picks the grid's base offset by whether a code is set, while m_stateShift was
    // fixed on opening. A code that appeared or vanished now would make the open grid jump.
    if (!stateMenuOpen() && code != m_stateCode) {
        m_stateCode = code;
        m_stateBox->update();
    }
    m_applyingInputs = false;
    m_zipTooltip->setMessage(m_in.zipErrorText);
    // Closing also drops the active field, so saved addresses that arrive later show up at the
    // next focus event, not at once.
    if (m_in.savedAddresses.empty())
        closeAutocomplete();
    else if (m_active)
        refreshAutocomplete();
    // Comes after the refresh above, which may just have rebuilt the list.
    if (m_in.deliverToDisputeOpen)
        closeOverlay();
    applyLocks();
    applyScale();
    if (disputeChanged)
        updateGeometry();
}

void OrderAddressBlock::emitChanged()
{
    if (m_applyingInputs)
        return;
    callHeldCallback(m_in.onAddressChanged, currentAddress());
}

bool OrderAddressBlock::anyTextFieldFocused() const
{
    // During a focus-out the application already names the widget that takes the focus.
    QWidget* fw = QApplication::focusWidget();
    for (KitLineEdit* e : m_edits)
        if (fw == e)
            return true;
    return false;
}

bool OrderAddressBlock::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && std::find(std::begin(m_edits), std::end(m_edits), watched) != std::end(m_edits))
        onFocusMoved();
    // The focus events are only observed; the edits still handle them.
    return QWidget::eventFilter(watched, event);
}

void OrderAddressBlock::onFocusMoved()
{
    // The four fields count as one visit. Going from Address 1 to City, the focus-out already
    // finds City focused, so nothing is committed; going to a widget other than the four ends the
    // visit.
    if (!anyTextFieldFocused()) {
        if (m_addressAtFocus) {
            // Copied and reset before the callback, so a focus change or setInputs that the owner
            // causes cannot commit the same visit twice. Entering with "1 Main St" and leaving
            // with "12 Main St" passes "1 Main St", since the new text has already gone out
            // through onAddressChanged. A visit that changed nothing ends silently.
            const OrderDetailsAddress entered = *m_addressAtFocus;
            m_addressAtFocus.reset();
            if (!(currentAddress() == entered))
                callHeldCallback(m_in.onAddressCommitted, entered);
        }
    } else if (!m_addressAtFocus) {
        m_addressAtFocus = currentAddress();
    }
    // Runs for focus-out and focus-in alike, so a move between fields comes here twice with the
    // same result. Zip offers no list, so focus there closes it just as focus elsewhere does.
    QWidget* fw = QApplication::focusWidget();
    if (fw == m_edits[0])
        openAutocomplete(AddressAutocompleteField::Address1);
    else if (fw == m_edits[1])
        openAutocomplete(AddressAutocompleteField::Address2);
    else if (fw == m_edits[2])
        openAutocomplete(AddressAutocompleteField::City);
    else
        closeAutocomplete();
}

// ---- Saved-address list ----

void OrderAddressBlock::openAutocomplete(AddressAutocompleteField f)
{
    if (m_in.savedAddresses.empty())
        return;
    m_active = f;
    refreshAutocomplete();
}

std::vector<AddressSavedOption> OrderAddressBlock::autocompleteMatches() const
{
    if (!m_active || m_in.savedAddresses.empty())
        return {};
    // The index relies on AddressAutocompleteField counting Address1, Address2 and City from 0,
    // like m_text.
    return matchingSavedAddresses(m_in.savedAddresses, m_text[int(*m_active)]->text());
}

QWidget* OrderAddressBlock::autocompletePanel() const { return m_list ? m_list->content() : nullptr; }

void OrderAddressBlock::refreshAutocomplete()
{
    const std::vector<AddressSavedOption> matches = autocompleteMatches();
    if (matches.empty()) {
        delete m_list.data(); // the field stays active: the list returns when something matches
        return;
    }
    auto pick = [this](const AddressSavedOption& o) { pickSaved(o); };
    // The width of a text box in base units: the block less its two edges, or 204 - 8 = 196 before
    // the first layout.
    const double width = m_lastWidth ? *m_lastWidth - 8 : 196;
    if (!m_list) {
        auto* panel = new SavedAddressSuggestionPanel(oabd::savedListStyle(), m_scale->factor());
        panel->setObjectName(QStringLiteral("orderAddressSavedList"));
        panel->setRows(matches, width, pick);
        OverlayEntryOptions options;
        options.barrier = true;
        options.onBarrierTap = [this] { closeAutocomplete(); };
        m_list = new OverlayEntry(m_boxes[int(*m_active)], panel, options);
        connect(m_list, &OverlayEntry::anchorMoved, this, &OrderAddressBlock::placeAutocomplete);
    } else {
        // An open list is refilled, not rebuilt. When focus goes from Address 1 to Address 2 the
        // same entry stays, and placeAutocomplete moves it under the new box.
        static_cast<SavedAddressSuggestionPanel*>(m_list->content())->setRows(matches, width, pick);
    }
    placeAutocomplete();
}

void OrderAddressBlock::placeAutocomplete()
{
    if (!m_list || !m_list->content() || !m_active)
        return;
    QWidget* box = m_boxes[int(*m_active)];
    QWidget* panel = m_list->content();
    panel->setVisible(box->isVisible());
    // The box's lower left corner is mapped to window coordinates, and the list starts 4 units
    // below it.
    const QPoint bottomLeft = box->mapTo(m_list->window(), QPoint(0, box->height()));
    m_list->setContentGeometry(QRect(bottomLeft + QPoint(0, m_scale->px(4)), panel->size()));
}

void OrderAddressBlock::closeAutocomplete()
{
    discardOverlayEntry(m_list); // the press that closes may come from the list itself
    // This keeps the list away after a press on the barrier: further typing in the same field
    // finds no active field, and the next focus event on a text field can open the list again.
    m_active.reset();
}

void OrderAddressBlock::pickSaved(const AddressSavedOption& option)
{
    const OrderDetailsAddress a = oabd::addressFromSaved(option);
    // Closed first, so that the texts set below do not refill the list being pressed.
    closeAutocomplete();
    // Holds back reports while the address is half filled; the single emitChanged at the end sends
    // it whole.
    m_applyingInputs = true;
    m_text[0]->setText(a.line1);
    m_text[1]->setText(a.line2.value_or(QString()));
    m_text[2]->setText(a.city);
    m_text[3]->setText(a.zip);
    m_applyingInputs = false;
    m_stateCode = a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode);
    m_stateBox->update();
    // The owner hears of the chosen option first and then gets the resulting address as an
    // ordinary change.
    callHeldCallback(m_in.onSavedAddressSelected, option);
    emitChanged();
}

// ---- State menu ----

CreatePoStatePickerGrid* OrderAddressBlock::stateGrid() const
{
    return m_stateMenu ? static_cast<oabd::StateMenuLayer*>(m_stateMenu->content())->grid : nullptr;
}

CreatePoStateOpenTrigger* OrderAddressBlock::stateTrigger() const
{
    return m_stateMenu ? static_cast<oabd::StateMenuLayer*>(m_stateMenu->content())->trigger : nullptr;
}

double OrderAddressBlock::computeStateShift() const
{
    QWidget* win = window();
    if (!win || !m_stateBox->isVisible())
        return 0;
    const double f = m_scale->factor();
    // Finds where the grid's left edge would fall and how far it must move to stay inside the
    // window margins, in base units. A state box at 50 with a code set puts the edge at -55, so
    // the shift becomes kWindowMargin + 55. The right side is corrected first and the left side
    // last, so in a window too narrow for both the left margin wins.
    const double baseLeft = m_stateCode ? -105 : -kStatePickerGridLeftOffset;
    const double left = m_stateBox->mapTo(win, QPoint(0, 0)).x() / f + baseLeft;
    const double limit = win->width() / f - kWindowMargin;
    double shift = left + kStatePickerGridWidth > limit ? limit - (left + kStatePickerGridWidth) : 0;
    if (left + shift < kWindowMargin)
        shift = kWindowMargin - left;
    return shift;
}

void OrderAddressBlock::openStateMenu()
{
    if (stateMenuOpen() || stateReadOnly() || !window())
        return;
    // Text left from the previous opening would otherwise filter the grid at once.
    m_stateFilter->clear();
    m_stateShift = computeStateShift();
    auto* layer = new oabd::StateMenuLayer;
    layer->setObjectName(QStringLiteral("orderAddressStateMenu"));
    StateOpenTriggerInputs t;
    t.width = m_stateBox->width() / m_scale->factor();
    t.controller = m_stateFilter;
    t.focusNode = m_stateFilterFocus;
    // Placing the menu is enough to filter it, since placeStateMenu hands the filter text to the
    // grid on each run.
    t.onChanged = [this](const QString&) { placeStateMenu(); };
    t.onClose = [this] { closeStateMenu(); };
    layer->trigger = new CreatePoStateOpenTrigger(t, layer);
    StatePickerGridInputs g;
    g.value = QString();
    g.onSelected = [this](const QString& c) { pickState(c); };
    g.states = m_in.availableStateCodes;
    layer->grid = new CreatePoStatePickerGrid(g, layer);
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { closeStateMenu(); };
    m_stateMenu = new OverlayEntry(m_stateBox, layer, options);
    connect(m_stateMenu, &OverlayEntry::anchorMoved, this, &OrderAddressBlock::placeStateMenu);
    placeStateMenu();
    // The filter takes the focus a frame later, and by then the menu may be closed or the block
    // gone, hence the guarded pointer and the checks. The focus move also ends a visit open in the
    // text fields.
    QPointer<OrderAddressBlock> self(this);
    runAfterFrame(this, [self] {
        if (self && self->isVisible() && self->stateMenuOpen())
            self->m_stateFilterFocus->requestFocus();
    });
    m_stateBox->update();
}

void OrderAddressBlock::placeStateMenu()
{
    if (!m_stateMenu || !m_stateMenu->content())
        return;
    auto* layer = static_cast<oabd::StateMenuLayer*>(m_stateMenu->content());
    layer->setVisible(m_stateBox->isVisible());
    StatePickerGridInputs g;
    g.value = m_stateFilter->text();
    g.onSelected = [this](const QString& c) { pickState(c); };
    g.states = m_in.availableStateCodes;
    layer->grid->setInputs(g);
    const double f = m_scale->factor();
    const QRect field = m_stateMenu->anchorRect();
    const double stateW = field.width() / f;
    // Offsets are in base units from the state field's top left corner, and the layer spans both
    // the trigger and the grid. With gridLeft at -105 the layer starts 105 to the left of the
    // field and 67 above it; inside the layer the trigger then sits at (105, 61) and the grid at
    // (0, 0).
    const double gridLeft = (m_stateCode ? -105 : -kStatePickerGridLeftOffset) + m_stateShift;
    const double left = std::min(0.0, gridLeft);
    const double top = -67;
    const double triggerH = layer->trigger->sizeHint().height() / f;
    const double right = std::max(stateW, gridLeft + kStatePickerGridWidth);
    const double bottom = std::max(-6.0 + triggerH, top + kStatePickerGridHeight);
    layer->trigger->setGeometry(qRound((0 - left) * f), qRound((-6 - top) * f), field.width(),
                                layer->trigger->sizeHint().height());
    layer->grid->setGeometry(qRound((gridLeft - left) * f), 0, qRound(kStatePickerGridWidth * f),
                             qRound(kStatePickerGridHeight * f));
    m_stateMenu->setContentGeometry(QRect(QPoint(field.left() + qRound(left * f), field.top() + qRound(top * f)),
                                          QSize(qCeil((right - left) * f), qCeil((bottom - top) * f))));
    // Only the two pieces take presses; elsewhere the barrier below closes the menu.
    layer->setMask(QRegion(layer->trigger->geometry()) + QRegion(layer->grid->geometry()));
}

void OrderAddressBlock::pickState(const QString& code)
{
    m_stateCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    m_stateBox->update();
    // The menu is still open while the owner is told, so a setInputs made from the callback leaves
    // the picked code in place.
    emitChanged();
    closeStateMenu();
}

void OrderAddressBlock::closeStateMenu()
{
    if (!m_stateMenu)
        return;
    // The filter's focus is cleared before the entry is discarded, so the keyboard does not stay
    // with a widget that is going away.
    QWidget* content = m_stateMenu->content();
    QWidget* fw = QApplication::focusWidget();
    if (content && fw && content->isAncestorOf(fw))
        fw->clearFocus();
    discardOverlayEntry(m_stateMenu); // the press that closes may come from the menu itself
    if (isVisible())
        m_stateBox->update();
}

void OrderAddressBlock::closeOverlay()
{
    // Callers such as applyLocks come here without asking whether anything is open. The first call
    // also drops the active field, so typing alone does not bring the list back.
    closeAutocomplete();
    closeStateMenu();
}

} // namespace ferrolyn
