/*
 * Reads the payment ledger and the payees from the backend, checks amounts and submits payments.
 * Rows become MakeAPaymentPo values that remember which amounts could not be read, and the amount
 * check uses that to refuse a payment against an unknown balance. The service builds paths and
 * bodies and turns server refusals of its posts into MakeAPaymentApiError, whose text is shown
 * unchanged. The action controller sits on top: it lets one payment run at a time, repeats the
 * checks before sending and returns failures as results.
 */
#include "features/admin/payments/make_a_payment_service.h"

#include "core/network/models/api_exception.h"
#include "features/admin/payments/admin_reply_fields.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace make_a_payment_detail {

std::optional<QString> optText(const Json& row, const char* key)
{
    return adminOptionalText(row, key);
}

QString text(const Json& row, const char* key)
{
    return adminStrictText(row, key);
}

// A number as given, a text read as an amount ("1,234.50" too); anything
// else reads 0, and a value that was there but did not read is listed.
double amount(const Json& row, const char* key, QStringList* unreadable)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        if (const auto v = parseAdminAmount(fromStd(it->get<std::string>())))
            return *v;
    // Stores the key, not the value. balanceDueFor looks for it later, so that an unreadable
    // balance is not mistaken for a balance of 0.
    unreadable->append(QString::fromLatin1(key));
    return 0;
}

bool flag(const Json& row, const char* key)
{
    return adminFlag(row, key);
}

// "Server error" refusals and their message, else the failure itself.
[[noreturn]] void rethrowAsApiError(const std::exception_ptr& failure)
{
    // Only a refusal by the server changes type and keeps its message. Other failures continue
    // with their own type, so failureText can put a lead in front of them.
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        throw MakeAPaymentApiError(refusal->message());
    std::rethrow_exception(failure);
}

} // namespace make_a_payment_detail

// The amounts share one list, po.unreadableAmounts, so a row with an unreadable figure still
// loads. Keys are matched by case: the ledger columns are upper case, the overlay fields lower
// case.
MakeAPaymentPo MakeAPaymentPo::fromJson(const Json& row)
{
    namespace d = make_a_payment_detail;
    MakeAPaymentPo po;
    po.poNumber = d::text(row, "PO_NUMBER");
    po.buyerMethodOfPayment = d::text(row, "BUYER_METHOD_OF_PAYMENT");
    po.isBnpl = d::flag(row, "IS_BNPL");
    po.sellerMainCompanyName = d::optText(row, "SELLER_MAIN_COMPANY_NAME");
    // Missing or null leaves the field as it was; another kind than a number throws. A fraction is
    // dropped, so 12.9 becomes 12.
    if (const auto it = row.find("SELLER_SETUP"); it != row.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::runtime_error("SELLER_SETUP is not a number");
        po.sellerSetup = static_cast<qint64>(std::trunc(it->get<double>()));
    }
    po.rcdcPending = d::flag(row, "RCDC_PENDING");
    po.extended = d::amount(row, "EXTENDED", &po.unreadableAmounts);
    po.totalSellerSalesTax = d::amount(row, "TOTAL_SELLER_SALES_TAX", &po.unreadableAmounts);
    po.rake = d::amount(row, "RAKE", &po.unreadableAmounts);
    po.totalToSeller = d::amount(row, "TOTAL_TO_SELLER", &po.unreadableAmounts);
    po.totalPaidToSeller = d::amount(row, "TOTAL_PAID_TO_SELLER", &po.unreadableAmounts);
    po.balanceDueSeller = d::amount(row, "BALANCE_DUE_SELLER", &po.unreadableAmounts);
    po.sellerStatementDescriptor = d::optText(row, "SELLER_STATEMENT_DESCRIPTOR");
    po.sellerArEmail = d::optText(row, "SELLER_AR_EMAIL");
    // An empty address becomes none, so code further on has a single form of "no e-mail" to test
    // for.
    if (po.sellerArEmail && po.sellerArEmail->isEmpty())
        po.sellerArEmail.reset();
    po.checkoutPrice = d::amount(row, "CHECKOUT_PRICE", &po.unreadableAmounts);
    po.cassFee = d::amount(row, "CASS_FEE", &po.unreadableAmounts);
    po.bnplFee = d::amount(row, "BNPL_FEE", &po.unreadableAmounts);
    po.totalToMardex = d::amount(row, "TOTAL_TO_MARDEX", &po.unreadableAmounts);
    po.totalPaidToMardex = d::amount(row, "TOTAL_PAID_TO_MARDEX", &po.unreadableAmounts);
    po.balanceDueMardex = d::amount(row, "BALANCE_DUE_MARDEX", &po.unreadableAmounts);
    po.mardexHoldingStatementDescriptor = d::optText(row, "MARDEX_HOLDING_STATEMENT_DESCRIPTOR");
    po.materialSale = d::amount(row, "MATERIAL_SALE", &po.unreadableAmounts);
    po.totalSalesTax = d::amount(row, "TOTAL_SALES_TAX", &po.unreadableAmounts);
    po.totalSalesTaxPaid = d::amount(row, "TOTAL_SALES_TAX_PAID", &po.unreadableAmounts);
    po.balanceDueSalesTax = d::amount(row, "BALANCE_DUE_SALES_TAX", &po.unreadableAmounts);
    po.totalPaidToBnpl = d::amount(row, "TOTAL_PAID_TO_BNPL", &po.unreadableAmounts);
    po.balanceDueBnpl = d::amount(row, "BALANCE_DUE_BNPL", &po.unreadableAmounts);
    po.bnplStatementDescriptor = d::optText(row, "BNPL_STATEMENT_DESCRIPTOR");
    po.totalPaidToAdhoc = d::amount(row, "TOTAL_PAID_TO_ADHOC", &po.unreadableAmounts);
    po.sellerOverlay = d::flag(row, "seller_overlay");
    po.mardexHoldingsOverlay = d::flag(row, "mardex_holdings_overlay");
    po.salesTaxOverlay = d::flag(row, "sales_tax_overlay");
    po.bnplOverlay = d::flag(row, "bnpl_overlay");
    po.overlayMessage = d::optText(row, "overlay_message");
    return po;
}

