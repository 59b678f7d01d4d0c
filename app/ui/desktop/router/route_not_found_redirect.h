#pragma once

// The page of a navigation that found no route (or followed too many
// redirects): it logs the failed location once and, after its first frame,
// goes to "/home", where the redirect chain sends the user on as needed.

#include "core/router/route_table.h"

#include <QWidget>

namespace ferrolyn {

class AppRouter;

class RouteNotFoundRedirect : public QWidget {
    Q_OBJECT
public:
    RouteNotFoundRedirect(AppRouter& router, const RouteMatch& failed, QWidget* parent = nullptr);
};

} // namespace ferrolyn
