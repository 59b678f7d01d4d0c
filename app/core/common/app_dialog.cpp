/*
 * Keeps the dialog builder in one process-wide slot, lets a scope swap it for a while, and writes
 * the log lines that trace a dialog call from request through push to result.
 */
#include "core/common/app_dialog.h"

Q_LOGGING_CATEGORY(lcAppDialog, "ferrolyn.dialog")

namespace ferrolyn {

namespace {

// Being a local static, the slot is built on first use, so it can be filled from any point of the
// start-up. It starts out empty.
AppDialogBuilder& slot()
{
    static AppDialogBuilder builder;
    return builder;
}

} // namespace

QString appDialogStatusName(AppDialogStatus status)
{
    switch (status) {
    case AppDialogStatus::info: return QStringLiteral("AppDialogStatus.info");
    case AppDialogStatus::success: return QStringLiteral("AppDialogStatus.success");
    case AppDialogStatus::error: return QStringLiteral("AppDialogStatus.error");
    }
    // Reached only by a value outside the enum, which is named as info.
    return QStringLiteral("AppDialogStatus.info");
}

const AppDialogBuilder& appDialogBuilder() { return slot(); }

void setAppDialogBuilder(AppDialogBuilder builder) { slot() = std::move(builder); }

// The old builder is copied before the slot is overwritten. Nested scopes must end in reverse
// order for each to put back the right one.
ScopedAppDialogBuilder::ScopedAppDialogBuilder(AppDialogBuilder builder) : m_previous(slot())
{
    slot() = std::move(builder);
}

ScopedAppDialogBuilder::~ScopedAppDialogBuilder() { slot() = std::move(m_previous); }

namespace detail {

void logDialogCalled(const QString& message, AppDialogStatus status, bool builderIsNull, bool contextMounted)
{
    // The texts go to a single arg() call, which fills the places in one pass, so a "%2" inside
    // the message stays as it is.
    qCInfo(lcAppDialog).noquote() << QStringLiteral("[DIALOG_DEBUG] showAppDialog called \u2014 message=\"%1\" status=%2 "
                                                    "builderIsNull=%3 contextMounted=%4")
                                         .arg(message, appDialogStatusName(status),
                                              builderIsNull ? QStringLiteral("true") : QStringLiteral("false"),
                                              contextMounted ? QStringLiteral("true") : QStringLiteral("false"));
    if (builderIsNull)
        qCWarning(lcAppDialog).noquote() << "[DIALOG_DEBUG] no dialog builder installed; nothing is shown";
}

void logDialogPushed(const QString& message)
{
    qCInfo(lcAppDialog).noquote() << QStringLiteral("[DIALOG_DEBUG] route push requested for message=\"%1\"").arg(message);
}

void logDialogResult(const QString& message, const QString& value)
{
    qCInfo(lcAppDialog).noquote()
        << QStringLiteral("[DIALOG_DEBUG] result arrived for message=\"%1\" value=%2").arg(message, value);
}

} // namespace detail

} // namespace ferrolyn
