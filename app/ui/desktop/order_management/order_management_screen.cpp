/*
 * Passes each hand-off through the same steps: take it, resolve its PO number to an order id, and
 * select that order through selectOrderManagementOrder. An arrival goes further, refetching the
 * list if the order is missing, pausing, and then opening a seller or a buyer card in m_layer. The
 * handlers are detached coroutines, so the screen or the container can disappear at a suspension;
 * a lifetime guard and a QPointer are tested before either is used again. The card's buttons come
 * back through closeConfirmed, submitRating and the router.
 */
#include "ui/desktop/order_management/order_management_screen.h"

#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/order_management_arrival.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/services/order_management_ratings_service.h"
#include "features/onboarding/onboard_source_survey.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/seller_orders/seller_arrival_confirmed.h"

#include <QProcessEnvironment>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

namespace om_screen_detail {

constexpr auto kPoResolveWait = std::chrono::milliseconds(3000);
// Counted from the moment the order has been looked up and selected, so the time of the lookup and
// of any refetch comes on top of it.
constexpr int kConfirmedDelayMs = 1000;

// The marketplace's purchase-order mailbox (a build setting; FERROLYN_PO_MAILBOX overrides it).
QString purchaseOrderMailbox()
{
    // An unset variable and one set to nothing both read as empty here, so either gives the
    // built-in mailbox.
    const QString fromEnv = qEnvironmentVariable("FERROLYN_PO_MAILBOX");
    return fromEnv.isEmpty() ? QStringLiteral("po@mardex.com") : fromEnv;
}

// Gives a null string when the key is absent or holds something other than text, such as JSON
// null. Both tests are needed before the conversion, which throws on a value of another type.
QString textOf(const Json& row, const char* key)
{
    if (!row.contains(key) || !row[key].is_string())
        return QString();
    return QString::fromStdString(row[key].get<std::string>());
}

} // namespace om_screen_detail

namespace oms = om_screen_detail;

