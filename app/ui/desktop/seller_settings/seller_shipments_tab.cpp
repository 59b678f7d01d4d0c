/*
 * Edits the shipment part of the seller settings: the stocking address, the set of states served
 * and the claim switch. A change is made on a copy of m_value and handed to emitValue(), which
 * stores it, redraws the buttons and registers the save handle again. m_baseline holds the last
 * state taken from the settings provider; reseed() adopts a newer one only while there are no
 * unsaved edits. refresh() also pushes the address and the form errors into the address input, and
 * save() sends m_value and then restarts from what the provider holds.
 */
#include "ui/desktop/seller_settings/seller_shipments_tab.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/seller_settings/seller_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

using namespace seller_settings_tabs_detail;

// ---- Shipments -----------------------------------------------------------

SellerShipmentsTabScreen::SellerShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    QPointer<SellerShipmentsTabScreen> self(this);
    // Working copy and baseline start out equal, so the page opens without unsaved edits.
    m_value = m_baseline = container.read(sellerSettingsProvider).state().shipments;
    const QList<StateRef> states = container.read(refStatesProvider).state();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);

    auto* stocking = new QBoxLayout(QBoxLayout::LeftToRight);
    m_stockingRow = stocking;
    auto* stockingLabel = new QLabel(QStringLiteral("MAIN STOCKING LOCATION"), content);
    stockingLabel->setObjectName(QStringLiteral("seller.ship.stockingLabel"));
    // This first set of inputs has no errors and no change handler. The refresh() at the end of
    // the constructor supplies both.
    AddressInputInputs address = settings_form::addressInputs(settings_form::toInputValue(m_value.address), QStringLiteral("Main Stocking Location"), states, FormErrors{});
    address.width = 560;
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("seller.ship.stockingAddress"));
    stocking->addWidget(stockingLabel, 1);
    stocking->addWidget(m_address);
    column->addLayout(stocking);

    auto* fulfil = new QBoxLayout(QBoxLayout::LeftToRight);
    m_fulfilRow = fulfil;
    auto* fulfilText = new QVBoxLayout;
    auto* fulfilLabel = new QLabel(QStringLiteral("WHERE CAN YOU FULFILL ORDERS?"), content);
    fulfilLabel->setObjectName(QStringLiteral("seller.ship.fulfillLabel"));
    auto* helper = new QLabel(QStringLiteral("Select the states that apply to your delivery area."), content);
    helper->setObjectName(QStringLiteral("seller.ship.fulfillHelper"));
    helper->setProperty("note", true);
    fulfilText->addWidget(fulfilLabel);
    fulfilText->addWidget(helper);
    fulfil->addLayout(fulfilText, 1);
    m_selectAll = new QPushButton(QStringLiteral("SELECT ALL"), content);
    m_selectAll->setObjectName(QStringLiteral("seller.ship.selectAll"));
    m_selectAll->setAccessibleName(QStringLiteral("Select All"));
    m_selectAll->setFocusPolicy(Qt::NoFocus);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_deselectAll = new QPushButton(QStringLiteral("DESELECT ALL"), content);
    m_deselectAll->setObjectName(QStringLiteral("seller.ship.deselectAll"));
    m_deselectAll->setAccessibleName(QStringLiteral("Deselect All"));
    m_deselectAll->setFocusPolicy(Qt::NoFocus);
    m_deselectAll->setCursor(Qt::PointingHandCursor);
    // One 560 x 40 pair: "Select All" on the left half with a dark divider, "Deselect All" on the right.
    auto* pair = new QWidget(content);
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(0);
    m_selectAll->setFixedSize(280, 40);
    m_deselectAll->setFixedSize(280, 40);
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:0px;border-top-left-radius:20px;"
                                              "border-bottom-left-radius:20px;border-right:1px solid #0D0F13;}"));
    m_deselectAll->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:0px;border-top-right-radius:20px;"
                                                "border-bottom-right-radius:20px;}"));
    pairRow->addWidget(m_selectAll);
    pairRow->addWidget(m_deselectAll);
    fulfil->addWidget(pair, 0, Qt::AlignVCenter);
    column->addLayout(fulfil);
    m_content = content;
    // The list is captured by value and is the one the grid is built from, so this selects exactly
    // the states that have a cell. Clearing first drops stored ids that are not in the list.
    connect(m_selectAll, &QPushButton::clicked, this, [this, states] {
        seller::ShipmentFormModel next = m_value;
        next.fulfillmentStateIds.clear();
        for (const StateRef& s : states)
            next.fulfillmentStateIds.insert(s.id);
        emitValue(next);
    });
    connect(m_deselectAll, &QPushButton::clicked, this, [this] {
        // Starting from a copy of m_value keeps the address and the claim preference as they are.
        seller::ShipmentFormModel next = m_value;
        next.fulfillmentStateIds.clear();
        emitValue(next);
    });

    // States run top to bottom in three rows, then left to right.
    auto* grid = new QWidget(content);
    grid->setObjectName(QStringLiteral("seller.ship.stateGrid"));
    grid->setAccessibleName(QStringLiteral("Fulfillment states"));
    grid->setAttribute(Qt::WA_StyledBackground);
    // The dots in the object name are escaped, since a bare dot in a style sheet selector starts a
    // class name. Selecting by name also keeps this background off the cells inside.
    grid->setStyleSheet(QStringLiteral("#seller\\.ship\\.stateGrid{background:rgba(255,255,255,14);border-radius:12px;}"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(24, 18, 24, 18);
    cells->setHorizontalSpacing(7);
    cells->setVerticalSpacing(4);
    for (int i = 0; i < states.size(); ++i) {
        const StateRef state = states[i];
        auto* cell = new QPushButton(state.code, grid);
        cell->setObjectName(QStringLiteral("seller.ship.stateCell.") + state.code);
        cell->setProperty("stateCell", true);
        cell->setAccessibleName(state.value);
        cell->setCheckable(true);
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setFixedSize(35, 20);
        // The id is copied into the handler because the loop variable is gone by the time of a
        // click. The button has already flipped its own check mark by then; the handler toggles
        // the id in the model, and emitValue() sets the mark again from there, so the model
        // decides.
        connect(cell, &QPushButton::clicked, this, [this, id = state.id] {
            seller::ShipmentFormModel next = m_value;
            if (next.fulfillmentStateIds.contains(id))
                next.fulfillmentStateIds.remove(id);
            else
                next.fulfillmentStateIds.insert(id);
            emitValue(next);
        });
        // The remainder is the row and the quotient the column: index 4 lands in row 1, column 1,
        // and index 50 in row 2, column 16. A list of 51 states thus fills 17 columns.
        cells->addWidget(cell, i % 3, i / 3);
        m_cells.append({state, cell});
    }
    column->addWidget(grid, 0, Qt::AlignHCenter);

    auto* claimLabel = new QLabel(QStringLiteral("ORDER CLAIM PREFERENCES"), content);
    claimLabel->setObjectName(QStringLiteral("seller.ship.claimLabel"));
    column->addWidget(claimLabel);
    auto* claimRow = new QHBoxLayout;
    m_claim = new QPushButton(content);
    m_claim->setObjectName(QStringLiteral("seller.ship.claimSwitch"));
    m_claim->setProperty("claimSwitch", true);
    m_claim->setAccessibleName(QStringLiteral("Apply selected locations to Available Orders"));
    m_claim->setCheckable(true);
    m_claim->setFocusPolicy(Qt::NoFocus);
    m_claim->setFixedSize(58, 26);
    connect(m_claim, &QPushButton::clicked, this, [this] {
        seller::ShipmentFormModel next = m_value;
        // Negates the model's value instead of reading the button, which has already flipped
        // itself.
        next.orderClaimPreferences = !m_value.orderClaimPreferences;
        emitValue(next);
    });
    auto* description = new QLabel(
        QStringLiteral("This setting will apply your selected locations to your Available Orders screen.\nYou will only see "
                       "Purchase Orders destined for delivery to your selected locations above. Select \u2018Yes\u2019 to "
                       "apply this setting. "),
        content);
    description->setObjectName(QStringLiteral("seller.ship.claimDescription"));
    description->setWordWrap(true);
    description->setMaximumWidth(779);
    description->setProperty("note", true);
    claimRow->addWidget(m_claim, 0, Qt::AlignLeft | Qt::AlignTop);
    claimRow->addSpacing(12);
    claimRow->addWidget(description, 1);
    column->addLayout(claimRow);
    column->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::shipments, sellerScrollBody(content), this);
    // The viewport's width decides: the content itself is held at least as wide as its rows.
    if (QWidget* viewport = content->parentWidget())
        viewport->installEventFilter(this);
    sellerTabPage(this, m_shell);
    // A model change goes through reseed(), which may turn it down. An error change only redraws
    // and leaves the working copy alone.
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerShipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refresh(); });
    // Clears errors left in the provider by an earlier visit. It waits for the event loop so that
    // the shared state does not change while this screen is still being built, and the guard
    // covers a screen closed before then.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerShipmentFormErrorsProvider).set(FormErrors{});
    });
    // Both calls need the cells, the switch and the address input to exist, so they end the
    // constructor. The first registers the save handle, the second connects the address input.
    emitValue(m_value);
    refresh();
}

