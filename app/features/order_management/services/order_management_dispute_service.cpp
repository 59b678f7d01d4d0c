/*
 * Turns dispute answers, change requests and cancellations into JSON bodies and sends them, and
 * asks the backend for a seller's line price. Each submit method builds its body with the detail
 * helpers and hands it to postDisputeOrder, which reads the PO number back out of it and runs send
 * under the submit guard, or directly when there is no guard. send posts, checks the reply and
 * either yields true or throws, so callers learn of a failure through an exception, not through
 * false. calculateSellerLinePrice stays outside this path: it posts by itself and answers nullopt
 * for a reply it can't use.
 */
#include "features/order_management/services/order_management_dispute_service.h"

#include "core/loading/submit_guard.h"
#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/order_management/order_submit_guard.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcOmDispute, "ferrolyn.order_management.dispute")

namespace ferrolyn {

namespace om_dispute_service_detail {

// Start of the submit bodies here: postDisputeOrder takes the guard's order key from "po_number",
// so a body built without this helper must still carry it as text.
Json orderBody(const QString& poNumber)
{
    Json body = Json::object();
    body["po_number"] = poNumber;
    return body;
}

// Sets "order_line_level" to exactly one line, replacing a list already there, so it can't be used
// to add up several lines. The methods that send several build the array themselves.
Json withLine(Json body, Json line)
{
    // Json::array keeps the single object wrapped: a line {"po_line": 3} is sent as [{"po_line":
    // 3}], not as a bare object.
    body["order_line_level"] = Json::array({std::move(line)});
    return body;
}

Json lineObject(int poLine)
{
    Json line = Json::object();
    line["po_line"] = poLine;
    return line;
}

// "po_line", "action", "counter_id", then "qty": 0 and "qty_unit" when a unit is given.
Json lineAnswer(int poLine, const char* action, const QString& counterId, const std::optional<QString>& zeroQtyUnit)
{
    Json line = lineObject(poLine);
    line["action"] = action;
    line["counter_id"] = counterId;
    // The unit decides whether a quantity is sent at all. With nullopt both keys stay out; with
    // "box" the line gains "qty": 0 and "qty_unit": "box".
    if (zeroQtyUnit) {
        line["qty"] = 0;
        line["qty_unit"] = *zeroQtyUnit;
    }
    return line;
}

// A short shape of a body for the log: keys and line count, no values.
QString bodyShape(const Json& body)
{
    // Reads only what is present and of the expected type, so a body without lines or order level
    // still logs. A header dispute gives "order_level=[deliver_by] lines=0", a line accept gives
    // "order_level=[] lines=1".
    QStringList parts;
    if (auto it = body.find("order_level"); it != body.end() && it->is_object())
        for (auto k = it->begin(); k != it->end(); ++k)
            parts << fromStd(k.key());
    int lines = 0;
    if (auto it = body.find("order_line_level"); it != body.end() && it->is_array())
        lines = static_cast<int>(it->size());
    return QStringLiteral("order_level=[%1] lines=%2").arg(parts.join(QLatin1Char(','))).arg(lines);
}

} // namespace om_dispute_service_detail

// Keeps plain pointers to the guard and the scheduler and owns neither, so both must outlive the
// service. A null guard is a valid choice that postDisputeOrder tests for; the scheduler is taken
// by reference and is therefore always set.
OrderManagementDisputeService::OrderManagementDisputeService(ApiClient client, SubmitGuardNotifier* guard,
                                                             Scheduler& scheduler)
    : m_client(std::move(client)), m_guard(guard), m_scheduler(&scheduler)
{
}

// Sends one prepared body and judges the reply. The parameters are taken by value because the
// coroutine still uses the label and the key after it has suspended, when a caller's own strings
// may be gone.
QCoro::Task<bool> OrderManagementDisputeService::send(QString label, Json body, QString idempotencyKey)
{
    using namespace om_dispute_service_detail;
    qCInfo(lcOmDispute).noquote() << "[OrderManagementDisputeService] POST orders/dispute (" + label
            + ") request: " + bodyShape(body);
    // What the sending needs is copied into locals before the first suspension, so the code after
    // it reads no member of the service. The alive guard goes along with the scheduler reference
    // to tell a resend whether the service still exists.
    const ApiClient client = m_client;
    Scheduler& scheduler = *m_scheduler;
    const AliveGuard schedulerOwner = m_lifetime.guard();
    const RequestOptions options = withIdempotencyKey(RequestOptions{}, idempotencyKey);
    // The body and the options are captured once, so calling post again repeats the same request
    // with the same idempotency key. Building either of them inside the lambda's callers would
    // lose that.
    auto post = [client, body = HttpBody(body), options]() -> QCoro::Task<HttpResponse> {
        co_return co_await client.transport.post(QStringLiteral("orders/dispute"), body, options);
    };
    // Only a keyed change is asked about again: without a key a resend could make it twice.
    const OutcomeAsks asks;
    const HttpResponse reply = idempotencyKey.isEmpty() ? co_await post()
                                                        : co_await sendSettled(post, scheduler, schedulerOwner, asks, {});
    // Runs before the body is looked at: if it throws, neither the response line below is logged
    // nor "error_message" read.
    requireChangeTaken(reply);
    // The contains test must come before the lookup: reply is const, and operator[] on a const
    // object doesn't insert a missing key but is undefined behaviour. A null message counts as no
    // refusal, while any other value, even false, counts as one.
    const bool refused = reply.data.is_object() && reply.data.contains("error_message")
        && !reply.data["error_message"].is_null();
    qCInfo(lcOmDispute).noquote() << "[OrderManagementDisputeService] POST orders/dispute (" + label
            + QStringLiteral(") response: status %1%2").arg(reply.statusCode).arg(refused ? QStringLiteral(", refused")
                                                                                          : QString());
    if (refused) {
        const Json& message = reply.data["error_message"];
        // A message that isn't text is shown as its JSON, so {"code": 7} becomes the text
        // {"code":7}. Calling get<std::string> on it directly would throw a type error in place of
        // the refusal.
        const QString text = message.is_string() ? fromStd(message.get<std::string>()) : fromStd(message.dump());
        // The 422 is fixed here and doesn't come from the reply: a refusal that arrived with
        // status 200 is still reported as 422, with the server's text.
        throw ServerApiException(422, Json(), QString(), std::nullopt, text);
    }
    co_return true;
}

// Not a coroutine itself: it moves its arguments into the other overload and returns that task.
// The empty key makes send post once, without the resend path.
QCoro::Task<bool> OrderManagementDisputeService::postDisputeOrder(QString label, QString guardAction, Json body)
{
    return postDisputeOrder(std::move(label), std::move(guardAction), std::move(body), QString());
}

// Runs send under the guard key. Busy is checked twice, first up front and then by the callback
// given to run, and both ways end in OrderSubmitBusy, so a caller has one exception to handle.
QCoro::Task<bool> OrderManagementDisputeService::postDisputeOrder(QString label, QString guardAction, Json body,
                                                                  QString idempotencyKey)
{
    // Without a guard nothing stops two equal submits from being in flight together; the body goes
    // straight to send.
    if (!m_guard)
        co_return co_await send(std::move(label), std::move(body), std::move(idempotencyKey));
    // The key is read from the body and not passed separately, so the order that is guarded and
    // the order that is sent can't drift apart.
    const QString poNumber = body.value("po_number", Json(std::string())).is_string()
        ? fromStd(body["po_number"].get<std::string>())
        : QString();
    OrderSubmitGuard guard(*m_guard);
    // This early test gives the log line for an ignored call and leaves before the action is
    // built. The exception surfaces when the caller awaits the task.
    if (guard.isBusy(poNumber, guardAction)) {
        qCInfo(lcOmDispute).noquote() << "[OrderManagementDisputeService] " + label + " ignored: already in flight";
        throw OrderSubmitBusy();
    }
    // Label, body and key are held as copies because the action may run after this statement; only
    // the service is held by pointer, so it must still exist when the action starts.
    auto action = [this, label, body, idempotencyKey]() -> QCoro::Task<bool> {
        co_return co_await send(label, body, idempotencyKey);
    };
    // Covers the case where run itself finds the key taken. It throws instead of returning false,
    // which callers could mistake for an answer from the server.
    auto whenBusy = []() -> bool { throw OrderSubmitBusy(); };
    auto guarded = guard.run(poNumber, guardAction, std::move(action), std::move(whenBusy));
    co_return co_await std::move(guarded);
}

// Answers the delivery date counter of a whole order. The answer is nested under "deliver_by";
// without a date the "delivery_date" key is left out and not sent as null.
QCoro::Task<bool> OrderManagementDisputeService::submitHeaderDispute(QString counterId,
                                                                     std::optional<QString> deliveryDate,
                                                                     QString action, QString poNumber)
{
    Json answer = Json::object();
    answer["action"] = action;
    answer["counter_id"] = counterId;
    if (deliveryDate)
        answer["delivery_date"] = *deliveryDate;
    Json body = om_dispute_service_detail::orderBody(poNumber);
    body["order_level"] = Json::object({{"deliver_by", answer}});
    co_return co_await postDisputeOrder(QStringLiteral("submitHeaderDispute"), OrderSubmitAction::disputeAnswer,
                                        std::move(body));
}

// Here the action itself is the value of "volume_bracket_dispute", with no nested answer and no
// counter id. The fee is tested for presence, not for size, so a fee of 0 is sent while nullopt
// leaves the key out.
QCoro::Task<bool> OrderManagementDisputeService::submitPriceBracketDispute(QString action, QString poNumber,
                                                                           std::optional<double> restockingFee)
{
    Json level = Json::object();
    level["volume_bracket_dispute"] = action;
    if (restockingFee)
        level["restocking_fee"] = *restockingFee;
    Json body = om_dispute_service_detail::orderBody(poNumber);
    body["order_level"] = level;
    co_return co_await postDisputeOrder(QStringLiteral("submitPriceBracketDispute"), OrderSubmitAction::disputeAnswer,
                                        std::move(body));
}

// Answers the delivery address counter under "deliver_to". Absent parts are left out, except the
// second address line.
QCoro::Task<bool> OrderManagementDisputeService::submitStateZipDispute(QString action, std::optional<QString> city,
                                                                       QString counterId, std::optional<QString> line1,
                                                                       std::optional<QString> line2, QString poNumber,
                                                                       std::optional<int> stateId,
                                                                       std::optional<QString> zip)
{
    Json answer = Json::object();
    if (line1)
        answer["line1"] = *line1;
    // Sent in every case, as null when there is none: with only line1 and zip given, the answer
    // holds "line1", "line2": null and "zip", and neither "city" nor "state_id".
    answer["line2"] = line2 ? Json(*line2) : Json();
    if (city)
        answer["city"] = *city;
    if (stateId)
        answer["state_id"] = *stateId;
    if (zip)
        answer["zip"] = *zip;
    answer["counter_id"] = counterId;
    answer["action"] = action;
    Json body = om_dispute_service_detail::orderBody(poNumber);
    body["order_level"] = Json::object({{"deliver_to", answer}});
    co_return co_await postDisputeOrder(QStringLiteral("submitStateZipDispute"), OrderSubmitAction::disputeAnswer,
                                        std::move(body));
}

// Serves both a new cancellation and an answer to one; the presence of an action tells them apart.
// "is_order_canceled" is the number 1 in both cases, whatever the action says.
QCoro::Task<bool> OrderManagementDisputeService::submitOrderCancellationDispute(QString poNumber,
                                                                                std::optional<QString> action,
                                                                                std::optional<QString> counterId,
                                                                                std::optional<double> restockingFee)
{
    Json level = Json::object();
    level["is_order_canceled"] = 1;
    if (action)
        level["action"] = *action;
    if (counterId)
        level["counter_id"] = *counterId;
    if (restockingFee)
        level["restocking_fee"] = *restockingFee;
    Json body = om_dispute_service_detail::orderBody(poNumber);
    body["order_level"] = level;
    // The guard action follows the same distinction: a call without an action takes the
    // cancelOrder key, one with an action shares disputeAnswer with the other answers of the
    // order.
    co_return co_await postDisputeOrder(QStringLiteral("submitOrderCancellationDispute"),
                                        action ? OrderSubmitAction::disputeAnswer : OrderSubmitAction::cancelOrder,
                                        std::move(body));
}

// The one submit that passes an idempotency key on, so a non-empty key takes the resend path in
// send. The caller must supply the key; none is made here.
QCoro::Task<bool> OrderManagementDisputeService::submitClaimedRequestChanges(std::optional<Json> deliverBy,
                                                                             std::optional<Json> deliverTo,
                                                                             std::vector<Json> lines,
                                                                             std::optional<QString> poName,
                                                                             QString poNumber,
                                                                             QString idempotencyKey)
{
    Json body = om_dispute_service_detail::orderBody(poNumber);
    if (poName)
        body["po_name"] = *poName;
    Json level = Json::object();
    if (deliverBy)
        level["deliver_by"] = *deliverBy;
    if (deliverTo)
        level["deliver_to"] = *deliverTo;
    // Set even when neither part was given, so a change of lines only still carries "order_level":
    // {}. The line list, by contrast, is left out when empty.
    body["order_level"] = level;
    if (!lines.empty()) {
        Json list = Json::array();
        // The lines are moved out, which is fine because the vector is this coroutine's own copy
        // and isn't read again.
        for (Json& line : lines)
            list.push_back(std::move(line));
        body["order_line_level"] = std::move(list);
    }
    co_return co_await postDisputeOrder(QStringLiteral("submitClaimedRequestChanges"),
                                        OrderSubmitAction::requestChanges, std::move(body), std::move(idempotencyKey));
}

// Sends a batch of staged answers in one request. Either level is left out when nothing was staged
// for it, and if both are empty the body is just the PO number.
QCoro::Task<bool> OrderManagementDisputeService::submitSellerReply(OrderedAnswers orderLevel,
                                                                   OrderedLineAnswers lineLevel, QString poNumber)
{
    Json body = om_dispute_service_detail::orderBody(poNumber);
    if (!orderLevel.empty()) {
        Json level = Json::object();
        // Answers become keys of one object, so a key staged twice keeps the later answer:
        // ("deliver_by", A) then ("deliver_by", B) sends B.
        for (auto& [key, answer] : orderLevel)
            level[toStd(key)] = answer;
        body["order_level"] = std::move(level);
    }
    if (!lineLevel.empty()) {
        Json list = Json::array();
        // Only the answer is sent; the int it was staged under is dropped, so each answer must
        // already hold its own "po_line". Order and duplicates are kept: (3, X), (1, Y) gives [X,
        // Y].
        for (auto& entry : lineLevel)
            list.push_back(entry.second);
        body["order_line_level"] = std::move(list);
    }
    co_return co_await postDisputeOrder(QStringLiteral("submitSellerReply"), OrderSubmitAction::sellerReply,
                                        std::move(body));
}

QCoro::Task<bool> OrderManagementDisputeService::submitLineAccept(QString counterId, int poLine, QString poNumber)
{
    Json line = om_dispute_service_detail::lineAnswer(poLine, "accept", counterId, std::nullopt);
    co_return co_await postDisputeOrder(QStringLiteral("submitLineAccept"), OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// Builds the line by hand because lineAnswer can only write a quantity of 0. Quantity and unit are
// sent as given, with no range check or change of case.
QCoro::Task<bool> OrderManagementDisputeService::submitLineCounter(QString counterId,
                                                                   std::optional<QString> deliveryDate, int poLine,
                                                                   QString poNumber, double qty, QString qtyUnit)
{
    Json line = om_dispute_service_detail::lineObject(poLine);
    line["qty"] = qty;
    line["qty_unit"] = qtyUnit;
    if (deliveryDate)
        line["delivery_date"] = *deliveryDate;
    line["action"] = "counter";
    line["counter_id"] = counterId;
    co_return co_await postDisputeOrder(QStringLiteral("submitLineCounter"), OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// Cancels in answer to a counter, so it carries the counter id and shares the disputeAnswer key.
// submitClaimedCancelLines uses the same action word without a counter id and under another key.
QCoro::Task<bool> OrderManagementDisputeService::submitLineCancel(QString counterId, int poLine, QString poNumber)
{
    Json line = om_dispute_service_detail::lineAnswer(poLine, "cancel_line", counterId, std::nullopt);
    co_return co_await postDisputeOrder(QStringLiteral("submitLineCancel"), OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

QCoro::Task<bool> OrderManagementDisputeService::submitLineRevertToOriginal(QString counterId, int poLine,
                                                                            QString poNumber)
{
    Json line = om_dispute_service_detail::lineAnswer(poLine, "revert_to_original", counterId, std::nullopt);
    co_return co_await postDisputeOrder(QStringLiteral("submitLineRevertToOriginal"),
                                        OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// Differs from submitLineAccept only in the unit: passing it makes lineAnswer add "qty": 0 and
// "qty_unit" beside the same "accept" action.
QCoro::Task<bool> OrderManagementDisputeService::submitLineAcceptRestockingFee(QString counterId, int poLine,
                                                                               QString poNumber, QString qtyUnit)
{
    Json line = om_dispute_service_detail::lineAnswer(poLine, "accept", counterId, qtyUnit);
    co_return co_await postDisputeOrder(QStringLiteral("submitLineAcceptRestockingFee"),
                                        OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// The zero-quantity form of submitLineRevertToOriginal: same action word, with "qty": 0 and the
// unit added.
QCoro::Task<bool> OrderManagementDisputeService::submitLineRescindRestockingFee(QString counterId, int poLine,
                                                                                QString poNumber, QString qtyUnit)
{
    Json line = om_dispute_service_detail::lineAnswer(poLine, "revert_to_original", counterId, qtyUnit);
    co_return co_await postDisputeOrder(QStringLiteral("submitLineRescindRestockingFee"),
                                        OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// Despite the name, the action sent is "counter": a counter down to quantity 0 with a fee
// attached. The fee isn't optional here, so 0 is sent as a fee too.
QCoro::Task<bool> OrderManagementDisputeService::submitLineAcceptCancelWithRestockingFee(QString counterId, int poLine,
                                                                                         QString poNumber,
                                                                                         QString qtyUnit,
                                                                                         double restockingFee)
{
    Json line = om_dispute_service_detail::lineObject(poLine);
    line["action"] = "counter";
    line["counter_id"] = counterId;
    line["qty"] = 0;
    line["qty_unit"] = qtyUnit;
    line["restocking_fee"] = restockingFee;
    co_return co_await postDisputeOrder(QStringLiteral("submitLineAcceptCancelWithRestockingFee"),
                                        OrderSubmitAction::disputeAnswer,
                                        om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber),
                                                                            std::move(line)));
}

// Cancels several lines in one request under the cancelLines key, so it doesn't collide with an
// answer in flight for the same order. An empty vector is still posted, with "order_line_level":
// [].
QCoro::Task<bool> OrderManagementDisputeService::submitClaimedCancelLines(std::vector<ClaimedCancelLine> lines,
                                                                          QString poNumber)
{
    Json body = om_dispute_service_detail::orderBody(poNumber);
    Json list = Json::array();
    for (const ClaimedCancelLine& l : lines) {
        Json line = om_dispute_service_detail::lineObject(l.poLine);
        line["qty"] = 0;
        // The unit is upper-cased only on this path, so "box" goes out as "BOX"; the other line
        // methods send the unit as they got it.
        line["qty_unit"] = l.qtyUnit.toUpper();
        line["action"] = "cancel_line";
        list.push_back(std::move(line));
    }
    body["order_line_level"] = std::move(list);
    co_return co_await postDisputeOrder(QStringLiteral("submitClaimedCancelLines"), OrderSubmitAction::cancelLines,
                                        std::move(body));
}

// Asks for a price and changes nothing through the submit path, so it takes no guard and may
// overlap with a submit. nullopt means the reply held no usable price; an exception from the
// transport passes through to the caller.
QCoro::Task<std::optional<SellerLinePrice>> OrderManagementDisputeService::calculateSellerLinePrice(
    std::optional<bool> isBundleFeeApplied, int poLine, QString poNumber, QString priceUnit, qint64 productId,
    double qty, QString qtyUnit)
{
    Json line = om_dispute_service_detail::lineObject(poLine);
    line["qty"] = qty;
    line["qty_unit"] = qtyUnit;
    line["product_id"] = productId;
    line["price_unit"] = priceUnit;
    if (isBundleFeeApplied)
        line["is_bundle_fee_applied"] = *isBundleFeeApplied;
    const Json body = om_dispute_service_detail::withLine(om_dispute_service_detail::orderBody(poNumber), std::move(line));
    qCInfo(lcOmDispute).noquote() << QStringLiteral(
                                         "[OrderManagementDisputeService] POST orders/dispute/calculate-seller-prices "
                                         "request: line %1")
                                         .arg(poLine);
    const HttpResponse reply =
        co_await m_client.transport.post(QStringLiteral("orders/dispute/calculate-seller-prices"), HttpBody(body));
    qCInfo(lcOmDispute).noquote() << QStringLiteral(
                                         "[OrderManagementDisputeService] POST orders/dispute/calculate-seller-prices "
                                         "response: status %1")
                                         .arg(reply.statusCode);
    if (!reply.data.is_object())
        co_return std::nullopt;
    auto unit = reply.data.find("seller_price_per_unit");
    auto total = reply.data.find("seller_line_total");
    // The unit price must be a JSON number, while the total is only checked for presence here
    // because it may also arrive as text.
    if (unit == reply.data.end() || !unit->is_number() || total == reply.data.end())
        co_return std::nullopt;
    double lineTotal = 0;
    if (total->is_number()) {
        lineTotal = total->get<double>();
    } else if (total->is_string()) {
        bool ok = false;
        lineTotal = fromStd(total->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok)
            co_return std::nullopt;
    } else {
        co_return std::nullopt;
    }
    if (!std::isfinite(lineTotal))
        co_return std::nullopt;
    // The fields are filled by position, total first and unit price second. Both are doubles, so
    // swapping them would still compile.
    co_return SellerLinePrice{lineTotal, unit->get<double>()};
}

const Provider<OrderManagementDisputeService> orderManagementDisputeServiceProvider(
    "orderManagementDisputeService", [](Ref& ref) {
        // The guard is passed by address, so services made here take the guarded path. The
        // provider's guard and scheduler must stay alive as long as the service does.
        return std::make_shared<OrderManagementDisputeService>(ref.read(apiClientProvider),
                                                               &ref.read(submitGuardProvider),
                                                               ref.read(schedulerProvider));
    });

} // namespace ferrolyn