// None means the balance is there but could not be read, which makeAPaymentAmountProblem reports
// differently from a balance of 0. An unknown method gives 0, as does "bnpl" on an order that is
// not BNPL, so a positive amount is then refused as more than the balance due.
std::optional<double> MakeAPaymentPo::balanceDueFor(const QString& method) const
{
    const auto read = [this](const char* key, double value) -> std::optional<double> {
        if (unreadableAmounts.contains(QString::fromLatin1(key)))
            return std::nullopt;
        return value;
    };
    if (method == QLatin1String("seller_payout"))
        return read("BALANCE_DUE_SELLER", balanceDueSeller);
    if (method == QLatin1String("mardex_holdings"))
        return read("BALANCE_DUE_MARDEX", balanceDueMardex);
    if (method == QLatin1String("sales_tax"))
        return read("BALANCE_DUE_SALES_TAX", balanceDueSalesTax);
    if (method == QLatin1String("bnpl"))
        return isBnpl ? read("BALANCE_DUE_BNPL", balanceDueBnpl) : std::optional<double>(0);
    return 0;
}

bool MakeAPaymentPo::blockedFor(const QString& method) const
{
    if (method == QLatin1String("seller_payout"))
        return sellerOverlay;
    if (method == QLatin1String("mardex_holdings"))
        return mardexHoldingsOverlay;
    if (method == QLatin1String("sales_tax"))
        return salesTaxOverlay;
    if (method == QLatin1String("bnpl"))
        return bnplOverlay;
    // An unknown method counts as blocked, so a method added elsewhere cannot be paid until it has
    // its own case here and in balanceDueFor.
    return true;
}

MakeAPaymentSellerSetup MakeAPaymentSellerSetup::fromJson(const Json& row)
{
    namespace d = make_a_payment_detail;
    MakeAPaymentSellerSetup setup;
    setup.routingNumber = d::optText(row, "routing_number");
    setup.accountNumber = d::optText(row, "account_number");
    setup.paymentMethod = d::optText(row, "payment_method");
    // Without a seller id, adhocSellerCassUniqueId cannot build the identifier of the order's own
    // seller, and a payment to that seller stops there.
    if (const auto it = row.find("seller_id"); it != row.end() && !it->is_null())
        setup.sellerId = jsonToText(*it);
    return setup;
}

MakeAPaymentAdhocSeller MakeAPaymentAdhocSeller::fromJson(const Json& row, bool isCurrentSeller)
{
    namespace d = make_a_payment_detail;
    MakeAPaymentAdhocSeller seller;
    seller.sellerName = d::optText(row, "seller_name");
    seller.companyName = d::text(row, "company_name");
    seller.accountNumber = d::optText(row, "account_number");
    seller.routingNumber = d::optText(row, "routing_number");
    seller.cassUniqueId = d::text(row, "cass_unique_id");
    seller.email = d::optText(row, "email");
    seller.isCurrentSeller = isCurrentSeller;
    return seller;
}

