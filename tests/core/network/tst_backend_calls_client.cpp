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
#include "features/order_management/services/order_management_dispute_service.h"
#include "features/order_management/services/order_management_ratings_service.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "features/seller_orders/seller_order_service.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include "support/async_test.h"
#include "support/backend_call_client.h"

#include <QtTest>

#include <functional>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client {

using Drive = BackendCallDrive;

// The values the drives put into a row's path.
const QHash<QString, QString> kPathValues{{QStringLiteral("unclaimed_id"), QStringLiteral("77")},
                                          {QStringLiteral("draft_id"), QStringLiteral("d-1")}};

// A priced line of the lines state.
CreatePoLine flatBarLine()
{
    // The amounts agree with one another: 1.2 per LB times the product's 10 LBS_PC is a
    // calculationPrice of 12, and 4 of them make the extendedPrice of 48. Change one and the
    // others should follow, as should the total_weight of 40 (4 x 10) in draftDocument.
    CreatePoLine line = CreatePoLine::empty(1);
    line.description = QStringLiteral("Flat bar");
    line.quantity = 4;
    line.pricingUnit = QStringLiteral("LB");
    line.unitPrice = 1.2;
    line.calculationPrice = 12;
    line.extendedPrice = 48;
    line.originalPrices = UnitPriceMap{{QStringLiteral("lb"), 1.2}};
    line.product = std::make_shared<const Json>(Json{{"id", 9001}, {"Product_ID", 501}, {"Key2", "FLAT"}, {"LBS_PC", 10}});
    return line;
}

// A draft as the open-draft record holds it: the save keys and some of its own.
Json draftDocument(const QString& id, const char* orderType, bool converting)
{
    // Fields without a value are present as null, not left out. The record's own keys are there on
    // purpose: a save that posted the document unfiltered would be reported for sending keys that
    // are not the call's. Both branches for is_converting_po are wrapped in Json because true and
    // nullptr have no common type for the conditional operator.
    return Json{{"id", toStd(id)},
                {"buyer_internal_po", "Job 12"},
                {"shipping_details", Json{{"line1", "1 Mill Rd"}, {"line2", ""}, {"city", "Tulsa"}, {"state_id", 37},
                                          {"zip", "74103"}, {"state_code", "OK"}}},
                {"freight_term", "Delivered"},
                {"delivery_date", nullptr},
                {"payment_method", "ach_credit"},
                {"deposit_amount", nullptr},
                {"source", nullptr},
                {"bom_id", nullptr},
                {"user_resale_cert_uuid", nullptr},
                {"cart_items", Json::array({draftCartItem(flatBarLine(), false)})},
                {"order_type", orderType},
                {"is_converting_po", converting ? Json(true) : Json(nullptr)},
                {"buyer_po_price", 120.5},
                {"sales_tax", 0},
                {"total_weight", 40},
                {"created_date", "2026-03-01 10:00:00"},
                {"is_converted", false}};
}

// A reply carrying the row's reply keys, as the backend would send them.
Json cannedReply(const BackendCallRow& row)
{
    // Starts from a generic reply made of the row's keys; the cases below replace or extend it
    // where a reply of a particular shape is given. A new row whose reader needs more than the
    // generic values gets its case here.
    Json reply = replyWithRowKeys(row);
    if (row.name == QLatin1String("chat started"))
        reply = Json{{"channel_id", "c-1"}, {"reference_id", "PO-1"}, {"status", "active"}, {"read_only", false}};
    // The order of the conditions matters: the element is looked at only once the reply is known
    // to be a list with exactly one entry. This goes by the shape of the reply, not the row's
    // name, so it covers each row that names likes alone.
    if (row.reply.is_array() && row.reply.size() == 1 && row.reply[0] == "likes")
        reply["likes"] = Json::array({"7"});
    if (row.name == QLatin1String("seller settings"))
        reply = Json{{"company", Json::object()}, {"user", Json::object()}, {"shipments", Json::object()},
                     {"payments", Json::object()}};
    // Sets one value and keeps the generic rest, unlike the cases that assign a whole new reply.
    // The value is an ISO 8601 time in UTC.
    if (row.name == QLatin1String("chat read"))
        reply["last_read_at"] = "2026-03-07T09:05:00Z";
    if (row.name == QLatin1String("buyer settings"))
        reply = Json{{"company", Json::object()}, {"user", Json::object()}};
    if (row.name == QLatin1String("price lists"))
        reply = Json{{"data", Json::array()}};
    // The two lists differ in form: notificationList is a JSON array, while
    // viewedOrdersListForBadgeCount is a text that itself contains an array.
    if (row.name == QLatin1String("login catch-up: unread"))
        reply = Json{{"notificationList", Json::array()}, {"viewedOrdersListForBadgeCount", "[]"}};
    return reply;
}

