#pragma once

// The client (tenant) this build serves, its environment, and the parsing of
// the backend's app-config map.

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ferrolyn {

enum class AppEnv { development, staging, qa, demo, production };

// The member's name, as used in the app-config and the build setting.
QString appEnvName(AppEnv env);
// The member with exactly this name (case matters).
std::optional<AppEnv> appEnvFromName(const QString& name);

struct ClientConfig {
    QString id;
    std::optional<QString> tenantId;
    QString name;
    bool quoteMode = false;
    Json extras = Json::object();

    bool operator==(const ClientConfig&) const = default;

    QString displayName(AppEnv env) const;
    QString wordmark() const { return name.toUpper(); }

    bool isFerrolyn() const { return id == QLatin1String("ferrolyn"); }
    bool isMardex() const { return id == QLatin1String("mardex"); }
    bool isDuvanel() const { return id == QLatin1String("duvanel"); }
    bool isZdx() const { return id == QLatin1String("zdx"); }
    bool isKestrom() const { return id == QLatin1String("kestrom"); }

    // True only for the boolean true in the extras.
    bool externalApiEnabled() const;
    bool adminSandboxFromEnv() const;

    // The app's own header logo, for the marketplace operator's client only.
    std::optional<QString> logoAsset() const;

    // The push-notification service's instance id; the same for every client.
    static QString beamsInstanceId();
};

// Clients with behaviour of their own, keyed by id.
const ClientConfig* knownClient(const QString& id);

// The build's client and environment.
QString buildClientId();
QString buildClientName();
ClientConfig activeClient();
AppEnv activeEnv();

// (configuration, environment) of an app-config map, or none when it lacks a
// client id, a known environment name or a name.
std::optional<std::pair<ClientConfig, AppEnv>> parseFullEnv(const Json& map);

// Where a parsable app-config disagrees with the build (client, then env).
QStringList appConfigMismatches(const Json& map);

// "1.4.0 (27)", or "1.4.0 (27) | 3" with a patch.
QString appVersionLabel(const QString& version, const QString& build, std::optional<int> patch = std::nullopt);

} // namespace ferrolyn
