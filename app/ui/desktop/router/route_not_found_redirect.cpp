/*
 * Logs a failed navigation and, once a frame has passed, sends the router to "/home", unless the
 * user has already moved on to another page.
 */
#include "ui/desktop/router/route_not_found_redirect.h"

#include "core/router/app_router.h"
#include "ui/shared/after_frame.h"

#include <QPointer>

namespace ferrolyn {

RouteNotFoundRedirect::RouteNotFoundRedirect(AppRouter& router, const RouteMatch& failed, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("routeNotFoundPage"));
    qCInfo(lcRouter).noquote() << QStringLiteral("[Router] no route for \"%1\" (error: %2) — redirecting to home")
                                      .arg(failed.location, failed.error);
    // The callback runs after the constructor has returned, so it holds a guarded router pointer
    // and a copy of the id instead of the references.
    QPointer<AppRouter> target(&router);
    const quint64 pageId = failed.pageId;
    runAfterFrame(this, [target, pageId] {
        // Only while this page is still the one shown.
        if (target && target->current().isError() && target->current().pageId == pageId)
            target->go(QStringLiteral("/home"));
    });
}

} // namespace ferrolyn
