/*
 * Passes handled failures to the installed sink, or to RaygunService when none is set, and turns
 * exceptions into log text.
 */
#include "core/services/backend_crash_reports.h"

#include "core/network/models/api_exception.h"
#include "core/services/raygun_service.h"

namespace ferrolyn {

namespace {
BackendCrashSink& sink()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static BackendCrashSink current;
    return current;
}
} // namespace

void setBackendCrashSink(BackendCrashSink next)
{
    // An empty function restores the RaygunService path.
    sink() = std::move(next);
}

void reportBackendFailure(std::exception_ptr error, const QStringList& tags, const Json& customData)
{
    if (sink()) {
        sink()(error, tags, customData);
        return;
    }
    RaygunService::dispatchError(error, tags, customData);
}

QString describeFailure(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so null gives an empty text.
    if (!error)
        return QString();
    try {
        // Rethrowing is how the stored exception's type becomes visible to the handlers below.
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        if (const auto* api = failure.errorAs<ApiException>())
            return api->toString();
        return failure.message;
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace ferrolyn
