// The client's side of the buyer's calls of buyer.json: drafts, charges, the
// price search's records, bills of materials, the recycle bin, the global
// search, order management and the video library. Each call the client makes
// has exactly the row's method, path, query and request keys with their types.

#include "core/services/create_po_search_analytics_service.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/deleted_items/deleted_items.h"
#include "features/global_search/global_search_service.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/edit/order_edit_types.h"
#include "features/order_management/services/order_management_detail_service.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "features/order_management/services/order_management_documents_service.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/controller/po_session_log.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "features/video_library/video_library_data.h"

#include "support/async_test.h"
#include "support/backend_call_client.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client_buyer {

using Drive = BackendCallDrive;

// Values for the placeholders in the rows' paths, handed to clientCallMismatch with each row. The
// drives below pass the same ids: "u-1" to the bill of materials calls, "d-9" to the recycle bin,
// "77" for the order detail and "PO-100001" to the unclaimed order calls. An id changed in a drive
// has to change here too, or the path the client calls no longer fits the row's.
const QHash<QString, QString> kPathValues{{QStringLiteral("bom_upload_id"), QStringLiteral("u-1")},
                                          {QStringLiteral("deleted_draft_id"), QStringLiteral("d-9")},
                                          {QStringLiteral("order_id"), QStringLiteral("77")},
                                          {QStringLiteral("unclaimed_po"), QStringLiteral("PO-100001")}};

// A priced flat-bar line as the lines state holds it.
CreatePoLine pricedLine()
{
    // The drives for draft charges, charges while editing and the changed unclaimed order share
    // this line, each turning it into a cart item with one of the client's own builders. The
    // figures belong together: 4 pieces at 50 LBS_PC weigh 200, which is the weight the draft
    // charges drive passes along.
    CreatePoLine line = CreatePoLine::empty(1);
    line.description = QStringLiteral("Flat bar");
    line.quantity = 4;
    line.quantityUnit = QStringLiteral("PC");
    line.pricingUnit = QStringLiteral("LB");
    line.unitPrice = 1.2;
    line.extendedPrice = 48;
    line.lineSessionId = QStringLiteral("ls-1");
    // The product is held through a shared pointer to const, so copies of the line share one
    // record and none of them can alter it.
    line.product = std::make_shared<const Json>(Json{{"id", 9001},
                                                     {"Product_ID", 501},
                                                     {"Key2", "FLAT"},
                                                     {"product_tag", "PT-7"},
                                                     {"QUM_Dropdown_Options", "PC,FT"},
                                                     {"PUM_Dropdown_Options", "LB,CWT"},
                                                     {"LBS_FT", 2.5},
                                                     {"LBS_PC", 50}});
    return line;
}

PoShippingDetails shipping()
{
    // One address in the typed form, used by the session record and the bill of materials
    // registration. Both the state's id and its code are set; the drives that need an address as
    // plain JSON write it out themselves.
    PoShippingDetails s;
    s.line1 = QStringLiteral("1200 Industrial Pkwy");
    s.city = QStringLiteral("Indianapolis");
    s.zip = QStringLiteral("46204");
    s.stateId = 15;
    s.stateCode = QStringLiteral("IN");
    return s;
}

Json cannedReply(const BackendCallRow& row)
{
    // The reply starts with the keys the row lists, so a client method that reads its answer finds
    // them there.
    Json reply = replyWithRowKeys(row);
    // The boxes row is the one exception: its selection_data is present but null. The row is found
    // by its exact name, so renaming it in the table without changing this text would silently
    // drop the exception.
    if (row.name == QLatin1String("bill of materials boxes"))
        reply["selection_data"] = nullptr;
    return reply;
}