// Only observes: the event goes on to the base class and is not consumed, so the viewport still
// handles its own resize.
bool SellerShipmentsTabScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (m_content && watched == m_content->parentWidget() && event->type() == QEvent::Resize)
        applyContentWidth(static_cast<QResizeEvent*>(event)->size().width());
    return QWidget::eventFilter(watched, event);
}

void SellerShipmentsTabScreen::applyContentWidth(int width)
{
    const double scale = UiScale::of(this);
    // The limit grows with the interface scale, so at 1.5 the rows stack at one and a half times
    // kNarrowBelow. A scale of zero or less counts as 1.
    const bool narrow = width < kNarrowBelow * (scale > 0 ? scale : 1.0);
    // Resize events come in streams; the layout is touched only when the width crosses the limit.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    m_stockingRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // A spacing of -1 drops the explicit value, and the row goes back to the spacing it inherits.
    m_stockingRow->setSpacing(narrow ? 8 : -1);
    m_fulfilRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_fulfilRow->setSpacing(narrow ? 12 : -1);
    // Stacked, the controls keep their own width at the left edge.
    const Qt::Alignment controls = narrow ? Qt::AlignLeft : Qt::Alignment();
    m_stockingRow->setAlignment(m_address, controls);
    // Finds the button pair by position, so the pair must stay the last item added to this row. An
    // empty row gives a null item and is skipped.
    if (QLayoutItem* pair = m_fulfilRow->itemAt(m_fulfilRow->count() - 1); pair && pair->widget())
        m_fulfilRow->setAlignment(pair->widget(), narrow ? Qt::AlignLeft : Qt::AlignVCenter);
}

