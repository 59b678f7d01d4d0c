#pragma once

// Where the backend-access services send handled failures for crash
// reporting ("failed-to-fetch-security-token", "auth-refresh-failed"):
// RaygunService, unless a test installs a sink of its own.

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace ferrolyn {

using BackendCrashSink = std::function<void(std::exception_ptr error, const QStringList& tags, const Json& customData)>;

void setBackendCrashSink(BackendCrashSink sink);
void reportBackendFailure(std::exception_ptr error, const QStringList& tags, const Json& customData = Json::object());

// The text of an exception for a log line.
QString describeFailure(std::exception_ptr error);

} // namespace ferrolyn