QHash<QString, Drive> drives()
{
    // Maps a row's name to the coroutine that makes the client's call for it. The keys must equal
    // the names in the buyer table, letter for letter, and must differ from each other, as a
    // second insert under the same key replaces the first. The drives take the client by value, so
    // it lives in the coroutine's own frame, and they capture nothing that could end before they
    // do. The service is a temporary, which lasts until the awaited call on it has finished.
    QHash<QString, Drive> d;
    d.insert(QStringLiteral("draft quotes"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).fetchQuotes();
    });
    d.insert(QStringLiteral("draft purchase orders"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).fetchDraftPos();
    });
    // The draft is named by an argument here, and "d-1" is not among the path values above.
    d.insert(QStringLiteral("draft repriced"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PurchaseOrderService(c, {}).updatePricing(QStringLiteral("d-1"));
    });
    // Of the sixteen keys in this request the call forwards nine. Keys such as buyer_internal_po,
    // order_type, total_weight and subscription stay behind, as chargesTakeTheirKeysAndReadNumbers
    // shows on a smaller request with an exact comparison.
    d.insert(QStringLiteral("draft charges"), [](ApiClient c) -> QCoro::Task<void> {
        // The repricing's request holds more keys than the call takes.
        const Json request{{"id", "d-1"},
                           {"buyer_internal_po", "Job 12"},
                           {"delivery_date", nullptr},
                           {"shipping_details", Json{{"line1", "1200 Industrial Pkwy"}, {"line2", nullptr},
                                                     {"city", "Indianapolis"}, {"zip", "46204"}, {"state_id", 15},
                                                     {"state_code", "IN"}, {"delivery_address_id", nullptr}}},
                           {"freight_term", "Delivered"},
                           {"order_type", "PO"},
                           {"total_weight", 200.0},
                           {"buyer_po_price", 48.0},
                           {"deposit_amount", 0.0},
                           {"is_draft_po", true},
                           {"is_order_management", false},
                           {"counter", 3},
                           {"payment_method", "ach_credit"},
                           {"user_resale_cert_uuid", nullptr},
                           {"subscription", "0.00"},
                           {"cart_items", Json::array({orderChargesCartItem(pricedLine(), 200)})}};
        co_await PurchaseOrderService(c, {}).calculateOrderCharges(request);
    });
    // Same call as for a draft, but with is_order_management true, an order's id and a cart item
    // from the edit mode's builder. The request leaves out freight_term and user_resale_cert_uuid;
    // the method sends such missing keys as null, so the body still has all nine.
    d.insert(QStringLiteral("order charges while editing"), [](ApiClient c) -> QCoro::Task<void> {
        // As the edit mode asks for a placed order's charges.
        const Json request{{"id", "77"},
                           {"is_order_management", true},
                           {"shipping_details", Json{{"zip", "46204"}, {"state_id", 15}}},
                           {"payment_method", "ach_credit"},
                           {"deposit_amount", 120.5},
                           {"counter", 2},
                           {"cart_items", Json::array({orderEditCartItem(pricedLine(), Json(nullptr), true)})}};
        co_await PurchaseOrderService(c, {}).calculateOrderCharges(request);
    });
    d.insert(QStringLiteral("checkout settings"), [](ApiClient c) -> QCoro::Task<void> {
        // The one purchase order drive that sets a hook: the tenant check answers true. The others
        // pass empty hooks.
        PurchaseOrderService::Hooks hooks;
        hooks.isDuvanelTenant = [] { return true; };
        co_await PurchaseOrderService(c, hooks).fetchAdminCheckoutConfig();
    });
    d.insert(QStringLiteral("delivery addresses"), [](ApiClient c) -> QCoro::Task<void> {
        co_await PoDeliveryService(c).fetchDeliveryAddresses();
    });
    d.insert(QStringLiteral("delivery dates"), [](ApiClient c) -> QCoro::Task<void> {
        // The moment is a fixed one in UTC, not the current time, so the drive passes the same
        // argument on every day and in every time zone.
        co_await PoDeliveryService(c).getDeliveryDates(QString(), QString(),
                                                        QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    });
    d.insert(QStringLiteral("product suggestion"), [](ApiClient c) -> QCoro::Task<void> {
        // The last constructor argument is a callback for a time. It returns a null QDateTime, so
        // the drive brings no real clock into the call.
        co_await PoCheckoutService(c, {}, [] { return QDateTime(); })
            .submitProductSuggestion(QStringLiteral("Galvanised flat bar, 3/16 x 2"));
    });
    d.insert(QStringLiteral("create-PO session logged"), [](ApiClient c) -> QCoro::Task<void> {
        // Only the header fields set here differ from a new form's defaults. The typed shipping
        // details go in as they are, and turning them into JSON is left to the record's builder.
        PoHeaderFormModel header;
        header.buyerInternalPo = QStringLiteral("Job 12");
        header.shippingDetails = shipping();
        header.freightTerm = QStringLiteral("Delivered");
        header.deliveryDate = QDate(2027, 3, 10);
        // The record comes from the client's own builder and not from a literal, so a key added to
        // it or dropped from it reaches the comparison with the row. The call expects it wrapped
        // under "data".
        const Json record = createPoOpenCloseRecord(header, true, QStringLiteral("s-1"), std::nullopt);
        co_await PurchaseOrderService(c, {}).logCreatePoOpenClose(Json{{"data", record}});
    });
    d.insert(QStringLiteral("product search logged"), [](ApiClient c) -> QCoro::Task<void> {
        // This covers a search with a status. The case without one is checked separately in
        // keywordSearchStatusIsNullWithoutOne, because there the value itself matters.
        co_await SearchPricingService(c).submitKeywordAnalytics(QStringLiteral("flat bar"), QStringLiteral("ls-1"),
                                                                QStringLiteral("s-1"), QStringLiteral("Accept"));
    });
    d.insert(QStringLiteral("price feedback"), [](ApiClient c) -> QCoro::Task<void> {
        // Both prices are passed as text while the product id and the 5000 are numbers, and the
        // optional argument after the first zip is left out. The row's types show which of these
        // forms the request must keep.
        co_await SearchPricingService(c).submitPriceFeedback(501, QStringLiteral("1.05"), QStringLiteral("CWT"),
                                                             QStringLiteral("46204"), std::nullopt, 5000,
                                                             QStringLiteral("1.20"), QStringLiteral("CWT"),
                                                             QStringLiteral("46204"));
    });
    d.insert(QStringLiteral("price selection logged"), [](ApiClient c) -> QCoro::Task<void> {
        // The price is stored under "lb" while both unit arguments say "cwt", so the drive covers
        // a selection whose unit has no entry of its own in the prices.
        co_await SearchPricingService(c).submitSelectionAnalytics(
            QStringLiteral("Flat bar"), QStringLiteral("ls-1"), 5000, UnitPrices{{QStringLiteral("lb"), 1.2}},
            QStringLiteral("cwt"), 501, QStringLiteral("cwt"), QStringLiteral("s-1"), QStringLiteral("46204"));
    });
    d.insert(QStringLiteral("bill of materials registered"), [](ApiClient c) -> QCoro::Task<void> {
        // The request is a plain struct filled field by field; anything not set here goes in with
        // its default.
        BomExtractTextRequest request;
        request.fileName = QStringLiteral("tower.pdf");
        request.bomName = QStringLiteral("Job 7");
        request.bomType = QStringLiteral("QUOTE");
        request.deviceId = QStringLiteral("device-1");
        request.storagePath = QStringLiteral("ferrolyn/7/bom/tower.pdf");
        request.shippingDetails = shipping();
        co_await BomService(c).extractTextFromFile(request);
    });
    d.insert(QStringLiteral("bill of materials text"), [](ApiClient c) -> QCoro::Task<void> {
        // The upload id must be the one given for bom_upload_id in kPathValues. The same holds for
        // the other calls on an existing upload below.
        co_await BomService(c).getExtractedText(QStringLiteral("u-1"));
    });
    d.insert(QStringLiteral("bill of materials boxes"), [](ApiClient c) -> QCoro::Task<void> {
        // This call gets the reply with a null selection_data that cannedReply prepares, so it has
        // to cope with boxes that were never saved.
        co_await BomService(c).getGeometryData(QStringLiteral("u-1"));
    });
    d.insert(QStringLiteral("bill of materials boxes saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The first argument is an outer array holding one empty array, the second is simply
        // empty. Json::array is spelled out for both because plain braces around a single array
        // could be taken for a copy of it and lose the nesting.
        co_await BomService(c).saveGeometryData(QStringLiteral("u-1"), Json::array({Json::array()}), Json::array());
    });
    d.insert(QStringLiteral("bill of materials record"), [](ApiClient c) -> QCoro::Task<void> {
        co_await BomService(c).getBomData(QStringLiteral("u-1"));
    });
    d.insert(QStringLiteral("bill of materials rows submitted"), [](ApiClient c) -> QCoro::Task<void> {
        // One row is enough to give the request a filled list. The row's quantity is text, "4",
        // unlike the numeric quantity of an order line, while totalPages is a number.
        BomSubmissionPayload payload;
        payload.bomUploadId = QStringLiteral("u-1");
        payload.totalPages = 2;
        payload.zip = QStringLiteral("46204");
        BomExtractedRow row;
        row.description = QStringLiteral("FLAT BAR 3/16 X 2");
        row.quantity = QStringLiteral("4");
        payload.rows = {row};
        co_await BomService(c).saveExtractedData(payload);
    });
    d.insert(QStringLiteral("deleted items"), [](ApiClient c) -> QCoro::Task<void> {
        co_await DeletedItemsService(c).getDeletedItems();
    });
    d.insert(QStringLiteral("deleted draft lines"), [](ApiClient c) -> QCoro::Task<void> {
        // "d-9" is the value of deleted_draft_id in kPathValues.
        co_await DeletedItemsService(c).getDraftLines(QStringLiteral("d-9"));
    });
    d.insert(QStringLiteral("deleted item restored"), [](ApiClient c) -> QCoro::Task<void> {
        // The category is passed as an enum value, and the service turns it into whatever the
        // request carries; the drive restores a quoting item.
        co_await DeletedItemsService(c).restore(DeletedItemsCategory::quoting, QStringLiteral("d-9"));
    });
    d.insert(QStringLiteral("global search"), [](ApiClient c) -> QCoro::Task<void> {
        // The canned reply is no sealed text: only the request matters here.
        try {
            // Reading the canned reply may throw after the request has gone out. Catching it here
            // lets the drive end normally, so the recorded request can still be compared; without
            // the catch the exception would leave through the awaiting task.
            co_await GlobalSearchService(c).search(QStringLiteral("flat"), QStringLiteral("all"), QStringLiteral("key"));
        } catch (const std::exception&) {
        }
    });
    d.insert(QStringLiteral("buyer order detail"), [](ApiClient c) -> QCoro::Task<void> {
        // "77" is the order_id of kPathValues, passed as text.
        co_await OrderManagementDetailService(c).fetchBuyerOrderDetail(QStringLiteral("77"));
    });
    d.insert(QStringLiteral("W-9 form link"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDocumentsService(c).fetchW9FormUrl();
    });
    d.insert(QStringLiteral("unclaimed order: edit mode"), [](ApiClient c) -> QCoro::Task<void> {
        // The purchase order number is the value of unclaimed_po in kPathValues, used here and in
        // the next drive.
        co_await OrderManagementEditService(c).submitEditMode(QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("unclaimed order changed"), [](ApiClient c) -> QCoro::Task<void> {
        // The edit mode's builder is called with false as its last argument here and with true for
        // the charges above, so between them the drives cover both forms of the cart item.
        const Json items = Json::array({orderEditCartItem(pricedLine(), Json(nullptr), false)});
        // Unlike the address in the draft charges request, this one carries no state_code. The
        // keys line2 and delivery_address_id are present with null, which is not the same as
        // leaving them out.
        const Json address{{"line1", "1200 Industrial Pkwy"}, {"line2", nullptr}, {"city", "Indianapolis"},
                           {"state_id", 15}, {"zip", "46204"}, {"delivery_address_id", nullptr}};
        co_await OrderManagementEditService(c).submitEditUnclaimedOrder(
            items, QStringLiteral("3/10/27"), QStringLiteral("Yard job"), QStringLiteral("PO-100001"), address, QString());
    });
    d.insert(QStringLiteral("video tags"), [](ApiClient c) -> QCoro::Task<void> {
        co_await VideoLibraryService(c).fetchTags();
    });
    d.insert(QStringLiteral("videos by tags"), [](ApiClient c) -> QCoro::Task<void> {
        // Two tags are given on purpose: a single one would not show how the call puts several
        // into one request.
        co_await VideoLibraryService(c).fetchVideosByTags({QStringLiteral("everyday-tasks"), QStringLiteral("quick-tips")});
    });
    d.insert(QStringLiteral("video viewed"), [](ApiClient c) -> QCoro::Task<void> {
        // Both ids are text, even the one that looks like a number.
        co_await VideoLibraryService(c).saveViewCount(QStringLiteral("7"), QStringLiteral("v-1"));
    });
    d.insert(QStringLiteral("video watch list"), [](ApiClient c) -> QCoro::Task<void> {
        co_await VideoLibraryService(c).updateWatchlist(true, QStringLiteral("v-1"));
    });
    d.insert(QStringLiteral("video shared"), [](ApiClient c) -> QCoro::Task<void> {
        co_await VideoLibraryService(c).saveShareVideoAnalytics(QStringLiteral("email"), QStringLiteral("v-1"),
                                                                QStringLiteral("ana@mill.example"));
    });
    // A claimed order's changes, as the edit mode builds their parts.
    d.insert(QStringLiteral("claimed order: the buyer moves the delivery date"), [](ApiClient c) -> QCoro::Task<void> {
        // The method takes four kinds of change: header fields, an address, a list of lines and
        // one more optional part. Each of the four claimed order drives here fills just one and
        // leaves the others as nullopt or an empty list, so each row describes one kind alone. The
        // date text comes from the edit mode's own formatter.
        co_await OrderManagementDisputeService(c).submitClaimedRequestChanges(
            Json{{"delivery_date", toStd(orderEditShortDate(QDate(2027, 4, 14)))}}, std::nullopt, {}, std::nullopt,
            QStringLiteral("PO-100001"), QStringLiteral("k-1"));
    });
    d.insert(QStringLiteral("claimed order: the buyer changes the delivery address"), [](ApiClient c) -> QCoro::Task<void> {
        // The address is the second argument; the header part before it must be given as nullopt
        // to keep the positions right.
        co_await OrderManagementDisputeService(c).submitClaimedRequestChanges(
            std::nullopt,
            Json{{"line1", "88 Dock St"}, {"line2", nullptr}, {"city", "Indianapolis"}, {"state_id", 15}, {"zip", "46204"}},
            {}, std::nullopt, QStringLiteral("PO-100001"), QStringLiteral("k-1"));
    });
    d.insert(QStringLiteral("claimed order: the buyer adds a line"), [](ApiClient c) -> QCoro::Task<void> {
        // A new line has to describe itself in full, with product, quantity, units and flags, and
        // it is marked by the action "add_line". Compare the changed line in the next drive, which
        // names an existing line and has no action key.
        const Json added{{"po_line", 3},         {"product_id", 501},           {"qty", 4},
                         {"qty_unit", "PC"},     {"price_unit", "LB"},          {"domestic_material_only", false},
                         {"product_tag", ""},    {"delivery_date", nullptr},    {"is_bundle_fee_applied", false},
                         {"action", "add_line"}};
        co_await OrderManagementDisputeService(c).submitClaimedRequestChanges(
            std::nullopt, std::nullopt, {added}, std::nullopt, QStringLiteral("PO-100001"), QStringLiteral("k-1"));
    });
    d.insert(QStringLiteral("claimed order: the buyer changes a line's quantity"), [](ApiClient c) -> QCoro::Task<void> {
        // A change carries just the line's number and the new quantity with its unit. Price unit,
        // product and flags are not repeated.
        const Json changed{{"po_line", 1}, {"qty", 7}, {"qty_unit", "PC"}};
        co_await OrderManagementDisputeService(c).submitClaimedRequestChanges(
            std::nullopt, std::nullopt, {changed}, std::nullopt, QStringLiteral("PO-100001"), QStringLiteral("k-1"));
    });
    // The buyer's answers to the seller's changes.
    d.insert(QStringLiteral("claimed order: the buyer answers the delivery date"), [](ApiClient c) -> QCoro::Task<void> {
        // The arguments are all strings, so the compiler cannot catch two that are swapped. Here
        // the order is "c-7", the date, the answer and then the purchase order number.
        co_await OrderManagementDisputeService(c).submitHeaderDispute(QStringLiteral("c-7"), QStringLiteral("4/21/27"),
                                                                      QStringLiteral("accept"), QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("claimed order: the buyer accepts a line's counter"), [](ApiClient c) -> QCoro::Task<void> {
        // The line answers name the line by its number, 2, next to "c-7". Accepting takes nothing
        // more, since no new value is proposed.
        co_await OrderManagementDisputeService(c).submitLineAccept(QStringLiteral("c-7"), 2, QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("claimed order: the buyer counters a line"), [](ApiClient c) -> QCoro::Task<void> {
        // A counter adds what accepting leaves out: a date, a quantity of 9 and its unit. The date
        // comes before the line number in this call.
        co_await OrderManagementDisputeService(c).submitLineCounter(QStringLiteral("c-7"), QStringLiteral("4/21/27"), 2,
                                                                    QStringLiteral("PO-100001"), 9, QStringLiteral("PC"));
    });
    d.insert(QStringLiteral("claimed order: the buyer cancels a disputed line"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDisputeService(c).submitLineCancel(QStringLiteral("c-7"), 2, QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("claimed order: the buyer goes back to a line's original"), [](ApiClient c) -> QCoro::Task<void> {
        // Takes the same three arguments as accepting and cancelling a line; the method called is
        // what decides the answer.
        co_await OrderManagementDisputeService(c).submitLineRevertToOriginal(QStringLiteral("c-7"), 2,
                                                                             QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("claimed order: the buyer accepts a line's restocking fee"), [](ApiClient c) -> QCoro::Task<void> {
        // The restocking fee answers also need the quantity's unit, which the plain accept and
        // cancel calls do not take.
        co_await OrderManagementDisputeService(c).submitLineAcceptRestockingFee(QStringLiteral("c-7"), 2,
                                                                                QStringLiteral("PO-100001"),
                                                                                QStringLiteral("PC"));
    });
    d.insert(QStringLiteral("claimed order: the buyer withdraws a line's cancellation"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDisputeService(c).submitLineRescindRestockingFee(QStringLiteral("c-7"), 2,
                                                                                 QStringLiteral("PO-100001"),
                                                                                 QStringLiteral("PC"));
    });
    d.insert(QStringLiteral("claimed order: the buyer counters a line's restocking fee"), [](ApiClient c) -> QCoro::Task<void> {
        // The fee is 2.5, a value with a fraction, so it cannot pass for a whole number in the
        // request.
        co_await OrderManagementDisputeService(c).submitLineAcceptCancelWithRestockingFee(
            QStringLiteral("c-7"), 2, QStringLiteral("PO-100001"), QStringLiteral("PC"), 2.5);
    });
    d.insert(QStringLiteral("claimed order: the buyer answers the cancellation fee"), [](ApiClient c) -> QCoro::Task<void> {
        // The purchase order number comes first here and "c-7" third, the reverse of
        // submitHeaderDispute. Accepting gives no figure, hence the nullopt at the end.
        co_await OrderManagementDisputeService(c).submitOrderCancellationDispute(
            QStringLiteral("PO-100001"), QStringLiteral("accept"), QStringLiteral("c-7"), std::nullopt);
    });
    d.insert(QStringLiteral("claimed order: the seller accepts the price-bracket change"), [](ApiClient c) -> QCoro::Task<void> {
        // This call takes no "c-7" at all, only the answer, the purchase order number and an
        // optional figure. Accepting leaves the figure out.
        co_await OrderManagementDisputeService(c).submitPriceBracketDispute(QStringLiteral("accept"),
                                                                            QStringLiteral("PO-100001"), std::nullopt);
    });
    d.insert(QStringLiteral("claimed order: the buyer counters the price-bracket fee"), [](ApiClient c) -> QCoro::Task<void> {
        // The same call as in the drive before, now with "counter" and a fee of 5.0 in the
        // optional argument, so the two rows cover it with and without a figure.
        co_await OrderManagementDisputeService(c).submitPriceBracketDispute(QStringLiteral("counter"),
                                                                            QStringLiteral("PO-100001"), 5.0);
    });
    return d;
}

// The one request a drive sends, as the loopback server saw it.
Json sentBody(const Drive& drive, const Json& reply = Json::object())
{
    // The server and the network state are declared before the client is made and stay alive until
    // runTask returns, so the drive can use both throughout. The handler copies the reply and
    // gives it to every request.
    LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
    AppNetworkState network;
    runTask(drive(apiClientOn(server, network)));
    // A Qt Test check cannot be used here, because its macro returns without a value. A count
    // other than one, such as none or two, therefore comes back as a text in place of the body.
    if (server.requests().size() != 1)
        return Json("not one request");
    // A body that cannot be parsed is reported the same way, as a JSON string and not as an
    // object.
    return server.requests().first().json().value_or(Json("not JSON"));
}

} // namespace backend_calls_client_buyer

// Pairs the buyer table with the drives in both shape and coverage: one test compares the two sets
// of names, the next runs each row's drive against a loopback server. The remaining tests look at
// values the table does not settle, such as which keys of a larger request are forwarded and what
// is sent when an optional argument is missing.
class TestBackendCallsClientBuyer : public QObject {
    Q_OBJECT
private slots:
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client_buyer;
        // Compares the table's row names with the drives' keys and returns a text naming what has
        // no partner, or an empty text. This matters to the next test: looking up a missing name
        // in the drives gives an empty drive with no call to make.
        const QString unpaired = unpairedRows(QStringLiteral("buyer"), drives().keys(), {});
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
    }

    void theClientSendsTheRowsRequest_data()
    {
        // Just the row's name is stored as test data. The row and its drive are looked up by it in
        // the test, so a new table row becomes a test case with no change here.
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("buyer")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client_buyer;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        // Runs the drive with the prepared reply and returns the first difference as text, or an
        // empty text when the request fits. That text becomes the failure message.
        const QString mismatch = clientCallMismatch(row, drives().value(name), cannedReply(row), kPathValues);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The repricing's request goes out with the nine keys the charges call
    // takes, and the charges come back as numbers whatever the reply holds.
    void chargesTakeTheirKeysAndReadNumbers_data()
    {
        // Both columns are JSON text: what the server answers and what the caller must get back.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("charges");
        // The extra "note" is dropped. The counter of 3 is not in any of these replies: it is
        // copied from the request, so a result can be matched to the request it answers.
        QTest::newRow("numbers") << R"({"sales_tax": 3.36, "processing_fees": 0, "deposit": 4.8, "note": "x"})"
                                 << R"({"sales_tax": 3.36, "processing_fees": 0, "deposit": 4.8, "counter": 3})";
        // A number written as text is not converted: "3.36" counts as 0, just like the two keys
        // that are missing.
        QTest::newRow("missing and text") << R"({"sales_tax": "3.36"})"
                                          << R"({"sales_tax": 0, "processing_fees": 0, "deposit": 0, "counter": 3})";
        // A valid JSON array instead of an object must not throw; every charge then reads as 0.
        QTest::newRow("not an object") << R"([1, 2])"
                                       << R"({"sales_tax": 0, "processing_fees": 0, "deposit": 0, "counter": 3})";
    }
    void chargesTakeTheirKeysAndReadNumbers()
    {
        QFETCH(QString, reply);
        QFETCH(QString, charges);
        // The reply text is parsed anew for each request and sent as JSON.
        LoopbackHttpServer server(
            [reply](const RecordedRequest&) { return TestReply::json(Json::parse(reply.toStdString())); });
        AppNetworkState network;
        // Seven keys go in. Four of them are forwarded: id, is_order_management, counter and
        // cart_items. The other three, buyer_po_price, isEdit and subscription, must not appear in
        // the body.
        const Json request{{"id", "d-1"},     {"buyer_po_price", 48.0}, {"is_order_management", false},
                           {"counter", 3},    {"isEdit", false},        {"cart_items", Json::array()},
                           {"subscription", "0.00"}};
        const Json got = runTask(PurchaseOrderService(apiClientOn(server, network), {}).calculateOrderCharges(request));
        // JSON numbers compare by value, so an expected 0 also matches a charge returned as 0.0.
        QCOMPARE(got, Json::parse(charges.toStdString()));
        // A body that is not JSON turns into null here and fails the comparison below.
        const Json sent = server.requests().first().json().value_or(Json());
        // The whole body is compared, so an extra key fails as surely as a missing one. The four
        // forwarded keys keep their values and the five that the request did not hold are sent as
        // null, which makes the nine.
        QCOMPARE(sent, Json({{"id", "d-1"}, {"is_order_management", false}, {"cart_items", Json::array()},
                             {"shipping_details", nullptr}, {"freight_term", nullptr}, {"payment_method", nullptr},
                             {"user_resale_cert_uuid", nullptr}, {"deposit_amount", nullptr}, {"counter", 3}}));
    }

    // A keyword search's status is "Accept", "Reject" or none, and none goes out as null.
    void keywordSearchStatusIsNullWithoutOne_data()
    {
        // The second column is JSON text: null stands for JSON null, and the accepted case needs
        // its own quotes to be a JSON string.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none") << false << "null";
        QTest::newRow("accepted") << true << R"("Accept")";
    }
    void keywordSearchStatusIsNullWithoutOne()
    {
        using namespace backend_calls_client_buyer;
        QFETCH(bool, given);
        QFETCH(QString, sent);
        const std::optional<QString> status = given ? std::optional<QString>(QStringLiteral("Accept")) : std::nullopt;
        // This drive captures the status, unlike those in drives(). That works because the drive
        // is kept until sentBody returns, and sentBody runs the coroutine to its end before that.
        const Json body = sentBody([status](ApiClient c) -> QCoro::Task<void> {
            co_await SearchPricingService(c).submitKeywordAnalytics(QStringLiteral("beam"), QStringLiteral("ls-1"),
                                                                    QStringLiteral("s-1"), status);
        });
        // The default "absent" keeps two cases apart: a key sent as null reads as null, while a
        // key left out reads as "absent" and fails.
        QCOMPARE(body.value("status", Json("absent")), Json::parse(sent.toStdString()));
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a source file needs
// its generated code in the same unit.
FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClientBuyer)
#include "tst_backend_calls_client_buyer.moc"