// The client's call of each row that goes over HTTP.
QHash<QString, Drive> drives()
{
    // Each key must equal a row name of the table to the letter, since the tests look the call up
    // by that name; everyRowHasItsClientCall reports names that do not pair up.
    QHash<QString, Drive> d;
    // The lambdas are coroutines and deliberately capture nothing: captures live in the lambda
    // object, which may be gone when the coroutine resumes, whereas the by-value ApiClient
    // parameter is kept in the coroutine frame. The temporary service lives until the end of the
    // co_await expression, so it outlasts the call.
    d.insert(QStringLiteral("invite team"), [](ApiClient c) -> QCoro::Task<void> {
        // Two addresses go in as a list, but the row wants to_email as one text; a list there is
        // the first mismatch in mismatchesAreNamed_data. The service therefore has to turn them
        // into a single text.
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
        // The ids are sent as a bare list. An object around them is a mismatch, as the row "an
        // object for a list" shows further down.
        co_await InAppNotificationService(c).markRead({QStringLiteral("n-1"), QStringLiteral("n-2")});
    });
    d.insert(QStringLiteral("in-app notifications cleared"), [](ApiClient c) -> QCoro::Task<void> {
        co_await InAppNotificationService(c).clear({QStringLiteral("n-1")});
    });
    d.insert(QStringLiteral("notification read on this device"), [](ApiClient c) -> QCoro::Task<void> {
        // Called on the class itself, so the client is passed as an argument here instead of to a
        // constructor.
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
        // The id comes from kPathValues because the row's path is compared with that value filled
        // in; a separate literal here could drift from it.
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
        // The reply for a like comes from cannedReply's likes case if the row names that key
        // alone, so the service reads a list of ids rather than a generic value.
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
        // The size is given as a number and must arrive as one: a file_size sent as text is among
        // the mismatches named below.
        co_await ChatService(c).requestUploadUrl(QStringLiteral("c-1"), QStringLiteral("mill-cert.pdf"), 2048,
                                                 QStringLiteral("application/pdf"));
    });
    d.insert(QStringLiteral("chat read"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).markRead(QStringLiteral("c-1"));
    });
    d.insert(QStringLiteral("chat typing"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).sendTyping(QStringLiteral("c-1"));
    });
    d.insert(QStringLiteral("draft created"), [](ApiClient c) -> QCoro::Task<void> {
        // Differs from the next drive in the id alone, so it is the id that makes saveDraft create
        // a draft here and save an existing one there.
        co_await PurchaseOrderService(c, {}).saveDraft(draftDocument(QStringLiteral("local-1f2e"), "QUOTE", false));
    });
    d.insert(QStringLiteral("draft saved"), [](ApiClient c) -> QCoro::Task<void> {
        // This id has to be the draft_id of kPathValues, the value put into a row's path.
        co_await PurchaseOrderService(c, {}).saveDraft(draftDocument(QStringLiteral("d-1"), "QUOTE", false));
    });
    d.insert(QStringLiteral("draft converted to a purchase order"), [](ApiClient c) -> QCoro::Task<void> {
        // The same draft as the plain save, now with order type PO and the converting flag set to
        // true instead of null. These two values are all that sets the conversion apart.
        co_await PurchaseOrderService(c, {}).saveDraft(draftDocument(QStringLiteral("d-1"), "PO", true));
    });
    d.insert(QStringLiteral("draft lines"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).fetchDraftLines(QStringLiteral("d-1"), BuyerDraftLinesSource::Quote);
    });
    d.insert(QStringLiteral("draft shared"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).shareDraftOrder(
            QStringLiteral("d-1"), QStringLiteral("<p>Our quote</p>"),
            {QStringLiteral("ana@mill.example"), QStringLiteral("bo@mill.example")});
    });
    d.insert(QStringLiteral("drafts deleted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).cancelDraftPos({QStringLiteral("d-1"), QStringLiteral("d-2")});
    });
    d.insert(QStringLiteral("order placed"), [](ApiClient c) -> QCoro::Task<void> {
        // An order is the draft document plus three additions: two keys at the top and a flag on
        // the line. is_converting_po stays null, because this order is placed and not converted by
        // a save.
        Json order = draftDocument(QStringLiteral("d-1"), "PO", false);
        order["internal_po_number"] = "Job 12";
        order["draft_id"] = "d-1";
        // Index 0 exists because draftDocument puts exactly one line into cart_items. A draft
        // without lines would need this step left out.
        order["cart_items"][0]["is_bundle_fee_applied"] = false;
        // The clock is passed in and fixed at 5 March 2026, 9:00, so nothing the service derives
        // from the current time changes with the day the test runs.
        co_await PoCheckoutService(c, {}, [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); })
            .checkout(Json{{"data", order}});
    });
    d.insert(QStringLiteral("price lists"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SearchPricingService(c).getSavedSearches();
    });
    d.insert(QStringLiteral("price list saved"), [](ApiClient c) -> QCoro::Task<void> {
        // A local of the coroutine lives in its frame, so the request is still there while
        // saveSearch is awaited, even if the service only keeps a reference to it.
        SaveSearchRequest request;
        request.title = QStringLiteral("Flat bar, Tulsa");
        request.zipcode = QStringLiteral("74103");
        request.orderSize = QStringLiteral("5000");
        const SavedSearchProductModel line{501, QStringLiteral("Flat bar"), QStringLiteral("0.61"), QStringLiteral("lb"), true};
        request.products = Json::array({SaveSearchRequest::productLine(line, false)});
        co_await SearchPricingService(c).saveSearch(request);
    });
    d.insert(QStringLiteral("price lists expired"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SearchPricingService(c).expireSearch({QStringLiteral("s-1"), QStringLiteral("s-2")});
    });
    d.insert(QStringLiteral("price lists deleted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await SearchPricingService(c).deleteSearch({QStringLiteral("s-1")});
    });
    d.insert(QStringLiteral("prices shared"), [](ApiClient c) -> QCoro::Task<void> {
        // The prices agree across units: 120 per CWT, a hundred pounds, is 1.2 per lb. The
        // displayed unit is in upper case while the keys of the unit prices are in lower case.
        const ShareProduct flatBar{QStringLiteral("Flat bar"), 120, QStringLiteral("CWT"), QStringLiteral("501"),
                                   UnitPrices{{QStringLiteral("cwt"), 120}, {QStringLiteral("lb"), 1.2}}, 2};
        co_await SearchPricingService(c).shareProductPrice(QStringLiteral("ana@mill.example"), QString(),
                                                           shareRequestProducts({flatBar}, true), QStringLiteral("5000"),
                                                           QStringLiteral("74103"));
    });
    d.insert(QStringLiteral("claimed order: the buyer requests changes"), [](ApiClient c) -> QCoro::Task<void> {
        // Both optionals and the list are left empty, so this is the smallest request of its kind:
        // the row still requires order_level, which the service must send without being given any
        // change.
        co_await OrderManagementDisputeService(c).submitClaimedRequestChanges(
            std::nullopt, std::nullopt, {}, QStringLiteral("Yard job"), QStringLiteral("PO-100001"), QStringLiteral("k-1"));
    });
    d.insert(QStringLiteral("claimed order: the buyer cancels lines"), [](ApiClient c) -> QCoro::Task<void> {
        // Two lines with different units, and line numbers that are not consecutive, so the
        // position in the list cannot pass for the line number.
        co_await OrderManagementDisputeService(c).submitClaimedCancelLines({{1, QStringLiteral("pc")}, {3, QStringLiteral("ft")}},
                                                                          QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("claimed order: the buyer asks to cancel it"), [](ApiClient c) -> QCoro::Task<void> {
        // With all three optionals absent, what remains is the order number and the cancellation
        // itself, which the row expects as an integer is_order_canceled inside order_level.
        co_await OrderManagementDisputeService(c).submitOrderCancellationDispute(QStringLiteral("PO-100001"), std::nullopt,
                                                                                std::nullopt, std::nullopt);
    });
    return d;
}

// The rows whose body a builder makes (the saves post them as built).
QHash<QString, std::function<Json()>> builders()
{
    // The models are filled once and shared by the builders below, so a change to company affects
    // the claim gate, company, stocking and pickup bodies together.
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
    // Copied, not referenced: the address has to be complete before this line, and later changes
    // to company would not reach the stocking location.
    stocking.address = company.address;
    stocking.fulfillmentStateIds = {44};
    QHash<QString, std::function<Json()>> b;
    // The models are captured by value because these functions run after builders() has returned;
    // captured by reference they would point at destroyed locals. The address is handed over
    // separately from the company although here it is the same one.
    b.insert(QStringLiteral("seller claim gate: company"),
             [company] { return sellerOnboardingCompanyBody(company, company.address); });
    b.insert(QStringLiteral("seller company"), [company] { return sellerCompanyBody(company); });
    b.insert(QStringLiteral("seller profile"), [user] { return sellerUserBody(user); });
    b.insert(QStringLiteral("seller stocking location"), [stocking] { return sellerShipmentBody(stocking); });
    seller::AlternateShipmentFormModel pickup;
    pickup.locationName = QStringLiteral("North yard");
    pickup.address = company.address;
    pickup.pickupContact.firstName = QStringLiteral("Ari");
    // One default row keeps the list from being empty, so the body has an entry whose keys and
    // types can be compared.
    pickup.loadingHours = {ReceivingHoursRow{}};
    b.insert(QStringLiteral("seller pickup location"), [pickup] { return sellerAlternateShipmentBody(pickup); });
    return b;
}

} // namespace backend_calls_client

