// The client's side of the admin console's money, order and content calls
// (admin_money.json): each call the services make has exactly the row's
// method, path, query and request keys with their value types.

#include "core/services/cass_service.h"
#include "features/admin/email/broadcast_notifications.h"
#include "features/admin/email/email_template_service.h"
#include "features/admin/email/generate_email.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/invoicing/edit_lines_sheet.h"
#include "features/admin/order_actions/admin_chat.h"
#include "features/admin/order_actions/admin_order_actions_service.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "features/admin/payments/ach_credit_orders.h"
#include "features/admin/payments/bnpl_credit.h"
#include "features/admin/payments/buyer_payments.h"
#include "features/admin/payments/cass_payment_status.h"
#include "features/admin/payments/convert_ach_to_bnpl.h"
#include "features/admin/payments/deposit_settings_service.h"
#include "features/admin/payments/make_a_payment_reauth.h"
#include "features/admin/payments/make_a_payment_service.h"
#include "features/admin/video/admin_video_service.h"
#include "features/admin/video/admin_video_tooltips.h"
#include "features/admin/video/admin_video_upload.h"

#include "support/async_test.h"
#include "support/backend_call_client.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client_admin_money {

using Drive = BackendCallDrive;

// Values for the named ids in the rows' paths. The drives below read most of their ids from here
// and clientCallMismatch gets the same table, so the id sent and the id expected cannot drift
// apart. QHash::value gives an empty string for a name that is not in the table, so a misspelled
// key shows up as an empty id in the request, not as an error at the lookup.
const QHash<QString, QString> kPathValues{{QStringLiteral("ledger_po"), QStringLiteral("PO-100001")},
                                          {QStringLiteral("convert_po"), QStringLiteral("PO-100002")},
                                          {QStringLiteral("bnpl_user_id"), QStringLiteral("41")},
                                          {QStringLiteral("invoice_po"), QStringLiteral("PO-100003")},
                                          {QStringLiteral("invoice_buyer_id"), QStringLiteral("12")},
                                          {QStringLiteral("lines_po"), QStringLiteral("PO-7001")},
                                          {QStringLiteral("email_po"), QStringLiteral("PO-100004")},
                                          {QStringLiteral("cancel_id"), QStringLiteral("ord-5103")},
                                          {QStringLiteral("tax_po"), QStringLiteral("PO-100007")},
                                          {QStringLiteral("chat_channel"), QStringLiteral("ch-PO-100008")},
                                          {QStringLiteral("chat_message"), QStringLiteral("912")},
                                          {QStringLiteral("screen_id"), QStringLiteral("scr-4")},
                                          {QStringLiteral("spare_screen_id"), QStringLiteral("scr-5")},
                                          {QStringLiteral("spare_hotspot_id"), QStringLiteral("hs-9")},
                                          {QStringLiteral("mapping_id"), QStringLiteral("map-2")}};

// The call is what is looked at; a reply the service cannot read is no concern here.
template <typename T>
QCoro::Task<void> quietly(QCoro::Task<T> call)
{
    // The task is awaited inside the try so that an exception thrown while the call runs, or when
    // it resumes, is caught here. Only exceptions derived from std::exception are swallowed; any
    // other type still reaches the caller. The task is move-only, hence the std::move, and its
    // result is dropped.
    try {
        co_await std::move(call);
    } catch (const std::exception&) {
    }
}

// An order of the invoice list with lines 1 and 4, as the edit-lines sheet reads it.
Json invoiceOrder()
{
    // One 20 ft piece weighs 360 lb, which is 18 lb per foot and agrees with the W8X18 shape of
    // the line that carries it.
    const Json beam{{"order_increment_lb", 360}, {"order_increment_ft", 20}, {"order_increment_pc", 1}};
    // The line numbers have a gap on purpose of the data: array position 1 holds po_line 4, so
    // position and line number are not interchangeable. Quantities and prices are decimal strings,
    // while po_line, product_id and is_canceled are numbers. Only the first line has a
    // weight_parameter. The PO number must stay equal to lines_po in kPathValues.
    return Json{{"buyer_po_number", "PO-7001"},
                {"buyer_id", "buyer-1"},
                {"payment_method", "mardex_pay"},
                {"restocking_fee", "0"},
                {"deposit_amount", "0"},
                {"purchase_order_lines",
                 {{{"id", "pol-1"}, {"po_line", 1}, {"product_id", 11}, {"qty", "10"}, {"qty_unit", "PC"},
                   {"price_unit", "LB"}, {"buyer_price", "0.5125"}, {"seller_price", "0.4869"}, {"weight_parameter", beam},
                   {"shape", "W8X18"}, {"is_canceled", 0}},
                  {{"id", "pol-4"}, {"po_line", 4}, {"product_id", 12}, {"qty", "40.0"}, {"qty_unit", "FT"},
                   {"price_unit", "FT"}, {"buyer_price", "2.575"}, {"seller_price", "2.45"}, {"is_canceled", 0}}}}};
}

