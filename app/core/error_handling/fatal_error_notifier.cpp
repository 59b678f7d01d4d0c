/*
 * Keeps a process-wide fatal flag that is raised from the event loop and cleared at once, and
 * guards widget builders so that an exception raises it. A caught exception is logged and
 * dispatched first, then the caller gets an empty widget.
 */
#include "core/error_handling/fatal_error_notifier.h"

#include "core/logging/logging.h"
#include "core/services/raygun_service.h"

#include <QTimer>
#include <QWidget>

namespace ferrolyn {

FatalErrorNotifier& FatalErrorNotifier::instance()
{
    // Never deleted, so it remains valid during static destruction.
    static FatalErrorNotifier* notifier = new FatalErrorNotifier;
    return *notifier;
}

void FatalErrorNotifier::reportFatal()
{
    if (m_value || m_pending)
        return;
    m_pending = true;
    // Ties the timer to this report: after report, reset, report, the first timer holds 0 while
    // m_generation is 1, so only the second raises the flag.
    const unsigned generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_pending)
            return;
        m_pending = false;
        if (m_value)
            return;
        m_value = true;
        Q_EMIT changed(true);
    });
}

void FatalErrorNotifier::reset()
{
    ++m_generation;
    m_pending = false;
    if (!m_value)
        return;
    m_value = false;
    Q_EMIT changed(false);
}

QWidget* buildGuarded(const QString& what, const std::function<QWidget*()>& build, QWidget* parent)
{
    try {
        QWidget* widget = build();
        if (widget && parent && widget->parent() != parent)
            widget->setParent(parent);
        if (widget)
            return widget;
    } catch (const std::exception& error) {
        qCWarning(lcApp).noquote() << "[ErrorBoundary] building" << what << "failed:" << error.what();
        RaygunService::dispatchError(error, {QStringLiteral("unhandled-error")});
        FatalErrorNotifier::instance().reportFatal();
    } catch (...) {
        qCWarning(lcApp).noquote() << "[ErrorBoundary] building" << what << "failed";
        RaygunService::dispatchError(std::current_exception(), {QStringLiteral("unhandled-error")});
        FatalErrorNotifier::instance().reportFatal();
    }
    // Also reached when build() returns null, which raises no flag; callers never receive null.
    auto* empty = new QWidget(parent);
    empty->setFixedSize(0, 0);
    return empty;
}

} // namespace ferrolyn
