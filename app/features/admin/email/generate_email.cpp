/*
 * Turns a filled-in request into the JSON the backend expects, posts it, and publishes progress
 * and outcome as controller state. The event decides the mode, and the mode decides which fields
 * the body carries. Network work sits in the service, whose coroutines are awaited by two
 * controllers: one for sending, one for loading the lines of an order. The latter numbers its
 * fetches so that a slow reply cannot overwrite newer state. The providers at the end join the
 * service to the controllers.
 */
#include "features/admin/email/generate_email.h"

#include <QUrl>

namespace ferrolyn {

// These strings are part of the request format and must match the backend. The last event leaves
// the switch for the final return, so each path returns a value.
QString generateEmailEventWire(GenerateEmailEventType type)
{
    switch (type) {
    case GenerateEmailEventType::sellerPo:
        return QStringLiteral("WIDGET_SERVICE_SELLER_PO");
    case GenerateEmailEventType::buyerPo:
        return QStringLiteral("WIDGET_SERVICE_BUYER_PO");
    case GenerateEmailEventType::buyerInvoice:
        return QStringLiteral("WIDGET_SERVICE_BUYER_INVOICE_VIA_AD");
    case GenerateEmailEventType::accountStatement:
        break;
    }
    return QStringLiteral("ACCOUNT_STATEMENT");
}

QString generateEmailEventLabel(GenerateEmailEventType type)
{
    switch (type) {
    case GenerateEmailEventType::sellerPo:
        return QStringLiteral("Seller PO");
    case GenerateEmailEventType::buyerPo:
        return QStringLiteral("Buyer PO");
    case GenerateEmailEventType::buyerInvoice:
        return QStringLiteral("Buyer Invoice");
    case GenerateEmailEventType::accountStatement:
        break;
    }
    return QStringLiteral("Account Statement");
}

// Must agree with generateEmailEventsFor, its reverse: an event listed there under a mode has to
// map back to that mode here, or requestBody would send the wrong fields.
GenerateEmailMode generateEmailEventMode(GenerateEmailEventType type)
{
    return type == GenerateEmailEventType::accountStatement ? GenerateEmailMode::company : GenerateEmailMode::po;
}

std::vector<GenerateEmailEventType> generateEmailEventsFor(GenerateEmailMode mode)
{
    if (mode == GenerateEmailMode::company)
        return {GenerateEmailEventType::accountStatement};
    return {GenerateEmailEventType::sellerPo, GenerateEmailEventType::buyerPo, GenerateEmailEventType::buyerInvoice};
}

// Empty pieces are dropped, so "a; ;b;" becomes "a,b". Text without any address gives an empty
// string.
QString generateEmailCommaSeparated(const QString& text)
{
    QStringList parts;
    for (const QString& piece : text.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(u',');
}

// Builds either the company fields or the order fields, never both. The recipient is always
// written, while blank copy fields are left out altogether.
Json GenerateEmailService::requestBody(const GenerateEmailRequest& r)
{
    Json body = Json::object();
    body["event"] = generateEmailEventWire(r.event);
    if (generateEmailEventMode(r.event) == GenerateEmailMode::company) {
        // An unset company is sent as an explicit null, so the key is always present.
        body["company_id"] = r.companyId ? Json(*r.companyId) : Json(nullptr);
    } else {
        body["po_number"] = r.poNumber;
        // No list and an empty list differ: the first omits the key, the second sends an empty
        // array.
        if (r.poLineIds) {
            Json lines = Json::array();
            for (const QString& id : *r.poLineIds)
                lines.push_back(id);
            body["po_lines"] = lines;
        }
    }
    body["to_email"] = generateEmailCommaSeparated(r.to);
    if (!r.cc.trimmed().isEmpty())
        body["cc_email"] = generateEmailCommaSeparated(r.cc);
    if (!r.bcc.trimmed().isEmpty())
        body["bcc_email"] = generateEmailCommaSeparated(r.bcc);
    return body;
}

// The request is taken by value, so the coroutine owns it across the wait. The service itself must
// outlive the call, since `http` refers to its member.
QCoro::Task<GenerateEmailResult> GenerateEmailService::sendEmail(GenerateEmailRequest request) const
{
    const HttpClient& http = m_client.transport;
    const HttpRequest post = http.makeRequest(HttpMethod::Post, QStringLiteral("/admin/email-generate"),
                                              HttpBody(requestBody(request)), RequestOptions{});
    const std::function<GenerateEmailResult(const Json&)> success = [](const Json& reply) -> GenerateEmailResult {
        // A reply that is a plain string becomes the message; any other reply gets the fixed text.
        return GenerateEmailMessage{reply.is_string() ? fromStd(reply.get<std::string>()) : QStringLiteral("Email Sent")};
    };
    co_return co_await adminMutation<GenerateEmailResult, GenerateEmailFailure>(http, post, success);
}

// Reports every failed request as a std::runtime_error whose text can be shown to the user, which
// is what the controller's fetch catches.
QCoro::Task<std::vector<GenerateEmailPoLine>> GenerateEmailService::getPoDetails(QString poNumber) const
{
    // Encoding keeps the number within one path segment: "12/7" becomes "12%2F7" instead of adding
    // a segment.
    const QString path = QStringLiteral("/admin/email-generate-po-details/")
        + QString::fromLatin1(QUrl::toPercentEncoding(poNumber));
    HttpResponse reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_client.transport.get(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A refusal by the server keeps its own message; other failures get the general one.
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            throw std::runtime_error(refusal->message().toStdString());
        throw std::runtime_error("Could not load PO details.");
    }
    std::vector<GenerateEmailPoLine> out;
    // A reply that is not an array yields an empty list, not an error.
    if (reply.data.is_array()) {
        for (const Json& element : reply.data) {
            if (!element.is_object())
                continue;
            GenerateEmailPoLine line;
            if (const auto it = element.find("purchase_order_line_id"); it != element.end() && it->is_string())
                line.purchaseOrderLineId = fromStd(it->get<std::string>());
            // Read as a double, so 3.0 is accepted as 3; a fraction would be cut off.
            if (const auto it = element.find("po_line"); it != element.end() && it->is_number())
                line.poLine = qint64(it->get<double>());
            out.push_back(line);
        }
    }
    co_return out;
}

// Publishes the busy state without a result first, which clears the outcome of an earlier send,
// and then the final result with busy off.
QCoro::Task<void> GenerateEmailActionController::send(GenerateEmailRequest request)
{
    setState({true, std::nullopt});
    GenerateEmailResult result;
    try {
        result = co_await m_service.sendEmail(std::move(request));
    } catch (...) {
        // A refusal is already a failure result; anything else must not leave the send busy.
        result = GenerateEmailFailure{QStringLiteral("Could not send the e-mail. Check the connection and try again.")};
    }
    setState({false, result});
}

void GenerateEmailActionController::clear() { setState({}); }

QCoro::Task<void> GenerateEmailPoDetailsController::fetch(QString poNumber)
{
    // Marks this fetch as the latest. If A takes 1 and B takes 2 while A waits, A finds 1 != 2
    // when it ends and leaves B's state alone.
    const int generation = ++m_generation;
    GenerateEmailPoDetailsState loading;
    loading.fetched = true;
    loading.loading = true;
    loading.poNumber = poNumber;
    setState(loading);
    // Built apart from the published state, so nothing of it shows before the check below. It
    // keeps `fetched` and the order number on failure too, tying the error to its order.
    GenerateEmailPoDetailsState done;
    done.fetched = true;
    done.poNumber = poNumber;
    try {
        done.lines = co_await m_service.getPoDetails(poNumber);
    } catch (const std::exception& e) {
        done.error = QString::fromStdString(e.what());
    }
    // Must come after the wait and before setState.
    if (generation != m_generation)
        co_return;
    setState(std::move(done));
}

void GenerateEmailPoDetailsController::clear()
{
    // Outdates a fetch still running; without this its reply would fill the state that was just
    // cleared.
    ++m_generation;
    setState({});
}

const Provider<GenerateEmailService> generateEmailServiceProvider("generateEmailService", [](Ref& ref) {
    return std::make_shared<GenerateEmailService>(ref.watch(adminServiceProvider).client());
});
// This controller and the next keep a reference to the service, not a copy, so the service must
// live at least as long as they do.
const Provider<GenerateEmailActionController> generateEmailActionProvider("generateEmailAction", [](Ref& ref) {
    return std::make_shared<GenerateEmailActionController>(ref.watch(generateEmailServiceProvider));
});
const Provider<GenerateEmailPoDetailsController> generateEmailPoDetailsProvider("generateEmailPoDetails", [](Ref& ref) {
    return std::make_shared<GenerateEmailPoDetailsController>(ref.watch(generateEmailServiceProvider));
});

} // namespace ferrolyn