// Two tests cover the client and two cover the checks they rest on. The first makes sure the rows
// and the client's calls pair up, and the second compares each request with its row. The other two
// feed hand-written bodies to requestMismatch and requestsWithoutEachKey, because a check that
// overlooked a drift would let the client tests pass for nothing.
class TestBackendCallsClient : public QObject {
    Q_OBJECT
private slots:
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client;
        // Both key lists count as pairings: a row is served either by a call over HTTP or by a
        // builder. The returned text is empty when nothing is left over and otherwise serves as
        // the failure message.
        const QString unpaired = unpairedRows(QStringLiteral("calls"), drives().keys(), builders().keys());
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
    }

    void theClientSendsTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        // One run per row, so a mismatch in one call does not hide those after it. Only the name
        // is carried; the test looks the row up again. newRow takes the name literally, which
        // suits names that come from a table, whereas addRow would treat them as a format.
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("calls")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        const auto b = builders();
        // A row with a builder has no drive, so it must be finished here: only its body is
        // compared, with no HTTP call. Going on would look up a drive that does not exist.
        if (b.contains(name)) {
            const QString mismatch = requestMismatch(row, b.value(name)());
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            return;
        }
        // The call runs against the canned reply, so sending the request and reading the reply are
        // both exercised. A name missing from drives() would give a default-constructed drive; the
        // pairing test above is what reports such a gap.
        const QString mismatch = clientCallMismatch(row, drives().value(name), cannedReply(row), kPathValues);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The checks themselves: a drift of each kind is named.
    void mismatchesAreNamed_data()
    {
        // The named column holds a part of the expected message, not all of it, so a body may
        // differ in other ways as long as this difference is mentioned.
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
        // Keys inside lists and objects are named by their path, with the list index in brackets:
        // the note in the first line is order_line_level[0].note.
        QTest::newRow("a key of its own in a list's object")
            << "claimed order: the buyer cancels lines"
            << R"({"po_number": "P", "order_line_level": [{"po_line": 1, "qty": 0, "qty_unit": "PC", "action": "cancel_line", "note": ""}]})"
            << "\"order_line_level[0].note\" is not the call's";
        QTest::newRow("a text for a number in an object")
            << "claimed order: the buyer asks to cancel it" << R"({"po_number": "P", "order_level": {"is_order_canceled": "1"}})"
            << "\"order_level.is_order_canceled\" is text, not integer";
        // An optional object may be left out, but once sent it must be whole: order_claimed with
        // email and text still lacks pusher.
        QTest::newRow("a key left out of an optional object")
            << "notification settings saved" << R"({"order_claimed": {"email": true, "text": false}})"
            << "\"order_claimed.pusher\" is missing";
        // Here a key is faulted for its type and not for being unknown: app_settings takes further
        // keys, but their values have to be texts, and 5 is an integer.
        QTest::newRow("a further key of another type")
            << "admin tenant provisioned" << R"({"app_settings": {"SUPPORT_PHONE": 5}})"
            << "\"app_settings.SUPPORT_PHONE\" is integer, not text";
    }
    void mismatchesAreNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QString, named);
        // The row is looked up by name without needing a client call; "admin tenant provisioned",
        // for one, has neither a drive nor a builder here.
        const QString mismatch = requestMismatch(backendCallRow(name), Json::parse(body.toStdString()));
        QVERIFY2(mismatch.contains(named), qPrintable(mismatch));
        // The counter-check: a body that fits must give an empty text. Without it, a
        // requestMismatch that complained about everything could still satisfy the rows.
        QVERIFY(requestMismatch(backendCallRow(QStringLiteral("chat typing")), Json{{"channel_id", "c"}}).isEmpty());
    }

    // The bodies the backend must refuse: one a required key, at any depth, each
    // without that key alone; optional keys and objects are not among them.
    void requestsLeaveOutEachRequiredKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        // The order counts, since the list is compared as a whole: a key comes before the keys
        // inside it, as order_line_level does before order_line_level[0].po_line.
        QTest::addColumn<QStringList>("keys");
        // The list has two objects, yet only the first one's keys are taken out: two keys at the
        // top and four in the first line make six bodies, not ten.
        QTest::newRow("a list's first object")
            << "claimed order: the buyer cancels lines"
            << R"({"po_number": "P", "order_line_level": [{"po_line": 1, "qty": 0, "qty_unit": "PC", "action": "cancel_line"},
                                                          {"po_line": 2, "qty": 0, "qty_unit": "PC", "action": "cancel_line"}]})"
            << QStringList{"po_number", "order_line_level", "order_line_level[0].po_line", "order_line_level[0].qty",
                           "order_line_level[0].qty_unit", "order_line_level[0].action"};
        // chat_message is not in the list itself because it may be left out; its three keys are,
        // because the object was sent. Optional objects that were not sent add nothing.
        QTest::newRow("optional objects: only the keys inside those sent")
            << "notification settings saved" << R"({"chat_message": {"email": true, "text": false, "pusher": true}})"
            << QStringList{"chat_message.email", "chat_message.text", "chat_message.pusher"};
        // Ten keys of the first object and four inside its price make fourteen. A key whose value
        // is null, such as price_lb, is present and so can be left out too. The empty second
        // object adds no names of its own.
        QTest::newRow("a body that is a list: its first object")
            << "price selection logged"
            << R"([{"session_id": "s", "line_session_id": "l", "product_id": 1, "description": "d", "price_shared": false,
                    "price_share_unit": "cwt", "search_price_unit": "cwt", "zip_code": "46204", "order_size": 500,
                    "price": {"price_ft": 1.5, "price_lb": null, "price_cwt": 90, "price_pc": null}}, {}])"
            << QStringList{"[0].session_id", "[0].line_session_id", "[0].product_id", "[0].description", "[0].price_shared",
                           "[0].price_share_unit", "[0].search_price_unit", "[0].zip_code", "[0].order_size", "[0].price",
                           "[0].price.price_ft", "[0].price.price_lb", "[0].price.price_cwt", "[0].price.price_pc"};
        // po_name was sent but is optional, so it is missing from the expected keys. order_level
        // is required even when it is empty, and being empty it adds no inner keys.
        QTest::newRow("an optional key is not needed")
            << "claimed order: the buyer requests changes" << R"({"po_number": "P", "po_name": "Yard", "order_level": {}})"
            << QStringList{"po_number", "order_level"};
    }
    void requestsLeaveOutEachRequiredKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QStringList, keys);
        const Json given = Json::parse(body.toStdString());
        QStringList named;
        for (const RequestWithoutKey& without : requestsWithoutEachKey(backendCallRow(name), given)) {
            named << without.key;
            // Only that key is gone: the body without it differs from the request by exactly that key.
            const QString mismatch = requestMismatch(backendCallRow(name), without.body);
            // The message has to start with the key that was taken out, not merely contain it. In
            // the price selection case the empty second object lacks keys as well, so what is
            // wrong with the first object must be reported ahead of it.
            QVERIFY2(mismatch.startsWith(QStringLiteral("\"%1\" is missing").arg(without.key)), qPrintable(without.key + u' ' + mismatch));
        }
        // The loop checks only the bodies it is given and would pass with none at all; this
        // comparison catches keys that were skipped, added or put in another order.
        QCOMPARE(named, keys);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClient)
#include "tst_backend_calls_client.moc"
