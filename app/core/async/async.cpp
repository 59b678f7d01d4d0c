/*
 * Catches what a detached task throws, logs it under the task's label and passes it to the one
 * handler kept for the whole process. guardDetached awaits the task and reportDetachedError does
 * the rest.
 */
#include "core/async/async.h"

#include "core/logging/logging.h"

#include <stdexcept>

namespace ferrolyn {

namespace {
DetachedErrorHandler& handlerSlot()
{
    static DetachedErrorHandler handler;
    return handler;
}
} // namespace

void setDetachedErrorHandler(DetachedErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

namespace detail {

void reportDetachedError(const QString& label, std::exception_ptr error)
{
    // This text stays for a thrown object that is not a std::exception.
    QString what = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qCWarning(lcApp).noquote() << "[" + label + "] unhandled failure:" << what;
    if (auto& handler = handlerSlot()) {
        // An exception from the handler itself is dropped, or it would leave the detached
        // coroutine.
        try {
            handler(label, error);
        } catch (...) {
        }
    }
}

QCoro::Task<void> guardDetached(QCoro::Task<void> task, QString label)
{
    try {
        co_await task;
    } catch (...) {
        reportDetachedError(label, std::current_exception());
    }
}

} // namespace detail
} // namespace ferrolyn
