// The client's side of the table of backend calls: each call the client's
// services make (or the body its builder makes) has exactly the row's method,
// path and request keys with their value types, and the client reads the
// reply the row names.

#include "features/buyer_settings/buyer_settings_data.h"
#include "features/chat/chat_service.h"
#include "features/invite_team/invite_team.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_settings.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/services/order_management_ratings_service.h"
#include "features/seller_orders/seller_order_service.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"

#include "support/async_test.h"
#include "support/backend_call_table.h"
#include "support/loopback_api_client.h"

#include <QtTest>

#include <functional>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client {

using Drive = std::function<QCoro::Task<void>(ApiClient)>;

// The values the drives put into a row's path.
const QHash<QString, QString> kPathValues{{QStringLiteral("unclaimed_id"), QStringLiteral("77")}};

// A reply carrying the row's reply keys, as the backend would send them.
Json cannedReply(const BackendCallRow& row)
{
    if (row.reply == Json("array"))
        return Json::array();
    if (row.reply.is_string())
        return Json::object();
    Json reply = Json::object();
    for (const Json& key : row.reply)
        reply[key.get<std::string>()] = "x";
    if (row.name == QLatin1String("chat started"))
        reply = Json{{"channel_id", "c-1"}, {"reference_id", "PO-1"}, {"status", "active"}, {"read_only", false}};
    if (row.reply.is_array() && row.reply.size() == 1 && row.reply[0] == "likes")
        reply["likes"] = Json::array({"7"});
    if (row.name == QLatin1String("seller settings"))
        reply = Json{{"company", Json::object()}, {"user", Json::object()}, {"shipments", Json::object()},
                     {"payments", Json::object()}};
    if (row.name == QLatin1String("chat read"))
        reply["last_read_at"] = "2026-03-07T09:05:00Z";
    if (row.name == QLatin1String("buyer settings"))
        reply = Json{{"company", Json::object()}, {"user", Json::object()}};
    if (row.name == QLatin1String("login catch-up: unread"))
        reply = Json{{"notificationList", Json::array()}, {"viewedOrdersListForBadgeCount", "[]"}};
    return reply;
}

// The client's call of each row that goes over HTTP.
QHash<QString, Drive> drives()
{
    QHash<QString, Drive> d;
    d.insert(QStringLiteral("invite team"), [](ApiClient c) -> QCoro::Task<void> {
        co_await InviteTeamService(c).sendInvite(QStringLiteral("<p>Join us</p>"),
                                                 {QStringLiteral("ana@mill.example"), QStringLiteral("bo@mill.example")});
    });
    d.insert(QStringLiteral("seller offered orders"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SellerOrderService(c).fetchOrders();
    });
    d.insert(QStringLiteral("seller hides an offer"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SellerOrderService(c).hideOrder(QStringLiteral("12"), true);
    });
    d.insert(QStringLiteral("seller views an offer"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SellerOrderService(c).markOrderViewed(QStringLiteral("12"));
    });
    d.insert(QStringLiteral("seller claims an order"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SellerOrderService(c).claimPo(QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("seller viewed-orders badge"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SellerOrderService(c).saveViewedOrders({QStringLiteral("PO-100001")});
    });
    d.insert(QStringLiteral("in-app notifications"), [](ApiClient c) -> QCoro::Task<void> {
        co_await InAppNotificationService(c).fetch();
    });
    d.insert(QStringLiteral("in-app notifications read"), [](ApiClient c) -> QCoro::Task<void> {
        co_await InAppNotificationService(c).markRead({QStringLiteral("n-1"), QStringLiteral("n-2")});
    });
    d.insert(QStringLiteral("in-app notifications cleared"), [](ApiClient c) -> QCoro::Task<void> {
        co_await InAppNotificationService(c).clear({QStringLiteral("n-1")});
    });
    d.insert(QStringLiteral("notification read on this device"), [](ApiClient c) -> QCoro::Task<void> {
        co_await NotificationReadService::markAsRead(QStringLiteral("n-1"), c, QStringLiteral("device-1"));
    });
    d.insert(QStringLiteral("login catch-up: unread"), [](ApiClient c) -> QCoro::Task<void> {
        co_await LoginCatchupNotificationService(c).fetchUnread();
    });
    d.insert(QStringLiteral("buyer orders"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementListService(c).fetchBuyerOrders();
    });
    d.insert(QStringLiteral("seller orders"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementListService(c).fetchSellerClaimOrders();
    });
    d.insert(QStringLiteral("order rating"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementRatingsService(c).submitRating(QStringLiteral("PO-100001"), true);
    });
    d.insert(QStringLiteral("order cancelled by the buyer"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementEditService(c).submitCancelOrder(kPathValues.value(QStringLiteral("unclaimed_id")),
                                                                 QStringLiteral("PO-100001"), kBuyerOrderCancel, std::nullopt);
    });
    d.insert(QStringLiteral("buyer settings"), [](ApiClient c) -> QCoro::Task<void> {
        co_await fetchBuyerSettingsData(c);
    });
    d.insert(QStringLiteral("seller settings"), [](ApiClient c) -> QCoro::Task<void> {
        co_await fetchSellerSettingsData(c);
    });
    d.insert(QStringLiteral("notification settings"), [](ApiClient c) -> QCoro::Task<void> {
        co_await NotificationSettingsService(c).fetchUserSettings();
    });
    d.insert(QStringLiteral("notification settings reference"), [](ApiClient c) -> QCoro::Task<void> {
        co_await NotificationSettingsService(c).fetchReferenceData();
    });
    d.insert(QStringLiteral("chat message liked"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).likeMessage(QStringLiteral("41"));
    });
    d.insert(QStringLiteral("chat message unliked"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).unlikeMessage(QStringLiteral("41"));
    });
    d.insert(QStringLiteral("chat started"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).startChat(QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("chat message sent"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).sendMessage(QStringLiteral("c-1"), QStringLiteral("Loading at 7"), std::nullopt);
    });
    d.insert(QStringLiteral("chat upload link"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).requestUploadUrl(QStringLiteral("c-1"), QStringLiteral("mill-cert.pdf"), 2048,
                                                 QStringLiteral("application/pdf"));
    });
    d.insert(QStringLiteral("chat read"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).markRead(QStringLiteral("c-1"));
    });
    d.insert(QStringLiteral("chat typing"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).sendTyping(QStringLiteral("c-1"));
    });
    return d;
}

