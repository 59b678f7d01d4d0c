/*
 * Turns the backend's JSON for closing and cancelling orders, shipment addresses, resale
 * certificates and sales tax into plain values, and those values into search, input and display
 * texts. Each fromJson picks a reader for each member, and that choice sets the strictness: the
 * lenient ones accept any kind, the strict ones throw on a wrong kind and so fail the whole read.
 * Absent or null members take an empty or default value. Most amounts stay as the text received
 * and become whole cents only when they are compared. The functions share no changing state, so
 * they can be called in any order.
 */
#include "features/admin/order_actions/admin_order_actions_models.h"

#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_row_reading.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace admin_order_actions_models_detail {

using admin_service_detail::exactlyTrue;
using admin_service_detail::memberOf;
using admin_service_detail::wrongKind;

// The value's text form; "" when missing or null.
QString anyText(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    return v ? jsonToText(*v) : QString();
}

// Text or null; another kind throws.
QString strictText(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return QString();
    // wrongKind throws, so the read below runs only on a text.
    if (!v->is_string())
        wrongKind(key);
    return fromStd(v->get<std::string>());
}

// An array or null/absent; another kind throws.
const Json* arrayMember(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (v && !v->is_array())
        wrongKind(key);
    return v;
}

// A null list gives an empty result and elements that are not objects are skipped, but an
// exception from read passes through, so one malformed row fails the whole list.
template <typename T>
std::vector<T> objectsOf(const Json* list, T (*read)(const Json&))
{
    std::vector<T> out;
    if (!list)
        return out;
    for (const Json& e : *list)
        if (e.is_object())
            out.push_back(read(e));
    return out;
}

// A JSON number or absent, cut to its whole part; another kind throws.
std::optional<qint64> wholeNumber(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return std::nullopt;
    // Integers are read directly, because a detour through double loses exactness above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    if (v->is_number_integer())
        return v->get<qint64>();
    // Cuts towards zero, so 2.7 gives 2 and -2.7 gives -2.
    if (v->is_number())
        return qint64(std::trunc(v->get<double>()));
    wrongKind(key);
}