OrderManagementScreen::OrderManagementScreen(ProviderContainer& container, AppRouter& router, QWidget* leftPanel,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router)
{
    setObjectName(QStringLiteral("orderManagementScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new OrderManagementView(container, leftPanel, this);
    column->addWidget(m_view);

    // A mail link that arrives while the screen is open selects its order here.
    m_pendingWatch = container.read(pendingOpenPoProvider).listen([this](const auto&, const auto& next) {
        if (next)
            launchDetached(QStringLiteral("order management pending PO"), handlePendingOpenPo());
    });
    // The hand-offs are consumed after the first frame.
    QTimer::singleShot(0, this, [this] {
        // The two are started side by side and neither waits for the other. With this as the
        // timer's context, a screen destroyed before the event loop gets here drops the call.
        launchDetached(QStringLiteral("order management pending PO"), handlePendingOpenPo());
        launchDetached(QStringLiteral("order management arrival"), handleArrival());
    });
}

OrderManagementScreen::~OrderManagementScreen()
{
    // m_layer is a QPointer, so a layer that was already deleted reads as null.
    if (m_layer)
        m_layer->dismiss();
}

QCoro::Task<void> OrderManagementScreen::handlePendingOpenPo()
{
    // Taken before the first suspension, because afterwards even reading a member would need a
    // living screen.
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> po = m_container.read(pendingOpenPoProvider).take();
    if (!po || po->isEmpty())
        co_return;
    // Kept in the coroutine's own frame, so it can be tested after the wait without going through
    // this.
    QPointer<ProviderContainer> c(&m_container);
    const std::optional<QString> id =
        co_await m_container.read(selectedOrderManagementIdProvider).resolveIdForPoNumber(*po, oms::kPoResolveWait);
    // A PO number no order carries ends here without a message.
    if (!id || !alive || !c)
        co_return;
    co_await selectOrderManagementOrder(*c, *id);
}

// Runs from the hand-off to the card: resolve the id, refetch once if it is unknown, select the
// order or else the first row, wait, then open the card for the user's role. The tests after the
// waits end it quietly when the screen or the container has gone.
QCoro::Task<void> OrderManagementScreen::handleArrival()
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<OrderManagementArrival> arrival = m_container.read(orderManagementArrivalProvider).take();
    if (!arrival)
        co_return;
    // The last claim's reply belongs to this arrival alone.
    const std::optional<SellerClaimConfirmation> claim = m_container.read(lastClaimConfirmationProvider).state();
    // Cleared only after the copy above was made; the copy lives in the coroutine frame until the
    // seller's card is built.
    m_container.read(lastClaimConfirmationProvider).clear();
    QPointer<ProviderContainer> c(&m_container);
    const auto& user = m_container.read(currentUserProvider).state();
    // Reduced to a plain bool before the first wait, so the later steps don't depend on the
    // referenced user state staying as it was.
    const bool isSeller = user && user->isSeller();
    const QString poNumber = arrival->poNumber;
    std::optional<QString> matchedJob;
    std::optional<QString> id =
        co_await m_container.read(selectedOrderManagementIdProvider).resolveIdForPoNumber(poNumber, oms::kPoResolveWait);
    if (!alive || !c)
        co_return;
    auto& rows = c->read(orderManagementRawOrdersProvider);
    if (!id && rows.rows()) {
        // The new order's live upsert can be lost (a realtime re-join, a
        // slow socket): the list is fetched once more before falling back.
        qCInfo(lcApp).noquote() << QStringLiteral("[OrderManagementArrival] order not listed yet, re-fetching the list");
        co_await rows.refreshQuietly();
        if (!alive || !c)
            co_return;
        // This lookup doesn't wait: a PO number still absent from the refetched list leaves id
        // empty and leads to the first-row fallback below.
        id = c->read(selectedOrderManagementIdProvider).idForPoNumberNow(poNumber);
    }
    if (id) {
        co_await selectOrderManagementOrder(*c, *id);
        if (!alive || !c)
            co_return;
        // The list is read again here because the refetch and the selection may have suspended in
        // between.
        if (const auto list = rows.rows()) {
            const char* key = isSeller ? "seller_po_number" : "buyer_po_number";
            for (const OrderRow& row : *list) {
                // List entries can be null, hence the test before the dereference. A matching row
                // without a job text still sets matchedJob, to an empty string, which the label
                // below tells apart from no match.
                if (row && oms::textOf(*row, key) == poNumber) {
                    matchedJob = oms::textOf(*row, "buyer_internal_po");
                    break;
                }
            }
        }
    } else if (const auto list = rows.rows(); list && !list->empty() && list->front()) {
        // With the arrival's own order unresolved, the first listed one is selected. matchedJob
        // stays unset, so the card names only the PO number.
        co_await selectOrderManagementOrder(*c, orderRowIdText(*list->front()));
    }
    if (!alive || !c)
        co_return;
    co_await c->read(schedulerProvider).sleep(oms::kConfirmedDelayMs);
    // Leaving the screen during the wait shows nothing.
    if (!alive || !c || !isVisible())
        co_return;
    if (isSeller) {
        // Read afresh, since the user state may have changed during the waits above.
        const auto& seller = c->read(currentUserProvider).state();
        SellerArrivalConfirmedActions actions;
        // Only the close action asks the survey; claiming another order does not.
        actions.onClose = [this] {
            closeConfirmed();
            triggerSurveyAfterPurchase(m_container);
        };
        // poNumber is captured by value because this coroutine ends while the card is still open.
        actions.onFeedback = [this, poNumber](bool thumbsUp) { submitRating(poNumber, thumbsUp); };
        actions.onClaimAnother = [this] {
            closeConfirmed();
            m_router.go(QStringLiteral("/claim-order"));
        };
        auto* card = sellerArrivalConfirmedDialog(
            sellerArrivalConfirmedTexts(claim, *arrival, matchedJob, seller ? seller->emailId : QString(),
                                        c->read(clientConfigProvider).state().id == QLatin1String("zdx")),
            std::move(actions));
        m_layer = new OrderConfirmedLayer(this, card);
        m_layer->open();
        co_return;
    }
    // With PO 1001, a job of "J-12" gives "J-12 (1001)", an empty job gives "1001 (1001)" and no
    // matched row gives "1001".
    const QString label = matchedJob
        ? (matchedJob->isEmpty() ? poNumber : *matchedJob) + QStringLiteral(" (") + poNumber + QStringLiteral(")")
        : poNumber;
    showBuyerConfirmed(poNumber, label);
}

// poLabel is only for display; the ratings are sent under the bare poNumber, which the callbacks
// copy because they outlive this call.
void OrderManagementScreen::showBuyerConfirmed(const QString& poNumber, const QString& poLabel)
{
    const auto& user = m_container.read(currentUserProvider).state();
    const ClientConfig config = m_container.read(clientConfigProvider).state();
    BuyerOrderConfirmedInputs in;
    in.poLabel = poLabel;
    in.email = user ? user->emailId : QString();
    in.isZdx = config.id == QLatin1String("zdx");
    in.tenantName = config.name;
    in.poMailbox = oms::purchaseOrderMailbox();
    // Only the close action asks the survey; a new purchase order does not.
    in.onClose = [this] {
        closeConfirmed();
        triggerSurveyAfterPurchase(m_container);
    };
    in.onThumbsUp = [this, poNumber] { submitRating(poNumber, true); };
    in.onThumbsDown = [this, poNumber] { submitRating(poNumber, false); };
    in.onCreateAnotherPo = [this] {
        closeConfirmed();
        m_router.go(QStringLiteral("/create-po"));
    };
    auto* card = new BuyerOrderConfirmedDialog(std::move(in));
    m_layer = new OrderConfirmedLayer(this, card);
    m_layer->open();
}

void OrderManagementScreen::closeConfirmed()
{
    if (m_layer)
        m_layer->dismiss();
}

void OrderManagementScreen::submitRating(const QString& poNumber, bool thumbsUp)
{
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine frame. Captures would live in run, which is destroyed on return while the request
    // may still be pending. It doesn't touch the screen either, so a rating goes on after the
    // screen closes.
    auto run = [](QPointer<ProviderContainer> c, QString po, bool up) -> QCoro::Task<void> {
        if (!c)
            co_return;
        try {
            OrderManagementRatingsService service(c->read(apiClientProvider));
            co_await service.submitRating(po, up);
        } catch (const std::exception& e) {
            // A failed rating is only logged; the card isn't told.
            qCWarning(lcApp).noquote() << "[OrderManagementScreen] rating submit failed: " + QString::fromUtf8(e.what());
        }
    };
    launchDetached(QStringLiteral("order rating"), run(QPointer<ProviderContainer>(&m_container), poNumber, thumbsUp));
}

QWidget* createOrderManagementScreen(ProviderContainer& container, AppRouter& router)
{
    // No left panel is passed, so the view builds its own order list.
    return new OrderManagementScreen(container, router);
}

} // namespace ferrolyn
