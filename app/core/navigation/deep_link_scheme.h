#pragma once

// The app's custom URL scheme and the hosts of e-mail app links.

#include "core/config/client_config.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ferrolyn {

// "velk-ferrolyn" in production, else "velk-ferrolyn-" + the environment's name.
QString schemeForEnv(AppEnv env);

// The host names of the app-link redirector and the downloads site, from
// FERROLYN_APP_LINK_HOSTS (comma-separated), lower case, blanks dropped.
QStringList appLinkHostsFrom(const QProcessEnvironment& environment);

} // namespace ferrolyn