// The rows whose body a builder makes (the saves post them as built).
QHash<QString, std::function<Json()>> builders()
{
    seller::CompanyFormModel company;
    company.companyName = QStringLiteral("Gulf Coast Metals");
    company.companyType = QStringLiteral("Distributor");
    company.address = CompanyAddressValue{QStringLiteral("900 Industrial Blvd"), {}, QStringLiteral("Houston"),
                                          QStringLiteral("TX"), 44, QStringLiteral("77029")};
    company.arContactName = QStringLiteral("Ana");
    company.arContactEmails = {QStringLiteral("ar@gulf.example")};
    company.sendInvoicesTo = QStringLiteral("ap@gulf.example");
    company.shippingDocsTo = QStringLiteral("docs@gulf.example");
    seller::UserFormModel user{QStringLiteral("Gail"), QStringLiteral("Coast"), QStringLiteral("gail@gulf.example"),
                               QStringLiteral("(713) 555-0188")};
    seller::ShipmentFormModel stocking;
    stocking.address = company.address;
    stocking.fulfillmentStateIds = {44};
    QHash<QString, std::function<Json()>> b;
    b.insert(QStringLiteral("seller claim gate: company"),
             [company] { return sellerOnboardingCompanyBody(company, company.address); });
    b.insert(QStringLiteral("seller company"), [company] { return sellerCompanyBody(company); });
    b.insert(QStringLiteral("seller profile"), [user] { return sellerUserBody(user); });
    b.insert(QStringLiteral("seller stocking location"), [stocking] { return sellerShipmentBody(stocking); });
    seller::AlternateShipmentFormModel pickup;
    pickup.locationName = QStringLiteral("North yard");
    pickup.address = company.address;
    pickup.pickupContact.firstName = QStringLiteral("Ari");
    pickup.loadingHours = {ReceivingHoursRow{}};
    b.insert(QStringLiteral("seller pickup location"), [pickup] { return sellerAlternateShipmentBody(pickup); });
    return b;
}

} // namespace backend_calls_client

class TestBackendCallsClient : public QObject {
    Q_OBJECT
private slots:
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client;
        const auto d = drives();
        const auto b = builders();
        QStringList names;
        for (const BackendCallRow& row : backendCallTable()) {
            QVERIFY2(d.contains(row.name) != b.contains(row.name), qPrintable(row.name));
            names << row.name;
        }
        for (const QString& name : d.keys() + b.keys())
            QVERIFY2(names.contains(name), qPrintable(name));
    }

    void theClientSendsTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable())
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        const auto b = builders();
        if (b.contains(name)) {
            const QString mismatch = requestMismatch(row, b.value(name)());
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            return;
        }
        const Json reply = cannedReply(row);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
        AppNetworkState network;
        runTask(drives().value(name)(apiClientOn(server, network)));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& sent = server.requests().first();
        QCOMPARE(sent.method, row.method);
        QCOMPARE(sent.path, QLatin1Char('/') + filledPath(row.path, kPathValues));
        const QString mismatch = requestMismatch(row, sent.body.isEmpty() ? Json() : sent.json().value_or(Json("not JSON")));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The checks themselves: a drift of each kind is named.
    void mismatchesAreNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("named");
        QTest::newRow("a list for a text") << "invite team" << R"({"to_email": ["a@b.cc"], "email_content": null})"
                                           << "\"to_email\" is array, not text";
        QTest::newRow("a key left out") << "seller claim gate: company" << R"({"company_address": {}})"
                                        << "\"company_name\" is missing";
        QTest::newRow("a key of its own") << "seller views an offer" << R"({"id": "1", "po": "x"})"
                                          << "\"po\" is not the call's";
        QTest::newRow("a number as text") << "chat upload link"
                                          << R"({"channel_id": "c", "file_name": "f", "mime_type": "m", "file_size": "1"})"
                                          << "\"file_size\" is text, not integer";
        QTest::newRow("an object for a list") << "in-app notifications read" << R"({"ids": []})" << "the body is object";
    }
    void mismatchesAreNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QString, named);
        const QString mismatch = requestMismatch(backendCallRow(name), Json::parse(body.toStdString()));
        QVERIFY2(mismatch.contains(named), qPrintable(mismatch));
        QVERIFY(requestMismatch(backendCallRow(QStringLiteral("chat typing")), Json{{"channel_id", "c"}}).isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClient)
#include "tst_backend_calls_client.moc"
