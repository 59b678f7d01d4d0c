/*
 * Turns a caught failure into the sentence the buyer reads and shows it in the app's dialog. The
 * exception pointer is rethrown so that type checks can run on the real object; they go from the
 * pricing and order errors to the API exception inside a failure and end in the generic text. The
 * server-message variant works out the dialog text first and falls back on it. Showing the dialog
 * is launched, not awaited.
 */
#include "features/purchase_order/controller/po_order_error.h"

#include "core/async/async.h"
#include "core/network/idempotent_send.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_seams.h"
#include "core/network/supabase_pricing_gateway.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPoError, "ferrolyn.purchase_order.errors")

namespace ferrolyn {

namespace {

// The ApiException a failure carries, directly or inside a transport failure.
const ApiException* apiExceptionIn(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api;
    if (const auto* transport = dynamic_cast<const HttpFailure*>(&error))
        return apiExceptionOf(*transport);
    return nullptr;
}

// fn runs inside the catch handler, so the reference it receives is valid only during the call. A
// null pointer or a thrown object outside std::exception gives the generic text.
template <typename F>
QString withFailure(std::exception_ptr failure, F&& fn)
{
    if (!failure)
        return kPurchaseOrderGenericError;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return fn(error);
    } catch (...) {
        return kPurchaseOrderGenericError;
    }
}

bool hasOwnMessage(const ApiException& api)
{
    // A server failure is decided here and goes no further: a 422 may show its own reason, while a
    // 500 ends in the generic text.
    if (const auto* server = dynamic_cast<const ServerApiException*>(&api))
        return server->statusCode() == 422;
    return dynamic_cast<const BusinessFailureException*>(&api) || dynamic_cast<const RateLimitException*>(&api) ||
           dynamic_cast<const UnauthorizedException*>(&api);
}

// A refused change (422) says why in "error_message"; its "error" may be a
// machine code, which is no message for the user.
QString refusalText(const ApiException& api)
{
    const auto* server = dynamic_cast<const ServerApiException*>(&api);
    if (!server || server->statusCode() != 422 || !server->data().is_object())
        return api.message();
    const auto it = server->data().find("error_message");
    // Text that is blank after trimming counts as missing, but the text returned is the untrimmed
    // one.
    if (it != server->data().end() && it->is_string() && !QString::fromStdString(it->get<std::string>()).trimmed().isEmpty())
        return QString::fromStdString(it->get<std::string>());
    return api.message();
}

} // namespace

QString purchaseOrderErrorMessage(std::exception_ptr failure)
{
    return withFailure(failure, [](const std::exception& error) {
        if (const auto* pricing = dynamic_cast<const PricingEdgeException*>(&error))
            return pricing->message;
        if (const auto* unconfirmed = dynamic_cast<const UnconfirmedChangeError*>(&error))
            return unconfirmed->message();
        if (const auto* notTaken = dynamic_cast<const ChangeNotTakenError*>(&error))
            return notTaken->message();
        // This may be null; dynamic_cast of a null pointer gives null, so the two checks below
        // need no guard.
        const ApiException* api = apiExceptionIn(error);
        if (dynamic_cast<const TimeoutApiException*>(api))
            return kServerNoAnswerMessage;
        if (dynamic_cast<const NetworkException*>(api))
            return kServerUnreachableMessage;
        if (api && hasOwnMessage(*api) && !refusalText(*api).isEmpty())
            return refusalText(*api);
        return kPurchaseOrderGenericError;
    });
}

QString purchaseOrderServerMessage(std::exception_ptr failure)
{
    const QString fallback = purchaseOrderErrorMessage(failure);
    return withFailure(failure, [&fallback](const std::exception& error) {
        const ApiException* api = apiExceptionIn(error);
        // The status plays no part here: a 404 with a message gives that message, where the dialog
        // text would be the generic one.
        if (dynamic_cast<const ServerApiException*>(api) && !api->message().isEmpty())
            return api->message();
        return fallback;
    });
}

void showPurchaseOrderMessage(const QString& message)
{
    const std::shared_ptr<AppDialogHost> host = appDialogHost();
    if (!host || !host->hasContext())
        return;
    AppDialogRequest request;
    request.message = message;
    request.status = HostDialogStatus::Error;
    request.actions = {HostDialogAction{QStringLiteral("Ok"), true}};
    auto shown = [host, request]() -> QCoro::Task<void> { co_await host->showAppDialog(request); };
    launch(QStringLiteral("showPurchaseOrderError"), shown);
}

void showPurchaseOrderError(std::exception_ptr failure)
{
    qCWarning(lcPoError).noquote() << QStringLiteral("[PO_ERROR_DIALOG] triggered by: ") + describeFailure(failure);
    showPurchaseOrderMessage(purchaseOrderErrorMessage(failure));
}

} // namespace ferrolyn