// Builds one side of a split invoice; the two sides made from it differ only in their invoice
// number until the caller changes more.
SplitInvoiceSavePanel invoicePanel(const char* number)
{
    SplitInvoiceSavePanel panel;
    panel.invoiceDetails.invoiceNumber = QString::fromLatin1(number);
    // Month first: March 5 to April 4 is a term of 30 days. Read day first, the due date would
    // fall before the invoice date.
    panel.invoiceDetails.invoiceDate = QStringLiteral("03/05/2026");
    panel.invoiceDetails.paymentDueDate = QStringLiteral("04/04/2026");
    SplitInvoiceSaveItem item;
    item.productId = 11;
    item.poLine = 1;
    // The item's figures belong together. 4 pieces at 360 lb each give the 1,440 lb below, and
    // 1440 x 0.5125 gives the line total of $738.00. Change one and the others have to follow.
    item.qty = QStringLiteral("4");
    item.qtyUnit = QStringLiteral("pc");
    item.priceUnit = QStringLiteral("lb");
    item.buyerPricePerUnit = QStringLiteral("$0.5125");
    // Weight and money are given in display form, with a thousands separator and dollar signs, so
    // the service is handed formatted text and not bare numbers.
    item.lineTotalWeight = QStringLiteral("1,440");
    item.buyerLineTotal = QStringLiteral("$738.00");
    panel.items.push_back(item);
    panel.restockFee = QStringLiteral("25.00");
    return panel;
}

