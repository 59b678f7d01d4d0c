#pragma once

// What the client tells the backend about a failed login or session restore,
// bounded in size.

#include "core/services/device_info.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace ferrolyn {

// The first `max` characters of `text`.
QString clampText(const QString& text, qsizetype max);

struct LoginFailureError {
    QString name;
    QString message;
    std::optional<QString> stack;

    static LoginFailureError from(std::exception_ptr failure, const QString& stackTrace = QString());
    Json toJson() const;
};

struct LoginFailureReport {
    bool isManualLogin = false;
    LoginFailureError error;
    std::optional<QString> email;
    std::optional<DeviceInfo> deviceInfo;

    Json toJson() const;
};

} // namespace ferrolyn