// With the seller name "North Yard" and the company "Steel Co" the label reads "North Yard (Steel
// Co) xxxx1234 xxxxx6789", account before routing; without a seller name it starts at the company.
QString MakeAPaymentAdhocSeller::optionLabel() const
{
    const QString numbers = accountNumber.value_or(QString()) + QLatin1Char(' ') + routingNumber.value_or(QString());
    if (sellerName && !sellerName->isEmpty())
        return *sellerName + QStringLiteral(" (") + companyName + QStringLiteral(") ") + numbers;
    return companyName + QLatin1Char(' ') + numbers;
}

// Returns the first problem found, or none when the amount may be paid. The order matters: the
// later comparisons rely on a value that was read and is above 0.
std::optional<QString> makeAPaymentAmountProblem(const QString& text, std::optional<double> balanceDue)
{
    const std::optional<double> value = parseAdminAmount(text);
    if (!value || *value <= 0)
        return QStringLiteral("Enter an amount greater than 0.");
    // Most cent amounts have no exact double, so the test allows a tiny distance from a whole
    // cent. 19.99 passes although 19.99 * 100 may miss 1999 by a hair; 12.345 is half a cent off
    // and is refused.
    if (std::fabs(*value * 100 - std::round(*value * 100)) > 1e-6)
        return QStringLiteral("Enter the amount in dollars and cents.");
    if (!balanceDue)
        return QStringLiteral("The balance due cannot be read: reload the ledger before paying.");
    // Both sides are compared in whole cents, so noise in the double does not decide. With a
    // balance of 100.004, which rounds to 10000 cents, 100.00 passes and 100.01 is refused.
    if (std::round(*value * 100) > std::round(*balanceDue * 100))
        return QStringLiteral("The amount is more than the balance due.");
    return std::nullopt;
}

// A listed payee brings a stored identifier, and the settings are not looked at. The order's own
// seller has it put together from the settings' prefix and the seller id: "S-" and "42" give
// "S-42". When a part is missing or empty the result is none, never half an identifier.
std::optional<QString> adhocSellerCassUniqueId(const MakeAPaymentAdhocSeller& seller, const Json* generalSettings)
{
    if (!seller.isCurrentSeller)
        return seller.cassUniqueId.isEmpty() ? std::nullopt : std::optional<QString>(seller.cassUniqueId);
    if (!generalSettings || !generalSettings->is_object() || !seller.sellerId || seller.sellerId->isEmpty())
        return std::nullopt;
    const auto prefix = generalSettings->find("cass_seller_unique_identifier_prefix");
    if (prefix == generalSettings->end() || !prefix->is_string() || prefix->get_ref<const std::string&>().empty())
        return std::nullopt;
    return fromStd(prefix->get<std::string>()) + *seller.sellerId;
}

// Builds the payee entry for the order's own seller, which needs both the setup and a company
// name. cassUniqueId is not filled in: isCurrentSeller and sellerId let adhocSellerCassUniqueId
// work it out at submission.
std::optional<MakeAPaymentAdhocSeller> makeAPaymentOwnSeller(const MakeAPaymentPo& po,
                                                             const std::optional<MakeAPaymentSellerSetup>& setup)
{
    if (!setup || !po.sellerMainCompanyName)
        return std::nullopt;
    MakeAPaymentAdhocSeller own;
    own.companyName = *po.sellerMainCompanyName;
    // The setup's numbers come masked; masking again keeps a full one off the screen.
    own.accountNumber = setup->accountNumber ? std::optional<QString>(maskAdhocBankValue(*setup->accountNumber)) : std::nullopt;
    own.routingNumber = setup->routingNumber ? std::optional<QString>(maskAdhocBankValue(*setup->routingNumber)) : std::nullopt;
    own.email = po.sellerArEmail;
    own.isCurrentSeller = true;
    own.sellerId = setup->sellerId;
    return own;
}

// Empty input keeps the whole list. Otherwise the text may occur anywhere in the company, the
// seller name or the identifier, ignoring case, and the matches stay in their given order. The
// input is not trimmed, so a typed space has to match too.
std::vector<MakeAPaymentAdhocSeller> makeAPaymentPayeeMatches(const std::vector<MakeAPaymentAdhocSeller>& payees,
                                                              const QString& typed)
{
    if (typed.isEmpty())
        return payees;
    const QString needle = typed.toLower();
    std::vector<MakeAPaymentAdhocSeller> out;
    // A missing seller name is searched as empty text, which cannot contain the non-empty needle.
    for (const auto& p : payees)
        if (p.companyName.toLower().contains(needle) || p.sellerName.value_or(QString()).toLower().contains(needle) ||
            p.cassUniqueId.toLower().contains(needle))
            out.push_back(p);
    return out;
}