// Maps each row name to a coroutine that makes that one client call. The names must match the rows
// of the admin_money table letter for letter, which everyRowHasItsClientCall checks. QHash::insert
// replaces an existing entry, so using a name twice silently drops the earlier drive. The whole
// map is built anew on every call.
QHash<QString, Drive> drives()
{
    QHash<QString, Drive> d;
    // Blanks are no search for the lists that trim it; the terms lists send the search as typed.
    const AdminGridQuery firstPage{1, 10, QStringLiteral("  ")};
    // Used by the two terms lists alone, terms applications and terms limit increase requests; the
    // other paged lists here take firstPage.
    const AdminGridQuery unsearched{1, 10, QString()};
    d.insert(QStringLiteral("payment password check"), [](ApiClient c) -> QCoro::Task<void> {
        // The controller is a named local, so it stays in the coroutine frame until submit has
        // finished. It gets two callbacks: an asynchronous one that yields an optional string and
        // a plain one that yields the admin's e-mail address.
        MakeAPaymentReauthController gate(
            c,
            []() -> QCoro::Task<std::optional<QString>> {
                co_return QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
            },
            [] { return std::optional<QString>(QStringLiteral("admin@demo.ferrolyn.test")); });
        // Awaited without quietly, so an exception from submit is not swallowed here and leaves
        // the drive. The same holds for the chat ban and the payment-service token further down.
        co_await gate.submit(QStringLiteral("   "));
    });
    d.insert(QStringLiteral("payment ledger"), [](ApiClient c) -> QCoro::Task<void> {
        // The service is a temporary made in the same full expression as the co_await, and the
        // language keeps it alive until that expression ends, across any suspension. Splitting
        // this into a line that stores the task and a later line that awaits it would destroy the
        // service before the call has run. The other one-line drives rest on the same rule.
        co_await quietly(MakeAPaymentService(c).getTransactions());
    });
    d.insert(QStringLiteral("payee account of an order"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(MakeAPaymentService(c).getSellerSetup(kPathValues.value(QStringLiteral("ledger_po"))));
    });
    d.insert(QStringLiteral("ad-hoc payees"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(MakeAPaymentService(c).getAdhocSellers());
    });
    d.insert(QStringLiteral("ad-hoc payee created"), [](ApiClient c) -> QCoro::Task<void> {
        // Five strings in a row: the compiler cannot notice two of them swapped, so keep to the
        // order of the declaration.
        co_await quietly(MakeAPaymentService(c).createAdhocSeller(QStringLiteral("xxxxx6789"), QStringLiteral("AH1f2e3d4c"),
                                                                  QStringLiteral("xxxxx0021"), QStringLiteral("Acme Freight"),
                                                                  QStringLiteral("doc-77")));
    });
    d.insert(QStringLiteral("payee paid"), [](ApiClient c) -> QCoro::Task<void> {
        MakeAPaymentRequest request;
        // A fractional amount, whereas the ad-hoc payment below sends a whole one, so the two
        // payment rows see both kinds.
        request.amount = 1250.5;
        request.paymentMethod = QStringLiteral("seller_payout");
        request.poNumber = QStringLiteral("PO-100001");
        request.sellerPaymentMethod = QStringLiteral("ach");
        request.statementDescriptor = QStringLiteral("FERROLYN");
        request.toEmail = QStringLiteral("ar@mill.example");
        request.sellerInvoiceNumber = QStringLiteral("INV-4");
        // The second argument travels beside the request and is not one of its fields;
        // submitAdhocPayment takes its key string in the same way.
        co_await quietly(MakeAPaymentService(c).submitPayment(request, QStringLiteral("k-0123456789abcdef")));
    });
    d.insert(QStringLiteral("ad-hoc payee paid"), [](ApiClient c) -> QCoro::Task<void> {
        MakeAPaymentAdhocRequest request;
        request.amount = 80;
        // The same id that is passed when the ad-hoc payee is created. This request has no
        // paymentMethod, sellerPaymentMethod or toEmail set, unlike the one for a regular payee.
        request.cassUniqueId = QStringLiteral("AH1f2e3d4c");
        request.poNumber = QStringLiteral("PO-100001");
        request.statementDescriptor = QStringLiteral("FERROLYN");
        co_await quietly(MakeAPaymentService(c).submitAdhocPayment(request, QStringLiteral("k-0123456789abcdef")));
    });
    d.insert(QStringLiteral("payment statuses"), [](ApiClient c) -> QCoro::Task<void> {
        // First and last day of one month, in that order.
        co_await quietly(CassPaymentStatusService(c).getReply(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    });
    // The query is captured by value because the closure outlives this function's locals. A
    // capture lives in the closure and not in the coroutine frame, so the Drive object has to
    // exist for as long as its coroutine reads firstPage.
    d.insert(QStringLiteral("cash-in-advance orders"), [firstPage](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(AchOrdersService(c).getOrders(firstPage));
    });
    d.insert(QStringLiteral("cash-in-advance order decided"), [](ApiClient c) -> QCoro::Task<void> {
        // The decision comes first, then the order, then an id as text. The decide calls of the
        // terms services take their id as a number instead.
        co_await quietly(AchOrdersService(c).decide(true, QStringLiteral("PO-100001"), QStringLiteral("12")));
    });
    d.insert(QStringLiteral("open orders to put on terms"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(ConvertAchToBnplService(c).getAllOpenPo());
    });
    d.insert(QStringLiteral("order put on terms"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(ConvertAchToBnplService(c).convert(kPathValues.value(QStringLiteral("convert_po"))));
    });
    d.insert(QStringLiteral("terms applications"), [unsearched](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplApproveService(c).listBnpl(unsearched));
    });
    d.insert(QStringLiteral("terms application decided"), [](ApiClient c) -> QCoro::Task<void> {
        // Approves with the id 41 and the amount 25000, both as numbers; swapping these two would
        // still compile.
        co_await quietly(BnplApproveService(c).decide(true, 41, 25000));
    });
    d.insert(QStringLiteral("terms status changed"), [](ApiClient c) -> QCoro::Task<void> {
        // The first argument is left out as an empty optional, so the row describes the request
        // for a status change made without that value.
        co_await quietly(BnplApproveService(c).updateBnplStatus(std::nullopt, QStringLiteral("RESTRICTED"), 41));
    });
    d.insert(QStringLiteral("terms credit limit changed"), [](ApiClient c) -> QCoro::Task<void> {
        // The limit has a fraction and the reason is free text; the id comes last here, while in
        // decide it stands before the amount.
        co_await quietly(BnplApproveService(c).editCreditLimit(30000.5, QStringLiteral("Paid on time"), 41));
    });
    d.insert(QStringLiteral("admin reference data read by the payments"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplApproveService(c).getDefaultRestrictedAmount());
    });
    d.insert(QStringLiteral("terms credit of a buyer"), [](ApiClient c) -> QCoro::Task<void> {
        // The service takes the id as a number, while kPathValues holds it as text under
        // bnpl_user_id. No drive reads that entry, so the two have to be changed together.
        co_await quietly(BnplCreditSnapshotService(c).getSnapshot(41));
    });
    d.insert(QStringLiteral("terms limit increase requests"), [unsearched](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplLimitIncreaseService(c).listRequests(unsearched));
    });
    d.insert(QStringLiteral("terms limit increase decided"), [](ApiClient c) -> QCoro::Task<void> {
        // A refusal, where the other terms decision above is an approval. The request id r-9 is
        // text next to the numeric 41.
        co_await quietly(BnplLimitIncreaseService(c).decide(false, 41, QStringLiteral("r-9")));
    });
    d.insert(QStringLiteral("buyer payments"), [firstPage](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BuyerPaymentsService(c).getPayments(firstPage));
    });
    d.insert(QStringLiteral("buyer payment recorded"), [](ApiClient c) -> QCoro::Task<void> {
        // The blanks around the last argument are deliberate input: the service is handed text
        // that has not been trimmed.
        co_await quietly(BuyerPaymentsService(c).recordPayment(QStringLiteral("PO-100001"), 10.5, true, QStringLiteral(" Wire ")));
    });
    d.insert(QStringLiteral("global deposit history"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(DepositSettingsService(c).getGlobalHistory());
    });
    d.insert(QStringLiteral("global deposit saved"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(DepositSettingsService(c).saveGlobal(12, QStringLiteral("Volatile prices")));
    });
    d.insert(QStringLiteral("custom deposits"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(DepositSettingsService(c).getCustomDeposits());
    });
    d.insert(QStringLiteral("custom deposit saved"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(DepositSettingsService(c).saveCustom(20.5, 12));
    });

    d.insert(QStringLiteral("invoice orders"), [firstPage](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SplitInvoiceService(c).getOrders(firstPage));
    });
    d.insert(QStringLiteral("invoice e-mailed"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SplitInvoiceService(c).sendInvoiceEmail(kPathValues.value(QStringLiteral("invoice_po"))));
    });
    d.insert(QStringLiteral("split invoice: the order"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SplitInvoiceService(c).getPoData(kPathValues.value(QStringLiteral("invoice_po"))));
    });
    d.insert(QStringLiteral("split invoice: the buyer's spread"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SplitInvoiceService(c).getBuyerSpread(kPathValues.value(QStringLiteral("invoice_buyer_id"))));
    });
    d.insert(QStringLiteral("split invoice: sales tax"), [](ApiClient c) -> QCoro::Task<void> {
        // Aggregate initialization goes by position, so the empty second value and the closing
        // nullopt hold the places of members that have no value here. Adding or reordering members
        // of the address type would shift these.
        SplitInvoiceAddress shipping{QStringLiteral("1200 Industrial Pkwy"), {}, QStringLiteral("Indianapolis"),
                                     QStringLiteral("IN"), QStringLiteral("46204"), std::nullopt};
        // The two line amounts add up to 150.25 and 15025 is that sum in cents, so they must be
        // changed together. One amount has a dollar sign and the other does not, which puts both
        // spellings through the call.
        co_await quietly(SplitInvoiceService(c).calculateSalesTax(QStringLiteral("PO-100003"), QStringLiteral("12"), 2,
                                                                  {QStringLiteral("$100.00"), QStringLiteral("50.25")},
                                                                  15025, shipping));
    });
    d.insert(QStringLiteral("split invoice saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The order of the braces is the PO number, then the left panel INV-1, then the right
        // panel INV-1-A.
        SplitInvoiceSaveRequest request{QStringLiteral("PO-100003"), invoicePanel("INV-1"), invoicePanel("INV-1-A")};
        // Only the right panel asks for an e-mail and names who fulfilled the order; the left one
        // keeps its defaults. One request thus covers a panel with these values and a panel
        // without them. Access through the arrow is valid because the right panel was filled just
        // above.
        request.rightPanel->sendEmail = true;
        request.rightPanel->orderFulfilledBy = SplitInvoiceParty{QStringLiteral("Dana Mills"), QStringLiteral("d@mill.example"),
                                                                 QStringLiteral("Demo Steel"), {}};
        co_await quietly(SplitInvoiceService(c).saveSplit(request));
    });
    d.insert(QStringLiteral("order lines edited"), [](ApiClient c) -> QCoro::Task<void> {
        // True opens the sheet for editing the lines already on the order, false, as in the next
        // drive, for adding lines.
        EditLinesSheet sheet(invoiceOrder(), true);
        sheet.setQty(1, QStringLiteral("35"));
        // The PO number, the mode and the body all come from the sheet, so this drive covers the
        // sheet's saveBody as well as the service. The PO number is the one from invoiceOrder and
        // not a lookup in kPathValues.
        co_await quietly(SplitInvoiceService(c).saveOrderLines(sheet.poNumber(), sheet.isEdit(), sheet.saveBody()));
    });
    d.insert(QStringLiteral("order lines added"), [](ApiClient c) -> QCoro::Task<void> {
        EditLinesSheet sheet(invoiceOrder(), false);
        // Both setters address the new line as 2, so the product and the quantity land on the same
        // one. The product's keys are spelled differently from those in invoiceOrder, for example
        // Order_Increment_FT against order_increment_ft, so the two shapes cannot be exchanged.
        sheet.setProduct(2, 501, QStringLiteral("W8X18"),
                         Json{{"id", 501}, {"Order_Increment_FT", 20}, {"Order_Increment_LB", 360},
                              {"QUM_Dropdown_Options", "FT"}, {"PUM_Dropdown_Options", "CWT"}});
        // 40 is two increments of 20 ft, a whole number of pieces: 2 x 360 lb is 720 lb.
        sheet.setQty(2, QStringLiteral("40"));
        co_await quietly(SplitInvoiceService(c).saveOrderLines(sheet.poNumber(), sheet.isEdit(), sheet.saveBody()));
    });

    d.insert(QStringLiteral("e-mail templates"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(EmailTemplateService(c).listTemplates());
    });
    d.insert(QStringLiteral("e-mail template saved"), [](ApiClient c) -> QCoro::Task<void> {
        EmailTemplateSaveRequest request;
        // A save names the template by its display text, while the test send below passes
        // ORDER_SHIPPED.
        request.displayEvent = QStringLiteral("Order shipped");
        request.htmlTemplate = QStringLiteral("<p>On its way</p>");
        request.subject = QStringLiteral("Your order shipped");
        co_await quietly(EmailTemplateService(c).save(request));
    });
    d.insert(QStringLiteral("e-mail template test sent"), [](ApiClient c) -> QCoro::Task<void> {
        // The recipients are a list, here with a single address, and stand between the HTML and
        // the subject.
        co_await quietly(EmailTemplateService(c).sendTest(QStringLiteral("ORDER_SHIPPED"), QStringLiteral("<p>On its way</p>"),
                                                          {QStringLiteral("ops@mill.example")}, QStringLiteral("Shipped")));
    });
    d.insert(QStringLiteral("generated e-mail about an order"), [](ApiClient c) -> QCoro::Task<void> {
        GenerateEmailRequest request;
        request.event = GenerateEmailEventType::buyerInvoice;
        request.poNumber = QStringLiteral("PO-100004");
        // The vector type is spelled out, and two ids are given so that the lines go out as a list
        // with more than one entry.
        request.poLineIds = std::vector<QString>{QStringLiteral("pol-1"), QStringLiteral("pol-2")};
        // Two recipients in one string, parted by a semicolon and a blank; the bcc below has a
        // single address.
        request.to = QStringLiteral("ana@mill.example; bo@mill.example");
        request.bcc = QStringLiteral("audit@mill.example");
        co_await quietly(GenerateEmailService(c).sendEmail(request));
    });
    d.insert(QStringLiteral("generated e-mail about a company"), [](ApiClient c) -> QCoro::Task<void> {
        GenerateEmailRequest request;
        request.event = GenerateEmailEventType::accountStatement;
        // Company and PO number are both filled for this event, so the row settles which keys an
        // account statement sends when the caller supplies both.
        request.companyId = QStringLiteral("501");
        request.poNumber = QStringLiteral("PO-100004");
        request.to = QStringLiteral("ar@mill.example");
        co_await quietly(GenerateEmailService(c).sendEmail(request));
    });
    d.insert(QStringLiteral("generated e-mail: the order's lines"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(GenerateEmailService(c).getPoDetails(kPathValues.value(QStringLiteral("email_po"))));
    });
    d.insert(QStringLiteral("broadcast events"), [](ApiClient c) -> QCoro::Task<void> {
        // A named local lives in the coroutine frame until the awaited read is done, so it is
        // still there even if the reader keeps only a reference. The drives below that pass an
        // AdminService to a free function do the same.
        const AdminService service(c);
        co_await quietly(AdminBroadcastReads(service).getBroadcastNotificationEvents());
    });
    d.insert(QStringLiteral("broadcast orders"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService service(c);
        co_await quietly(AdminBroadcastReads(service).getBroadcastPoOptions());
    });

    d.insert(QStringLiteral("admin videos"), [firstPage](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(AdminVideoService(c).getVideos(firstPage));
    });
    d.insert(QStringLiteral("admin video tags"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTagService(c).getTags());
    });
    d.insert(QStringLiteral("admin internal video tags"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTagService(c).getInternalTags());
    });
    d.insert(QStringLiteral("admin video tag added"), [](ApiClient c) -> QCoro::Task<void> {
        NewVideoTag tag;
        tag.name = QStringLiteral("Plate cutting");
        tag.queryParam = QStringLiteral("plate-cutting");
        tag.showOnApp = true;
        co_await quietly(VideoTagService(c).addTag(tag));
    });

    d.insert(QStringLiteral("orders to close: cash in advance"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(AchCloseOrderService(c).listOrders());
    });
    d.insert(QStringLiteral("orders to close: terms"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplCloseOrderService(c).listOrders());
    });
    d.insert(QStringLiteral("terms order closed"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplCloseOrderService(c).closeOrder(
            {{QStringLiteral("pol-1"), 1, QStringLiteral("Beam")}, {QStringLiteral("pol-3"), 3, QStringLiteral("Angle")}},
            QStringLiteral("PO-100005")));
    });
    d.insert(QStringLiteral("terms orders closed together"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(BnplCloseOrderService(c).closeBatch({QStringLiteral("PO-100005"), QStringLiteral("PO-100006")}));
    });
    d.insert(QStringLiteral("orders to cancel"), [firstPage](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(CancelOrderService(c).getOrders(firstPage));
    });
    d.insert(QStringLiteral("order cancelled by the console"), [](ApiClient c) -> QCoro::Task<void> {
        // The order's id comes from kPathValues, while S-62003 is given directly. The two empty
        // braces in each line hold the places of members that have no value in this call.
        co_await quietly(CancelOrderService(c).cancelOrder(CancelOrderAction::buyerCancel,
                                                           {{QStringLiteral("71007"), 1, {}, {}}, {QStringLiteral("71008"), 3, {}, {}}},
                                                           kPathValues.value(QStringLiteral("cancel_id")), QStringLiteral("S-62003")));
    });
    d.insert(QStringLiteral("order closed for its seller"), [](ApiClient c) -> QCoro::Task<void> {
        // The same line and the same S-62003 as in the cancellation, but with neither an action
        // nor an order id.
        co_await quietly(CancelOrderService(c).closeOrder({{QStringLiteral("71007"), 1, {}, {}}}, QStringLiteral("S-62003")));
    });
    d.insert(QStringLiteral("cash-in-advance order closed"), [](ApiClient c) -> QCoro::Task<void> {
        // Typed as "12.": the amount goes in its two-decimal form, with the due amount it was typed against.
        co_await quietly(AchCloseOrderService(c).closeOrder(
            {{QStringLiteral("pol-1"), 1, QStringLiteral(" 12. "), QStringLiteral("450.00")},
             {QStringLiteral("pol-2"), 2, QStringLiteral("125.5"), QStringLiteral("125.50")}},
            QStringLiteral("PO-100008")));
    });
    d.insert(QStringLiteral("admin chats"), [](ApiClient c) -> QCoro::Task<void> {
        // A search text of blanks only, as in firstPage.
        co_await quietly(ChatAdminService(c).getChats(QStringLiteral("  ")));
    });
    d.insert(QStringLiteral("admin chat messages"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(ChatAdminService(c).getThreadMessages(kPathValues.value(QStringLiteral("chat_channel"))));
    });
    d.insert(QStringLiteral("admin chat message posted"), [](ApiClient c) -> QCoro::Task<void> {
        // The message contains markup, so the call is made with text that is more than plain
        // words.
        co_await quietly(ChatAdminService(c).sendThreadMessage(kPathValues.value(QStringLiteral("chat_channel")),
                                                               QStringLiteral("<b>Please</b> keep it civil.")));
    });
    d.insert(QStringLiteral("admin chat message deleted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(ChatAdminService(c).deleteThreadMessage(kPathValues.value(QStringLiteral("chat_channel")),
                                                                 kPathValues.value(QStringLiteral("chat_message"))));
    });
    d.insert(QStringLiteral("chat participant banned"), [](ApiClient c) -> QCoro::Task<void> {
        // Awaited directly, so an exception raised by the ban would end the drive and not be
        // swallowed.
        co_await ChatAdminService(c).setBanned(kPathValues.value(QStringLiteral("chat_channel")), QStringLiteral("41"));
    });
    d.insert(QStringLiteral("tooltip screens"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTooltipService(c).getScreens());
    });
    d.insert(QStringLiteral("tooltip screen"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTooltipService(c).getScreen(kPathValues.value(QStringLiteral("screen_id"))));
    });
    d.insert(QStringLiteral("tooltip screen created"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTooltipService(c).createScreen(QStringLiteral("https://cdn.example/quote.png"), false,
                                                             QStringLiteral("Quote Summary"), 720, 1280,
                                                             QStringLiteral("quote-summary")));
    });
    d.insert(QStringLiteral("tooltip screen changed"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTooltipService(c).updateScreen(kPathValues.value(QStringLiteral("screen_id")), true, 3));
    });
    d.insert(QStringLiteral("tooltip screen deleted"), [](ApiClient c) -> QCoro::Task<void> {
        // Deletes the spare screen scr-5, not the scr-4 that the other tooltip drives read, change
        // and map. The hotspot deletion below likewise uses hs-9 and leaves hs-1 alone.
        co_await quietly(VideoTooltipService(c).deleteScreen(kPathValues.value(QStringLiteral("spare_screen_id"))));
    });
    d.insert(QStringLiteral("tooltip hotspots saved"), [](ApiClient c) -> QCoro::Task<void> {
        // One saved hotspot and one drawn in the editor, which goes without its id.
        Hotspot saved;
        saved.id = QStringLiteral("hs-1");
        saved.elementId = QStringLiteral("quote-total");
        saved.coords = HotspotCoords{10, 20, 100, 40};
        saved.isEnabled = false;
        // Starts as a copy, so the drawn hotspot has the same coordinates and is disabled too;
        // only the id, element and display order are replaced. Anything set on saved after this
        // line would no longer reach it.
        Hotspot drawn = saved;
        drawn.id = QStringLiteral("new_1");
        drawn.elementId = QStringLiteral("quote-freight");
        drawn.displayOrder = 1;
        co_await quietly(VideoTooltipService(c).saveHotspots({saved, drawn}, kPathValues.value(QStringLiteral("screen_id")), 2));
    });
    d.insert(QStringLiteral("tooltip hotspot deleted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(VideoTooltipService(c).deleteHotspot(kPathValues.value(QStringLiteral("spare_hotspot_id"))));
    });
    d.insert(QStringLiteral("tooltip video mapped"), [](ApiClient c) -> QCoro::Task<void> {
        // hs-1 and scr-4 are the hotspot and screen that the save above works with, written out
        // here and not looked up.
        co_await quietly(VideoTooltipService(c).createMapping(QStringLiteral("quote-total"), QStringLiteral("hs-1"),
                                                              QStringLiteral("scr-4"), QStringLiteral("https://cdn.example/how-to.mp4")));
    });
    d.insert(QStringLiteral("tooltip video mapping changed"), [](ApiClient c) -> QCoro::Task<void> {
        VideoMappingUpdate update;
        // The title is set to an empty string explicitly, which is not the same step as leaving
        // the member untouched.
        update.title = QString();
        update.captionUrl = QStringLiteral("https://cdn.example/how-to.vtt");
        // A new caption address and the request to clear the caption are set together, so the row
        // settles what is sent when both are present.
        update.clearCaption = true;
        update.isEnabled = false;
        update.version = 4;
        co_await quietly(VideoTooltipService(c).updateMapping(kPathValues.value(QStringLiteral("mapping_id")), update));
    });
    d.insert(QStringLiteral("admin video tags changed"), [](ApiClient c) -> QCoro::Task<void> {
        AdminVideoTag renamed;
        renamed.id = QStringLiteral("7");
        renamed.name = QStringLiteral(" Plate cutting ");
        renamed.queryParam = QStringLiteral("plate-cutting");
        renamed.addAtTop = true;
        renamed.version = 2;
        // The copy keeps the padded name, addAtTop and version 2; the id, the query parameter and
        // showOnApp are what tell it apart. Two tags make the request a list with differing
        // entries.
        AdminVideoTag hidden = renamed;
        hidden.id = QStringLiteral("8");
        hidden.queryParam = QStringLiteral("beams");
        hidden.showOnApp = false;
        co_await quietly(VideoTagService(c).updateTags({renamed, hidden}));
    });
    d.insert(QStringLiteral("admin video saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The title has blanks around it and the share address is blanks only, so createBody is
        // given input as a form might leave it.
        NewLibraryVideo video;
        video.title = QStringLiteral(" Plate cutting ");
        video.description = QStringLiteral("How we cut plate");
        video.shareUrl = QStringLiteral("  ");
        video.sections = {QStringLiteral("how-to"), QStringLiteral("plate")};
        video.internalTags = {QStringLiteral("staff"), QStringLiteral("sales")};
        // The body is built by the upload controller's static createBody, so this drive covers
        // that method and saveVideo together. The video, thumbnail and caption addresses are given
        // ready-made; no file is uploaded here.
        const Json body = VideoUploadController::createBody(video, QStringLiteral("https://cdn.example/plate.mp4"),
                                                            Json{{"thumbnail_app", "https://cdn.example/plate.png"}},
                                                            QStringLiteral("https://cdn.example/plate.vtt"));
        co_await quietly(AdminVideoService(c).saveVideo(body));
    });
    d.insert(QStringLiteral("admin video rows changed"), [](ApiClient c) -> QCoro::Task<void> {
        LibraryVideoChange change;
        change.id = QStringLiteral("row-3");
        change.videoId = QStringLiteral("vid-3");
        change.version = 2;
        change.title = QStringLiteral(" Plate cutting ");
        change.description = QStringLiteral("  ");
        change.sections = {QStringLiteral("how-to")};
        // A fractional sequence, a value that lies between the whole numbers 2 and 3.
        change.sequence = 2.5;
        change.showOnUi = false;
        // The closing nullopt stands where createBody above was given a caption address, so this
        // row is made without one. The description is blanks only.
        const Json row = VideoUploadController::updateRow(change, QStringLiteral("https://cdn.example/plate.mp4"),
                                                          Json{{"thumbnail_app", "https://cdn.example/plate.png"}}, std::nullopt);
        // updateVideos takes a list of rows, so the single row is wrapped in an array explicitly.
        co_await quietly(AdminVideoService(c).updateVideos(Json::array({row})));
    });
    d.insert(QStringLiteral("sales tax removed"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SalesTaxService(c).removeSalesTax(kPathValues.value(QStringLiteral("tax_po"))));
    });
    d.insert(QStringLiteral("sales tax exemption of all users"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SalesTaxService(c).getExemptAllUsers());
    });
    d.insert(QStringLiteral("sales tax exemption of all users set"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SalesTaxService(c).setExemptAllUsers(true));
    });
    d.insert(QStringLiteral("economic nexus"), [](ApiClient c) -> QCoro::Task<void> {
        co_await quietly(SalesTaxService(c).getNexusStatus());
    });
    d.insert(QStringLiteral("shipment addresses to approve"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService service(c);
        co_await quietly(getAdminShipmentAddresses(service));
    });
    d.insert(QStringLiteral("shipment addresses decided"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService service(c);
        // Here the ids come first and the decision last, a refusal of both addresses.
        // decideAdminResaleCert below has the decision before the id.
        co_await quietly(adminShipmentAddressAction(service, {QStringLiteral("a-1"), QStringLiteral("a-2")}, false));
    });
    d.insert(QStringLiteral("resale certificates to review"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService service(c);
        co_await quietly(getAdminResaleCertQueue(service));
    });
    d.insert(QStringLiteral("resale certificate decided"), [](ApiClient c) -> QCoro::Task<void> {
        const AdminService service(c);
        co_await quietly(decideAdminResaleCert(service, true, QStringLiteral("rc-1")));
    });
    d.insert(QStringLiteral("admin payment-service token"), [](ApiClient c) -> QCoro::Task<void> {
        // A static call on the client with no service object to keep alive. It is awaited
        // directly, so an exception from it leaves the drive.
        co_await CassService::fetchAdminAccessToken(c);
    });
    return d;
}

} // namespace backend_calls_client_admin_money

