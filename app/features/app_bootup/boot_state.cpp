/*
 * Applies partial updates to the boot state and turns a caught failure into a display text and a
 * kind. Both failure functions take an exception_ptr, rethrow it and let the catch clauses choose
 * by type. EnvFetchException builds its own text through bootFailureText and keeps the cause, so
 * classifyBootFailure can later judge the cause instead of the wrapper. A failure that matches no
 * known type counts as unreachable.
 */
#include "features/app_bootup/boot_state.h"

#include "core/logging/logging.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "features/app_bootup/vozov5_service.h"

namespace ferrolyn {

BootState BootState::copyWith(const Change& change) const
{
    BootState next = *this;
    if (change.phase)
        next.phase = *change.phase;
    // An empty optional means "keep the old value", so a Change cannot remove a message this way;
    // that takes clearError.
    if (change.errorMessage)
        next.errorMessage = change.errorMessage;
    if (change.resumeLocation)
        next.resumeLocation = change.resumeLocation;
    if (change.completedViaSelection)
        next.completedViaSelection = *change.completedViaSelection;
    // The two resets must stay below the assignments: placed above them, a change carrying both a
    // message and clearError would keep the message.
    if (change.clearError)
        next.errorMessage.reset();
    if (change.clearResume)
        next.resumeLocation.reset();
    return next;
}

bool isResumableLocation(const std::optional<QString>& location)
{
    // Absence is tested first because the comparisons below dereference the optional.
    if (!location || location->isEmpty())
        return false;
    return *location != QLatin1String("/") && *location != QLatin1String("/boot")
        && *location != QLatin1String("/login");
}

AppUnderMaintenanceException::AppUnderMaintenanceException(const QString& clientId)
    : BootException(QStringLiteral("AppUnderMaintenanceException: \"%1\" is in maintenance").arg(clientId)),
      clientId(clientId)
{
}

EnvUnusableException::EnvUnusableException(const QString& tenant)
    : BootException(QStringLiteral("EnvUnusableException: app-config returned an unusable payload for \"%1\"").arg(tenant)),
      tenant(tenant)
{
}

// The base is initialised before the members, so bootFailureText reads the cause parameter before
// it is moved into the member.
EnvFetchException::EnvFetchException(const QString& tenant, std::exception_ptr cause)
    : BootException(QStringLiteral("EnvFetchException(%1): %2").arg(tenant, bootFailureText(cause))), tenant(tenant),
      cause(std::move(cause))
{
}

QString bootFailureText(std::exception_ptr error)
{
    // A null pointer throws nothing and goes on to describeException at the end, as do types
    // without a clause here.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        // dynamic_cast of a null pointer yields null, so a failure that carries no error passes
        // both tests and gives its own message.
        if (const auto* api = dynamic_cast<const ApiException*>(failure.error.get()))
            return api->toString();
        if (failure.error)
            return QString::fromUtf8(failure.error->what());
        return failure.message;
    } catch (const ApiException& api) {
        return api.toString();
    } catch (const BootException& boot) {
        return boot.text();
    } catch (const Vozov5HttpException& image) {
        return image.text();
    } catch (...) {
    }
    return describeException(error);
}

namespace {

BootFailureKind classifyError(const std::exception* error)
{
    if (dynamic_cast<const AppUnderMaintenanceException*>(error))
        return BootFailureKind::maintenance;
    if (dynamic_cast<const EnvUnusableException*>(error) || dynamic_cast<const UnauthorizedException*>(error))
        return BootFailureKind::rejected;
    // Status 503 gives unreachable, 404 gives rejected, and a status below 400 falls to the last
    // return as unreachable.
    if (const auto* server = dynamic_cast<const ServerApiException*>(error)) {
        if (server->statusCode() >= 500)
            return BootFailureKind::unreachable;
        if (server->statusCode() >= 400)
            return BootFailureKind::rejected;
        return BootFailureKind::unreachable;
    }
    if (dynamic_cast<const RateLimitException*>(error))
        return BootFailureKind::unreachable;
    if (const auto* image = dynamic_cast<const Vozov5HttpException*>(error)) {
        if (image->statusCode() >= 400 && image->statusCode() <= 499)
            return BootFailureKind::rejected;
    }
    // Network and time-out failures, unreadable key bundles, anything else.
    return BootFailureKind::unreachable;
}

} // namespace

BootFailureKind classifyBootFailure(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const EnvFetchException& fetch) {
        // This clause has to come before the std::exception one, which would also catch the
        // wrapper and classify it instead of its cause. A null cause ends as unreachable.
        return classifyBootFailure(fetch.cause);
    } catch (const HttpFailure& failure) {
        return classifyError(failure.error ? failure.error.get() : &failure);
    } catch (const std::exception& other) {
        return classifyError(&other);
    } catch (...) {
    }
    return BootFailureKind::unreachable;
}

} // namespace ferrolyn
