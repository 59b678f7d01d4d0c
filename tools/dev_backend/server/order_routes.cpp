// Placed orders: the buyer's and the seller company's lists and details,
// disputes and counters of both sides, edit mode and the buyer's save,
// cancellations, ratings, seller prices of a counter and the standing
// documents. A buyer reaches only their own orders, a seller only the orders
// their company holds; anything else is as missing as no order.

#include "server/backend.h"
#include "server/user_notifications.h"
#include "server/order_rows.h"
#include "server/pdf_writer.h"
#include "server/storage_objects.h"

#include "seed/seed_data.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <cmath>

// commitOrder and the sweep of lapsed edit holds log under this name, so Qt's logging rules can
// switch their lines on or off separately.
Q_LOGGING_CATEGORY(lcOrderRoutes, "ferrolyn.devbackend.orders")

namespace ferrolyn::devbackend {

namespace order_routes_detail {

// Returned, not thrown, like the two helpers below: the caller writes the throw itself, which is
// how sideOf can end without a return statement.
HttpError notFound()
{
    return HttpError(404, QStringLiteral("not_found"), QStringLiteral("Order not found."));
}

// For input that cannot be read, as opposed to refused(), which is for readable input that breaks
// a rule. In feeOf a fee of "abc" ends here with 400, while a fee of -5 ends there with 422.
HttpError badRequest(const QString& message)
{
    return HttpError(400, QStringLiteral("validation_failed"), message);
}

// A rule of the order refuses the change: the client shows the message.
HttpError refused(const QString& message)
{
    return HttpError(422, QStringLiteral("order_rule"), message);
}

// Reads a JSON number or numeric text: 12.5 and " 12.5 " both give 12.5. Null, booleans, objects,
// unreadable text and non-finite values give 0 with ok set to false. A caller that must tell a
// real 0 from a missing value has to pass ok.
double numberOf(const Json& value, bool* ok = nullptr)
{
    bool parsed = false;
    double out = 0;
    if (value.is_number()) {
        out = value.get<double>();
        parsed = std::isfinite(out);
    } else if (value.is_string()) {
        out = jsonToText(value).trimmed().toDouble(&parsed);
        parsed = parsed && std::isfinite(out);
    }
    if (ok)
        *ok = parsed;
    return parsed ? out : 0;
}

// A non-object gives empty text; calling value() on it directly would throw a type error.
QString textOf(const Json& object, const char* key)
{
    return object.is_object() ? jsonToText(object.value(key, Json())).trimmed() : QString();
}

// "abc", "0", "-3" and a number too large for qint64 all count as an order that does not exist, so
// the client gets 404 and not a format error.
qint64 idFromPath(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        throw notFound();
    return id;
}

// Any kind other than "seller" is treated as the buyer's side throughout these routes.
bool isSellerCaller(const Caller& caller)
{
    return caller.kind == QLatin1String("seller");
}

// Takes the result of a lookup as it comes, empty or not, so that a missing order and another
// buyer's order leave through the same throw.
OrderRow requireBuyerOrder(Backend&, const Caller& caller, std::optional<OrderRow> order)
{
    if (isSellerCaller(caller) || !order || order->buyerId != caller.userId)
        throw notFound();
    return *order;
}

// Company 0 stands for "none" and has to be ruled out before the comparison: an unclaimed order
// also has sellerCompanyId 0, so a seller without a company would otherwise match all of them.
OrderRow requireSellerOrder(Backend& backend, const Caller& caller, std::optional<OrderRow> order)
{
    const qint64 company = isSellerCaller(caller) ? companyIdOf(backend, caller.userId) : 0;
    if (company == 0 || !order || order->sellerCompanyId != company)
        throw notFound();
    return *order;
}

// The caller's side of an order they may act on.
OrderSide sideOf(Backend& backend, const Caller& caller, const OrderRow& order)
{
    if (!isSellerCaller(caller) && order.buyerId == caller.userId)
        return OrderSide::Buyer;
    // The same guard as in requireSellerOrder: without the test for 0, a seller with no company
    // would count as the holder of an unclaimed order.
    const qint64 company = isSellerCaller(caller) ? companyIdOf(backend, caller.userId) : 0;
    if (company != 0 && order.sellerCompanyId == company)
        return OrderSide::Seller;
    throw notFound();
}

// A PO number as the seller's cancel sends it: its own, or with "S" for a leading "P".
bool namesOrder(const OrderRow& order, const QString& poNumber)
{
    if (poNumber.isEmpty())
        return false;
    if (poNumber == order.buyerPoNumber || (!order.sellerPoNumber.isEmpty() && poNumber == order.sellerPoNumber))
        return true;
    // A stored "P1001" also answers to "S1001". The swap goes one way only and touches just the
    // first letter.
    if (!order.sellerPoNumber.isEmpty() && order.sellerPoNumber.startsWith(QLatin1Char('P'))) {
        QString swapped = order.sellerPoNumber;
        swapped[0] = QLatin1Char('S');
        return poNumber == swapped;
    }
    return false;
}

// COUNTERED still counts as open, while RESOLVED, REJECTED and CANCELLED do not. Callers ask this
// about the last entry of a trail, as that one decides whether an answer is due. The first entry
// holds the starting values without a status, so it reads as closed.
bool isOpen(const Json& counter)
{
    const QString status = textOf(counter, "counter_status");
    return status == QLatin1String("PENDING") || status == QLatin1String("COUNTERED");
}

// The sequence lives in the order's header and is shared by all its trails, so an id is unique
// within the order: order 42 with counter_seq 3 gives "42-4". The raised number is kept only if
// the order is saved afterwards.
QString newCounterId(OrderRow& order)
{
    const qint64 next = qint64(numberOf(order.header.value("counter_seq", Json(0)))) + 1;
    order.header["counter_seq"] = next;
    return QStringLiteral("%1-%2").arg(order.id).arg(next);
}

// These words are stored in created_by and compared again in requireAnswerable, so they must stay
// the same for trails already saved.
const char* authorOf(OrderSide side)
{
    return side == OrderSide::Buyer ? "BUYER" : "SELLER";
}

// "M/D/YY", "M/D/YYYY" or an ISO date; invalid otherwise.
QDate parseDay(const QString& text)
{
    // Month first: "3/7/26" is 7 March 2026.
    static const QRegularExpression shortDate(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    if (const auto m = shortDate.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years all fall in this century, so "99" becomes 2099. An impossible day such
        // as 13/40 gives an invalid QDate, which dayText reports.
        if (year < 100)
            year += 2000;
        return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    }
    // The first ten characters are the day, so a full timestamp "2026-03-07T12:00:00" is accepted
    // and its time dropped.
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    return iso;
}

// The stored form of a delivery date: an ISO day.
QString dayText(const QString& text, const char* field)
{
    // Both spellings end in one stored form: "3/7/26" and "2026-03-07" give "2026-03-07", so
    // stored dates can be compared as text. The field name serves only the error message.
    const QDate day = parseDay(text);
    if (!day.isValid())
        throw badRequest(QStringLiteral("%1 is not a date.").arg(QLatin1String(field)));
    return day.toString(Qt::ISODate);
}

QString stateCodeOf(qint64 stateId)
{
    return fromStd(stateCodeForId(stateId));
}

// A delivery address of a body: complete, a known state, a ZIP of that state.
Json checkedAddress(const Json& source)
{
    if (!source.is_object())
        throw badRequest(QStringLiteral("The delivery address must be an object."));
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    const QString line1 = textOf(source, "line1");
    const QString city = textOf(source, "city");
    const QString zip = textOf(source, "zip");
    bool ok = false;
    const qint64 stateId = qint64(numberOf(source.value("state_id", Json()), &ok));
    // line2 is not demanded. The state id must be readable as a number here; whether it names a
    // state is decided next.
    if (line1.isEmpty() || city.isEmpty() || !fiveDigits.match(zip).hasMatch() || !ok)
        throw badRequest(QStringLiteral("The delivery address is incomplete."));
    const QString code = stateCodeOf(stateId);
    if (code.isEmpty())
        throw badRequest(QStringLiteral("Unknown state."));
    // A ZIP missing from the lookup gets the same message as one from another state. This is 422
    // and not 400, since the address is complete and only its parts disagree.
    const std::optional<ZipCode> known = lookupZipCode(zip);
    if (!known || known->state.compare(code, Qt::CaseInsensitive) != 0)
        throw refused(QStringLiteral("The State and Zipcode do not match."));
    // Built afresh from the checked fields, so extra keys in the client's object do not reach the
    // order.
    Json out = Json::object();
    out["line1"] = toStd(line1);
    const QString line2 = textOf(source, "line2");
    out["line2"] = line2.isEmpty() ? Json(nullptr) : Json(toStd(line2));
    out["city"] = toStd(city);
    out["state_id"] = stateId;
    out["state_code"] = toStd(code);
    out["zip"] = toStd(zip);
    return out;
}

// Unreadable fees are a 400, negative or excessive ones a 422. The text in "what" only completes
// the message, so it has to describe the same amount as the limit.
double feeOf(const Json& value, double limit, const QString& what)
{
    bool ok = false;
    const double fee = numberOf(value, &ok);
    if (!ok)
        throw badRequest(QStringLiteral("restocking_fee must be a number."));
    if (fee < 0)
        throw refused(QStringLiteral("The restocking fee cannot be negative."));
    // Half a cent of tolerance keeps a fee equal to the limit from failing over floating-point
    // noise. With a limit of 100, 100.004 passes and is rounded to 100, while 100.01 is refused.
    if (fee > limit + 0.005)
        throw refused(QStringLiteral("The restocking fee cannot be more than %1.").arg(what));
    return std::round(fee * 100) / 100;
}

// Finds a line by its po_line, cancelled ones included, so callers test lineCancelled themselves.
// The pointer leads into order.lines; use it before a line is appended, since growing the list can
// move the lines.
Json* lineOf(OrderRow& order, qint64 poLine)
{
    for (Json& line : order.lines) {
        if (line.value("po_line", Json()) == Json(poLine))
            return &line;
    }
    return nullptr;
}

// A line counts as cancelled once its date holds any text; is_active is not consulted.
bool lineCancelled(const Json& line)
{
    return line.contains("line_cancel_date") && !jsonToText(line["line_cancel_date"]).isEmpty();
}

// The line stays in the list with a date on it, so its number remains taken and its trail
// readable. A fee of 0 is stored as null.
void cancelLine(Json& line, double fee, qint64 now)
{
    line["line_cancel_date"] = toStd(orderTimeText(now));
    line["is_active"] = 0;
    line["restocking_fee"] = fee > 0 ? Json(fee) : Json(nullptr);
}

// The line's values a counter carries.
Json lineValues(const Json& line)
{
    Json values = Json::object();
    // The line's own trail is left out on purpose of this list: copying line_dispute_counter into
    // a counter would nest the history inside itself. Keys the line lacks are left absent, not set
    // to null.
    for (const char* key : {"po_line", "product_id", "description", "qty", "qty_unit", "price_unit", "delivery_date",
                            "buyer_price_per_unit", "buyer_line_total", "seller_price_per_unit", "seller_line_total",
                            "is_bundle_fee_applied", "domestic_material_only"}) {
        if (line.contains(key))
            values[key] = line[key];
    }
    return values;
}

// Prices a counter's quantity as the order prices its lines: at the order's
// weight with the counter in its line's place (priced alone, a line took the
// small-order price). A quantity of 0 buys nothing: no amount, and the line
// keeps its unit price.
void priceCounter(const OrderRow& order, Json& counter, const ProductWeights& weights)
{
    // The shortcut needs an existing unit price to keep. A counter without one goes through the
    // full pricing even at quantity 0, so its price keys are filled.
    if (numberOf(counter.value("qty", Json(0))) == 0 && counter.contains("buyer_price_per_unit")) {
        counter["buyer_line_total"] = 0.0;
        counter["seller_line_total"] = 0.0;
        return;
    }
    // All pricing happens on this copy; the order passed in is left as it was.
    OrderRow trial = order;
    trial.cancelledAt = 0;
    const Json poLine = counter.value("po_line", Json());
    // The list's size means "not found". In that case the counter is appended and lands at exactly
    // this index, so trial.lines[at] is right either way: with three lines and no match, at is 3
    // and the new line is element 3. This is the path of addLine, whose line is not on the order
    // yet.
    std::size_t at = trial.lines.size();
    for (std::size_t i = 0; i < trial.lines.size(); ++i)
        if (trial.lines[i].value("po_line", Json()) == poLine)
            at = i;
    if (at == trial.lines.size())
        trial.lines.push_back(counter);
    else
        trial.lines[at] = counter;
    priceOrder(trial, weights);
    // Only the four price keys come back; quantity, unit and dates of the counter are untouched.
    for (const char* key : {"buyer_price_per_unit", "buyer_line_total", "seller_price_per_unit", "seller_line_total"})
        counter[key] = trial.lines[at][key];
}

// The cap for fees that concern the whole order; a fee for a single line is capped by that line's
// total instead.
double materialTotal(const OrderRow& order)
{
    return numberOf(order.header.value("buyer_po_price", Json(0)));
}

int bracketWithout(const OrderRow& order, const std::vector<qint64>& cancelled, const ProductWeights& weights)
{
    OrderRow trial = order;
    for (Json& line : trial.lines) {
        const qint64 n = line.value("po_line", qint64(0));
        // Any text in line_cancel_date marks a line as cancelled, so a placeholder will do; it
        // stays on the copy and is not stored.
        if (std::find(cancelled.begin(), cancelled.end(), n) != cancelled.end())
            line["line_cancel_date"] = "pending";
    }
    priceOrder(trial, weights);
    return volumeBracketOf(numberOf(trial.header.value("total_weight", Json(0))));
}

// The order's volume bracket were its lines' open quantity changes and added lines taken.
int bracketWithRequestedChanges(const OrderRow& order, const ProductWeights& weights)
{
    OrderRow trial = order;
    for (Json& line : trial.lines) {
        const Json counters = line.value("line_dispute_counter", Json::array());
        // Only a request still open at the end of the trail counts; an accepted one is already in
        // the line's own values and a rejected one must not weigh in.
        if (!counters.is_array() || counters.empty() || !isOpen(counters.back()))
            continue;
        const QString event = textOf(counters.back(), "event");
        // Requests to cancel are left out: openBracketGate weighs those through bracketWithout.
        if (event != QLatin1String("qty_change") && event != QLatin1String("add_line"))
            continue;
        // An added line stands on the order with quantity 0 until it is accepted, so its weight
        // shows up only when the requested quantity is taken from the counter.
        for (const char* key : {"qty", "qty_unit"})
            if (counters.back().contains(key))
                line[key] = counters.back()[key];
    }
    priceOrder(trial, weights);
    return volumeBracketOf(numberOf(trial.header.value("total_weight", Json(0))));
}

// Applies one side's requests and answers to an order in memory. Each subject has a trail, an
// array whose first entry holds the starting values and whose last entry is the current state;
// order-level trails lie in order.dispute, line trails in each line. A throw can leave the order
// half changed, so the caller must save only after all calls have returned. The order and the
// weights are held by reference and must outlive the engine.
class DisputeEngine {
public:
    DisputeEngine(OrderRow& order, OrderSide side, qint64 now, const ProductWeights& weights)
        : m_order(order), m_side(side), m_now(now), m_weights(weights)
    {
        // An order without disputes may hold null here, and bracket() calls value() on this
        // member, which throws on anything but an object.
        if (!m_order.dispute.is_object())
            m_order.dispute = Json::object();
    }

    void orderLevel(const Json& level)
    {
        if (!level.is_object())
            throw badRequest(QStringLiteral("order_level must be an object."));
        // An answer's action, counter or fee belongs to the trail it names.
        const bool named = level.contains("deliver_by") || level.contains("deliver_to") ||
                           level.contains("volume_bracket_dispute") || level.contains("is_order_canceled");
        // An empty object is let through, because dispute() insists on the order_level key even
        // when only lines are changed. A non-empty one that names no subject is refused, since its
        // action or fee would be ignored without notice.
        if (!named && !level.empty())
            throw badRequest(QStringLiteral("order_level names no dispute to answer."));
        if (level.contains("deliver_by"))
            deliverBy(level["deliver_by"]);
        if (level.contains("deliver_to")) {
            // The buyer's new address comes whole, line2 null when there is none.
            if (textOf(level["deliver_to"], "action").isEmpty())
                requireMemberKeys(level, "deliver_to", kAddressKeys);
            deliverTo(level["deliver_to"]);
        }
        // Here the value itself is the action, for example "accept", while the counter id and the
        // fee are its neighbours in order_level. That is why the whole level is handed on.
        if (level.contains("volume_bracket_dispute"))
            bracket(jsonToText(level["volume_bracket_dispute"]), level);
        // Only the key's presence matters; cancelOrder takes the action, counter id and fee from
        // the level itself.
        if (level.contains("is_order_canceled"))
            cancelOrder(level);
    }

    void lineLevel(const Json& lines)
    {
        if (!lines.is_array())
            throw badRequest(QStringLiteral("order_line_level must be a list."));
        // Collected over the whole list, so the bracket is judged once with all cancelled lines
        // gone. Two lines that each keep the bracket alone may lower it together.
        std::vector<qint64> cancelRequests;
        bool requested = false;
        for (const Json& item : lines) {
            if (!item.is_object() || !item.value("po_line", Json()).is_number_integer())
                throw badRequest(QStringLiteral("Each line needs an integer po_line."));
            const QString action = textOf(item, "action");
            requested = requested || action.isEmpty() || action == QLatin1String("add_line");
            // No action means a request for a new quantity; a named one is either an added line or
            // goes to lineAnswer.
            if (action.isEmpty()) {
                requireKeys(item, {"qty", "qty_unit"});
                quantityChange(item);
            } else if (action == QLatin1String("add_line")) {
                requireKeys(item, {"product_id", "qty", "qty_unit", "price_unit", "domestic_material_only", "product_tag",
                                   "delivery_date", "is_bundle_fee_applied"});
                addLine(item);
            } else {
                lineAnswer(item, action, cancelRequests);
            }
        }
        // A request to cancel takes precedence: if one is present, only the fee gate is
        // considered, even when quantities were changed in the same list.
        if (!cancelRequests.empty())
            openBracketGate(cancelRequests);
        else if (requested)
            markBracketChange();
    }

private:
    // Creates the trail on first use and returns a reference into the dispute object. Finish with
    // it before adding another key there, as adding members can move the ones already held;
    // deliverTo sets state_zip_dispute only after its last use of the trail.
    Json& trail(const char* key)
    {
        Json& t = m_order.dispute[key];
        if (!t.is_array())
            t = Json::array();
        return t;
    }

    // Guards every answer: something must be open, the answer must name the latest entry, and the
    // right side must be speaking. The id check catches a client that answers a proposal which has
    // since been replaced by a counter.
    void requireAnswerable(const Json& trail, const QString& counterId, const QString& action)
    {
        if (trail.empty() || !isOpen(trail.back()))
            throw refused(QStringLiteral("There is nothing open to answer."));
        if (textOf(trail.back(), "counter_id") != counterId)
            throw refused(QStringLiteral("This answer is out of date: the order changed meanwhile."));
        const bool mine = textOf(trail.back(), "created_by") == QLatin1String(authorOf(m_side));
        // Changing a proposal is for its author, everything else for the other side. If the buyer
        // wrote the last entry, the seller may accept it and the buyer may send edit_counter, but
        // an accept from the buyer is refused.
        if (action == QLatin1String("edit_counter") ? !mine : mine)
            throw refused(action == QLatin1String("edit_counter")
                              ? QStringLiteral("Only the author of a proposal can change it.")
                              : QStringLiteral("Wait for the other party to answer."));
    }

    // Each call uses up one number of the order's sequence, even if the entry is then dropped or
    // given another id.
    Json counter(const char* status)
    {
        Json c = Json::object();
        c["created_by"] = authorOf(m_side);
        c["counter_status"] = status;
        c["counter_id"] = toStd(newCounterId(m_order));
        c["created_at"] = toStd(orderTimeText(m_now));
        return c;
    }

    // A counter proposal: it waits for the other side ("PENDING") and the
    // proposal it answers becomes "COUNTERED".
    Json counterOver(Json& trail)
    {
        // Has to happen before the new entry is appended, while back() is still the proposal being
        // answered. The caller does the appending.
        if (!trail.empty() && trail.back().is_object() && textOf(trail.back(), "counter_status") == QLatin1String("PENDING"))
            trail.back()["counter_status"] = "COUNTERED";
        return counter("PENDING");
    }

    // Starts a buyer's request. At most one may be open per trail, and the seller can only answer.
    // A refusal comes before anything is added to the trail, so it remains as it was.
    void openTrail(Json& t, const Json& original, Json proposal, const char* what)
    {
        if (!t.empty() && isOpen(t.back()))
            throw refused(QStringLiteral("A %1 change is already waiting for an answer.").arg(QLatin1String(what)));
        if (m_side != OrderSide::Buyer)
            throw refused(QStringLiteral("Only the buyer can request this change."));
        // The starting values are written once, as entry 0, and get an id but neither status nor
        // author. Rejecting and reverting build their entries from them.
        if (t.empty()) {
            Json first = original;
            first["counter_id"] = toStd(newCounterId(m_order));
            t.push_back(first);
        }
        Json c = counter("PENDING");
        // The proposal's fields are added to the fresh entry, which already has its author,
        // status, id and time.
        for (auto it = proposal.begin(); it != proposal.end(); ++it)
            c[it.key()] = it.value();
        t.push_back(c);
    }

    void deliverBy(const Json& part)
    {
        if (!part.is_object())
            throw badRequest(QStringLiteral("deliver_by must be an object."));
        Json& t = trail("deliver_by");
        const QString action = textOf(part, "action");
        // Without an action this is a request; with one it answers the open entry and must name
        // its counter id.
        if (action.isEmpty()) {
            const QString day = dayText(requiredText(part, "delivery_date"), "delivery_date");
            openTrail(t, Json{{"delivery_date", m_order.header.value("delivery_date", Json(nullptr))}},
                      Json{{"delivery_date", toStd(day)}}, "delivery date");
            return;
        }
        requireAnswerable(t, textOf(part, "counter_id"), action);
        if (action == QLatin1String("accept")) {
            Json c = counter("RESOLVED");
            c["delivery_date"] = t.back().value("delivery_date", Json(nullptr));
            // Only an acceptance changes the order's own date. Until then a proposal lives in the
            // trail alone.
            m_order.header["delivery_date"] = c["delivery_date"];
            t.push_back(c);
        } else if (action == QLatin1String("reject")) {
            // The header never took the proposed date, so there is nothing to undo; the entry just
            // shows the date that stays in force.
            Json c = counter("REJECTED");
            c["delivery_date"] = t.front().value("delivery_date", Json(nullptr));
            t.push_back(c);
        } else if (action == QLatin1String("counter") || action == QLatin1String("edit_counter")) {
            const QString day = dayText(requiredText(part, "delivery_date"), "delivery_date");
            if (action == QLatin1String("edit_counter")) {
                // Edited in place: the entry keeps its id and status and the trail does not grow,
                // unlike a counter, which closes the old entry and appends a new one.
                t.back()["delivery_date"] = toStd(day);
            } else {
                Json c = counterOver(t);
                c["delivery_date"] = toStd(day);
                t.push_back(c);
            }
        } else {
            throw badRequest(QStringLiteral("Unknown action %1 for deliver_by.").arg(action));
        }
    }

    void deliverTo(const Json& part)
    {
        if (!part.is_object())
            throw badRequest(QStringLiteral("deliver_to must be an object."));
        Json& t = trail("deliver_to");
        const QString action = textOf(part, "action");
        // A copy of the address in force, used for the comparison, for entry 0 and as the base of
        // the updated address.
        const Json current = m_order.header.value("shipping_details", Json::object());
        if (action.isEmpty()) {
            Json address = checkedAddress(part);
            // Only a new state or ZIP raises the state_zip_dispute flag; another street or city in
            // the same ZIP does not. Both sides are compared as text, so a ZIP stored as a number
            // would still match.
            const bool stateOrZip = textOf(address, "zip") != textOf(current, "zip") ||
                                    textOf(address, "state_code") != textOf(current, "state_code");
            Json original = Json::object();
            for (const char* key : {"line1", "line2", "city", "state_code", "state_id", "zip"})
                original[key] = current.value(key, Json(nullptr));
            openTrail(t, original, address, "delivery address");
            // Set after openTrail, so a request refused there does not raise the flag.
            if (stateOrZip)
                m_order.dispute["state_zip_dispute"] = true;
            return;
        }
        requireAnswerable(t, textOf(part, "counter_id"), action);
        auto closeAddressGate = [&] { m_order.dispute["state_zip_dispute"] = false; };
        // An address is accepted, rejected or, by the seller, answered with cancel_order. There is
        // no counter for it, so "counter" ends in the 400 below.
        if (action == QLatin1String("accept")) {
            Json c = counter("RESOLVED");
            // Starts from the current details, so members other than the listed address fields are
            // kept.
            Json shipping = current;
            for (const char* key : {"line1", "line2", "city", "state_code", "state_id", "zip"}) {
                c[key] = t.back().value(key, Json(nullptr));
                shipping[key] = c[key];
            }
            shipping["delivery_address_id"] = nullptr;
            m_order.header["shipping_details"] = shipping;
            t.push_back(c);
            closeAddressGate();
        } else if (action == QLatin1String("reject")) {
            Json c = counter("REJECTED");
            for (const char* key : {"line1", "line2", "city", "state_code", "state_id", "zip"})
                c[key] = t.front().value(key, Json(nullptr));
            t.push_back(c);
            closeAddressGate();
        } else if (action == QLatin1String("cancel_order") && m_side == OrderSide::Seller) {
            // The seller cannot serve the new destination and gives the order back.
            Json c = counter("RESOLVED");
            Json shipping = current;
            for (const char* key : {"line1", "line2", "city", "state_code", "state_id", "zip"}) {
                c[key] = t.back().value(key, Json(nullptr));
                shipping[key] = c[key];
            }
            // The buyer's new address is kept on the order, so the next supplier is offered the
            // new destination.
            m_order.header["shipping_details"] = shipping;
            t.push_back(c);
            closeAddressGate();
            // Only a flag at this point: dispute() releases the claim after the engine has
            // finished, so line answers in the same request still run on the claimed order.
            releasedClaim = true;
        } else {
            throw badRequest(QStringLiteral("Unknown action %1 for deliver_to.").arg(action));
        }
    }

    // The fee trail of a bracket change caused by cancelled lines, or of the order's cancellation.
    void feeAnswer(Json& t, const QString& action, const Json& level, const std::function<void(double)>& onAccept)
    {
        // Both fee subjects, a lowered bracket and a cancelled order, share this negotiation and
        // differ only in what onAccept does.
        requireAnswerable(t, textOf(level, "counter_id"), action);
        const double limit = materialTotal(m_order);
        if (action == QLatin1String("accept")) {
            Json c = counter("RESOLVED");
            double fee = numberOf(t.back().value("restocking_fee", Json(0)));
            // The seller may name the fee while accepting: the buyer's request holds null, and an
            // accept with 50 settles on 50. A fee in the buyer's accept is ignored, and the
            // seller's open proposal stands. Without any fee the amount is 0, stored as null.
            if (level.contains("restocking_fee") && m_side == OrderSide::Seller)
                fee = feeOf(level["restocking_fee"], limit, QStringLiteral("the order total"));
            c["restocking_fee"] = fee > 0 ? Json(fee) : Json(nullptr);
            t.push_back(c);
            onAccept(fee);
        } else if (action == QLatin1String("reject")) {
            Json c = counter("REJECTED");
            c["restocking_fee"] = nullptr;
            t.push_back(c);
        } else if (action == QLatin1String("counter") || action == QLatin1String("edit_counter")) {
            if (!level.contains("restocking_fee"))
                throw badRequest(QStringLiteral("A counter needs a restocking_fee."));
            const double fee = feeOf(level["restocking_fee"], limit, QStringLiteral("the order total"));
            if (action == QLatin1String("edit_counter")) {
                // The author changes the amount in the open entry; its id stays, so the other side
                // still answers the same counter.
                t.back()["restocking_fee"] = fee;
            } else {
                Json c = counterOver(t);
                c["restocking_fee"] = fee;
                t.push_back(c);
            }
        } else {
            throw badRequest(QStringLiteral("Unknown action %1.").arg(action));
        }
    }

    void bracket(const QString& action, const Json& given)
    {
        // The flag is raised by openBracketGate or markBracketChange; without it there is no
        // question to answer.
        if (m_order.dispute.value("volume_bracket_dispute", Json(false)) != Json(true))
            throw refused(QStringLiteral("There is no price bracket change to answer."));
        if (action.isEmpty())
            throw badRequest(QStringLiteral("volume_bracket_dispute needs an action."));
        Json& t = trail("cancel_line");
        // No open fee entry means the flag came from changed quantities or added lines, where no
        // fee is negotiated, so the answer takes the other path.
        if (t.empty() || !isOpen(t.back())) {
            acceptRequestedChanges(action);
            return;
        }
        // The answer goes to the gate's open fee counter; a counter id, when given, must be that one.
        Json level = given;
        // With no id given, the open one is filled in so that requireAnswerable passes. An id that
        // was sent is still compared and can be refused as out of date.
        if (!level.contains("counter_id"))
            level["counter_id"] = t.back().value("counter_id", Json(""));
        feeAnswer(t, action, level, [&](double fee) {
            const double before = numberOf(m_order.header.value("order_restocking_fee", Json(0)));
            // Added to what was agreed before: an earlier fee of 25 and a new one of 40 make 65.
            m_order.header["order_restocking_fee"] = before + fee;
            // The pending cancellations go through at the agreed fee.
            for (Json& line : m_order.lines) {
                Json& counters = line["line_dispute_counter"];
                if (counters.is_array() && !counters.empty() && isOpen(counters.back()) &&
                    textOf(counters.back(), "event") == QLatin1String("cancel_line")) {
                    Json c = counter("RESOLVED");
                    c["event"] = "cancel_line";
                    c["qty"] = 0;
                    // Append before cancelLine runs: that call adds members to the line, after
                    // which the reference to its trail may no longer hold.
                    counters.push_back(c);
                    // The fee is 0 for the line because the agreed amount has been booked on the
                    // order as a whole.
                    cancelLine(line, 0, m_now);
                }
            }
        });
        // Accept and reject close the last entry and so lower the flag. After a counter the last
        // entry is PENDING and the flag has to stay up for the next answer.
        if (!isOpen(t.back()))
            m_order.dispute["volume_bracket_dispute"] = false;
    }

    // A price change without a cancelled line: the seller takes the buyer's
    // open quantity changes and added lines as asked, or cancels the order.
    void acceptRequestedChanges(const QString& action)
    {
        if (m_side != OrderSide::Seller)
            throw refused(QStringLiteral("Wait for the supplier to answer the price change."));
        if (action != QLatin1String("accept"))
            throw badRequest(QStringLiteral("A price change without a cancelled line is accepted or the order cancelled."));
        // lineAnswer wants a list for new cancel requests; accepting never adds to it.
        std::vector<qint64> none;
        for (Json& line : m_order.lines) {
            const Json counters = line.value("line_dispute_counter", Json::array());
            // Entries written by the seller are left alone, since requireAnswerable would refuse
            // the seller's own proposal and with it the whole answer.
            if (!counters.is_array() || counters.empty() || !isOpen(counters.back()) ||
                textOf(counters.back(), "created_by") != QLatin1String("BUYER"))
                continue;
            const QString event = textOf(counters.back(), "event");
            if (event != QLatin1String("qty_change") && event != QLatin1String("add_line"))
                continue;
            // Uses the entry's own id, so the staleness check passes, and goes through the same
            // code as an answer to a single line. No line is added on the way, so looping over the
            // lines stays valid.
            lineAnswer(Json{{"po_line", line.value("po_line", qint64(0))}, {"counter_id", counters.back()["counter_id"]}},
                       QStringLiteral("accept"), none);
        }
        m_order.dispute["volume_bracket_dispute"] = false;
    }

    void cancelOrder(const Json& level)
    {
        Json& t = trail("cancel_order");
        const QString action = textOf(level, "action");
        if (action.isEmpty()) {
            // The buyer asks without naming a fee; both the starting entry and the request hold
            // null until the seller sets one.
            openTrail(t, Json{{"restocking_fee", nullptr}}, Json{{"restocking_fee", nullptr}}, "cancellation");
            return;
        }
        // Runs only on acceptance. Until then the order keeps its status and can still be changed.
        feeAnswer(t, action, level, [&](double fee) {
            m_order.header["order_restocking_fee"] = fee;
            m_order.status = kOrderCancelled;
            m_order.cancelledAt = m_now;
        });
    }

    void quantityChange(const Json& item)
    {
        const qint64 n = item["po_line"].get<qint64>();
        Json* line = lineOf(m_order, n);
        // A line that does not exist and one that is cancelled get the same refusal.
        if (!line || lineCancelled(*line))
            throw refused(QStringLiteral("Line %1 cannot be changed.").arg(n));
        bool ok = false;
        const double qty = numberOf(item.value("qty", Json()), &ok);
        if (!ok || qty <= 0)
            throw badRequest(QStringLiteral("Line %1 needs a quantity above 0.").arg(n));
        Json& counters = (*line)["line_dispute_counter"];
        if (!counters.is_array())
            counters = Json::array();
        // The proposal starts as a copy of the line, so it carries every listed value and not only
        // the changed quantity. The line itself keeps its old quantity until the change is
        // accepted.
        Json proposal = lineValues(*line);
        proposal["qty"] = qty;
        if (item.contains("qty_unit"))
            proposal["qty_unit"] = toStd(textOf(item, "qty_unit").toUpper());
        priceCounter(m_order, proposal, m_weights);
        openTrail(counters, lineValues(*line), proposal, "line");
        // Set after openTrail, on the entry just appended, because lineValues does not carry it.
        // The bracket checks and acceptRequestedChanges recognise the request by this word.
        counters.back()["event"] = "qty_change";
    }

    void addLine(const Json& item)
    {
        if (m_side != OrderSide::Buyer)
            throw refused(QStringLiteral("Only the buyer can add lines."));
        const qint64 n = item["po_line"].get<qint64>();
        // Cancelled lines count too, so a number once used is not given out again.
        if (lineOf(m_order, n))
            throw refused(QStringLiteral("Line %1 exists already.").arg(n));
        bool ok = false;
        const double qty = numberOf(item.value("qty", Json()), &ok);
        const double product = numberOf(item.value("product_id", Json()));
        if (!ok || qty <= 0 || product <= 0)
            throw badRequest(QStringLiteral("An added line needs a product and a quantity above 0."));
        Json line = Json::object();
        line["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
        line["po_line"] = n;
        line["product_id"] = qint64(product);
        line["description"] = toStd(QStringLiteral("Product %1").arg(qint64(product)));
        // The line joins the order empty. For a request of 5, the line and entry 0 hold 0 and the
        // pending entry holds 5; accepting copies 5 to the line and clears its "ADDED" status.
        line["qty"] = 0;
        line["qty_unit"] = toStd(textOf(item, "qty_unit").toUpper());
        line["price_unit"] = toStd(textOf(item, "price_unit").toUpper());
        line["product_tag"] = item.value("product_tag", Json(""));
        line["domestic_material_only"] = item.value("domestic_material_only", Json(false));
        line["is_bundle_fee_applied"] = item.value("is_bundle_fee_applied", Json(false));
        line["line_status"] = "ADDED";
        line["is_active"] = 1;
        if (item.contains("delivery_date") && !item["delivery_date"].is_null())
            line["delivery_date"] = toStd(dayText(jsonToText(item["delivery_date"]), "delivery_date"));
        Json proposal = lineValues(line);
        proposal["qty"] = qty;
        priceCounter(m_order, proposal, m_weights);
        // The trail is built apart and the line appended last, so a refusal on the way leaves no
        // half-made line on the order.
        Json counters = Json::array();
        openTrail(counters, lineValues(line), proposal, "line");
        counters.back()["event"] = "add_line";
        line["line_dispute_counter"] = counters;
        m_order.lines.push_back(line);
    }

    // The line's trail is answered on a copy and stored back at the end: the
    // answer adds members to the line (its cancel date, a new delivery date),
    // and adding a member to an ordered_json object copies all it holds, so a
    // reference into the trail would not survive that.
    void lineAnswer(const Json& item, const QString& action, std::vector<qint64>& cancelRequests)
    {
        const qint64 n = item["po_line"].get<qint64>();
        Json* line = lineOf(m_order, n);
        if (!line || lineCancelled(*line))
            throw refused(QStringLiteral("Line %1 cannot be changed.").arg(n));
        Json counters = line->value("line_dispute_counter", Json::array());
        if (!counters.is_array())
            counters = Json::array();
        answerLine(*line, counters, item, action, cancelRequests);
        (*line)["line_dispute_counter"] = std::move(counters);
    }

    // Works on the line and on the copied trail that lineAnswer hands in. Accepting or cancelling
    // changes the line; rejecting, countering and reverting only add to or edit the trail.
    void answerLine(Json& line, Json& counters, const Json& item, const QString& action,
                    std::vector<qint64>& cancelRequests)
    {
        const qint64 n = item["po_line"].get<qint64>();
        // A fee proposed for a line may not exceed that line's total, where feeAnswer allows up to
        // the order's total.
        const double lineLimit = numberOf(line.value("buyer_line_total", Json(0)));

        // "cancel_line" has two meanings: with nothing open it is a new request that the seller
        // must answer, with an open entry it is the buyer's final answer, handled further down.
        if (action == QLatin1String("cancel_line") && (counters.empty() || !isOpen(counters.back()))) {
            // The buyer asks to cancel an undisputed line of a claimed order.
            requireKeys(item, {"qty", "qty_unit"});
            Json proposal = lineValues(line);
            proposal["qty"] = 0;
            priceCounter(m_order, proposal, m_weights);
            openTrail(counters, lineValues(line), proposal, "line");
            counters.back()["event"] = "cancel_line";
            // Reported to lineLevel, which checks the volume bracket once all lines have been
            // read.
            cancelRequests.push_back(n);
            return;
        }
        requireAnswerable(counters, textOf(item, "counter_id"), action);
        // A copy, since the branches below append to the trail or overwrite its last entry while
        // still reading these values.
        const Json latest = counters.back();
        const bool cancelEvent = textOf(latest, "event") == QLatin1String("cancel_line");
        if (m_side == OrderSide::Buyer)
            requireBuyerAnswerKeys(item, action, numberOf(latest.value("restocking_fee", Json(0))) > 0);
        if (action == QLatin1String("accept")) {
            Json c = counter("RESOLVED");
            for (auto it = latest.begin(); it != latest.end(); ++it) {
                // The new entry's own author, status, id and time win; from the proposal only the
                // fields it lacks are taken.
                if (!c.contains(it.key()))
                    c[it.key()] = it.value();
            }
            c["counter_status"] = "RESOLVED";
            c["created_by"] = authorOf(m_side);
            // A proposal for quantity 0 is a cancellation whatever its event says. The default of
            // 1 keeps a proposal without a quantity from being read as one.
            const bool cancels = cancelEvent || numberOf(latest.value("qty", Json(1))) == 0;
            if (cancels) {
                cancelLine(line, numberOf(latest.value("restocking_fee", Json(0))), m_now);
            } else {
                // Only these three go to the line. Its prices are worked out again for the whole
                // order by commitOrder, as the new quantity can shift the other lines as well.
                for (const char* key : {"qty", "qty_unit", "delivery_date"}) {
                    if (latest.contains(key))
                        line[key] = latest[key];
                }
                if (textOf(line, "line_status") == QLatin1String("ADDED"))
                    line["line_status"] = "";
            }
            counters.push_back(c);
        } else if (action == QLatin1String("reject")) {
            Json c = counter("REJECTED");
            // Shows the starting values again as the ones in force; the line was not changed by
            // the proposal.
            const Json original = counters.front();
            for (auto it = original.begin(); it != original.end(); ++it) {
                if (!c.contains(it.key()))
                    c[it.key()] = it.value();
            }
            c["counter_status"] = "REJECTED";
            c["created_by"] = authorOf(m_side);
            // Takes a second number after the one counter() used, so ids along a trail can have
            // gaps. Do not rely on them being consecutive.
            c["counter_id"] = toStd(newCounterId(m_order));
            c["reject_reason"] = item.value("reject_reason", Json(nullptr));
            counters.push_back(c);
        } else if (action == QLatin1String("counter") || action == QLatin1String("edit_counter")) {
            // Built in layers: the line's values, then the latest proposal, then what this answer
            // names. Anything left out carries over, including the event and an earlier fee.
            Json proposal = lineValues(line);
            for (auto it = latest.begin(); it != latest.end(); ++it)
                proposal[it.key()] = it.value();
            if (item.contains("qty")) {
                bool ok = false;
                const double qty = numberOf(item["qty"], &ok);
                // Unlike in a first request, 0 is allowed: it proposes to cancel the line, and
                // accepting it does so.
                if (!ok || qty < 0)
                    throw badRequest(QStringLiteral("qty must be 0 or more."));
                proposal["qty"] = qty;
            }
            if (item.contains("qty_unit"))
                proposal["qty_unit"] = toStd(textOf(item, "qty_unit").toUpper());
            if (item.contains("delivery_date") && !item["delivery_date"].is_null())
                proposal["delivery_date"] = toStd(dayText(jsonToText(item["delivery_date"]), "delivery_date"));
            if (item.contains("restocking_fee"))
                proposal["restocking_fee"] = feeOf(item["restocking_fee"], lineLimit, QStringLiteral("the line total"));
            // Must follow all the changes above, because quantity and unit decide the price.
            priceCounter(m_order, proposal, m_weights);
            if (action == QLatin1String("edit_counter")) {
                const Json keep{{"created_by", latest["created_by"]},
                                {"counter_status", latest["counter_status"]},
                                {"counter_id", latest["counter_id"]}};
                // Replaces the open entry instead of adding one, with author, status and id put
                // back so the other side can still answer under the id it knows.
                Json& edited = counters.back();
                edited = proposal;
                for (auto it = keep.begin(); it != keep.end(); ++it)
                    edited[it.key()] = it.value();
            } else {
                Json c = counterOver(counters);
                for (auto it = proposal.begin(); it != proposal.end(); ++it) {
                    // The proposal still contains the answered entry's author, status and id; this
                    // test keeps them from overwriting those of the new entry.
                    if (!c.contains(it.key()))
                        c[it.key()] = it.value();
                }
                counters.push_back(c);
            }
        } else if (action == QLatin1String("cancel_line") && m_side == OrderSide::Buyer) {
            // Takes effect at once, without a fee and without another answer. It can only follow
            // an open entry by the seller, as requireAnswerable makes the buyer wait on their own.
            Json c = counter("CANCELLED");
            c["qty"] = 0;
            c["event"] = "cancel_line";
            counters.push_back(c);
            cancelLine(line, 0, m_now);
        } else if (action == QLatin1String("revert_to_original") && m_side == OrderSide::Buyer) {
            // Ends the dispute with the starting values, as a reject does, but marks it RESOLVED:
            // the buyer settles for the line as it was.
            Json c = counter("RESOLVED");
            const Json original = counters.front();
            for (auto it = original.begin(); it != original.end(); ++it) {
                if (!c.contains(it.key()))
                    c[it.key()] = it.value();
            }
            c["counter_status"] = "RESOLVED";
            c["created_by"] = "BUYER";
            c["counter_id"] = toStd(newCounterId(m_order));
            counters.push_back(c);
        } else {
            throw badRequest(QStringLiteral("Unknown line action %1.").arg(action));
        }
    }

    // The buyer's counter names its quantity and unit. An answer to the seller's
    // fee for cancelling the line carries the line's zero quantity and unit, and
    // a counter of that fee its own fee.
    static void requireBuyerAnswerKeys(const Json& item, const QString& action, bool feeProposal)
    {
        const bool counters = action == QLatin1String("counter");
        if (counters || (feeProposal && (action == QLatin1String("accept") || action == QLatin1String("revert_to_original"))))
            requireKeys(item, {"qty", "qty_unit"});
        if (counters && feeProposal)
            requireKeys(item, {"restocking_fee"});
    }

    // Cancelling lines that drop the order into a lower volume bracket waits for the seller's fee answer.
    void openBracketGate(const std::vector<qint64>& cancelled)
    {
        const int current = int(numberOf(m_order.header.value("current_volume_bracket", Json(0))));
        // Nothing to gate when the order has no recorded bracket or stays in the same one. From
        // bracket 3, a remainder still in 3 passes, while one in 2 opens the gate.
        if (current == 0 || bracketWithout(m_order, cancelled, m_weights) >= current)
            return;
        Json& t = trail("cancel_line");
        // A gate already open is left to be answered first; its acceptance covers all lines whose
        // cancellation is still pending.
        if (!t.empty() && isOpen(t.back()))
            return;
        // Opened with a null fee in the buyer's name, so the seller is the one to answer and name
        // the amount.
        openTrail(t, Json{{"restocking_fee", nullptr}}, Json{{"restocking_fee", nullptr}}, "bracket");
        m_order.dispute["volume_bracket_dispute"] = true;
    }

    // Requested quantities or added lines that move the order into another volume bracket wait for the seller.
    void markBracketChange()
    {
        const int current = int(numberOf(m_order.header.value("current_volume_bracket", Json(0))));
        // A move in either direction counts here, whereas openBracketGate reacts only to a drop.
        // No trail is opened, and bracket() relies on that to tell the two cases apart.
        if (current != 0 && m_side == OrderSide::Buyer && bracketWithRequestedChanges(m_order, m_weights) != current)
            m_order.dispute["volume_bracket_dispute"] = true;
    }

public:
    // Read by dispute() once the engine has run; true only after the seller answered a new address
    // with cancel_order.
    bool releasedClaim = false;

private:
    OrderRow& m_order;
    OrderSide m_side;
    // One time for the whole request, so all entries it adds and lines it cancels carry the same
    // moment.
    qint64 m_now;
    const ProductWeights& m_weights;
};

// After a change: price, store, tell both sides.
void commitOrder(Backend& backend, OrderRow& order, const QString& change)
{
    // The sequence matters: prices are settled first so that the saved row holds them, and clients
    // are told only after the save succeeded. A row that is gone ends in 404 before any message is
    // sent.
    priceOrder(order, backend.productWeights());
    if (!backend.orders().save(order))
        throw notFound();
    broadcastOrderUpsert(backend, order);
    backend.notifyOrderChanged(order, change);
    qCInfo(lcOrderRoutes).noquote() << "order" << order.id << change << "lines" << order.lines.size();
}

Reply okReply()
{
    return Reply::json(Json{{"success", true}, {"error_message", nullptr}});
}

// Checks the body's shape first, then who is asking, then the state of the order, and changes a
// copy that is saved once at the end. Any throw before commitOrder leaves the stored order as it
// was.
Reply dispute(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    const QString po = requiredText(body, "po_number");
    // An answer or a request names its order-level part, its lines, or both.
    if (!body.contains("order_level") && !body.contains("order_line_level"))
        throw badRequest(QStringLiteral("A dispute needs order_level or order_line_level."));
    // Null, {} and [] all count as empty, as does a missing key.
    const auto empty = [&body](const char* key) { return !body.contains(key) || body[key].empty(); };
    if (!body.contains("po_name") && empty("order_level") && empty("order_line_level"))
        throw badRequest(QStringLiteral("The dispute changes or answers nothing."));
    // Requested changes (a quantity change or an added line) come with their order-level part, empty or not.
    for (const Json& item : body.value("order_line_level", Json::array()))
        if (item.is_object() && (textOf(item, "action").isEmpty() || textOf(item, "action") == QLatin1String("add_line")) &&
            !body.contains("order_level"))
            throw badRequest(QStringLiteral("Requested changes need order_level."));
    std::optional<OrderRow> found = backend.orders().byPoNumber(po);
    if (!found)
        throw notFound();
    OrderRow order = *found;
    // Comes before the checks of the order's state, so a caller without a side in the order gets
    // 404 and learns nothing about it.
    const OrderSide side = sideOf(backend, caller, order);
    if (order.sellerCompanyId == 0)
        throw refused(QStringLiteral("This order is not claimed yet: edit it directly."));
    if (order.status == kOrderCancelled || order.closed)
        throw refused(QStringLiteral("This order is closed for changes."));
    // Noted before the engine runs, because the "gone" message and the notice need the former
    // holder even after releaseClaim().
    const qint64 formerCompany = order.sellerCompanyId;
    const QString formerSellerPo = order.sellerPoNumber;
    const qint64 formerSeller = order.sellerUserId;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    DisputeEngine engine(order, side, now, backend.productWeights());
    if (body.contains("po_name")) {
        if (side != OrderSide::Buyer)
            throw refused(QStringLiteral("Only the buyer names the order."));
        const QString name = textOf(body, "po_name");
        if (name.isEmpty())
            throw badRequest(QStringLiteral("po_name cannot be empty."));
        // Changed in memory only; if an answer further down is refused, the new name is not saved
        // either.
        order.header["buyer_internal_po"] = toStd(name);
    }
    if (body.contains("order_level"))
        engine.orderLevel(body["order_level"]);
    if (body.contains("order_line_level"))
        engine.lineLevel(body["order_line_level"]);
    if (engine.releasedClaim) {
        order.releaseClaim();
    }
    commitOrder(backend, order, engine.releasedClaim ? QStringLiteral("released") : QStringLiteral("disputed"));
    // The former company no longer holds the order after the release, so it is told separately,
    // with the PO number it knew.
    if (engine.releasedClaim)
        broadcastOrderGone(backend, order, formerCompany, formerSellerPo);
    // The notice goes to the seller who held the order, also when this released it.
    OrderRow noticed = order;
    // Set on a copy made after the save, so putting the former seller back affects the notice and
    // not the stored order.
    noticed.sellerUserId = formerSeller;
    noticed.sellerPoNumber = formerSellerPo;
    noticeOrderDisputed(backend, noticed, side == OrderSide::Buyer, engine.releasedClaim);
    return okReply();
}

// A calculation only: priceCounter works on a copy and nothing is saved or broadcast, so a seller
// can try quantities freely.
Reply sellerPrices(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    OrderRow order = requireSellerOrder(backend, caller, backend.orders().byPoNumber(requiredText(body, "po_number")));
    const Json lines = body.value("order_line_level", Json());
    // Only the first line is priced; further ones in the list are ignored.
    if (!lines.is_array() || lines.empty() || !lines[0].is_object())
        throw badRequest(QStringLiteral("order_line_level needs one line."));
    const Json& item = lines[0];
    if (!item.value("po_line", Json()).is_number_integer())
        throw badRequest(QStringLiteral("The line needs its po_line."));
    bool ok = false;
    const double qty = numberOf(item.value("qty", Json()), &ok);
    if (!ok || qty < 0 || numberOf(item.value("product_id", Json())) <= 0)
        throw badRequest(QStringLiteral("The line needs a product and a quantity."));
    // The units are the caller's to name: none is assumed.
    const QString qtyUnit = requiredText(item, "qty_unit");
    const QString priceUnit = requiredText(item, "price_unit");
    Json counter{{"product_id", qint64(numberOf(item["product_id"]))},
                 {"qty", qty},
                 {"qty_unit", toStd(qtyUnit.toUpper())},
                 {"price_unit", toStd(priceUnit.toUpper())}};
    priceCounter(order, counter, backend.productWeights());
    return Reply::json(Json{{"seller_price_per_unit", counter["seller_price_per_unit"]},
                            {"seller_line_total", counter["seller_line_total"]}});
}

// One store entry per order, for example "edit_lease:42", holding the second at which the hold
// ends.
QString editLeaseKey(qint64 orderId)
{
    return QStringLiteral("edit_lease:%1").arg(orderId);
}

Reply enterEditMode(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    OrderRow order = requireBuyerOrder(backend, caller, backend.orders().byPoNumber(request.params.value(0)));
    // The path has to be the buyer's PO number; an order found under any other number is treated
    // as missing.
    if (order.buyerPoNumber != request.params.value(0))
        throw notFound();
    if (order.status == kOrderCancelled || order.closed)
        throw refused(QStringLiteral("This order is closed for changes."));
    if (order.sellerCompanyId != 0)
        throw refused(QStringLiteral("A supplier has claimed this order: request the changes instead."));
    // An order already in edit mode is accepted as well: repeating the request pushes the end of
    // the lease back, which is how the hold is renewed.
    order.editing = true;
    commitOrder(backend, order, QStringLiteral("editing"));
    // The hold lasts while the buyer's app renews it; a killed app's ends by itself.
    backend.store().setMeta(editLeaseKey(order.id),
                            QString::number(QDateTime::currentSecsSinceEpoch() + backend.settings().editLeaseSeconds));
    return okReply();
}

// Orders whose edit-mode hold was not renewed in time are offered again.
void endLapsedEditHolds(Backend& backend)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const OrderRow& listed : backend.orders().list(OrderListFilter{})) {
        // Saving an edit clears the flag but leaves the lease in the store, so the flag has to be
        // looked at first.
        if (!listed.editing)
            continue;
        const QString lease = backend.store().meta(editLeaseKey(listed.id));
        // With a lease of 60 seconds taken at 1000, the stored end is 1060: a sweep at 1059 leaves
        // the hold, one at 1060 ends it.
        if (lease.isEmpty() || lease.toLongLong() > now)
            continue; // a hold without a lease is the seed's own
        // Read again by id because commitOrder stores the whole row; the listing was taken before
        // other orders were saved in this loop.
        std::optional<OrderRow> order = backend.orders().byId(listed.id);
        if (!order || !order->editing)
            continue;
        order->editing = false;
        commitOrder(backend, *order, QStringLiteral("editing"));
        backend.store().setMeta(editLeaseKey(listed.id), QString());
        qCInfo(lcOrderRoutes).noquote() << "order" << listed.id << "edit-mode hold lapsed";
    }
}

// Saves the buyer's edit of an order that no supplier holds. All changes go to a copy, so a bad
// line in the middle of cart_items leaves the stored order untouched. It does not ask whether edit
// mode was entered first.
Reply saveUnclaimed(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const QString po = request.params.value(0);
    OrderRow order = requireBuyerOrder(backend, caller, backend.orders().byPoNumber(po));
    if (order.buyerPoNumber != po)
        throw notFound();
    const Json body = parseJsonObject(request);
    requireKeys(body, {"po_number", "internal_po_number", "delivery_date", "shipping_details", "cart_items"});
    requireMemberKeys(body, "shipping_details", {"line1", "line2", "city", "state_id", "zip", "delivery_address_id"});
    requireKeysOfEach(body, "cart_items",
                      {"id", "line_id", "product_id", "qty", "qty_unit", "price_unit", "product_tag",
                       "domestic_material_only", "line_status", "is_bundle_fee_applied"});
    if (textOf(body, "po_number") != po)
        throw badRequest(QStringLiteral("po_number must be the order's PO number."));
    if (order.status == kOrderCancelled || order.closed)
        throw refused(QStringLiteral("This order is closed for changes."));
    if (order.sellerCompanyId != 0)
        throw refused(QStringLiteral("A supplier has claimed this order: request the changes instead."));
    const Json items = body["cart_items"];

    // Validate everything before changing anything.
    const QString name = textOf(body, "internal_po_number");
    const QString date = textOf(body, "delivery_date");
    const QString storedDate = jsonToText(order.header.value("delivery_date", Json()));
    // An empty or unchanged date keeps its stored text as it is, so an order without a date can be
    // saved again. Only a new date has to be readable and is brought into ISO form.
    const QString newDate = date.isEmpty() || date == storedDate ? storedDate : dayText(date, "delivery_date");
    Json shipping = order.header.value("shipping_details", Json::object());
    const Json checked = checkedAddress(body["shipping_details"]);
    // Laid over the stored details, so members the checked address does not have are kept. The
    // address id is then taken from the body, where its key is required.
    for (auto it = checked.begin(); it != checked.end(); ++it)
        shipping[it.key()] = it.value();
    shipping["delivery_address_id"] = body["shipping_details"]["delivery_address_id"];
    OrderRow next = order;
    qint64 lastLine = 0;
    for (const Json& line : next.lines)
        lastLine = std::max(lastLine, line.value("po_line", qint64(0)));
    // Lines that cart_items does not mention stay as they are; leaving one out does not remove it.
    // Removing is done by cancel().
    for (const Json& item : items) {
        if (!item.is_object())
            throw badRequest(QStringLiteral("Each cart item is an object."));
        bool ok = false;
        const double qty = numberOf(item.value("qty", Json()), &ok);
        if (!ok || qty <= 0)
            throw badRequest(QStringLiteral("Every line needs a quantity above 0."));
        const QString id = textOf(item, "id");
        Json* line = nullptr;
        // The item's id decides: with one it must match a line of this order, without one a new
        // line is made.
        if (!id.isEmpty()) {
            for (Json& existing : next.lines) {
                if (textOf(existing, "id") == id)
                    line = &existing;
            }
            if (!line)
                throw badRequest(QStringLiteral("Line %1 is not on this order.").arg(id));
            if (lineCancelled(*line))
                throw refused(QStringLiteral("A cancelled line cannot be changed."));
        } else {
            const double product = numberOf(item.value("product_id", Json()));
            if (product <= 0)
                throw badRequest(QStringLiteral("An added line needs a product."));
            Json added = Json::object();
            added["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
            added["po_line"] = ++lastLine;
            added["product_id"] = qint64(product);
            added["description"] = toStd(QStringLiteral("Product %1").arg(qint64(product)));
            added["is_active"] = 1;
            added["line_status"] = "";
            next.lines.push_back(added);
            // Points into the list and is good for this round only, since the next added line can
            // move the others. Each item therefore looks its line up again.
            line = &next.lines.back();
        }
        (*line)["qty"] = qty;
        for (const char* key : {"qty_unit", "price_unit"}) {
            // The key must be sent, but an empty text leaves the stored unit alone.
            if (item.contains(key) && !textOf(item, key).isEmpty())
                (*line)[key] = toStd(textOf(item, key).toUpper());
        }
        for (const char* key : {"product_tag", "domestic_material_only", "is_bundle_fee_applied"}) {
            if (item.contains(key))
                (*line)[key] = item[key];
        }
    }
    if (!name.isEmpty())
        next.header["buyer_internal_po"] = toStd(name);
    next.header["delivery_date"] = toStd(newDate);
    next.header["shipping_details"] = shipping;
    // Saving ends the edit mode, so the order is offered again without waiting for the lease to
    // run out.
    next.editing = false;
    // Priced here as well as in commitOrder, because the confirmation document is written in
    // between and needs the new totals.
    priceOrder(next, backend.productWeights());
    writeOrderDocument(backend, next, OrderDocument::BuyerConfirmation);
    commitOrder(backend, next, QStringLiteral("edited"));
    return okReply();
}

// One route for two actions: a seller gives up the claim and the order lives on, while a buyer
// cancels an unclaimed order, or some of its lines, for good.
Reply cancel(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    std::optional<OrderRow> found = backend.orders().byId(idFromPath(request.params.value(0)));
    if (!found)
        throw notFound();
    OrderRow order = *found;
    const OrderSide side = sideOf(backend, caller, order);
    const Json body = parseJsonObject(request);
    const QString type = requiredText(body, "type");
    // The id in the path already finds the order; the number in the body must agree with it, so a
    // mixed-up id does not cancel the wrong order.
    if (!namesOrder(order, requiredText(body, "po_number")))
        throw badRequest(QStringLiteral("po_number does not name this order."));
    if (order.status == kOrderCancelled || order.closed)
        throw refused(QStringLiteral("This order is already closed."));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (type == QLatin1String("SELLER_ORDER_CANCEL")) {
        if (side != OrderSide::Seller)
            throw notFound();
        // The seller gives the claim up; the order goes back to the offers.
        const qint64 company = order.sellerCompanyId;
        // Kept from before releaseClaim(), since broadcastOrderGone addresses the company that has
        // just lost the order.
        const QString sellerPo = order.sellerPoNumber;
        order.releaseClaim();
        // Trails with the former supplier are dropped, so the next one starts without open
        // questions. DisputeEngine turns the null back into an object when needed.
        order.dispute = Json();
        commitOrder(backend, order, QStringLiteral("released"));
        broadcastOrderGone(backend, order, company, sellerPo);
        noticeOrderReleased(backend, order);
        return okReply();
    }
    if (type != QLatin1String("BUYER_ORDER_CANCEL"))
        throw badRequest(QStringLiteral("type must be BUYER_ORDER_CANCEL or SELLER_ORDER_CANCEL."));
    if (side != OrderSide::Buyer)
        throw notFound();
    // On a claimed order the buyer asks through orders/dispute instead, where the supplier can
    // name a restocking fee.
    if (order.sellerCompanyId != 0)
        throw refused(QStringLiteral("A supplier has claimed this order: ask them to cancel it."));
    // Missing or null means the whole order; an empty map is an error and not a request to cancel
    // everything.
    if (body.contains("purchase_order_line_id") && !body["purchase_order_line_id"].is_null()) {
        const Json map = body["purchase_order_line_id"];
        if (!map.is_object() || map.empty())
            throw badRequest(QStringLiteral("purchase_order_line_id must map line numbers to cart item ids."));
        // Two passes: all entries are checked and collected before the first line is cancelled.
        // The pointers stay good because no line is added in between.
        std::vector<Json*> lines;
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool ok = false;
            const qint64 n = QString::fromStdString(it.key()).toLongLong(&ok);
            Json* line = ok ? lineOf(order, n) : nullptr;
            const QString cartId = jsonToText(it.value());
            if (!line || (!cartId.isEmpty() && textOf(*line, "id") != cartId))
                throw badRequest(QStringLiteral("Line %1 is not on this order.").arg(fromStd(it.key())));
            lines.push_back(line);
        }
        for (Json* line : lines)
            cancelLine(*line, 0, now);
        bool anyActive = false;
        for (const Json& line : order.lines)
            anyActive = anyActive || !lineCancelled(line);
        // Cancelling the last remaining line cancels the order, so no open order without active
        // lines is left behind.
        if (!anyActive) {
            order.status = kOrderCancelled;
            order.cancelledAt = now;
            order.editing = false;
        }
        commitOrder(backend, order, anyActive ? QStringLiteral("lines-cancelled") : QStringLiteral("cancelled"));
        return okReply();
    }
    order.status = kOrderCancelled;
    order.cancelledAt = now;
    order.editing = false;
    commitOrder(backend, order, QStringLiteral("cancelled"));
    return okReply();
}

Reply rating(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    std::optional<OrderRow> order = backend.orders().byPoNumber(requiredText(body, "po_number"), false);
    if (!order)
        throw notFound();
    // Called only for its throw: a caller on neither side gets 404. The returned side does not
    // matter, as both may rate.
    sideOf(backend, caller, *order);
    const QString value = jsonString(body, "rating");
    // Two values only, compared as text; nothing between them is accepted.
    if (value != QLatin1String("0") && value != QLatin1String("5"))
        throw badRequest(QStringLiteral("rating must be \"0\" or \"5\"."));
    backend.orders().putRating(order->id, caller.userId, value, QDateTime::currentSecsSinceEpoch());
    return okReply();
}

// A standing document (W-9, resale certificate) written once and handed out as a signed link.
QString standingDocument(Backend& backend, const QString& name, const QString& title)
{
    // The PDF is made only when the name is not in the store yet, so a changed title has no effect
    // on one already written. The link is signed anew on each call.
    if (!backend.store().object(kOrderDocumentsBucket, name)) {
        writeObject(backend.store(), backend.dataDir(), kOrderDocumentsBucket, name,
                    exportPdf(Json{{"document", toStd(title)}}, Json::array()), QStringLiteral("application/pdf"), 0);
    }
    return signedDocumentUrl(backend, name);
}

} // namespace order_routes_detail

void addOrderRoutes(Router& router, Backend& backend)
{
    using namespace order_routes_detail;
    Backend* b = &backend;
    // Owned by the backend through Qt's parent link, so the timer goes away with it and cannot
    // fire on a destroyed backend.
    auto* leases = new QTimer(&backend);
    // A quarter of the lease in milliseconds, held between half a second and 15 seconds: a
    // 20-second lease is checked every 5000 ms, while a 1-second lease would give 250 and is
    // raised to 500.
    leases->setInterval(std::clamp(backend.settings().editLeaseSeconds * 250, 500, 15000));
    QObject::connect(leases, &QTimer::timeout, &backend, [b] {
        // The sweep can throw, for instance when commitOrder finds a row gone, and there is no
        // request to answer. It therefore runs under Router::guarded with an empty one, and the
        // 204 goes to no client.
        Router::guarded(Request{}, [b] {
            endLapsedEditHolds(*b);
            return Reply::empty(204);
        });
    });
    leases->start();
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/orders"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // A list answers 403 where a single order answers 404: there is no particular order whose
        // existence could be given away.
        if (isSellerCaller(caller))
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only buyers can do this."));
        Json list = Json::array();
        OrderListFilter mine;
        mine.buyerId = caller.userId;
        for (const OrderRow& order : b->orders().list(mine, true))
            list.push_back(orderListRow(*b, order, OrderSide::Buyer));
        return Reply::json(list);
    });
    router.add("GET", kFunctionsPath + QStringLiteral("seller/orders"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // Company 0 is turned away before it becomes a filter value, since 0 is also what
        // unclaimed orders carry.
        const qint64 company = isSellerCaller(caller) ? companyIdOf(*b, caller.userId) : 0;
        if (company == 0)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only sellers can do this."));
        Json list = Json::array();
        OrderListFilter held;
        held.sellerCompanyId = company;
        for (const OrderRow& order : b->orders().list(held, true))
            list.push_back(orderListRow(*b, order, OrderSide::Seller));
        return Reply::json(list);
    });
    // The pattern admits any text without a slash; idFromPath then turns whatever is not a
    // positive number into 404.
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/orders/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const OrderRow order = requireBuyerOrder(*b, caller, b->orders().byId(idFromPath(request.params.value(0))));
        return Reply::json(orderDetailRow(*b, order, OrderSide::Buyer));
    });
    router.add("GET", kFunctionsPath + QStringLiteral("seller/orders/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const OrderRow order = requireSellerOrder(*b, caller, b->orders().byId(idFromPath(request.params.value(0))));
        return Reply::json(orderDetailRow(*b, order, OrderSide::Seller));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("orders/dispute"), [b](Request& request) { return dispute(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("orders/dispute/calculate-seller-prices"),
               [b](Request& request) { return sellerPrices(*b, request); });
    // The captured part is the buyer's PO number here and in the PUT route below, but the numeric
    // order id in the cancel route.
    router.add("POST", kFunctionsPath + QStringLiteral("orders/buyer/([^/]+)/edit-mode"),
               [b](Request& request) { return enterEditMode(*b, request); });
    router.add("PUT", kFunctionsPath + QStringLiteral("buyer/([^/]+)"), [b](Request& request) { return saveUnclaimed(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("orders/([^/]+)/cancel"), [b](Request& request) { return cancel(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("orders/ratings"), [b](Request& request) { return rating(*b, request); });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/w9form"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        if (isSellerCaller(caller))
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only buyers can do this."));
        return Reply::json(Json{{"data", toStd(standingDocument(*b, QStringLiteral("standing/W-9 Form.pdf"),
                                                                QStringLiteral("Form W-9")))}});
    });
    router.add("GET", kFunctionsPath + QStringLiteral("seller/settings/resale-certificate"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const qint64 company = isSellerCaller(caller) ? companyIdOf(*b, caller.userId) : 0;
        if (company == 0)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only sellers can do this."));
        // Present only when the company has one on file.
        const QString name = QStringLiteral("standing/company-%1/Resale Certificate.pdf").arg(company);
        // Unlike the W-9 form, this document is not created on demand: null tells the client that
        // there is none.
        if (!b->store().object(kOrderDocumentsBucket, name))
            return Reply::json(Json{{"data", nullptr}});
        return Reply::json(Json{{"data", toStd(signedDocumentUrl(*b, name))}});
    });
}

} // namespace ferrolyn::devbackend