// Two checks that need each other. The first compares the names of rows and drives; the second
// runs once per row and compares the request that the drive makes. Since the second walks the rows
// only, a drive whose name matches no row would never run and is noticed by the first alone.
class TestBackendCallsClientAdminMoney : public QObject {
    Q_OBJECT
private slots:
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client_admin_money;
        // The returned text is both verdict and message: empty when every name has its partner,
        // otherwise what QVERIFY2 prints.
        const QString unpaired = unpairedRows(QStringLiteral("admin_money"), drives().keys(), {});
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
    }

    void theClientSendsTheRowsRequest_data()
    {
        // The column name has to equal the variable name in QFETCH below, as the value is fetched
        // by that name. Only the row's name is carried, and the test looks the row up again, so
        // the row type need not be known to the meta-type system.
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("admin_money")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client_admin_money;
        QFETCH(QString, name);
        // Looked up by the row's name alone, without the name of the table.
        const BackendCallRow& row = backendCallRow(name);
        // Runs the drive against a reply made by replyWithRowKeys and returns the difference as
        // text, empty when there is none. For a name without a drive, value gives a
        // default-constructed Drive, so a row added to the table needs its entry in drives first.
        const QString mismatch = clientCallMismatch(row, drives().value(name), replyWithRowKeys(row), kPathValues);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it; without that include its meta-object code is not compiled in and the link fails.
FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClientAdminMoney)
#include "tst_backend_calls_client_admin_money.moc"
