#pragma once

// Builds a tenant's key image: the template picture's hidden bundle with the
// tenant's security token added, written back into the pixels and proved by
// reading it back. Runs in memory and keeps nothing.

#include "core/utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace ferrolyn {

inline constexpr char kTenantKeyTemplateAsset[] = ":/assets/app_bootup/space_5_template.png";

class Vozov5BuildException : public std::runtime_error {
public:
    explicit Vozov5BuildException(const QString& message);
    const QString& message() const { return m_message; }
    // "Vozov5BuildException: " + message.
    QString text() const;

private:
    QString m_message;
};

struct Vozov5Payload {
    QByteArray png;
    QString securityToken;
};

class TenantVozov5Builder {
public:
    // Fails with Vozov5BuildException, or with std::invalid_argument from the
    // codec when the new payload does not fit the picture.
    static Vozov5Payload buildSync(const QString& securitySecretKey, const QByteArray& templatePng);
    static QCoro::Task<Vozov5Payload> build(QString securitySecretKey, QByteArray templatePng);

    // The hidden JSON object of an RGBA buffer; `what` names it in the failure.
    static Json readPayload(const QByteArray& rgba, const QString& what);
    static void verify(const QByteArray& png, const Json& expected, const QString& securitySecretKey);
};

// The template shipped with the app. Throws std::runtime_error when missing.
QByteArray loadTenantKeyTemplate();

} // namespace ferrolyn