// Keeps the length and the last four characters: "123456789" becomes "xxxxx6789". Masking that
// result again changes nothing, so makeAPaymentOwnSeller can apply it to numbers that are already
// masked. Values of up to four characters come back as they are.
QString maskAdhocBankValue(const QString& value)
{
    if (value.size() <= 4)
        return value;
    return QString(value.size() - 4, QLatin1Char('x')) + value.right(4);
}

// Expects a list whose first element is an object holding the two payee lists. Null, an empty list
// or a first element of another kind means no payees, while a reply that is not a list at all
// throws.
std::vector<MakeAPaymentAdhocSeller> makeAPaymentPayeesOf(const Json& reply)
{
    if (reply.is_null())
        return {};
    if (!reply.is_array())
        throw std::runtime_error("the payee list is not a list");
    if (reply.empty() || !reply[0].is_object())
        return {};
    const auto read = [&reply](const char* key) {
        std::vector<MakeAPaymentAdhocSeller> out;
        // A missing key reads as an empty list, and a value that is not a list is passed over by
        // the next check.
        const Json list = reply[0].value(key, Json::array());
        if (list.is_array())
            for (const Json& e : list)
                if (e.is_object())
                    out.push_back(MakeAPaymentAdhocSeller::fromJson(e));
        // Each group is sorted on its own and by case, so "Zinc" comes before "acme". The stable
        // sort leaves payees with equal company names in the backend's order.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.companyName, b.companyName, Qt::CaseSensitive) < 0;
        });
        return out;
    };
    std::vector<MakeAPaymentAdhocSeller> all = read("adhoc_seller");
    std::vector<MakeAPaymentAdhocSeller> mardex = read("mardex_seller");
    // The ad-hoc payees stay in front of the second group; the joined list is not sorted again.
    all.insert(all.end(), mardex.begin(), mardex.end());
    return all;
}

MakeAPaymentService::MakeAPaymentService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::vector<MakeAPaymentPo>> MakeAPaymentService::getTransactions() const
{
    Json data;
    std::exception_ptr failure;
    try {
        data = (co_await m_client.transport.get(QStringLiteral("/admin/cass/transactions"))).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const ServerApiException* refusal = adminServerRefusalOf(failure);
        // The backend reports an empty ledger as a refusal with exactly this text. The comparison
        // is exact, so a changed wording would turn an empty ledger into an error.
        if (refusal && refusal->message() == QLatin1String("No data found"))
            co_return std::vector<MakeAPaymentPo>{};
        std::rethrow_exception(failure);
    }
    std::vector<MakeAPaymentPo> rows;
    if (data.is_null())
        co_return rows;
    if (!data.is_array())
        throw std::runtime_error("the ledger is not a list");
    // Entries that are not objects are skipped, but an exception from fromJson is not caught here,
    // so one such row fails the whole load.
    for (const Json& row : data)
        if (row.is_object())
            rows.push_back(MakeAPaymentPo::fromJson(row));
    co_return rows;
}

