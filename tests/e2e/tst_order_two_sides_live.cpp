// Both sides of a claimed order against the real local backend: the app,
// signed in as the demo seller, answers the buyer's delivery-date request on
// its trail (staged, then sent with the ledger's SUBMIT); the buyer (a second
// client over HTTP) reads the answer back. The buyer then asks to cancel the
// order: the seller's screen shows the request live, the seller accepts with
// a restocking fee; the buyer counters the fee and the seller's card follows
// live again. Screenshots at 1366 and 1920.

#include "app.h"
#include "app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_dialog.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/dev_backend_process.h"
#include "support/log_capture.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

constexpr int kSlow = 30000;
const QString kBuyer = QStringLiteral("buyer@demo.ferrolyn.test");
const QString kSeller = QStringLiteral("seller@demo.ferrolyn.test");
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

QString textOf(const Json& object, const char* key)
{
    return object.is_object() ? jsonToText(object.value(key, Json())) : QString();
}

// The buyer as a plain HTTP client of the backend's functions.
class BuyerPeer {
public:
    BuyerPeer(QUrl base, QString key) : m_http(std::move(base), std::move(key)) {}
    bool signIn() { return m_http.signIn(kBuyer, kPassword); }
    Json get(const QString& path) { return m_http.get(path).second; }
    int post(const QString& path, const Json& body) { return m_http.post(path, body).first; }

private:
    BackendHttpPeer m_http;
};

template <typename T>
T* visibleNamed(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    }
    return nullptr;
}

RestockingFeeDialogContent* openFeeDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* layer = qobject_cast<OrderModalLayer*>(w); layer && layer->isVisible())
            if (auto* content = qobject_cast<RestockingFeeDialogContent*>(layer->content()))
                return content;
    return nullptr;
}

void click(QWidget* w)
{
    QVERIFY(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The last counter of an order-level trail in the buyer's detail row.
Json lastCounter(const Json& detail, const char* trail)
{
    const Json dispute = detail.value("order_level_dispute", Json());
    const Json counters = dispute.is_object() ? dispute.value(trail, Json()) : Json();
    return counters.is_array() && !counters.empty() ? counters.back() : Json();
}

} // namespace

class TstOrderTwoSidesLive : public QObject {
    Q_OBJECT
    std::unique_ptr<LogCapture> m_log; // made before the app, after the test runner's own handler
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BuyerPeer> m_buyer;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QString m_orderId;
    QString m_buyerPo;

    ProviderContainer& container() const { return m_root->container(); }
    bool subscribedToUserTopic() const
    {
        for (const QString& line : m_log->lines())
            if (line.contains(QLatin1String("subscribe(user:ferrolyn:")) && line.contains(QLatin1String("-> SUBSCRIBED")))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>();
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        m_buyer = std::make_unique<BuyerPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn());
        // The seeded claimed order whose date change waits for the seller.
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders"))) {
            if (textOf(row, "buyer_internal_po") == QLatin1String("Date change pending")) {
                m_orderId = textOf(row, "id");
                m_buyerPo = textOf(row, "buyer_po_number");
            }
        }
        QVERIFY2(!m_orderId.isEmpty(), "the seed has no \"Date change pending\" order");
        // A seller lands on the offers of "/preview-order".
        QVERIFY(submitLoginForm(m_window.get(), kSeller, kPassword, kSlow));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/preview-order"), kSlow);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(300);
        m_buyer.reset();
        m_backend.reset();
        m_log.reset();
    }

    void sellerAnswersTheDateAndTheBuyerSeesIt()
    {
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<OrderManagementView>(QString()) != nullptr, kSlow);
        runTask(selectOrderManagementOrder(container(), m_orderId), kSlow);
        OrderDisputeCounterTrail* trail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((trail = visibleNamed<OrderDisputeCounterTrail>(QStringLiteral("sellerDeliverByTrail"))) &&
                                     trail->acceptButton() && trail->acceptButton()->isActive(),
                                 kSlow);
        const QString asked = textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by"), "delivery_date");
        QVERIFY(!asked.isEmpty());
        click(trail->acceptButton());
        // Staged, not sent: the ledger offers the submit.
        SellerOrderManagementLedger* ledger = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ledger = visibleNamed<OrderManagementView>(QString())->sellerLedger()) &&
                                     ledger->submitButton() && ledger->submitButton()->isVisible(),
                                 kSlow);
        QCOMPARE(textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by"), "counter_status"),
                 QStringLiteral("PENDING"));
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_date_staged"));
        click(ledger->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(
            textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by"), "counter_status") ==
                QLatin1String("RESOLVED"),
            kSlow);
        const Json detail = m_buyer->get("buyer/orders/" + m_orderId);
        QCOMPARE(textOf(detail, "delivery_date").left(10), asked.left(10));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(sellerDisputeStagingProvider).state().isEmpty(), kSlow);
    }

    void cancellationRequestAndFeeFollowLive()
    {
        // The buyer asks to cancel once the seller's user topic is joined; the
        // seller's screen shows it without any action there.
        QTRY_VERIFY_WITH_TIMEOUT(subscribedToUserTopic(), 90000);
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)}, {"order_level", Json{{"is_order_canceled", 1}}}}),
                 200);
        OrderDisputeCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleNamed<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Accept Cancelation")),
                                 kSlow);
        QCOMPARE(card->view().heading, QStringLiteral("Buyer Requested To Cancel This Order"));
        click(card->button(QStringLiteral("Accept Cancelation")));
        RestockingFeeDialogContent* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = openFeeDialog()) != nullptr, kSlow);
        dialog->amountField()->setFocus();
        QTest::keyClicks(dialog->amountField(), QStringLiteral("150"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canSubmit(), kSlow);
        click(dialog->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(
            textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "cancel_order"), "created_by") ==
                QLatin1String("SELLER"),
            kSlow);
        const Json proposed = lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "cancel_order");
        QCOMPARE(proposed.value("restocking_fee", Json()).get<double>(), 150.0);

        // The buyer counters 100; the seller's card shows the counter live.
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)},
                                    {"order_level", Json{{"is_order_canceled", 1},
                                                         {"action", "counter"},
                                                         {"counter_id", proposed.value("counter_id", Json())},
                                                         {"restocking_fee", 100}}}}),
                 200);
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleNamed<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"))) &&
                                     card->view().message.startsWith(QStringLiteral("The buyer has countered")) &&
                                     card->view().messageEmphasis.contains(QStringLiteral("100")),
                                 kSlow);
        QVERIFY(card->button(QStringLiteral("Accept")));
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_fee_countered"));
    }
};

QTEST_MAIN(TstOrderTwoSidesLive)
#include "tst_order_two_sides_live.moc"