SellerShipmentsTabScreen::~SellerShipmentsTabScreen()
{
    // The tab passes itself as owner, the same identity it registered with, so a handle that
    // another tab has registered meanwhile is left in place.
    unregisterSellerSaveHandleLater(m_container, this);
}

// The code must match exactly, including case. An unknown code gives null.
QPushButton* SellerShipmentsTabScreen::stateCell(const QString& code) const
{
    for (const auto& [state, cell] : m_cells)
        if (state.code == code)
            return cell;
    return nullptr;
}

// The single way into m_value. The argument is taken by value, so passing m_value or m_baseline
// itself is fine. setChecked() emits toggled but not clicked, and the handlers listen to clicked,
// so redrawing here does not loop back. The address input is not updated; call refresh() as well
// when the address came from outside the field.
void SellerShipmentsTabScreen::emitValue(seller::ShipmentFormModel next)
{
    m_value = std::move(next);
    for (const auto& [state, cell] : m_cells)
        cell->setChecked(m_value.fulfillmentStateIds.contains(state.id));
    m_claim->setChecked(m_value.orderClaimPreferences);
    m_claim->setText(m_value.orderClaimPreferences ? QStringLiteral("YES") : QStringLiteral("NO"));
    settings_form::registerTabSaveHandle(&registerSellerSaveHandleLater, m_container, this);
}