QCoro::Task<std::optional<MakeAPaymentSellerSetup>> MakeAPaymentService::getSellerSetup(QString poNumber) const
{
    // The number is encoded because it becomes one segment of the path: "PO 12/7" turns into
    // "PO%2012%2F7", where a bare slash would split it in two.
    const QString path = QStringLiteral("/admin/cass/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(poNumber)) +
                         QStringLiteral("/seller-setup");
    const Json data = (co_await m_client.transport.get(path)).data;
    // Only the first row is used. An empty or differently shaped reply gives none, while a failed
    // request passes to the caller as an exception.
    if (data.is_array() && !data.empty() && data[0].is_object())
        co_return MakeAPaymentSellerSetup::fromJson(data[0]);
    co_return std::nullopt;
}

QCoro::Task<std::vector<MakeAPaymentAdhocSeller>> MakeAPaymentService::getAdhocSellers() const
{
    Json data;
    std::exception_ptr failure;
    try {
        data = (co_await m_client.transport.get(QStringLiteral("/admin/cass/adhoc-sellers"))).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const ServerApiException* refusal = adminServerRefusalOf(failure);
        // Here the text for an empty list differs from the ledger's, so the two comparisons cannot
        // share one constant.
        if (refusal && refusal->message() == QLatin1String("No Data!"))
            co_return std::vector<MakeAPaymentAdhocSeller>{};
        std::rethrow_exception(failure);
    }
    co_return makeAPaymentPayeesOf(data);
}

// Sends the numbers exactly as given, so masking is up to the caller; createAdhocAccount passes
// masked ones.
QCoro::Task<void> MakeAPaymentService::createAdhocSeller(QString accountNumber, QString cassUniqueId,
                                                         QString routingNumber, QString sellerCompany,
                                                         QString truevaultDocumentId) const
{
    const Json body{{"cass_unique_id", toStd(cassUniqueId)},
                    {"account_number", toStd(accountNumber)},
                    {"routing_number", toStd(routingNumber)},
                    {"seller_company", toStd(sellerCompany)},
                    {"truevault_document_id", toStd(truevaultDocumentId)}};
    std::exception_ptr failure;
    try {
        co_await m_client.transport.post(QStringLiteral("/admin/cass/adhoc-sellers"), HttpBody(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        make_a_payment_detail::rethrowAsApiError(failure);
}

// Common end of both payment calls. The key travels as a header, apart from the body, so that a
// repeated delivery of the same request can be recognised. A non-empty text reply becomes the
// success message; another kind of reply still counts as success and gets the fixed text.
QCoro::Task<MakeAPaymentSuccess> MakeAPaymentService::postPayment(QString path, Json body, QString idempotencyKey) const
{
    RequestOptions options;
    options.headers.set(QStringLiteral("idempotency-key"), idempotencyKey);
    Json reply;
    std::exception_ptr failure;
    try {
        reply = (co_await m_client.transport.post(path, HttpBody(std::move(body)), options)).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        make_a_payment_detail::rethrowAsApiError(failure);
    if (reply.is_string() && !reply.get<std::string>().empty())
        co_return MakeAPaymentSuccess{fromStd(reply.get<std::string>())};
    co_return MakeAPaymentSuccess{QStringLiteral("Payment submitted.")};
}

// Optional values that are not set leave their key out rather than sending null. The internal note
// is always present, even when empty.
Json MakeAPaymentService::paymentBody(const MakeAPaymentRequest& request)
{
    Json body{{"po_number", toStd(request.poNumber)},
              {"amount", request.amount},
              {"payment_method", toStd(request.paymentMethod)},
              {"statement_descriptor", toStd(request.statementDescriptor)}};
    if (request.sellerPaymentMethod)
        body["seller_payment_method"] = toStd(*request.sellerPaymentMethod);
    body["internal_note"] = toStd(request.internalNote);
    if (request.toEmail)
        body["to_email"] = toStd(*request.toEmail);
    if (request.sellerInvoiceNumber)
        body["seller_invoice_number"] = toStd(*request.sellerInvoiceNumber);
    return body;
}

Json MakeAPaymentService::adhocPaymentBody(const MakeAPaymentAdhocRequest& request)
{
    Json body{{"po_number", toStd(request.poNumber)},
              {"amount", request.amount},
              {"statement_descriptor", toStd(request.statementDescriptor)},
              {"cass_unique_id", toStd(request.cassUniqueId)},
              {"is_cass_default_buyer", request.isCassDefaultBuyer},
              {"internal_note", toStd(request.internalNote)}};
    if (request.toEmail)
        body["to_email"] = toStd(*request.toEmail);
    if (request.sellerInvoiceNumber)
        body["seller_invoice_number"] = toStd(*request.sellerInvoiceNumber);
    return body;
}

// Not a coroutine itself: the body is finished before postPayment starts, and path, body and key
// move into that coroutine's frame, so nothing refers to `request` once this returns.
QCoro::Task<MakeAPaymentSuccess> MakeAPaymentService::submitPayment(MakeAPaymentRequest request, QString idempotencyKey) const
{
    return postPayment(QStringLiteral("/admin/cass/payments"), paymentBody(request), std::move(idempotencyKey));
}

QCoro::Task<MakeAPaymentSuccess> MakeAPaymentService::submitAdhocPayment(MakeAPaymentAdhocRequest request,
                                                                          QString idempotencyKey) const
{
    return postPayment(QStringLiteral("/admin/cass/adhoc-payments"), adhocPaymentBody(request), std::move(idempotencyKey));
}

namespace make_a_payment_detail {

QString newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A MakeAPaymentApiError already holds the server's own sentence and is shown alone. For the rest,
// `lead` says which action failed and adminFailureMessage adds the reason.
QString failureText(const std::exception_ptr& failure, const QString& lead)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MakeAPaymentApiError& e) {
        return e.message();
    } catch (...) {
        return lead + adminFailureMessage(failure);
    }
}

} // namespace make_a_payment_detail

// The checks run without a suspension between the m_inFlight test and its setting, so on one
// thread a second submit cannot slip in between. They end before the flag is set, which lets them
// return without clearing it.
QCoro::Task<MakeAPaymentResult> MakeAPaymentActionController::submit(MakeAPaymentPo row, MakeAPaymentRequest request)
{
    if (m_inFlight)
        co_return MakeAPaymentFailure{QStringLiteral("A payment is already being submitted.")};
    // The block and the balance are taken from `row`, so they only mean something if the request
    // is for that same order.
    if (row.poNumber != request.poNumber)
        co_return MakeAPaymentFailure{QStringLiteral("Choose the PO again.")};
    if (row.blockedFor(request.paymentMethod))
        co_return MakeAPaymentFailure{row.overlayMessage.value_or(QStringLiteral("This payee is blocked."))};
    // Passes the number through the same check as typed text. The 'f' format matters: the default
    // one would write 12345678 as "1.23457e+07". Ten decimals keep a stray fraction visible, so
    // 12.345 is still refused.
    if (const auto problem = makeAPaymentAmountProblem(QString::number(request.amount, 'f', 10),
                                                       row.balanceDueFor(request.paymentMethod)))
        co_return MakeAPaymentFailure{*problem};
    m_inFlight = true;
    // Copied before the request is moved into the service call, after which its method can no
    // longer be relied on.
    m_submittingMethod = request.paymentMethod;
    const QString key = make_a_payment_detail::newIdempotencyKey();
    MakeAPaymentResult result = MakeAPaymentFailure{};
    std::exception_ptr failure;
    try {
        result = co_await m_service->submitPayment(std::move(request), key);
    } catch (...) {
        // The exception is held back so that the flag and the method are reset on this path too;
        // if it escaped, later submits would be refused as already running.
        failure = std::current_exception();
    }
    if (failure)
        result = MakeAPaymentFailure{
            make_a_payment_detail::failureText(failure, QStringLiteral("Could not submit the payment. "))};
    m_inFlight = false;
    m_submittingMethod.reset();
    co_return result;
}

QCoro::Task<MakeAPaymentResult> MakeAPaymentActionController::submitAdhoc(MakeAPaymentAdhocSeller payee,
                                                                         MakeAPaymentAdhocRequest request,
                                                                         MakeAPaymentSettingsSource settings)
{
    if (m_inFlight)
        co_return MakeAPaymentFailure{QStringLiteral("A payment is already being submitted.")};
    // An ad hoc payment has no balance to compare with, so the amount serves as its own limit.
    // That leaves the tests for a value above 0 and for whole cents.
    if (const auto problem = makeAPaymentAmountProblem(QString::number(request.amount, 'f', 10), request.amount))
        co_return MakeAPaymentFailure{*problem};
    // Set before the settings are fetched, because that wait already gives a second submit the
    // chance to run.
    m_inFlight = true;
    std::optional<Json> general;
    // Only the order's own seller needs the prefix from the settings. A failed fetch is treated
    // like missing settings and ends in the message below.
    if (payee.isCurrentSeller && settings) {
        try {
            general = co_await settings();
        } catch (...) {
            general.reset();
        }
    }
    const std::optional<QString> id = adhocSellerCassUniqueId(payee, general ? &*general : nullptr);
    if (!id) {
        // This return lies after the flag was set, so it has to clear the flag itself. A new early
        // return between here and the end needs the same.
        m_inFlight = false;
        co_return MakeAPaymentFailure{QStringLiteral("Sorry unable to get reference data!")};
    }
    // The resolved identifier replaces whatever the caller put into the request, so the payment
    // goes to the chosen payee.
    request.cassUniqueId = *id;
    const QString key = make_a_payment_detail::newIdempotencyKey();
    MakeAPaymentResult result = MakeAPaymentFailure{};
    std::exception_ptr failure;
    try {
        result = co_await m_service->submitAdhocPayment(std::move(request), key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result = MakeAPaymentFailure{
            make_a_payment_detail::failureText(failure, QStringLiteral("Could not submit the ad hoc payment. "))};
    m_inFlight = false;
    co_return result;
}

} // namespace ferrolyn
