// Notifications raised by what the parties do, end to end: the app against
// the real local backend, desktop notifications going to a notification
// service of our own on a private session bus. Signed in as the demo buyer,
// the app places an order through PLACE ORDER; a seller (a second client over
// HTTP) claims one of the buyer's offered orders and writes on its chat.
// Then, signed in as that seller, the app hears its own claim of another
// order and the buyer's chat message on it. Each notification reaches the
// bell and the desktop once.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/purchasing/order_screen.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/fake_notification_service.h"
#include "support/flow_waits.h"
#include "support/purchasing_drive.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace order_notices_e2e {

PrivateSessionBus* g_bus = nullptr;

QString textAt(const Json& row, const char* key)
{
    return jsonToText(row.value(key, Json()));
}

} // namespace order_notices_e2e

class TestOrderNotificationsLive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        using order_notices_e2e::g_bus;
        QVERIFY2(g_bus, "no private session bus (is dbus-daemon installed?)");
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(g_bus->address(), QStringLiteral("order-notices-service")));
        QVERIFY(m_serviceBus->isConnected());
        QVERIFY(m_serviceBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(m_serviceBus->registerService(QStringLiteral("org.freedesktop.Notifications")));
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        m_buyer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        m_seller = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn(kDemoBuyer, kDemoPassword));
        QVERIFY(m_seller->signIn(kDemoSeller, kDemoPassword));
        // Two of the buyer's orders the seller may claim now.
        QStringList mine;
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders")).second)
            mine << order_notices_e2e::textAt(row, "buyer_po_number");
        for (const Json& offer : m_seller->get(QStringLiteral("orders/seller/available")).second) {
            const QString po = order_notices_e2e::textAt(offer, "buyer_po_number");
            if (order_notices_e2e::textAt(offer, "claimed_by") == QLatin1String("READY_TO_CLAIM") && mine.contains(po))
                m_claimable << po;
        }
        QVERIFY2(m_claimable.size() >= 2, qPrintable(m_claimable.join(u',')));
    }

    void cleanupTestCase()
    {
        m_list.reset();
        m_window.reset();
        QTest::qWait(300);
        m_buyer.reset();
        m_seller.reset();
        m_backend.reset();
        if (m_serviceBus)
            m_serviceBus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // The buyer's own order, its claim by a seller and the seller's chat message.
    void theBuyerHearsThePlacedOrderItsClaimAndTheSellersMessage()
    {
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
        waitForTheUserTopic();
        m_service.calls.clear();

        const QString placed = placeOrderInTheApp();
        QVERIFY(!placed.isEmpty());
        QVERIFY2(m_backend->isRunning(), qPrintable(m_backend->output().right(6000)));
        expectOnce(QStringLiteral("Order placed"), placed);

        const QString claimed = m_claimable.at(0);
        const auto [status, reply] = m_seller->post(QStringLiteral("orders/seller/claim"),
                                                    Json{{"buyer_po_number", toStd(claimed)}});
        QCOMPARE(status, 200);
        expectOnce(QStringLiteral("Order claimed"), claimed);

        sendChat(*m_seller, claimed, QStringLiteral("Loading tomorrow at 7."));
        expectOnce(QStringLiteral("New chat message"), claimed);
        // Nothing else was raised on these orders.
        QTest::qWait(1000);
        QCOMPARE(shownFor(placed), 1);
        QCOMPARE(shownFor(claimed), 2);
        m_list.reset();
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

    // Signed in as the seller: its own claim (from another of its sessions) and the buyer's answer on the chat.
    void theClaimingSellerHearsItsClaimAndTheBuyersMessage()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(loginAuthProvider).state().sessionReady, kSlowStepMs);
        waitForTheUserTopic();
        // The login catch-up shows the seller's own recent rows first; count from here on.
        QTest::qWait(2000);
        m_service.calls.clear();

        const QString po = m_claimable.at(1);
        const auto [status, reply] = m_seller->post(QStringLiteral("orders/seller/claim"),
                                                    Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(status, 200);
        const QString sellerPo = order_notices_e2e::textAt(reply, "seller_po_number");
        QVERIFY(!sellerPo.isEmpty());
        expectOnce(QStringLiteral("Order claimed"), sellerPo);

        sendChat(*m_buyer, po, QStringLiteral("Can you deliver before noon?"));
        expectOnce(QStringLiteral("New chat message"), sellerPo);
        QTest::qWait(1000);
        QCOMPARE(shownFor(sellerPo), 2);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return container().read(appRouterProvider).location(); }

    // The bell's list, kept for the signed-in user as the shell keeps it.
    void waitForTheUserTopic()
    {
        m_list = container().watch(inAppNotificationListProvider);
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(notificationRealtimeFeedProvider).status() == RealtimeConnStatus::connected, kSlowStepMs);
        // The user topic is shared by several features: it joins again with
        // every wanted event a moment after the last one subscribed.
        QTest::qWait(2500);
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(notificationRealtimeFeedProvider).status() == RealtimeConnStatus::connected, kSlowStepMs);
    }

    // One bell row and one desktop notification titled `title` that name `po`.
    void expectOnce(const QString& title, const QString& po)
    {
        const auto rows = [&] {
            int n = 0;
            for (const InAppNotification& row : m_list->state().items)
                n += row.title == title && row.referenceId == std::optional<QString>(po) ? 1 : 0;
            return n;
        };
        const auto shown = [&] {
            int n = 0;
            for (const auto& call : m_service.calls)
                n += call.summary == title && call.body.contains(po) ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), 1, kSlowStepMs);
        QTest::qWait(500);
        QCOMPARE(rows(), 1);
        QCOMPARE(shown(), 1);
    }

    // Desktop notifications that name `po`.
    int shownFor(const QString& po) const
    {
        int n = 0;
        for (const auto& call : m_service.calls)
            n += call.body.contains(po) ? 1 : 0;
        return n;
    }

    static void sendChat(BackendHttpPeer& peer, const QString& po, const QString& text)
    {
        const auto [started, channel] = peer.post(QStringLiteral("chat/start-chat"), Json{{"reference_id", toStd(po)}});
        QCOMPARE(started, 200);
        const auto [sent, reply] = peer.post(QStringLiteral("chat/send-message"),
                                             Json{{"channel_id", channel.value("channel_id", Json())}, {"text", toStd(text)}});
        QCOMPARE(sent, 200);
    }

    OrderScreenView* purchasingView() const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
                return s->view();
        return nullptr;
    }

    // PLACE ORDER on a purchasing draft filled by keyboard; the new order's PO number.
    QString placeOrderInTheApp()
    {
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        if (!QTest::qWaitFor([this] { return purchasingView() != nullptr; }, kSlowStepMs))
            return {};
        OrderScreenView* purchasing = purchasingView();
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing,
                                                             QStringLiteral("Notified job"), QStringLiteral("50"), kSlowStepMs);
        if (!filled.isEmpty()) {
            qWarning().noquote() << filled;
            return {};
        }
        PoHeaderFormNotifier& form = container().read(headerFormProviderFor(PoMode::Purchase));
        if (form.state().paymentMethod != std::optional<QString>(kAchCredit))
            form.setPaymentMethod(kAchCredit);
        const auto ready = [&] {
            auto* place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton());
            return !container().read(editSavingProviderFor(PoMode::Purchase)).state()
                   && container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state() && place
                   && place->isVisible() && place->isActionEnabled();
        };
        if (!QTest::qWaitFor(ready, kSlowStepMs))
            return {};
        auto* place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton());
        QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        QString po;
        QTest::qWaitFor(
            [&] {
                for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders")).second)
                    if (order_notices_e2e::textAt(row, "buyer_internal_po") == QLatin1String("Notified job"))
                        po = order_notices_e2e::textAt(row, "buyer_po_number");
                return !po.isEmpty();
            },
            kSlowStepMs);
        return po;
    }

    FakeNotificationService m_service;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BackendHttpPeer> m_buyer;
    std::unique_ptr<BackendHttpPeer> m_seller;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QStringList m_claimable;
    ProviderSubscription<InAppNotificationListNotifier> m_list;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    // The app's session bus is the private one, where our service listens.
    PrivateSessionBus bus;
    if (bus.start()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        order_notices_e2e::g_bus = &bus;
    } else {
        qWarning().noquote() << bus.error();
    }
    TestOrderNotificationsLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_order_notifications_live.moc"