void SellerShipmentsTabScreen::reseed()
{
    // Unsaved edits win: the new server state is ignored and the baseline stays as it was.
    if (!m_container || isDirty())
        return;
    const seller::ShipmentFormModel fresh = m_container->read(sellerSettingsProvider).state().shipments;
    // The provider holds more than shipments, so a notification may concern another tab's part.
    // Returning here avoids resetting the address input for nothing.
    if (fresh == m_baseline)
        return;
    // The baseline is replaced before emitValue(), so both copies already match when the save
    // handle is registered again.
    m_baseline = fresh;
    emitValue(fresh);
    refresh();
}

void SellerShipmentsTabScreen::refresh()
{
    if (!m_container)
        return;
    QPointer<SellerShipmentsTabScreen> self(this);
    for (const auto& [state, cell] : m_cells)
        cell->setChecked(m_value.fulfillmentStateIds.contains(state.id));
    m_claim->setChecked(m_value.orderClaimPreferences);
    m_claim->setText(m_value.orderClaimPreferences ? QStringLiteral("YES") : QStringLiteral("NO"));
    const FormErrors errors = m_container->read(sellerShipmentFormErrorsProvider).state();
    const QList<StateRef> states = m_container->read(refStatesProvider).state();
    AddressInputInputs address = settings_form::addressInputs(settings_form::toInputValue(m_value.address), QStringLiteral("Main Stocking Location"), states, errors);
    address.width = 560;
    // The handler lives in the address input and captures a guarded pointer, so a call that
    // arrives after the screen has gone does nothing.
    address.onChanged = [self](const AddressInputValue& v) {
        if (!self || !self->m_container)
            return;
        const CompanyAddressValue previous = self->m_value.address;
        seller::ShipmentFormModel next = self->m_value;
        // The states are read again at the time of the edit, so a list that arrived after
        // refresh() is used.
        next.address = sellerAddressFrom(v, previous, self->m_container->read(refStatesProvider).state());
        // Only the state and the ZIP code matter to this check. Changing 98101 to 98102 starts
        // one, while editing the street does not.
        const bool recheck = next.address.stateCode != previous.stateCode || next.address.zip != previous.zip;
        const CompanyAddressValue checked = next.address;
        self->emitValue(next);
        // Runs detached, after the edit is stored, so typing does not wait for the result. The
        // check gets its own copy of the address.
        if (recheck)
            launchDetached(QStringLiteral("SellerShipmentsTab.stateZip"),
                           self->m_container->read(sellerSettingsProvider).validateShipmentStateZip(checked));
    };
    m_address->setInputs(address);
}

QCoro::Task<bool> SellerShipmentsTabScreen::save()
{
    if (!m_container)
        co_return false;
    QPointer<SellerShipmentsTabScreen> self(this);
    // A local copy, because m_container belongs to the screen and cannot be read if the screen is
    // destroyed during the await.
    QPointer<ProviderContainer> container = m_container;
    const bool ok = co_await container->read(sellerSettingsProvider).saveShipment(m_value);
    // If the screen or container went away while saving, the result is still reported but no
    // member is touched.
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The new baseline is read back from the provider instead of taken from m_value, so any
        // difference in what was stored reaches the working copy.
        m_baseline = container->read(sellerSettingsProvider).state().shipments;
        emitValue(m_baseline);
    } else if (container->read(sellerShipmentFormErrorsProvider).state().isEmpty()) {
        co_await showSellerSaveError(self.data(), container);
    }
    co_return ok;
}

} // namespace ferrolyn
