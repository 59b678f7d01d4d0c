/*
 * Asks the backend whether a five-digit ZIP code exists and judges by the success or failure of
 * one GET; the reply body is not read. checkZipCodeOrNull tests the format locally, sends the
 * request, then sorts a failure into "no such code" or "unknown". checkZipCode wraps it for
 * callers that need a plain yes or no. The error dialog runs detached, so the answer does not wait
 * for the user.
 */
#include "core/services/state_zip_validation_service.h"

#include "core/async/async.h"
#include "core/network/network_providers.h"
#include "core/network/network_seams.h"

#include <QRegularExpression>
#include <QUrl>

namespace ferrolyn {

namespace {

// Takes the host by value, so the coroutine's own shared pointer keeps it alive until the dialog
// call finishes.
QCoro::Task<void> showDialog(std::shared_ptr<AppDialogHost> host)
{
    AppDialogRequest request;
    request.message = QStringLiteral("Something went wrong. Please try again in sometime");
    request.status = HostDialogStatus::Error;
    request.actions = {HostDialogAction{QStringLiteral("Ok"), true}};
    co_await host->showAppDialog(std::move(request));
}

} // namespace

void showGenericErrorDialog()
{
    std::shared_ptr<AppDialogHost> host = appDialogHost();
    if (!host || !host->hasContext())
        return;
    launchDetached(QStringLiteral("generic-error-dialog"), showDialog(std::move(host)));
}

bool StateZipValidationService::isWellFormedZip(const QString& zip)
{
    // Anchored at both ends, so "90210-1234" fails; " 90210 " passes because the text is trimmed
    // first.
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    return fiveDigits.match(zip.trimmed()).hasMatch();
}

QCoro::Task<std::optional<bool>> StateZipValidationService::checkZipCodeOrNull(QString zip, std::optional<QString> stateId)
{
    // The ZIP code becomes a path segment: only five digits are sent, and
    // the segment is percent-encoded all the same.
    const QString trimmed = zip.trimmed();
    if (!isWellFormedZip(trimmed))
        co_return false;
    RequestOptions options;
    if (stateId)
        options.query.append({QStringLiteral("state_id"), *stateId});
    const QString path = QStringLiteral("/user/zip-codes/") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
    try {
        co_await m_client.transport.get(path, options);
        co_return true;
    } catch (const HttpFailure& failure) {
        // With no response the status is 0, so a dropped connection is not taken for an invalid
        // ZIP code and goes on to the dialog.
        const int status = failure.response ? failure.response->statusCode : 0;
        if (status == 404 || status == 422)
            co_return false;
    } catch (...) {
    }
    showGenericErrorDialog();
    co_return std::nullopt;
}

QCoro::Task<bool> StateZipValidationService::checkZipCode(QString zip, std::optional<QString> stateId)
{
    const std::optional<bool> result = co_await checkZipCodeOrNull(std::move(zip), std::move(stateId));
    co_return result.value_or(false);
}

const Provider<StateZipValidationService> stateZipValidationServiceProvider("stateZipValidationService", [](Ref& ref) {
    return std::make_shared<StateZipValidationService>(ref.watch(apiClientProvider));
});

} // namespace ferrolyn
