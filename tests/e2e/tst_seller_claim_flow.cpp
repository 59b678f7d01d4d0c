// Seller claiming against the real local backend: the app signed in as one
// seller, a second seller of the same tenant and the buyer as plain HTTP
// clients. A buyer's checkout reaches the seller's offers live; a claim in
// the app lands in order management with the claimed order selected and the
// seller's confirmation, and the other seller's claim of it conflicts; when
// both claim one order at once exactly one wins, and the app shows its side
// of the outcome ("YOU JUST MISSED IT!" when it lost). Also: the claim badge,
// remove and restore, a claim e-mail link, a pending offer turning claimable
// live, and the other seller signed in to
// the app with their own badge list and the address-and-phone gate.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "core/navigation/deep_link_listener.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/seller_orders/viewed_orders_badge.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/seller_orders/claim_dialogs.h"
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"
#include "support/seller_gate_driving.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"
#include "ui/desktop/seller_orders/preview_order_list.h"
#include "ui/desktop/seller_orders/preview_order_row.h"
#include "ui/desktop/seller_orders/seller_view.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/log_capture.h"
#include "support/seller_offer_rows.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The app's seller: complete company address and phone, so no gate stands before the terms.
const QString kAppSeller = QStringLiteral("seller2@demo.ferrolyn.test");
const QString kOtherSeller = QStringLiteral("seller@demo.ferrolyn.test");

// Another client of the backend: password sign-in, then function calls with its token.
class SellerFlowClient {
public:
    SellerFlowClient(QString base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}

    bool signIn(const QString& email)
    {
        QNetworkReply* reply = start("POST", m_base + QStringLiteral("/auth/v1/token?grant_type=password"),
                                     Json{{"email", toStd(email)}, {"password", toStd(kDemoPassword)}});
        const auto [status, body] = finish(reply);
        m_token = status == 200 ? jsonToText(body.value("access_token", Json())) : QString();
        return !m_token.isEmpty();
    }
    // A function call left running; `finish` waits for it.
    QNetworkReply* start(const QByteArray& verb, const QString& url, const Json& body)
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        return m_net.sendCustomRequest(request, verb, dumpJson(body));
    }
    QNetworkReply* startCall(const QByteArray& verb, const QString& path, const Json& body = nullptr)
    {
        return start(verb, m_base + QStringLiteral("/functions/v1/") + path, body);
    }
    static std::pair<int, QByteArray> finishRaw(QNetworkReply* reply)
    {
        if (!reply->isFinished()) {
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(kSlowStepMs);
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return {status, body};
    }
    static std::pair<int, Json> finish(QNetworkReply* reply)
    {
        const auto [status, body] = finishRaw(reply);
        return {status, tryParseJson(body).value_or(Json())};
    }
    std::pair<int, Json> call(const QByteArray& verb, const QString& path, const Json& body = nullptr)
    {
        return finish(startCall(verb, path, body));
    }

private:
    QNetworkAccessManager m_net;
    QString m_base;
    QString m_key;
    QString m_token;
};

Json checkoutBody()
{
    Json body = Json::parse(R"({"internal_po_number":"Live offer","delivery_date":"3/10/27","payment_method":"ach_credit",
        "freight_term":"Delivered","shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,
        "city":"Indianapolis","zip":"46204","address_nickname":null,"delivery_address_id":null,"state_id":null},
        "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                       "description":"Flat bar","domestic_material_only":false,"product_tag":"","line_status":"",
                       "product_tag_mapping_id":"","reference_product_id":"","total_weight":null,
                       "actual_total_weight":null}],
        "draft_id":null,"user_resale_cert_uuid":null,"checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "delivery_date_offset":null,"order_type":"PO"})");
    return body;
}

} // namespace

class TestSellerClaimFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>();
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        m_other = std::make_unique<SellerFlowClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        m_buyer = std::make_unique<SellerFlowClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(m_other->signIn(kOtherSeller));
        QVERIFY(m_buyer->signIn(kDemoBuyer));

        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp(QSize(1366, 800));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(submitLoginForm(m_window.get(), kAppSeller, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/preview-order"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(offers().hasData() && !offers().orders.empty(), kSlowStepMs);
        // The claim topic is joined after the first load; what it carries from then on reaches the list.
        QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral("subscribe(po-claims:ferrolyn) -> SUBSCRIBED")), kSlowStepMs);
        // So is the user's own topic, which brings the claimed order into order management.
        QTRY_VERIFY_WITH_TIMEOUT(userTopicJoined(), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(300);
        m_other.reset();
        m_buyer.reset();
        m_backend.reset();
    }

    void aCheckoutReachesTheSellerLive()
    {
        // The buyer's saved address supplies the state of the delivery address.
        const auto [listed, addresses] = m_buyer->call("GET", QStringLiteral("buyer/delivery-address"));
        QCOMPARE(listed, 200);
        QVERIFY(addresses.is_array() && !addresses.empty());
        Json body = checkoutBody();
        for (const char* key : {"line1", "city", "zip", "state_id"})
            body["shipping_details"][key] = addresses[0].value(key, Json());
        body["shipping_details"]["delivery_address_id"] = addresses[0].value("id", Json());
        const auto [status, text] = SellerFlowClient::finishRaw(m_buyer->startCall("POST", QStringLiteral("orders/buyer/checkout"), body));
        QCOMPARE(status, 200);
        const QString po = QString::fromUtf8(text);
        // No reload: the claim topic brings it, pending, into the preview list.
        QTRY_VERIFY_WITH_TIMEOUT(offerNamed(po) && offerNamed(po)->isPending(), kSlowStepMs);
        SellerView* preview = visibleSellerView(SellerOrderMode::preview);
        QVERIFY(preview);
        const QString id = offerNamed(po)->id;
        QTRY_VERIFY_WITH_TIMEOUT(offerRowOnScreen(preview, id), kSlowStepMs);
        shoot(QStringLiteral("preview-live-offer"));
    }

    // The claim badge counts the claimable orders not yet seen; opening the claim list sees them all.
    void theClaimBadgeFallsOnceTheClaimListIsSeen()
    {
        QTRY_VERIFY_WITH_TIMEOUT(container().read(viewedOrdersBadgeProvider).state().hydrated, kSlowStepMs);
        QVERIFY2(badges().claim > 0, "the seed offers claimable orders this seller has not seen");
        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::claim), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(badges().claim, 0, kSlowStepMs);
        // Saved on the backend under this seller only.
        runTask(container().read(viewedOrdersBadgeProvider).idle(), kSlowStepMs);
        const QStringList mine = container().read(viewedOrdersBadgeProvider).state().viewed;
        QVERIFY(mine.contains(claimable(0).buyerPoNumber));
        QVERIFY(m_log->contains(QStringLiteral("POST notifications/ui-event-data (viewedOrdersListForBadgeCount: %1 ids)")
                                    .arg(mine.size())));
        QVERIFY(!viewedOnBackend(*m_other).contains(claimable(0).buyerPoNumber));
    }

    void aClaimLandsInOrderManagementAndTheOtherSellerMissesIt()
    {
        const SellerOrder order = claimable(0);
        OrderConfirmationDialog* terms = nullptr;
        openTerms(order, terms);
        QVERIFY(terms);
        shoot(QStringLiteral("claim-terms"));
        QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/order-management"), kSlowStepMs);
        // The claimed order is selected and the seller's confirmation follows.
        QTRY_VERIFY_WITH_TIMEOUT(confirmedCard(), kSlowStepMs);
        auto selectedRow = [this] {
            const std::optional<QString> selected = container().read(selectedOrderManagementIdProvider).state();
            const Json row = selected ? orderRowWithId(*selected) : Json();
            return row.is_object() ? row : Json::object();
        };
        QTRY_COMPARE_WITH_TIMEOUT(jsonToText(selectedRow().value("buyer_po_number", Json())), order.buyerPoNumber, kSlowStepMs);
        const QString sellerPo = jsonToText(selectedRow().value("seller_po_number", Json()));
        QVERIFY(!sellerPo.isEmpty());
        QVERIFY2(confirmedCard()->shownTexts().join('|').contains(sellerPo), qPrintable(confirmedCard()->shownTexts().join('|')));
        shoot(QStringLiteral("order-confirmed"));
        // The buyer's order now names the seller who claimed it.
        const auto [buyerStatus, buyerOrders] = m_buyer->call("GET", QStringLiteral("buyer/orders"));
        QCOMPARE(buyerStatus, 200);
        Json mine = Json::object();
        for (const Json& row : buyerOrders)
            if (jsonToText(row.value("buyer_po_number", Json())) == order.buyerPoNumber)
                mine = row;
        QCOMPARE(jsonToText(mine.value("seller_po_number", Json())), sellerPo);
        QVERIFY(!jsonToText(mine.value("seller_company_name", Json())).isEmpty());
        // The other seller is too late.
        QCOMPARE(m_other->call("POST", QStringLiteral("orders/seller/claim"), Json{{"buyer_po_number", toStd(order.buyerPoNumber)}}).first,
                 409);
        QTest::mouseClick(confirmedCard()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!confirmedCard(), kSlowStepMs);
    }

    // Both sellers accept one order at once: one winner, and the app shows its side.
    void bothSellersAtOnceHaveExactlyOneWinner()
    {
        const SellerOrder order = claimable(0);
        OrderConfirmationDialog* terms = nullptr;
        openTerms(order, terms);
        QVERIFY(terms);
        QNetworkReply* other =
            m_other->startCall("POST", QStringLiteral("orders/seller/claim"), Json{{"buyer_po_number", toStd(order.buyerPoNumber)}});
        QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
        const int otherStatus = SellerFlowClient::finish(other).first;
        QTRY_VERIFY_WITH_TIMEOUT(router().location() == QLatin1String("/order-management") || justMissed(), kSlowStepMs);
        const bool appWon = router().location() == QLatin1String("/order-management");
        QCOMPARE(otherStatus, appWon ? 409 : 200);
        if (appWon) {
            QTRY_VERIFY_WITH_TIMEOUT(confirmedCard(), kSlowStepMs);
            QTest::mouseClick(confirmedCard()->closeButton(), Qt::LeftButton);
            return;
        }
        QVERIFY(justMissed()->isVisible());
        shoot(QStringLiteral("just-missed"));
        QVERIFY(!offerNamed(order.buyerPoNumber));
        QTest::mouseClick(justMissed()->claimAnotherButton(), Qt::LeftButton);
        QTRY_VERIFY(!justMissed());
        QVERIFY(!container().read(selectedSellerOrderIdProvider).state());
    }

    // Removed from the claim list by its row's cross, listed under the removed orders, and brought
    // back by the row's restore arrow. The other seller still sees it offered.
    void anOrderIsRemovedAndRestored()
    {
        const SellerOrder order = claimable(0);
        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::claim), kSlowStepMs);
        QPointer<SellerView> claimView = visibleSellerView(SellerOrderMode::claim);
        PreviewOrderRow* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(claimView && (row = offerRowOnScreen(claimView, order.id)) != nullptr, kSlowStepMs);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->removeIconRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(offerNamed(order.buyerPoNumber) && offerNamed(order.buyerPoNumber)->isOrderHidden, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(claimView && !listed(claimView, order.id), kSlowStepMs);
        QCOMPARE(offeredToOther(order.buyerPoNumber).value("is_order_hidden", Json(true)), Json(false));

        router().go(QStringLiteral("/delete-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::delete_), kSlowStepMs);
        QPointer<SellerView> removedView = visibleSellerView(SellerOrderMode::delete_);
        QTRY_VERIFY_WITH_TIMEOUT(removedView && (row = offerRowOnScreen(removedView, order.id)) != nullptr, kSlowStepMs);
        shoot(QStringLiteral("removed-orders"));
        QTest::mouseClick(row, Qt::LeftButton, {}, row->restoreIconRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(offerNamed(order.buyerPoNumber) && !offerNamed(order.buyerPoNumber)->isOrderHidden, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(removedView && !listed(removedView, order.id), kSlowStepMs);

        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::claim), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(listed(visibleSellerView(SellerOrderMode::claim), order.id), kSlowStepMs);
    }

    // The link of a claim e-mail, as the operating system hands it to the app, opens the claim
    // list with that order selected.
    void aClaimMailLinkOpensTheOrder()
    {
        const SellerOrder order = claimable(1);
        router().go(QStringLiteral("/preview-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::preview), kSlowStepMs);
        const QString scheme = container().read(deepLinkIntakeProvider).scheme;
        receiveDeepLink(container(), scheme + QStringLiteral("://mail/claim-order/") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(order.buyerPoNumber)));
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/claim-order"), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(selectedSellerOrderIdProvider).state(), std::optional<QString>(order.id), kSlowStepMs);
        QPointer<SellerView> view = visibleSellerView(SellerOrderMode::claim);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->actionButton()->isEnabled(), kSlowStepMs);
    }

    // The backend's timer turns the seed's first pending offer claimable about a minute after it
    // started: the app hears it on the claim topic and the order leaves the preview list for the
    // claim list. It was seen while pending, so the claim badge does not count it.
    void aPendingOrderTurnsClaimableLive()
    {
        std::optional<SellerOrder> first;
        for (const SellerOrder& o : offers().orders)
            if (o.isPending() && (!first || o.availabilityBasisDate() < first->availabilityBasisDate()))
                first = o;
        QVERIFY(first);
        router().go(QStringLiteral("/preview-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::preview), kSlowStepMs);
        QPointer<SellerView> preview = visibleSellerView(SellerOrderMode::preview);
        QTRY_VERIFY_WITH_TIMEOUT(listed(preview, first->id), kSlowStepMs);
        const int unseen = badges().claim;
        QTRY_VERIFY_WITH_TIMEOUT(offerNamed(first->buyerPoNumber) && offerNamed(first->buyerPoNumber)->isReadyToClaim(),
                                 3 * kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(preview && !listed(preview, first->id), kSlowStepMs);
        QVERIFY(container().read(viewedOrdersBadgeProvider).state().viewed.contains(first->buyerPoNumber));
        QCOMPARE(badges().claim, unseen);
        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(listed(visibleSellerView(SellerOrderMode::claim), first->id), kSlowStepMs);
    }

    // Signed in as the other seller the badge counts that seller's own unseen orders, not the
    // list of the seller before; that seller lacks a company address and phone, so selecting an
    // order asks for them first.
    void theOtherSellerHasTheirOwnBadgesAndTheGate()
    {
        runTask(container().read(viewedOrdersBadgeProvider).idle(), kSlowStepMs);
        const QStringList before = container().read(viewedOrdersBadgeProvider).state().viewed;
        QVERIFY(!before.isEmpty());
        runTask(performUserLogout(container(), router().location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(container().read(viewedOrdersBadgeProvider).state().viewed.isEmpty());
        QVERIFY(submitLoginForm(m_window.get(), kOtherSeller, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/preview-order"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(offers().hasData() && !offers().orders.empty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(viewedOrdersBadgeProvider).state().hydrated, kSlowStepMs);
        // While on the preview list the app saves only pending orders as seen: a claimable one in the
        // list is the backend's own for this seller, never one the seller before had seen.
        const QStringList theirs = viewedOnBackend(*m_other);
        const QStringList viewed = container().read(viewedOrdersBadgeProvider).state().viewed;
        for (const SellerOrder& o : offers().orders)
            if (o.isReadyToClaim() && before.contains(o.buyerPoNumber))
                QVERIFY2(!viewed.contains(o.buyerPoNumber) || theirs.contains(o.buyerPoNumber), qPrintable(o.buyerPoNumber));
        QVERIFY2(badges().claim > 0, "this seller has not seen the claim list");

        const SellerOrder order = claimable(0);
        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::claim), kSlowStepMs);
        QPointer<SellerView> view = visibleSellerView(SellerOrderMode::claim);
        QTRY_COMPARE_WITH_TIMEOUT(badges().claim, 0, kSlowStepMs);
        PreviewOrderRow* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(view && (row = offerRowOnScreen(view, order.id)) != nullptr, kSlowStepMs);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() - 10));
        QTRY_VERIFY_WITH_TIMEOUT(view && view->gateDialog() && view->gateDialog()->isVisible(), kSlowStepMs);
        shoot(QStringLiteral("onboarding-gate"));

        // The seller fills the address and phone; saved, the claim goes on to the terms.
        QPointer<SellerOnboardingGateDialog> gate = view->gateDialog();
        // The address editor works with focus: the window takes it first.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(fillSellerGate(gate, {QStringLiteral("77 Mill Road"), QStringLiteral("Gary"), QStringLiteral("IN"),
                                      QStringLiteral("46402"), QStringLiteral("2195550142")},
                               kSlowStepMs));
        QCOMPARE(gate->phone()->text(), QStringLiteral("219-555-0142"));
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!gate || !gate->isVisible(), kSlowStepMs);
        QVERIFY2(view, "the claim screen was built again while the gate saved");
        QTRY_VERIFY_WITH_TIMEOUT(view && view->confirmationDialog() && view->confirmationDialog()->isVisible(), kSlowStepMs);
        QPointer<OrderConfirmationDialog> terms = view->confirmationDialog();
        QTest::mouseClick(terms->agreementRow(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(terms && terms->acceptButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/order-management"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(confirmedCard(), kSlowStepMs);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    const SellerOrdersState& offers() const { return container().read(sellerOrdersProvider).state(); }
    SellerBadgeCounts badges() const { return container().read(sellerBadgeCountsProvider).state(); }
    // The viewed list the backend keeps for the client's seller.
    static QStringList viewedOnBackend(SellerFlowClient& client)
    {
        const auto [status, body] = client.call("GET", QStringLiteral("notifications/ui-event-data"));
        QStringList list;
        if (status != 200)
            return list;
        const Json saved = tryParseJson(jsonToText(body.value("viewedOrdersListForBadgeCount", Json())).toUtf8())
                               .value_or(Json::array());
        if (saved.is_array())
            for (const Json& po : saved)
                list << jsonToText(po);
        return list;
    }
    // The offer as the backend lists it to the other seller.
    Json offeredToOther(const QString& po) const
    {
        const auto [status, list] = m_other->call("GET", QStringLiteral("orders/seller/available"));
        if (status == 200 && list.is_array())
            for (const Json& o : list)
                if (jsonToText(o.value("buyer_po_number", Json())) == po)
                    return o;
        return Json::object();
    }
    static bool listed(SellerView* view, const QString& id)
    {
        if (!view)
            return false;
        for (SellerOrderRowsView* g : {view->list()->filteredGroup(), view->list()->allGroup()})
            for (const PreviewOrder& o : g->orders())
                if (o.id == id)
                    return true;
        return false;
    }

    bool userTopicJoined() const
    {
        for (const QString& line : m_log->lines())
            if (line.contains(QLatin1String("subscribe(user:ferrolyn:")) && line.contains(QLatin1String("-> SUBSCRIBED")))
                return true;
        return false;
    }
    std::optional<SellerOrder> offerNamed(const QString& po) const
    {
        for (const SellerOrder& o : offers().orders)
            if (o.buyerPoNumber == po)
                return o;
        return std::nullopt;
    }
    SellerOrder claimable(int skip) const
    {
        for (const SellerOrder& o : offers().orders)
            if (o.isReadyToClaim() && !o.isOrderHidden && skip-- == 0)
                return o;
        throw std::runtime_error("no claimable offer");
    }
    SellerView* visibleSellerView(SellerOrderMode mode) const
    {
        for (SellerView* v : m_window->findChildren<SellerView*>())
            if (v->mode() == mode && v->isVisible())
                return v;
        return nullptr;
    }
    // The claim screen with `order` chosen by a click on its row, ACCEPT ORDER pressed and the terms ticked.
    void openTerms(const SellerOrder& order, OrderConfirmationDialog*& terms)
    {
        terms = nullptr;
        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleSellerView(SellerOrderMode::claim), kSlowStepMs);
        // Held weakly: a screen that is built again while the test waits must fail here, not be used freed.
        QPointer<SellerView> view = visibleSellerView(SellerOrderMode::claim);
        PreviewOrderRow* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(view && (row = offerRowOnScreen(view, order.id)) != nullptr, kSlowStepMs);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() - 10));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(selectedSellerOrderIdProvider).state(), std::optional<QString>(order.id), kSlowStepMs);
        QVERIFY2(view, "the claim screen was built again after the order was selected");
        QTRY_VERIFY_WITH_TIMEOUT(view && view->actionButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(view->actionButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->confirmationDialog(), kSlowStepMs);
        QPointer<OrderConfirmationDialog> dialog = view->confirmationDialog();
        QTest::mouseClick(dialog->agreementRow(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog && dialog->acceptButton()->isEnabled(), kSlowStepMs);
        terms = dialog;
    }
    JustMissedItDialog* justMissed() const
    {
        SellerView* view = visibleSellerView(SellerOrderMode::claim);
        return view ? view->justMissedDialog() : nullptr;
    }
    OrderConfirmedDialog* confirmedCard() const
    {
        for (OrderManagementScreen* s : m_window->findChildren<OrderManagementScreen*>())
            if (s->confirmedLayer() && s->confirmedLayer()->isVisible())
                return qobject_cast<OrderConfirmedDialog*>(s->confirmedLayer()->card());
        return nullptr;
    }
    Json orderRowWithId(const QString& id) const
    {
        if (const auto rows = container().read(orderManagementRawOrdersProvider).rows())
            for (const OrderRow& row : *rows)
                if (row && jsonToText(row->value("id", Json())) == id)
                    return *row;
        return nullptr;
    }
    void shoot(const QString& name) { saveWindowShots(m_window.get(), name); }

    std::unique_ptr<LogCapture> m_log; // made in initTestCase, after the test runner's own log handler
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<SellerFlowClient> m_other;
    std::unique_ptr<SellerFlowClient> m_buyer;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestSellerClaimFlow)
#include "tst_seller_claim_flow.moc"
