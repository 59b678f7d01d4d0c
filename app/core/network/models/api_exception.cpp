/*
 * Turns API failures into text and crash-report details, and finds the ApiException that a request
 * failure carries.
 */
#include "core/network/models/api_exception.h"

namespace ferrolyn {

// The text is kept in m_what so the returned pointer outlives the call; the catch keeps a failed
// allocation from leaving a noexcept function, which would end the program.
const char* ApiException::what() const noexcept
{
    try {
        m_what = toStd(toString());
    } catch (...) {
        return "ApiException";
    }
    return m_what.c_str();
}

Json ServerApiException::raygunDetails() const
{
    Json details = Json::object();
    details["endpoint"] = m_endpoint;
    details["statusCode"] = m_statusCode;
    details["backendMessage"] = message();
    if (m_requestId)
        details["requestId"] = *m_requestId;
    return details;
}

const ApiException* apiExceptionOf(const HttpFailure& failure) { return failure.errorAs<ApiException>(); }

std::shared_ptr<const ApiException> apiExceptionOrUnknown(const HttpFailure& failure)
{
    if (auto api = std::dynamic_pointer_cast<const ApiException>(failure.error))
        return api;
    return std::make_shared<UnknownApiException>();
}

} // namespace ferrolyn
