// Notifications end to end: the app against the real local backend, with
// OS notifications going to a notification service of our own on a private
// session bus. A seller's login catch-up shows the last day's rows once; a
// live notification adds a bell row and an OS notification whose click opens
// its order and marks it read; closing the panel marks the shown rows read;
// a forced logout returns to "/login".

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/notifications/os/freedesktop_notifications.h"
#include "features/notifications/notification_presenter.h"
#include "features/notifications/login_catchup.h"
#include "core/services/device_info.h"
#include "core/providers/core_providers.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/fake_notification_service.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

PrivateSessionBus* g_bus = nullptr;

} // namespace

class TestNotificationsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // scripts/install-deps installs dbus: a bus that does not start is a failure, not a skip.
        QVERIFY2(g_bus, "no private session bus (is dbus-daemon installed?)");
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(g_bus->address(), QStringLiteral("notification-service")));
        QVERIFY(m_serviceBus->isConnected());
        QVERIFY(m_serviceBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(m_serviceBus->registerService(QStringLiteral("org.freedesktop.Notifications")));

        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet"), QStringLiteral("--test-faults")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        QVERIFY(runTask(runStartup(StartupOptions{})).backendClientInitialized);
        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_backend.reset();
        if (m_serviceBus)
            m_serviceBus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // The seller's unread rows are 20 minutes to 12 days old: only the last
    // day's reach the desktop, each once, and all of them are marked read.
    void theSellersLoginCatchupShowsTheLastDayOnce()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(loginAuthProvider).state().sessionReady, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(QStringLiteral("Order update")), kSlowStepMs); // 2 h
        QTest::qWait(2000);
        const QStringList shown = summaries();
        // 20 minutes, 2 hours and twice 5 hours old; nothing from 30 hours or more ago, nothing twice.
        QStringList expected{QStringLiteral("New order ready to claim"), QStringLiteral("Order update"),
                             QStringLiteral("Order cancelled"), QStringLiteral("Delivery date changed")};
        QStringList sorted = shown;
        sorted.sort();
        expected.sort();
        QCOMPARE(sorted, expected);
        // They are marked read on the backend with this installation's device id.
        const QString deviceId = runTask(container().read(deviceInfoProvider).get(), kSlowStepMs).deviceId;
        QVERIFY2(!deviceId.isEmpty(), "the app has no device id");
        QTRY_VERIFY_WITH_TIMEOUT(get(QStringLiteral("notifications/unread"))["notificationList"].empty(), kSlowStepMs);
        logOut();
    }

    void aLiveNotificationRingsTheBellAndItsClickOpensTheOrder()
    {
        m_service.calls.clear();
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(loginAuthProvider).state().sessionReady, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(notificationRealtimeFeedProvider).status() == RealtimeConnStatus::connected, kSlowStepMs);
        // The user topic is shared by several features: it joins again with
        // every wanted event a moment after the last one subscribed.
        QTest::qWait(2500);
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(notificationRealtimeFeedProvider).status() == RealtimeConnStatus::connected, kSlowStepMs);
        // A PO of the buyer's own, from a seeded row.
        const Json rows = get(QStringLiteral("notifications/in-app"));
        QString po;
        for (const Json& row : rows) {
            if (row.value("route", Json()) == "order-management" && row["reference_id"].is_string())
                po = QString::fromStdString(row["reference_id"].get<std::string>());
        }
        QVERIFY(!po.isEmpty());
        emitLive(kDemoBuyer, QStringLiteral("NOTIFICATION_BROADCAST"),
                 Json{{"notification_id", "e2e-live-1"}, {"event", "ORDER_STATUS_UPDATE"}, {"title", "E2E order news"},
                      {"body", "Your order moved on."}, {"route", "order-management"}, {"reference_id", po}});
        // A bell row and an OS notification.
        QTRY_VERIFY_WITH_TIMEOUT(listIds().contains(QStringLiteral("e2e-live-1")), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(QStringLiteral("E2E order news")), kSlowStepMs);
        const auto* surface = dynamic_cast<FreedesktopNotificationSurface*>(&container().read(osNotificationSurfaceProvider));
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->serviceIdFor(QStringLiteral("e2e-live-1")).has_value(), kSlowStepMs);

        // The desktop reports the click.
        emit m_service.ActionInvoked(*surface->serviceIdFor(QStringLiteral("e2e-live-1")), QStringLiteral("default"));
        QTRY_VERIFY_WITH_TIMEOUT(location().startsWith(QStringLiteral("/order-management")), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!unreadIds().contains(QStringLiteral("e2e-live-1")), kSlowStepMs);
    }

    void closingThePanelMarksTheShownRowsRead()
    {
        auto& list = container().read(inAppNotificationListProvider);
        QTRY_VERIFY_WITH_TIMEOUT(list.state().phase == InAppNotificationListState::Phase::data, kSlowStepMs);
        QStringList unread;
        for (const auto& n : list.state().items) {
            if (!n.isRead)
                unread << n.notificationId;
        }
        QVERIFY(unread.size() > 20);
        auto& panel = container().read(inAppNotificationPanelOpenProvider);
        panel.open();
        QTest::qWait(300);
        saveWindowShots(m_window.get(), QStringLiteral("notification_panel"));
        panel.close();
        QTRY_COMPARE_WITH_TIMEOUT(container().read(unreadInAppNotificationCountProvider).state(), 0, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Json& row : get(QStringLiteral("notifications/in-app"))) {
                    const QString id = QString::fromStdString(row.value("notification_id", std::string()));
                    if (unread.contains(id) && !row.value("is_read_in_app", false))
                        return false;
                }
                return true;
            }(),
            kSlowStepMs);
    }

    void aForcedLogoutReturnsToLogin()
    {
        emitLive(kDemoBuyer, QStringLiteral("forceLogout"), Json{{"reason", "deactivated"}});
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(loginAuthProvider).state().user, kSlowStepMs);
        // The login screen says why the user is there.
        auto loginError = [this]() -> QString {
            auto* label = m_window->findChild<QLabel*>(QStringLiteral("loginError"));
            return label && label->isVisible() ? label->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(loginError(), kSessionEndedMessage, kSlowStepMs);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return container().read(appRouterProvider).location(); }

    QStringList summaries() const
    {
        QStringList out;
        for (const auto& c : m_service.calls)
            out << c.summary;
        return out;
    }
    QStringList listIds() const
    {
        QStringList out;
        for (const auto& n : container().read(inAppNotificationListProvider).state().items)
            out << n.notificationId;
        return out;
    }
    QStringList unreadIds()
    {
        QStringList out;
        // Held here: a loop over a member of the temporary reply would outlive it.
        const Json unread = get(QStringLiteral("notifications/unread"));
        for (const Json& row : unread.value("notificationList", Json::array()))
            out << QString::fromStdString(row.value("notification_id", std::string()));
        return out;
    }
    Json get(const QString& path)
    {
        ApiClient client;
        return runTask(client.transport.get(path), kSlowStepMs).data;
    }
    void emitLive(const QString& email, const QString& event, const Json& payload)
    {
        QNetworkAccessManager net;
        QNetworkRequest request(m_backend->baseUrl().resolved(QUrl(QStringLiteral("/__dev/notifications/emit"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply =
            net.post(request, dumpJson(Json{{"email", email}, {"event", event}, {"payload", payload}}));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, kSlowStepMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    void logOut()
    {
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

    FakeNotificationService m_service;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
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
    // The app's session bus is the private one, where our service listens
    // (set before anything connects to a session bus).
    PrivateSessionBus bus;
    if (bus.start()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        g_bus = &bus;
    } else {
        qWarning().noquote() << bus.error();
    }
    TestNotificationsFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notifications_flow.moc"
