// Payments and deposits of the admin console.
//
// A passed password check marks the caller's sign-in session for five
// minutes; every payment call needs that mark. Failed checks are counted per
// user and lock further checks for a while. The ledger is built from the
// tenant's orders and the payments recorded against them; a payment is
// refused when it is more than the balance due, when its payee is blocked,
// when another payment to the same payee of the PO is still pending, or when
// its idempotency key (an optional header) was used before. Payment bodies
// carry exactly their documented keys. Payments start pending and settle
// (success, or failure after the test switch) once they are a few seconds
// old. An ad-hoc payee is recorded only with masked bank numbers, a vault
// document of the caller's that holds the full ones, and a supplier
// registered under its identifier at the processor stand-in.

#include "server/admin_payments_routes.h"

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/auth_bodies.h"
#include "seed/seed_data.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace ferrolyn::devbackend {

// Shared with the seller funding stand-in.
namespace seller_settings_routes_detail {
bool passesAba(const QString& routing);
// Two callers here pass a Caller with nothing but userId filled in, to read the document of an
// order's seller instead of that of the signed-in admin.
Json storedDocument(Backend& backend, const Caller& caller);
QString issueCassToken(Backend& backend, qint64 userId);
bool cassSupplierRegistered(Backend& backend, const QString& uniqueIdentifier);
} // namespace seller_settings_routes_detail

namespace admin_payments_detail {

// The key ends in sessionKey(), so the mark belongs to one session; another session of the same
// admin needs a check of its own.
const QString kVerifiedPrefix = QStringLiteral("pay_verified:");
// The key ends in the user id, so failures from different sessions of one user add up in one list
// of epoch seconds.
const QString kVerifyFailPrefix = QStringLiteral("verify_failures:");
// One array per tenant, in the order the payments were recorded.
const QString kPaymentsPrefix = QStringLiteral("cass_payments:");
// Tenant, colon and header value complete the key. The value stored is the payment's reference;
// any non-empty value means the key is used up.
const QString kIdempotencyPrefix = QStringLiteral("cass_idempotency:");
// Tenant, colon and PO number complete the key. The entry holds one flag per kind of payee and the
// message shown for a block.
const QString kOverlayPrefix = QStringLiteral("cass_overlay:");
const QString kAdhocPrefix = QStringLiteral("cass_adhoc_sellers:");
// One switch for the whole store, not one per tenant: the first payment to settle after it is set
// uses it up, whoever recorded it.
const QString kFailNextKey = QStringLiteral("cass_fail_next");
// The key ends in the document id. An entry holds the "owner" user id and, under "document", the
// full bank numbers.
const QString kVaultDocPrefix = QStringLiteral("vault_doc:");
// One array per tenant that keeps the replaced rows too; is_active marks the one in force.
const QString kGlobalDepositPrefix = QStringLiteral("deposit_global:");
// An empty value means that nothing was saved yet, which customDepositRows() tells apart from a
// saved list.
const QString kCustomDepositPrefix = QStringLiteral("deposit_custom:");

// The mark still holds in the second it expires, and making a payment does not prolong it.
constexpr int kVerifiedSeconds = 300;
constexpr int kMaxVerifyFailures = 5;
// The window slides: each failure stops counting 900 seconds after it happened, not all of them
// together.
constexpr int kVerifyWindowSeconds = 15 * 60;
// How old a pending payment is before it settles; "cass_settle_seconds" in the store overrides it.
constexpr int kSettleSeconds = 10;
const QString kSettleKey = QStringLiteral("cass_settle_seconds");

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A missing member and one that is not a text, such as null or a number, both come back as empty
// text. Callers therefore test isEmpty() and cannot tell the two apart.
QString memberText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return fromStd(it->get<std::string>());
}

// A number sent as a text is not parsed: "12.50" counts as 0, as does null.
double amountOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    return 0;
}

// Applied after each sum or difference of amounts so that binary fractions do not pile up in the
// balances: 12.346 becomes 1234.6, then 1235, then 12.35.
double roundCents(double value)
{
    return std::round(value * 100) / 100;
}