// Puts a comma wherever the number of digits still to come is a multiple of 3: in "1234567" that
// is before index 1 and index 4, giving "1,234,567". The input must be digits only. A sign would
// count as a digit and turn "-123" into "-,123", so callers add it afterwards.
QString grouped(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace admin_order_actions_models_detail

namespace aoa_models = admin_order_actions_models_detail;

// The first line is the heading, even when it is blank, and later lines become details with blank
// ones dropped. "Pipe\r\n 2 in \r\n\r\nSteel" gives the heading "Pipe" and the details "2 in" and
// "Steel".
AdminLineDescription splitAdminLineDescription(const QString& description)
{
    QString text = description;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = text.split(QLatin1Char('\n'));
    AdminLineDescription out;
    out.heading = pieces.isEmpty() ? QString() : pieces.first().trimmed();
    for (int i = 1; i < pieces.size(); ++i) {
        const QString piece = pieces[i].trimmed();
        if (!piece.isEmpty())
            out.details << piece;
    }
    return out;
}

// Accepts an integer or a text of digits with an optional sign, and never throws for another kind:
// null, 3.5 and "A7" all give 0. A result of 0 therefore also stands for no usable number.
qint64 adminPoLineNumber(const Json* value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (!value->is_string())
        return 0;
    // The pattern is stricter than toLongLong, which skips leading spaces: " 7" gives 0 here,
    // while "+7" gives 7.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    const QString text = fromStd(value->get<std::string>());
    if (!digits.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // A text of digits too large for 64 bits passes the pattern but fails the conversion, and
    // gives 0.
    return ok ? n : 0;
}

// Works on the digits rather than on a double, so no binary rounding enters an amount. Signs,
// currency marks and thousands separators do not match: "-5" and "1,000" give nullopt.
std::optional<qint64> adminAmountCents(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const QString t = text.trimmed();
    const auto m = plain.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(1);
    QString fraction = m.captured(2);
    // The pattern also matches an empty text and a lone ".", which hold no amount. ".5" and "12."
    // pass, as 50 and 1200 cents.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Thirteen digits times 100 stays near 10^15, far inside 64 bits, so neither the conversion
    // nor the multiplication can overflow. Leading zeros count towards the limit.
    if (whole.size() > 13)
        return std::nullopt;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    // The third decimal must be read before the fraction is cut to two digits. "12.345" gives 1200
    // + 34 + 1 = 1235, and "0.995" carries over to 99 + 1 = 100. "12.3" is padded to "30" and
    // gives 1230.
    const bool roundUp = fraction.size() > 2 && fraction[2] >= QLatin1Char('5');
    fraction = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    return units * 100 + fraction.toLongLong() + (roundUp ? 1 : 0);
}

// The sign is handled apart from the digits, because -5 / 100 is 0 and would lose it: -5 gives
// "-0.05". 123456 gives "1234.56", without grouping.
QString adminCentsText(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Meant for text still being typed, so it lets through the empty text and "." that
// adminAmountCents rejects, and any number of decimals. A text allowed here is not yet a valid
// amount.
bool adminAmountInputAllowed(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d*$"));
    return pattern.match(text).hasMatch();
}

// ---- Cash in advance -----------------------------------------------------

namespace admin_order_actions_models_detail {

// What every line of an order to close carries: its id, number and description.
template <typename Line>
Line closeOrderLineOf(const Json& row)
{
    // Works for any type with these three members. The description must be a text or absent,
    // otherwise the read throws, while an unreadable po_line merely becomes 0.
    Line l;
    l.id = anyText(row, "id");
    l.poLine = adminPoLineNumber(memberOf(row, "po_line"));
    l.description = strictText(row, "description");
    return l;
}

} // namespace admin_order_actions_models_detail

// The amounts are kept as received, number or text alike; achAmountProblem later parses a due
// amount into cents.
AchCloseOrderLine AchCloseOrderLine::fromJson(const Json& row)
{
    auto l = aoa_models::closeOrderLineOf<AchCloseOrderLine>(row);
    l.buyerPaid = aoa_models::anyText(row, "buyer_paid");
    l.price = aoa_models::anyText(row, "price");
    l.depositAmount = aoa_models::anyText(row, "deposit_amount");
    l.dueAmount = aoa_models::anyText(row, "due_amount");
    return l;
}

AchCloseOrderRow AchCloseOrderRow::fromJson(const Json& row)
{
    AchCloseOrderRow r;
    r.buyerPoNumber = aoa_models::anyText(row, "buyer_po_number");
    r.buyerInternalPo = aoa_models::anyText(row, "buyer_internal_po");
    r.paymentMethod = aoa_models::anyText(row, "payment_method");
    r.salesTax = aoa_models::anyText(row, "sales_tax");
    r.buyerPoPrice = aoa_models::anyText(row, "buyer_po_price");
    r.depositAmount = aoa_models::anyText(row, "deposit_amount");
    r.buyerCredit = aoa_models::anyText(row, "buyer_credit");
    r.totalBuyerPaid = aoa_models::anyText(row, "total_buyer_paid");
    r.totalDueAmount = aoa_models::anyText(row, "total_due_amount");
    // An absent list gives an order without lines, but a value that is not an array throws. The
    // key is plural here, whereas the terms orders below use the singular "purchase_order_line".
    r.lines = aoa_models::objectsOf(aoa_models::arrayMember(row, "purchase_order_lines"), &AchCloseOrderLine::fromJson);
    return r;
}

// Only the order's own fields are searchable; the ids and descriptions of its lines are not
// included.
QStringList achCloseOrderSearchTexts(const AchCloseOrderRow& r)
{
    return {r.paymentMethod, r.salesTax,    r.buyerInternalPo, r.buyerPoNumber, r.buyerPoPrice,
            r.depositAmount, r.buyerCredit, r.totalBuyerPaid,  r.totalDueAmount};
}

// An empty result means the amount is accepted. Both sides are compared in cents after rounding:
// "100.005" becomes 10001 and exceeds a due "100.00" of 10000, while an equal amount passes.
// "0.004" rounds to 0 and is refused.
QString achAmountProblem(const QString& entered, const QString& dueAmount)
{
    const auto cents = adminAmountCents(entered);
    if (!cents || *cents <= 0)
        return QStringLiteral("Enter an amount greater than 0.");
    const auto due = adminAmountCents(dueAmount);
    // A due amount that cannot be parsed sets no upper limit, so only the check for a positive
    // amount applies then.
    if (due && *cents > *due)
        return QStringLiteral("More than the %1 due on this line.").arg(adminCentsText(*due));
    return QString();
}

// ---- Terms (BNPL) --------------------------------------------------------

BnplCloseOrderLine BnplCloseOrderLine::fromJson(const Json& row)
{
    return aoa_models::closeOrderLineOf<BnplCloseOrderLine>(row);
}

BnplCloseOrderRow BnplCloseOrderRow::fromJson(const Json& row)
{
    BnplCloseOrderRow r;
    r.poNumber = aoa_models::anyText(row, "po_buyer_po_number");
    r.internalPoNumber = aoa_models::anyText(row, "po_buyer_internal_po");
    r.mainCompany = aoa_models::anyText(row, "buyer_company_name");
    r.poPrice = aoa_models::anyText(row, "po_buyer_po_price");
    r.salesTax = aoa_models::anyText(row, "po_sales_tax");
    r.totalPoPrice = aoa_models::anyText(row, "total_po_price");
    r.lines = aoa_models::objectsOf(aoa_models::arrayMember(row, "purchase_order_line"), &BnplCloseOrderLine::fromJson);
    return r;
}

QStringList bnplCloseOrderSearchTexts(const BnplCloseOrderRow& r)
{
    return {r.poNumber, r.internalPoNumber, r.mainCompany, r.poPrice, r.salesTax, r.totalPoPrice};
}

// A null reply counts as a result with nothing to report, while any other reply that is not an
// object throws. Closed entries may be of any kind and are turned into text; failed entries that
// are not objects are skipped.
BnplBatchCloseResult BnplBatchCloseResult::fromJson(const Json& reply)
{
    BnplBatchCloseResult out;
    if (reply.is_null())
        return out;
    if (!reply.is_object())
        throw std::runtime_error("batch close: the reply is not an object");
    out.message = aoa_models::anyText(reply, "message");
    if (const Json* closed = aoa_models::arrayMember(reply, "closed"))
        for (const Json& po : *closed)
            out.closed << jsonToText(po);
    if (const Json* failed = aoa_models::arrayMember(reply, "failed"))
        for (const Json& f : *failed)
            if (f.is_object())
                out.failed.push_back(
                    {aoa_models::anyText(f, "po_number"), aoa_models::anyText(f, "reason"), aoa_models::anyText(f, "message")});
    return out;
}

// Gives the server's message first, then one line for everything closed, then one line per
// failure: "Closed: A1, A2" followed by "B3: Not funded". The failure's reason is not shown. An
// empty result gives no lines at all.
QStringList bnplBatchSummaryLines(const BnplBatchCloseResult& result)
{
    QStringList lines;
    if (!result.message.isEmpty())
        lines << result.message;
    if (!result.closed.isEmpty())
        lines << QStringLiteral("Closed: ") + result.closed.join(QStringLiteral(", "));
    for (const auto& f : result.failed)
        lines << f.poNumber + QStringLiteral(": ") + f.message;
    return lines;
}

// ---- Cancellation --------------------------------------------------------

QString cancelOrderActionLabel(CancelOrderAction action)
{
    switch (action) {
    case CancelOrderAction::buyerCancel:
        return QStringLiteral("Buyer cancel order");
    case CancelOrderAction::sellerCancel:
        return QStringLiteral("Seller cancel order");
    case CancelOrderAction::sellerClose:
        break;
    }
    return QStringLiteral("Seller Close order");
}

QString cancelOrderActionTitle(CancelOrderAction action)
{
    switch (action) {
    case CancelOrderAction::buyerCancel:
        return QStringLiteral("Buyer Cancel Order");
    case CancelOrderAction::sellerCancel:
        return QStringLiteral("Seller Cancel Order");
    case CancelOrderAction::sellerClose:
        break;
    }
    return QStringLiteral("Seller Close Order");
}

// Only the two cancellations have a type. Closing gives an empty text, so a caller has to treat
// that action separately.
QString cancelOrderActionApiType(CancelOrderAction action)
{
    switch (action) {
    case CancelOrderAction::buyerCancel:
        return QStringLiteral("BUYER_ORDER_CANCEL");
    case CancelOrderAction::sellerCancel:
        return QStringLiteral("SELLER_ORDER_CANCEL");
    case CancelOrderAction::sellerClose:
        break;
    }
    return QString();
}

// Any action other than sellerClose reads as "cancel", which would include one added later.
QString cancelOrderActionVerb(CancelOrderAction action)
{
    return action == CancelOrderAction::sellerClose ? QStringLiteral("close") : QStringLiteral("cancel");
}

CancelOrderLine CancelOrderLine::fromJson(const Json& row)
{
    CancelOrderLine l;
    l.purchaseOrderLineId = aoa_models::anyText(row, "purchase_order_line_id");
    l.poLine = adminPoLineNumber(aoa_models::memberOf(row, "po_line"));
    l.description = aoa_models::strictText(row, "description");
    // The presence test leaves status at its default when the member is absent or null, instead of
    // storing an empty text over it. The funding date in CancelOrderRow is guarded the same way.
    if (aoa_models::memberOf(row, "status"))
        l.status = aoa_models::strictText(row, "status");
    return l;
}

// The order numbers and the freight term must be texts and throw otherwise, while the id and the
// amounts may come as numbers or texts.
CancelOrderRow CancelOrderRow::fromWire(const Json& row)
{
    CancelOrderRow r;
    r.id = aoa_models::anyText(row, "id");
    r.poNumber = aoa_models::strictText(row, "buyer_po_number");
    r.internalPoNumber = aoa_models::strictText(row, "buyer_internal_po");
    r.freightTerm = aoa_models::strictText(row, "freight_term");
    r.price = aoa_models::anyText(row, "buyer_total_price");
    r.salesTax = aoa_models::anyText(row, "sales_tax");
    if (aoa_models::memberOf(row, "seller_funding_date"))
        r.fundingDate = parseAdminDateTime(aoa_models::strictText(row, "seller_funding_date"));
    r.isClaimed = aoa_models::exactlyTrue(row, "is_claimed");
    r.lines = aoa_models::objectsOf(aoa_models::arrayMember(row, "purchase_order_lines"), &CancelOrderLine::fromJson);
    return r;
}

// The two seller actions are offered only once the order is claimed; before that the buyer's
// cancellation is the sole choice.
std::vector<CancelOrderAction> CancelOrderRow::availableActions() const
{
    if (!isClaimed)
        return {CancelOrderAction::buyerCancel};
    return {CancelOrderAction::buyerCancel, CancelOrderAction::sellerCancel, CancelOrderAction::sellerClose};
}

// ---- Shipment addresses --------------------------------------------------

AdminShipmentAddress AdminShipmentAddress::fromJson(const Json& row)
{
    AdminShipmentAddress a;
    a.id = aoa_models::anyText(row, "id");
    a.userName = aoa_models::anyText(row, "user_name");
    a.locationNickname = aoa_models::anyText(row, "location_nickname");
    a.line1 = aoa_models::anyText(row, "line1");
    a.line2 = aoa_models::anyText(row, "line2");
    a.city = aoa_models::anyText(row, "city");
    a.zip = aoa_models::anyText(row, "zip");
    // Takes a whole number, a fractional one cut towards zero, or a text such as " 12 ", which
    // gives 12. Unlike wholeNumber this does not throw: a text like "CA" leaves stateId at its
    // default.
    if (const Json* s = aoa_models::memberOf(row, "state_id")) {
        if (s->is_number_integer()) {
            a.stateId = s->get<qint64>();
        } else if (s->is_number()) {
            a.stateId = qint64(std::trunc(s->get<double>()));
        } else {
            bool ok = false;
            const qint64 n = jsonToText(*s).trimmed().toLongLong(&ok);
            if (ok)
                a.stateId = n;
        }
    }
    return a;
}

QStringList adminShipmentSearchTexts(const AdminShipmentAddress& a)
{
    return {a.userName, a.locationNickname, a.line1, a.line2, a.city, a.zip};
}

// ---- Resale certificates -------------------------------------------------

AdminResaleCertReview AdminResaleCertReview::fromJson(const Json& row)
{
    AdminResaleCertReview c;
    c.id = aoa_models::anyText(row, "resales_cert_id");
    c.buyerName = aoa_models::anyText(row, "buyer_name");
    // The state may come as a list or as a single text, and both end up in states. Nulls and empty
    // texts are dropped, so ["TX", null, ""] gives just "TX"; a value of any other kind gives no
    // states.
    if (const Json* s = aoa_models::memberOf(row, "state")) {
        if (s->is_array()) {
            for (const Json& e : *s) {
                if (e.is_null())
                    continue;
                const QString text = jsonToText(e);
                if (!text.isEmpty())
                    c.states << text;
            }
        } else if (s->is_string() && !s->get<std::string>().empty()) {
            c.states << fromStd(s->get<std::string>());
        }
    }
    c.status = aoa_models::anyText(row, "certificate_status");
    if (aoa_models::memberOf(row, "cerificate_url_s3"))
        c.documentUrl = aoa_models::anyText(row, "cerificate_url_s3");
    c.expiryLimit = aoa_models::anyText(row, "expiry_limit");
    c.addedDate = aoa_models::anyText(row, "added_date");
    c.addedBy = aoa_models::anyText(row, "added_by");
    c.isTemporary = aoa_models::exactlyTrue(row, "is_temporary_certificate");
    c.applyScope = aoa_models::anyText(row, "resale_cert_apply_scope");
    return c;
}

QStringList adminResaleCertSearchTexts(const AdminResaleCertReview& c)
{
    // Underscores become spaces in a copy, so a scope such as "one_order" is found by typing "one
    // order" while the stored value stays unchanged.
    QString scope = c.applyScope;
    scope.replace(QLatin1Char('_'), QLatin1Char(' '));
    return {c.buyerName, c.status, c.expiryLimit, c.states.join(QStringLiteral(", ")), scope, c.addedBy, c.addedDate};
}

// Text that neither ISO form can parse is returned untouched, so the screen still shows what the
// server sent. Otherwise the time is converted to local time: 15:07 on 5 March 2025 gives
// "03/05/25 03:07 PM".
QString formatResaleCertAddedDate(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return text;
    const QDateTime local = parsed.toLocalTime();
    const int hour = local.time().hour();
    // Maps the 24-hour clock to 12 hours: 0 and 12 both become 12, and 15 becomes 3. AM or PM is
    // taken from the original hour, since the mapped one no longer tells them apart.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1/%2/%3 %4:%5 %6")
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// Allows https to any host, and http only to the local machine; every other scheme is refused.
bool adminDocumentUrlAllowed(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    // Strict parsing makes malformed text invalid rather than repairing it. Requiring a host also
    // turns away relative paths such as "/docs/a.pdf".
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = u.host().toLower();
    // The whole host name is compared, so a longer name that merely begins with "localhost" does
    // not match. QUrl gives an IPv6 host without its brackets, hence the bare "::1".
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// ---- Sales tax -----------------------------------------------------------

OpenSalesTaxPo OpenSalesTaxPo::fromJson(const Json& row)
{
    OpenSalesTaxPo p;
    p.buyerPoNumber = aoa_models::strictText(row, "buyer_po_number");
    if (const Json* v = aoa_models::memberOf(row, "sales_tax")) {
        bool ok = false;
        const double tax = jsonToText(*v).trimmed().toDouble(&ok);
        p.salesTax = ok && std::isfinite(tax) ? tax : 0;
    }
    return p;
}

SalesTaxNexusRow SalesTaxNexusRow::fromJson(const Json& row)
{
    SalesTaxNexusRow r;
    r.stateName = aoa_models::strictText(row, "state_name");
    // The two thresholds stay nullopt when absent, so a state without a threshold differs from one
    // whose threshold is 0. The order count has no such distinction and falls back to 0.
    r.economicNexusThreshold = aoa_models::wholeNumber(row, "economic_nexus_threshold");
    r.economicNexusThresholdNumberTransactions = aoa_models::wholeNumber(row, "economic_nexus_threshold_number_transactions");
    r.totalClosedOrders = aoa_models::wholeNumber(row, "total_closed_orders").value_or(0);
    if (const Json* v = aoa_models::memberOf(row, "total_closed_orders_amount")) {
        // Only a JSON number is accepted: "1500" as a text throws here, unlike the sales tax of an
        // open order above.
        if (!v->is_number())
            aoa_models::wrongKind("total_closed_orders_amount");
        r.totalClosedOrdersAmount = v->get<double>();
    }
    r.nexusThresholdExceeded = aoa_models::exactlyTrue(row, "nexus_threshold_exceeded");
    return r;
}

QStringList salesTaxNexusSearchTexts(const SalesTaxNexusRow& r)
{
    const auto opt = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : QString(); };
    // The shortest text that reads back, with ".0" on whole numbers.
    QString amount = QString::number(r.totalClosedOrdersAmount, 'f', QLocale::FloatingPointShortest);
    // A whole amount gets a decimal part, so 1500 is searched as "1500.0", while 1500.25 stays as
    // it is.
    if (!amount.contains(QLatin1Char('.')))
        amount += QStringLiteral(".0");
    return {r.stateName,
            opt(r.economicNexusThreshold),
            opt(r.economicNexusThresholdNumberTransactions),
            QString::number(r.totalClosedOrders),
            amount,
            r.nexusThresholdExceeded ? QStringLiteral("yes") : QStringLiteral("no")};
}

// The sign is removed before grouping and put back after it, because grouped counts every
// character as a digit: -1234567 gives "-1,234,567".
QString formatNexusInteger(qint64 value)
{
    const bool negative = value < 0;
    const QString digits = QString::number(negative ? -value : value);
    return (negative ? QStringLiteral("-") : QString()) + aoa_models::grouped(digits);
}

QString formatNexusAmount(double value)
{
    // Halves away from zero on the decimal text, not on the binary value.
    const double scaled = std::round(std::abs(value) * 100.0 + 1e-9);
    // The small addition lifts values that binary storage leaves just under a half: 1.005 * 100 is
    // about 100.49999999999999, which becomes slightly more than 100.5 and rounds to 101, shown as
    // "1.01".
    const qint64 cents = qint64(scaled);
    // The sign is decided after rounding, so -0.001 shows as "0" and not as "-0".
    const bool negative = value < 0 && cents != 0;
    QString out = aoa_models::grouped(QString::number(cents / 100));
    const qint64 fraction = cents % 100;
    // Whole amounts show no decimals and a trailing zero is dropped: 1234.5 has the fraction 50
    // and gives "1,234.5". The padding to two digits keeps 0.05 from reading as "0.5".
    if (fraction != 0) {
        QString f = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return (negative ? QStringLiteral("-") : QString()) + out;
}

} // namespace ferrolyn
