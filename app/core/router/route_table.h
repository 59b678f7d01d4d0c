#pragma once

// The app's one route tree: nine top-level routes, then the shell route's
// children (each shown inside the authenticated shell), and the matching of
// a location against them.

#include "core/router/route_extra.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

enum class PageKind {
    none,         // redirect-only route: never shown
    standard,     // the default page
    noTransition, // a page without transition that keeps its state
};

// What a route does on its own once it is matched (after the top-level redirect let it stand).
enum class RouteRedirect {
    none,
    toBoot,              // "/": always "/boot"
    onboardingTnc,       // "/onboarding-details" unless the extra is onboarding form data
    mailOrderManagement, // hands the PO number to order management, then "/order-management"
    mailPreviewOrder,    // hands the PO number to the seller views, then "/preview-order"
    mailClaimOrder,      // the same, then "/claim-order"
    mailVideoLibrary,    // hands the video id to the video library, then "/video-library"
};

struct RouteDef {
    QString path{};  // ":name" segments are parameters
    QString name{};  // empty for "/"
    PageKind page = PageKind::none;
    bool inShell = false;
    QString screen{};           // the screen class shown; empty for a redirect-only route
    QString title{};            // the page's title, shown until its screen is registered
    QString hoverVideoTarget{}; // help-video id tagging the whole page; empty for none
    QList<RouteExtraKind> acceptedExtras{}; // extra kinds handed on to the screen
    RouteRedirect redirect = RouteRedirect::none;
    QString screenTitleArgument{}; // the title given to a screen built with one
    bool hasExitGuard = false;   // leaving asks the route's exit guard first

    QStringList parameterNames() const;
};

// The top-level routes in order, then the shell's children in order.
const QList<RouteDef>& appRouteTable();
const RouteDef* findRouteByName(const QString& name);
const RouteDef* findRouteByPath(const QString& pattern);

// One matched navigation.
struct RouteMatch {
    const RouteDef* route = nullptr; // none on the error page
    QString location;                // as navigated, query and fragment included
    QString path{};                    // the location's path
    QHash<QString, QString> params;  // decoded path parameters
    RouteExtra extra;                // the navigation's extra, as given
    QString error;                   // the error page's reason
    quint64 pageId = 0;              // set by the router; unique per shown page

    bool isError() const { return route == nullptr; }
    bool inShell() const { return route && route->inShell; }
    QString name() const { return route ? route->name : QString(); }
    // The parameter, or the empty text when the route has none of that name.
    QString param(const QString& name) const { return params.value(name); }
    // The extra when the route hands its kind on to the screen, else none.
    RouteExtra screenExtra() const;
};

// The route whose path matches `location` (query and fragment ignored), with
// its parameters; none when no route matches. Segments are compared before
// decoding, so an encoded "/" stays inside its segment.
std::optional<RouteMatch> matchLocation(const QString& location);

} // namespace ferrolyn