// Lets an access token serve as part of a store key without the token itself being written there.
QString hashed(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// "xxxxx6789": only the last four characters stay.
QString maskBank(const QString& value)
{
    // Four characters or fewer come back whole. Masking keeps the length, so masking a masked
    // value changes nothing: "xxxxx6789" again gives five "x" and "6789".
    if (value.size() <= 4)
        return value;
    return QString(value.size() - 4, QLatin1Char('x')) + value.right(4);
}

// ---- password check and payment token ----

// The sign-in session a passed check marks.
QString sessionKey(const Caller& caller)
{
    // Without a session id the mark hangs on the token's hash, and a new token then needs a new
    // check. The mark is written and looked up through this one function, so both sides agree on
    // the key.
    return caller.sessionId.isEmpty() ? hashed(caller.accessToken) : caller.sessionId;
}

Reply verifyPaymentPassword(Backend& backend, Request& request)
{
    // This route is registered without the admin wrapper that the other routes get, so the sign-in
    // and the role are checked here.
    const Caller caller = backend.sessions().require(request);
    if (!adminRoleAllows(caller.role, AdminAccess::Admin))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only an admin may do this."));
    const QString failKey = kVerifyFailPrefix + QString::number(caller.userId);
    // Copies just the failures still inside the window. The shortened list is what gets written
    // back, so old entries disappear with the next failure.
    Json failures = Json::array();
    for (const Json& at : metaJson(backend, failKey, Json::array()))
        if (at.is_number_integer() && at.get<qint64>() > nowSecs() - kVerifyWindowSeconds)
            failures.push_back(at);
    // Stands before the password is compared, so even the right one is refused while locked. A
    // refused call adds no failure and does not extend the lock: with failures at seconds 0, 60,
    // 120, 180 and 240, checks work again at second 900, when the first one drops out and four
    // remain.
    if (int(failures.size()) >= kMaxVerifyFailures)
        throw HttpError(429, QStringLiteral("rate_limited"), QStringLiteral("Too many attempts. Please try again later."));
    const Json body = openBody(request, backend.keys(), true);
    const auto row = backend.store().userById(caller.userId);
    const QString password = memberText(body, "password");
    // An unknown user, an empty password and a wrong one all count as a failure and give the same
    // answer. It is a normal reply with "valid" false, not an error status.
    if (!row || password.isEmpty() || !verifyPassword(password, row->passwordHash)) {
        failures.push_back(nowSecs());
        setMetaJson(backend, failKey, failures);
        return Reply::json(Json{{"valid", false}});
    }
    // A passed check clears the count, so four earlier slips do not bring the next one to the
    // limit.
    setMetaJson(backend, failKey, Json::array());
    // The user id is stored beside the expiry because requireVerifiedSession() compares both. A
    // repeated check overwrites the entry and starts the five minutes anew.
    setMetaJson(backend, kVerifiedPrefix + sessionKey(caller),
                Json{{"user", caller.userId}, {"exp", nowSecs() + kVerifiedSeconds}});
    return Reply::json(Json{{"valid", true}});
}

// The three handlers that record a payment or a payee call this first, so a caller without a mark
// gets the 401 before anything is said about the body.
void requireVerifiedSession(Backend& backend, const Caller& caller)
{
    const Json entry = metaJson(backend, kVerifiedPrefix + sessionKey(caller), Json());
    // A session without a mark reads as null. is_object() must come first, since value() throws on
    // anything that is not an object.
    if (!entry.is_object() || entry.value("user", qint64(0)) != caller.userId ||
        entry.value("exp", qint64(0)) < nowSecs())
        throw HttpError(401, QStringLiteral("reauth_required"), QStringLiteral("Confirm your password again to make payments."));
}

// A payment body: only `allowed` keys, the `texts` as texts, "amount" a number
// and "is_cass_default_buyer" (when named) a boolean.
void requireBodyShape(const Json& body, const QStringList& required, const QStringList& optional)
{
    // Unknown keys are refused instead of ignored, so a misspelt optional key is reported and not
    // silently lost.
    for (const auto& [key, value] : body.items()) {
        const QString name = fromStd(key);
        if (!required.contains(name) && !optional.contains(name))
            throw validationFailed(QStringLiteral("%1 is not a key of this call.").arg(name));
        // Its type is left to paymentAmount(), which has its own messages for it.
        if (name == QLatin1String("amount"))
            continue;
        if (name == QLatin1String("is_cass_default_buyer")) {
            if (!value.is_boolean())
                throw validationFailed(QStringLiteral("is_cass_default_buyer must be true or false."));
        } else if (!value.is_string()) {
            // An optional key sent as null ends here as well; to leave it out, the caller must
            // omit the key.
            throw validationFailed(QStringLiteral("%1 must be a text.").arg(name));
        }
    }
    // Tests presence alone. An empty text passes, so an empty po_number is turned down later, by
    // the order lookup.
    for (const QString& name : required)
        if (!body.contains(toStd(name)))
            throw validationFailed(QStringLiteral("%1 is required.").arg(name));
}

// The payee id the processor knows a marketplace seller by.
QString sellerPayeeId(qint64 sellerUserId)
{
    // When the setting is missing or not a text, the id is the bare user number. Lists, payments
    // and the payee lookup in payAdhoc() all build the id here and must agree, because whole ids
    // are compared.
    const Json prefix = referenceData().value("general_settings", Json::object()).value("cass_seller_unique_identifier_prefix", Json(""));
    return fromStd(prefix.is_string() ? prefix.get<std::string>() : std::string()) + QString::number(sellerUserId);
}

// ---- payments and settling ----

Json paymentsOf(Backend& backend, const QString& tenant)
{
    return metaJson(backend, kPaymentsPrefix + tenant, Json::array());
}

// Pending payments old enough become success, or failed after the test switch.
Json settledPayments(Backend& backend, const QString& tenant)
{
    // There is no timer: payments settle when someone reads them through this function. Until then
    // the stored list still says "pending", however old a payment is.
    Json payments = paymentsOf(backend, tenant);
    bool changed = false;
    bool overridden = false;
    // toInt() sets the flag when the stored text is a whole number, so an absent setting falls
    // back to the default. A stored "0" is a real value and settles payments at the next read.
    const int settle = backend.store().meta(kSettleKey).toInt(&overridden);
    const qint64 settledBefore = nowSecs() - (overridden ? settle : kSettleSeconds);
    for (Json& p : payments) {
        // With the default of 10, a payment created at second 1000 is still pending at 1009 (1000
        // > 999) and settles at 1010 (1000 > 1000 is false).
        if (p.value("status", std::string()) != "pending" || p.value("created_at", qint64(0)) > settledBefore)
            continue;
        // Read and cleared inside the loop, so when two payments settle in one pass, the switch
        // fails the one recorded first and the other succeeds.
        const bool fail = backend.store().meta(kFailNextKey) == QLatin1String("1");
        if (fail)
            backend.store().setMeta(kFailNextKey, QString());
        p["status"] = fail ? "failed" : "success";
        changed = true;
    }
    // Written back just when a status changed, so that most reads cost no write and a settled
    // status stays as it is.
    if (changed)
        setMetaJson(backend, kPaymentsPrefix + tenant, payments);
    return payments;
}

// Paid to a payee of a PO: everything not failed.
double paidTo(const Json& payments, const QString& po, const QString& method)
{
    // Pending payments count as paid, which lowers the balance from the moment of submission. With
    // 100 due, a pending 60 leaves 40; if it fails, the next sum leaves it out and 100 is due
    // again.
    double sum = 0;
    for (const Json& p : payments)
        if (memberText(p, "po_number") == po && memberText(p, "payment_method") == method &&
            p.value("status", std::string()) != "failed")
            sum += amountOf(p.value("amount", Json(0)));
    return roundCents(sum);
}

QString buyerMethodText(const QString& payment)
{
    if (payment == QLatin1String("ach_credit"))
        return QStringLiteral("ACH (credit)");
    // ledgerRow() tests the same two codes for its terms flag; a new terms code has to be added in
    // both places.
    if (payment == QLatin1String("bnpl") || payment == QLatin1String("net_terms"))
        return QStringLiteral("BNPL");
    return payment;
}

// An account number in the stored funding settings is what counts; a routing number alone is not
// enough. Id 0 stands for an order without a seller.
bool sellerIsSetUp(Backend& backend, qint64 sellerUserId)
{
    if (sellerUserId == 0)
        return false;
    Caller seller;
    seller.userId = sellerUserId;
    const Json doc = seller_settings_routes_detail::storedDocument(backend, seller);
    const Json funding = doc.value("payments", Json::object()).value("funding_settings", Json::object());
    return funding.is_object() && !memberText(funding, "account_number").isEmpty();
}

// One ledger row per placed order of the tenant, amounts from the order
// header and the payments recorded so far.
Json ledgerRow(Backend& backend, const OrderRow& order, const Json& payments)
{
    const Json& h = order.header;
    const QString po = order.buyerPoNumber;
    const QString payment = memberText(h, "payment_method");
    const bool bnpl = payment == QLatin1String("bnpl") || payment == QLatin1String("net_terms");
    // Amounts missing from the header, or null there, count as 0, so an incomplete order still
    // gets a row.
    const double buyerPrice = amountOf(h.value("buyer_po_price", Json(0)));
    const double sellerPrice = amountOf(h.value("seller_po_price", Json(0)));
    // Shown in its own column; it enters none of the balances below.
    const double sellerTax = amountOf(h.value("seller_sales_tax", Json(0)));
    const double tax = amountOf(h.value("sales_tax", Json(0)));
    const double fees = amountOf(h.value("processing_fees", Json(0)));
    // Example on terms: buyer price 1000, seller price 900, tax 80, fees 20. Rake is 100, checkout
    // 1100 and the terms fee 22 (2% of checkout). The shares are 900 to the seller, 100 + 20 - 22
    // = 98 to the holdings, 80 tax and 22 for terms, which add up to the 1100 again.
    const double rake = roundCents(buyerPrice - sellerPrice);
    const double checkout = roundCents(buyerPrice + tax + fees);
    const double bnplFee = bnpl ? roundCents(checkout * 0.02) : 0;
    const double toSeller = roundCents(sellerPrice);
    // Can go below zero on a thin margin: buyer price 1000, seller price 990, no tax or fees gives
    // 10 - 20 = -10. payPayee() then refuses every amount for this payee, as amounts are positive.
    const double toMardex = roundCents(rake + fees - bnplFee);
    const double toBnpl = bnpl ? bnplFee : 0;
    const double paidSeller = paidTo(payments, po, QStringLiteral("seller_payout"));
    const double paidMardex = paidTo(payments, po, QStringLiteral("mardex_holdings"));
    const double paidTax = paidTo(payments, po, QStringLiteral("sales_tax"));
    const double paidBnpl = paidTo(payments, po, QStringLiteral("bnpl"));
    // Ad-hoc payments are found by their flag since they carry no payment_method. Their total is
    // reported in the row and lowers none of the four balances.
    double paidAdhoc = 0;
    for (const Json& p : payments)
        if (memberText(p, "po_number") == po && p.value("adhoc", false) && p.value("status", std::string()) != "failed")
            paidAdhoc += amountOf(p.value("amount", Json(0)));
    // Stays null when the order has no seller or the seller's user is not found; a found user
    // without a company name gives an empty text.
    Json seller = nullptr;
    if (order.sellerUserId != 0)
        if (const auto row = backend.store().userById(order.sellerUserId))
            seller = row->user.value("company_name", Json(""));
    // No entry means an empty object, from which every block flag reads as false.
    const Json overlay = metaJson(backend, kOverlayPrefix + order.tenant + QLatin1Char(':') + po, Json::object());
    // payPayee() reads this row back by column name: the balances, the overlay flags, IS_BNPL,
    // SELLER_SETUP (the number 1 or 0, not a boolean) and the company name. Rename or retype a
    // column in both places.
    Json row{{"PO_NUMBER", toStd(po)},
             {"BUYER_METHOD_OF_PAYMENT", toStd(buyerMethodText(payment))},
             {"IS_BNPL", bnpl},
             {"SELLER_MAIN_COMPANY_NAME", seller},
             {"SELLER_SETUP", sellerIsSetUp(backend, order.sellerUserId) ? 1 : 0},
             {"RCDC_PENDING", false},
             {"EXTENDED", sellerPrice},
             {"TOTAL_SELLER_SALES_TAX", sellerTax},
             {"RAKE", rake},
             {"TOTAL_TO_SELLER", toSeller},
             {"TOTAL_PAID_TO_SELLER", paidSeller},
             {"BALANCE_DUE_SELLER", roundCents(toSeller - paidSeller)},
             {"SELLER_STATEMENT_DESCRIPTOR", toStd(QStringLiteral("FERROLYN ") + po.right(8))},
             {"SELLER_AR_EMAIL", nullptr},
             {"CHECKOUT_PRICE", checkout},
             {"CASS_FEE", payment == QLatin1String("ach_credit") ? fees : 0.0},
             {"BNPL_FEE", bnplFee},
             {"TOTAL_TO_MARDEX", toMardex},
             {"TOTAL_PAID_TO_MARDEX", paidMardex},
             {"BALANCE_DUE_MARDEX", roundCents(toMardex - paidMardex)},
             {"MARDEX_HOLDING_STATEMENT_DESCRIPTOR", "FERROLYN HOLD"},
             {"MATERIAL_SALE", buyerPrice},
             {"TOTAL_SALES_TAX", tax},
             {"TOTAL_SALES_TAX_PAID", paidTax},
             {"BALANCE_DUE_SALES_TAX", roundCents(tax - paidTax)},
             {"TOTAL_PAID_TO_BNPL", paidBnpl},
             {"BALANCE_DUE_BNPL", roundCents(toBnpl - paidBnpl)},
             {"BNPL_STATEMENT_DESCRIPTOR", bnpl ? Json("FERROLYN BNPL") : Json(nullptr)},
             {"TOTAL_PAID_TO_ADHOC", roundCents(paidAdhoc)},
             {"seller_overlay", overlay.value("seller_overlay", false)},
             {"mardex_holdings_overlay", overlay.value("mardex_holdings_overlay", false)},
             {"sales_tax_overlay", overlay.value("sales_tax_overlay", false)},
             {"bnpl_overlay", overlay.value("bnpl_overlay", false)},
             {"overlay_message", overlay.value("overlay_message", Json(nullptr))}};
    // The row starts with a null address; it is replaced when the seller's user exists.
    if (order.sellerUserId != 0)
        if (const auto sellerRow = backend.store().userById(order.sellerUserId))
            row["SELLER_AR_EMAIL"] = toStd(sellerRow->email);
    return row;
}

// An unknown PO, a PO of another tenant and a cancelled order all give nothing. Callers answer
// each with the same 404, so the reply does not reveal that another tenant has such a PO.
std::optional<OrderRow> tenantOrder(Backend& backend, const QString& tenant, const QString& po)
{
    auto order = backend.orders().byPoNumber(po, false);
    if (!order || order->tenant != tenant || order->status == kOrderCancelled)
        return std::nullopt;
    return order;
}

Reply transactions(Backend& backend, const Caller& caller)
{
    // Settled once ahead of the loop, so that all rows are worked out from the same state of the
    // payments.
    const Json payments = settledPayments(backend, caller.tenant);
    OrderListFilter filter;
    filter.tenant = caller.tenant;
    Json rows = Json::array();
    for (const OrderRow& order : backend.orders().list(filter, false))
        if (order.status != kOrderCancelled)
            rows.push_back(ledgerRow(backend, order, payments));
    // A tenant without orders gets a 404 instead of an empty array, and so does one whose orders
    // are all cancelled.
    if (rows.empty())
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No data found"));
    return Reply::json(rows);
}

Reply sellerSetup(Backend& backend, Request& request, const Caller& caller)
{
    // The PO number is the part of the path that the route's pattern captures.
    const auto order = tenantOrder(backend, caller.tenant, request.params.value(0));
    if (!order)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    // An order without a seller and a seller without an account both answer with an empty array;
    // the 404 is kept for the order itself.
    if (order->sellerUserId == 0)
        return Reply::json(Json::array());
    Caller seller;
    seller.userId = order->sellerUserId;
    const Json funding = seller_settings_routes_detail::storedDocument(backend, seller)
                             .value("payments", Json::object())
                             .value("funding_settings", Json::object());
    if (!funding.is_object() || memberText(funding, "account_number").isEmpty())
        return Reply::json(Json::array());
    // Stored masked already; masked again in case a full number slipped in.
    return Reply::json(Json::array({Json{{"routing_number", toStd(maskBank(memberText(funding, "routing_number")))},
                                         {"account_number", toStd(maskBank(memberText(funding, "account_number")))},
                                         {"payment_method", "ACH"},
                                         {"seller_id", order->sellerUserId}}}));
}

// The amount of a payment body: a positive number with at most two decimals.
double paymentAmount(const Json& body)
{
    const Json value = body.value("amount", Json());
    if (!value.is_number())
        throw validationFailed(QStringLiteral("amount must be a number."));
    const double amount = value.get<double>();
    // The finite test is needed beside the comparison, because NaN <= 0 is false and NaN would get
    // through.
    if (!std::isfinite(amount) || amount <= 0)
        throw validationFailed(QStringLiteral("Enter an amount greater than 0."));
    // Compared with a tolerance because cents are rarely exact in binary: 19.99 * 100 comes out a
    // hair under 1999 and must pass, while 19.995 * 100 is half a cent off and is refused.
    if (std::fabs(amount * 100 - std::round(amount * 100)) > 1e-6)
        throw validationFailed(QStringLiteral("The amount has more than two decimals."));
    return roundCents(amount);
}

// The optional "idempotency-key" header; empty when not sent.
QString idempotencyKey(const Request& request)
{
    // Letters, digits and hyphens, 16 to 64 of them; a UUID of 36 characters with its hyphens
    // fits.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9-]{16,64}$"));
    // Trimmed before the test, so a header of blanks counts as not sent.
    const QString key = QString::fromUtf8(request.header("idempotency-key").trimmed());
    if (!key.isEmpty() && !shape.match(key).hasMatch())
        throw validationFailed(QStringLiteral("The idempotency key is not valid."));
    return key;
}

// Records a payment once; refuses a key seen before (any admin of the tenant).
Reply recordPayment(Backend& backend, const Caller& caller, const QString& key, Json payment)
{
    const QString idemKey = kIdempotencyPrefix + caller.tenant + QLatin1Char(':') + key;
    // The key stays used whatever becomes of the payment, so a new try after a failed one needs a
    // new key. Both callers run refuseWhilePending() first, so a request repeated while the first
    // is pending gets that message and not this one.
    if (!key.isEmpty() && !backend.store().meta(idemKey).isEmpty())
        throw conflictError(QStringLiteral("This payment was already submitted."));
    // Read again from the store; both callers have gone through settledPayments() by now, so any
    // changed statuses are already saved and the append does not undo them.
    Json payments = paymentsOf(backend, caller.tenant);
    // Id128 is the UUID as 32 hex digits without hyphens; the first twelve, in capitals, make up
    // the reference.
    const QString id = QStringLiteral("PAY-") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    // These four members are set here for both kinds of payment. settledPayments() depends on
    // status and created_at.
    payment["id"] = toStd(id);
    payment["status"] = "pending";
    payment["created_at"] = nowSecs();
    payment["admin_id"] = caller.userId;
    payments.push_back(payment);
    setMetaJson(backend, kPaymentsPrefix + caller.tenant, payments);
    // Marked after the payment is stored, so a used key stands for a payment in the list. The id
    // is not empty, which is what the check at the top looks for.
    if (!key.isEmpty())
        backend.store().setMeta(idemKey, id);
    return Reply::json(Json(toStd(QStringLiteral("Payment submitted. Reference ") + id)));
}

// Expects the list from settledPayments(); a payment old enough to settle would otherwise still
// block. "payee" holds the method name in payments from payPayee() and the processor id in those
// from payAdhoc().
void refuseWhilePending(const Json& payments, const QString& po, const QString& payee)
{
    for (const Json& p : payments)
        if (memberText(p, "po_number") == po && memberText(p, "payee") == payee &&
            p.value("status", std::string()) == "pending")
            throw conflictError(QStringLiteral("A payment to this payee is still pending. Reload before paying again."));
}

Reply payPayee(Backend& backend, Request& request, const Caller& caller)
{
    requireVerifiedSession(backend, caller);
    const Json body = parseJsonObject(request);
    requireBodyShape(body,
                     {QStringLiteral("po_number"), QStringLiteral("amount"), QStringLiteral("payment_method"),
                      QStringLiteral("statement_descriptor"), QStringLiteral("internal_note")},
                     {QStringLiteral("seller_payment_method"), QStringLiteral("to_email"),
                      QStringLiteral("seller_invoice_number")});
    const QString po = memberText(body, "po_number");
    const QString method = memberText(body, "payment_method");
    static const QStringList methods = {QStringLiteral("seller_payout"), QStringLiteral("mardex_holdings"),
                                        QStringLiteral("sales_tax"), QStringLiteral("bnpl")};
    // The names here and the keys of the map below must stay the same set: for a name the map
    // lacks, value() would return a pair of null pointers as column names.
    if (!methods.contains(method))
        throw validationFailed(QStringLiteral("payment_method is not valid."));
    const double amount = paymentAmount(body);
    const QString key = idempotencyKey(request);
    const auto order = tenantOrder(backend, caller.tenant, po);
    if (!order)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    // Must come before the row is built: a payment that fails in this pass gives its amount back
    // to the balance tested below.
    const Json payments = settledPayments(backend, caller.tenant);
    const Json row = ledgerRow(backend, *order, payments);
    static const QMap<QString, std::pair<const char*, const char*>> fields = {
        {QStringLiteral("seller_payout"), {"BALANCE_DUE_SELLER", "seller_overlay"}},
        {QStringLiteral("mardex_holdings"), {"BALANCE_DUE_MARDEX", "mardex_holdings_overlay"}},
        {QStringLiteral("sales_tax"), {"BALANCE_DUE_SALES_TAX", "sales_tax_overlay"}},
        {QStringLiteral("bnpl"), {"BALANCE_DUE_BNPL", "bnpl_overlay"}},
    };
    // Picks the two columns that belong to the method: "sales_tax" is held against
    // BALANCE_DUE_SALES_TAX and blocked by sales_tax_overlay.
    const auto [balanceKey, overlayKey] = fields.value(method);
    if (row.value(overlayKey, false))
        throw conflictError(QStringLiteral("This payee is blocked: ") + memberText(row, "overlay_message"));
    // Applies to the payout alone; the other three methods do not go to the seller's account.
    if (method == QLatin1String("seller_payout") && row.value("SELLER_SETUP", 0) != 1)
        throw conflictError(QStringLiteral("The seller has not set up a destination account."));
    // The balance of such an order is 0 and would refuse any amount anyway; this test comes first
    // to give the real reason.
    if (method == QLatin1String("bnpl") && !row.value("IS_BNPL", false))
        throw validationFailed(QStringLiteral("This order is not on terms."));
    const double balance = amountOf(row.value(balanceKey, Json(0)));
    // Paying the exact balance must pass in spite of binary rounding, hence the tiny margin. With
    // 40.00 due, 40.00 is accepted and 40.01 refused.
    if (amount > balance + 1e-9)
        throw validationFailed(QStringLiteral("The amount is more than the balance due ($%1).").arg(balance, 0, 'f', 2));
    // Reached by amounts that fit what a pending payment leaves over. With 100 due and 60 pending,
    // 40 passes the balance test and is stopped here, whereas 50 was already refused above.
    refuseWhilePending(payments, po, method);
    // The identifier is the processor id for a seller payout and the method in capitals for the
    // rest, such as "SALES_TAX". The descriptor and the internal note are checked for shape but
    // are not part of the record.
    return recordPayment(backend, caller, key,
                         Json{{"po_number", toStd(po)},
                              {"payment_method", toStd(method)},
                              {"payee", toStd(method)},
                              {"amount", amount},
                              {"seller_company_name", row.value("SELLER_MAIN_COMPANY_NAME", Json(""))},
                              {"unique_identifier", toStd(method == QLatin1String("seller_payout")
                                                              ? sellerPayeeId(order->sellerUserId)
                                                              : method.toUpper())},
                              {"transfer_type", toStd(method)},
                              {"seller_invoice_number", body.value("seller_invoice_number", Json(nullptr))}});
}

Json adhocSellersOf(Backend& backend, const QString& tenant)
{
    return metaJson(backend, kAdhocPrefix + tenant, Json::array());
}

Reply payAdhoc(Backend& backend, Request& request, const Caller& caller)
{
    requireVerifiedSession(backend, caller);
    const Json body = parseJsonObject(request);
    requireBodyShape(body,
                     {QStringLiteral("po_number"), QStringLiteral("amount"), QStringLiteral("statement_descriptor"),
                      QStringLiteral("cass_unique_id"), QStringLiteral("is_cass_default_buyer"),
                      QStringLiteral("internal_note")},
                     {QStringLiteral("to_email"), QStringLiteral("seller_invoice_number")});
    const QString po = memberText(body, "po_number");
    const double amount = paymentAmount(body);
    const QString key = idempotencyKey(request);
    const QString payeeId = memberText(body, "cass_unique_id");
    const auto order = tenantOrder(backend, caller.tenant, po);
    if (!order)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    QString company;
    // The tenant's registered payees are searched first and win over a marketplace seller with the
    // same id.
    for (const Json& s : adhocSellersOf(backend, caller.tenant))
        if (memberText(s, "cass_unique_id") == payeeId)
            company = memberText(s, "company_name");
    // The marketplace's sellers (the PO's own one among them) by their processor id.
    if (company.isEmpty())
        for (const UserRow& row : backend.store().users())
            if (row.tenant == caller.tenant && row.kind == QLatin1String("seller") && sellerPayeeId(row.id) == payeeId)
                company = fromStd(row.user.value("company_name", std::string()));
    // The company name doubles as the sign that a payee was found, so a payee with an empty name
    // is refused too.
    if (company.isEmpty())
        throw validationFailed(QStringLiteral("cass_unique_id names no payee."));
    const Json payments = settledPayments(backend, caller.tenant);
    refuseWhilePending(payments, po, payeeId);
    // Carries "adhoc" and no payment_method: paidTo() therefore passes it over, and ledgerRow()
    // counts it in the ad-hoc total. No ledger balance belongs to such a payee, so the amount is
    // held to the rules of paymentAmount() alone.
    return recordPayment(backend, caller, key,
                         Json{{"po_number", toStd(po)},
                              {"adhoc", true},
                              {"payee", toStd(payeeId)},
                              {"amount", amount},
                              {"seller_company_name", toStd(company)},
                              {"unique_identifier", toStd(payeeId)},
                              {"transfer_type", "adhoc"},
                              {"seller_invoice_number", body.value("seller_invoice_number", Json(nullptr))}});
}

Reply listAdhocSellers(Backend& backend, const Caller& caller)
{
    Json mardex = Json::array();
    // Sellers without a destination account are left out. The digits shown are derived from the
    // user id and are not the stored bank numbers: id 42 gives 1000 + 42 = 1042, and the remainder
    // by 9000 keeps them at four digits.
    for (const UserRow& row : backend.store().users())
        if (row.tenant == caller.tenant && row.kind == QLatin1String("seller") && sellerIsSetUp(backend, row.id))
            mardex.push_back(Json{{"seller_name", row.user.value("first_name", Json(""))},
                                  {"company_name", row.user.value("company_name", Json(""))},
                                  {"account_number", "xxxxxx" + std::to_string(1000 + row.id % 9000)},
                                  {"routing_number", "xxxxx" + std::to_string(1000 + row.id % 9000)},
                                  {"cass_unique_id", toStd(sellerPayeeId(row.id))},
                                  {"email", toStd(row.email)}});
    Json adhoc = Json::array();
    // Taken by value, so that removing a member changes the reply and not the list it came from.
    for (Json s : adhocSellersOf(backend, caller.tenant)) {
        // The id of the vault document with the full numbers is kept out of the reply.
        s.erase("truevault_document_id");
        adhoc.push_back(std::move(s));
    }
    return Reply::json(Json::array({Json{{"adhoc_seller", adhoc}, {"mardex_seller", mardex}}}));
}

// A masked bank number: "x"s, then at most the last four digits.
bool isMaskedBank(const QString& value, int minLength, int maxLength)
{
    static const QRegularExpression shape(QStringLiteral("^x*[0-9]{1,4}$"));
    // Length matters as well as shape, because a mask is as long as the number it hides. "6789"
    // fits the pattern but is shorter than the minimum of 8 for accounts and 9 for routing numbers
    // that createAdhocSeller() asks for.
    return value.size() >= minLength && value.size() <= maxLength && shape.match(value).hasMatch() &&
           (value.size() <= 4 || value.left(value.size() - 4).count(QLatin1Char('x')) == value.size() - 4);
}

// A new ad-hoc payee: masked numbers that match the caller's vault document,
// under an identifier the processor has a supplier for.
Reply createAdhocSeller(Backend& backend, Request& request, const Caller& caller)
{
    requireVerifiedSession(backend, caller);
    const Json body = parseJsonObject(request);
    requireBodyShape(body,
                     {QStringLiteral("cass_unique_id"), QStringLiteral("account_number"), QStringLiteral("routing_number"),
                      QStringLiteral("seller_company"), QStringLiteral("truevault_document_id")},
                     {});
    const QString company = memberText(body, "seller_company").trimmed();
    const QString account = memberText(body, "account_number");
    const QString routing = memberText(body, "routing_number");
    const QString id = memberText(body, "cass_unique_id");
    const QString documentId = memberText(body, "truevault_document_id");
    static const QRegularExpression idShape(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // Problems with the form are collected and reported together. The lookups further down run
    // just for a body that passed, and stop at the first problem.
    QStringList errors;
    if (company.isEmpty())
        errors << QStringLiteral("Company name is required.");
    if (!isMaskedBank(account, 8, 17) || !isMaskedBank(routing, 9, 9))
        errors << QStringLiteral("The bank numbers must be sent masked.");
    if (!idShape.match(id).hasMatch())
        errors << QStringLiteral("The payee identifier is not valid.");
    if (!errors.isEmpty())
        throw validationFailed(errors.join(QLatin1Char(' ')));
    const Json document = metaJson(backend, kVaultDocPrefix + documentId, Json());
    // A document of another user gets the same message as an unknown id, so the reply does not
    // tell whether it exists.
    if (documentId.isEmpty() || !document.is_object() || document.value("owner", qint64(0)) != caller.userId)
        throw validationFailed(QStringLiteral("truevault_document_id names no vault document of yours."));
    const Json numbers = document.value("document", Json::object());
    // The full numbers are masked in the same way and then compared, so length and last four
    // digits must agree: "123456789" matches "xxxxx6789" and not "xxxx6789".
    if (maskBank(memberText(numbers, "account_number")) != account || maskBank(memberText(numbers, "routing_number")) != routing)
        throw validationFailed(QStringLiteral("The bank numbers do not match the vault document."));
    // The supplier has to be registered under this id before the call; nothing here registers it.
    if (!seller_settings_routes_detail::cassSupplierRegistered(backend, id))
        throw validationFailed(QStringLiteral("cass_unique_id names no supplier of the payment service."));
    // The list is the tenant's own, so an id is unique within the tenant and two tenants may both
    // use it.
    Json sellers = adhocSellersOf(backend, caller.tenant);
    for (const Json& s : sellers)
        if (memberText(s, "cass_unique_id") == id)
            throw conflictError(QStringLiteral("This payee identifier is taken."));
    // The null members keep the entry's keys equal to those of the marketplace sellers in
    // listAdhocSellers(), once the document id is taken out.
    sellers.push_back(Json{{"seller_name", nullptr},
                           {"company_name", toStd(company)},
                           {"account_number", toStd(account)},
                           {"routing_number", toStd(routing)},
                           {"cass_unique_id", toStd(id)},
                           {"email", nullptr},
                           {"truevault_document_id", toStd(documentId)}});
    setMetaJson(backend, kAdhocPrefix + caller.tenant, sellers);
    return Reply::json(Json{{"success", true}});
}

// Issued for the admin's own user id. It needs the admin sign-in but not a recent password check.
Reply adminCassToken(Backend& backend, const Caller& caller)
{
    return Reply::json(Json(toStd(seller_settings_routes_detail::issueCassToken(backend, caller.userId))));
}

// A missing or malformed date gives an invalid QDate, which the caller has to test for.
QDate dateParam(const Request& request, const char* key)
{
    return QDate::fromString(request.query.queryItemValue(QString::fromLatin1(key)), Qt::ISODate);
}

Reply paymentStatuses(Backend& backend, Request& request, const Caller& caller)
{
    const QDate from = dateParam(request, "from_date");
    const QDate to = dateParam(request, "to_date");
    // Equal dates are allowed and select that single day.
    if (!from.isValid() || !to.isValid() || from > to)
        throw validationFailed(QStringLiteral("from_date and to_date must be dates, from_date first."));
    Json rows = Json::array();
    // Asking for statuses settles due payments too, so polling this call is enough to see a
    // payment leave "pending".
    for (const Json& p : settledPayments(backend, caller.tenant)) {
        // Converted to the server's local time, so both the day limits and the printed time follow
        // the local calendar. Both end days are included.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(p.value("created_at", qint64(0)));
        if (at.date() < from || at.date() > to)
            continue;
        const std::string status = p.value("status", std::string());
        // Three outcomes in one member: null while pending, true for success, false for failure.
        rows.push_back(Json{{"is_transaction_success", status == "pending" ? Json(nullptr) : Json(status == "success")},
                            {"date_of_payment_submission", toStd(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")))},
                            {"po_number", p.value("po_number", Json(""))},
                            {"seller_company_name", p.value("seller_company_name", Json(""))},
                            {"transfer_type", p.value("transfer_type", Json(""))},
                            {"amount_paid", p.value("amount", Json(0))},
                            {"unique_identifier", p.value("unique_identifier", Json(""))}});
    }
    return Reply::json(rows);
}

// ---- deposits ----

double depositValue(const Json& body)
{
    const Json value = body.value("deposit_percentage", Json());
    // The type is tested first because get<double>() throws on a text. A missing member reads as
    // null and gets the same message.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw validationFailed(QStringLiteral("deposit_percentage must be a number."));
    const double percent = value.get<double>();
    // Both ends are allowed and nothing is rounded: 0 means no deposit, and 12.5 stays 12.5.
    if (percent < 0 || percent > 100)
        throw validationFailed(QStringLiteral("The deposit must be between 0 and 100."));
    return percent;
}

QString isoNow()
{
    // UTC, with a "Z" at the end, unlike the local times of the payment statuses.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

Reply globalDeposits(Backend& backend, const Caller& caller)
{
    // Returns the whole history, replaced rows included, oldest first.
    return Reply::json(metaJson(backend, kGlobalDepositPrefix + caller.tenant, Json::array()));
}

Reply saveGlobalDeposit(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const double percent = depositValue(body);
    const QString note = memberText(body, "note").trimmed();
    // Trimmed beforehand, so a note of blanks does not count as a reason.
    if (note.isEmpty())
        throw validationFailed(QStringLiteral("Enter a reason for the change."));
    Json rows = metaJson(backend, kGlobalDepositPrefix + caller.tenant, Json::array());
    // Earlier rows are switched off and kept as history. The row added next is then the one active
    // row, which depositPercentFor() relies on when it takes the first it finds.
    for (Json& r : rows)
        r["is_active"] = false;
    rows.push_back(Json{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                        {"deposit_percentage", percent},
                        {"applied", "GLOBAL"},
                        {"created_date", toStd(isoNow())},
                        {"note", toStd(note)},
                        {"is_active", true}});
    setMetaJson(backend, kGlobalDepositPrefix + caller.tenant, rows);
    return Reply::json(Json{{"success", true}});
}

// Until the first save the tenant's second buyer carries a deposit of its own (15%).
Json customDepositRows(Backend& backend, const QString& tenant)
{
    const QString stored = backend.store().meta(kCustomDepositPrefix + tenant);
    // Any stored text ends the use of the built-in row, even a saved empty list. Text that does
    // not parse gives an empty list, not the built-in row.
    if (!stored.isEmpty())
        return tryParseJson(stored.toUtf8()).value_or(Json::array());
    Json rows = Json::array();
    int buyers = 0;
    for (const UserRow& row : backend.store().users()) {
        // The count must come last in the condition: it then goes up for this tenant's buyers
        // alone. The first makes it 1 and is skipped, the second makes it 2 and gets the row,
        // later ones are skipped.
        if (row.tenant != tenant || row.kind != QLatin1String("buyer") || ++buyers != 2)
            continue;
        const std::string name =
            row.user.value("first_name", std::string()) + " " + row.user.value("last_name", std::string());
        // The row is built anew at each read and not stored, so its id comes from the user id to
        // stay the same between reads.
        rows.push_back(Json{{"id", toStd(QStringLiteral("seed-custom-") + QString::number(row.id))},
                            {"user_id", row.id},
                            {"company_name", row.user.value("company_name", Json(""))},
                            {"user_name", name},
                            {"deposit_percentage", 15},
                            {"created_date", "2026-01-05T09:00:00Z"},
                            {"is_active", true}});
    }
    return rows;
}

Reply customDeposits(Backend& backend, const Caller& caller)
{
    return Reply::json(customDepositRows(backend, caller.tenant));
}

Reply saveCustomDeposit(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const Json userId = body.value("user_id", Json());
    if (!userId.is_number_integer())
        throw validationFailed(QStringLiteral("user_id must be a number."));
    const double percent = depositValue(body);
    const auto user = backend.store().userById(userId.get<qint64>());
    // An unknown user, one of another tenant and one who is not a buyer share one message.
    if (!user || user->tenant != caller.tenant || user->kind != QLatin1String("buyer"))
        throw validationFailed(QStringLiteral("user_id names no buyer of this tenant."));
    // Starts from the rows in force, so the first save also stores the built-in row. Without that,
    // a save for one buyer would drop the 15% of the other.
    Json rows = customDepositRows(backend, caller.tenant);
    // Switches off the rows of this buyer alone; those of other buyers stay active.
    for (Json& r : rows)
        if (r.value("user_id", qint64(0)) == user->id)
            r["is_active"] = false;
    const std::string name = user->user.value("first_name", std::string()) + " " + user->user.value("last_name", std::string());
    rows.push_back(Json{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                        {"user_id", user->id},
                        {"company_name", user->user.value("company_name", Json(""))},
                        {"user_name", name},
                        {"deposit_percentage", percent},
                        {"created_date", toStd(isoNow())},
                        {"is_active", true}});
    setMetaJson(backend, kCustomDepositPrefix + caller.tenant, rows);
    return Reply::json(Json{{"success", true}});
}

// Test switches: the next settled payment fails; a payee of a PO is blocked.
Reply setFailNext(Backend& backend, const Caller&)
{
    // A switch and not a counter: setting it twice before a payment settles still fails one
    // payment.
    backend.store().setMeta(kFailNextKey, QStringLiteral("1"));
    return Reply::json(Json{{"success", true}});
}

Reply setOverlay(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    // Replaces the whole entry of the PO, so flags left out of the new one are no longer set. A
    // body without "overlay" stores an empty object and unblocks every payee of that PO.
    setMetaJson(backend, kOverlayPrefix + caller.tenant + QLatin1Char(':') + memberText(body, "po_number"),
                body.value("overlay", Json::object()));
    return Reply::json(Json{{"success", true}});
}

} // namespace admin_payments_detail

double depositPercentFor(Backend& backend, const QString& tenant, qint64 buyerId)
{
    namespace d = admin_payments_detail;
    // The buyer's own active row wins over the tenant's global one, even at 0: with a custom 0 and
    // a global 20 the result is 0.
    for (const Json& r : d::customDepositRows(backend, tenant))
        if (r.value("is_active", false) && r.value("user_id", qint64(0)) == buyerId)
            return d::amountOf(r.value("deposit_percentage", Json(0)));
    for (const Json& r : metaJson(backend, d::kGlobalDepositPrefix + tenant, Json::array()))
        if (r.value("is_active", false))
            return d::amountOf(r.value("deposit_percentage", Json(0)));
    // Used when neither list has an active row that applies.
    return 10;
}

void addAdminPaymentsRoutes(Router& router, Backend& backend)
{
    namespace d = admin_payments_detail;
    // The handlers keep this pointer, so the backend has to outlive the router.
    Backend* b = &backend;
    // Handlers added through this get the Caller handed in and do no role check of their own; a
    // route added without it must check for itself, as the password route does.
    const auto admin = [b](auto handler) { return adminRoute(*b, AdminAccess::Admin, std::move(handler)); };
    router.add("POST", QStringLiteral("/functions/v1/account/verify-password"),
               [b](Request& r) { return d::verifyPaymentPassword(*b, r); });
    router.add("GET", adminPath(QStringLiteral("cass/access-token")),
               admin([b](Request&, const Caller& c) { return d::adminCassToken(*b, c); }));
    router.add("GET", adminPath(QStringLiteral("cass/transactions")),
               admin([b](Request&, const Caller& c) { return d::transactions(*b, c); }));
    router.add("GET", adminPath(QStringLiteral("cass/orders/([^/]+)/seller-setup")),
               admin([b](Request& r, const Caller& c) { return d::sellerSetup(*b, r, c); }));
    router.add("GET", adminPath(QStringLiteral("cass/adhoc-sellers")),
               admin([b](Request&, const Caller& c) { return d::listAdhocSellers(*b, c); }));
    router.add("POST", adminPath(QStringLiteral("cass/adhoc-sellers")),
               admin([b](Request& r, const Caller& c) { return d::createAdhocSeller(*b, r, c); }));
    router.add("POST", adminPath(QStringLiteral("cass/payments")),
               admin([b](Request& r, const Caller& c) { return d::payPayee(*b, r, c); }));
    router.add("POST", adminPath(QStringLiteral("cass/adhoc-payments")),
               admin([b](Request& r, const Caller& c) { return d::payAdhoc(*b, r, c); }));
    router.add("GET", adminPath(QStringLiteral("cass/payment-statuses")),
               admin([b](Request& r, const Caller& c) { return d::paymentStatuses(*b, r, c); }));
    router.add("GET", adminPath(QStringLiteral("deposit-settings/global")),
               admin([b](Request&, const Caller& c) { return d::globalDeposits(*b, c); }));
    router.add("POST", adminPath(QStringLiteral("deposit-settings/global")),
               admin([b](Request& r, const Caller& c) { return d::saveGlobalDeposit(*b, r, c); }));
    router.add("GET", adminPath(QStringLiteral("deposit-settings/custom")),
               admin([b](Request&, const Caller& c) { return d::customDeposits(*b, c); }));
    router.add("POST", adminPath(QStringLiteral("deposit-settings/custom")),
               admin([b](Request& r, const Caller& c) { return d::saveCustomDeposit(*b, r, c); }));
    // The test routes also need an admin. The block set by the second one is stored under that
    // admin's tenant, while the failure switch acts on all tenants.
    router.add("POST", QStringLiteral("/functions/v1/test/cass/fail-next"),
               admin([b](Request&, const Caller& c) { return d::setFailNext(*b, c); }));
    router.add("POST", QStringLiteral("/functions/v1/test/cass/overlay"),
               admin([b](Request& r, const Caller& c) { return d::setOverlay(*b, r, c); }));
}

} // namespace ferrolyn::devbackend
