/*
 * Works out which client and environment the app runs as, from two sources: the build settings
 * (activeClient, activeEnv) and a JSON map from the backend (parseFullEnv). Both look the client
 * id up in a small fixed table and use the "mardex" row as the base for an id that is not in it.
 * appConfigMismatches compares the two sources and describes where they differ.
 */
#include "core/config/client_config.h"

#include "core/config/build_settings.h"

#include <array>

namespace ferrolyn {

namespace {

// Both directions of the name conversion read this table, so a new environment needs a row here, a
// larger array size and a case in displayName.
constexpr std::array<std::pair<AppEnv, const char*>, 5> kEnvNames{{
    {AppEnv::development, "development"},
    {AppEnv::staging, "staging"},
    {AppEnv::qa, "qa"},
    {AppEnv::demo, "demo"},
    {AppEnv::production, "production"},
}};

ClientConfig known(const char* id, const char* name, bool quoteMode)
{
    return ClientConfig{QString::fromLatin1(id), std::nullopt, QString::fromLatin1(name), quoteMode, Json::object()};
}

// The table lives until the program ends, so the pointers that knownClient hands out stay valid.
const std::array<ClientConfig, 3>& knownClients()
{
    static const std::array<ClientConfig, 3> table{
        known("mardex", "Mardex", false),
        known("duvanel", "Duvanel", false),
        known("zdx", "ZDX", true),
    };
    return table;
}

const ClientConfig& defaultBase()
{
    // Dereferenced without a check: the "mardex" row must stay in the table.
    return *knownClient(QStringLiteral("mardex"));
}

// The first key whose value gives a non-empty text once trimmed.
std::optional<QString> stringField(const Json& map, std::initializer_list<const char*> keys)
{
    // The order of the keys is their priority. A key that is missing or blank passes the turn to
    // the next, so {"clientId": " ", "CLIENT_ID": "zdx"} gives "zdx".
    for (const char* key : keys) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        const QString text = jsonToText(*it).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool extraIsTrue(const Json& extras, const char* key)
{
    const auto it = extras.find(key);
    // Only a JSON boolean counts; the text "true" or the number 1 gives false.
    return it != extras.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

QString appEnvName(AppEnv env)
{
    for (const auto& [member, name] : kEnvNames) {
        if (member == env)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<AppEnv> appEnvFromName(const QString& name)
{
    // The match is exact and case-sensitive: "qa" is found, "QA" is not.
    for (const auto& [member, text] : kEnvNames) {
        if (name == QLatin1String(text))
            return member;
    }
    return std::nullopt;
}

QString ClientConfig::displayName(AppEnv env) const
{
    // Production adds no suffix, so its users see the plain name.
    switch (env) {
    case AppEnv::development:
        return name + QStringLiteral(" (DEV)");
    case AppEnv::staging:
        return name + QStringLiteral(" (STAGING)");
    case AppEnv::qa:
        return name + QStringLiteral(" (QA)");
    case AppEnv::demo:
        return name + QStringLiteral(" (DEMO)");
    case AppEnv::production:
        break;
    }
    return name;
}

bool ClientConfig::externalApiEnabled() const
{
    return extraIsTrue(extras, "external_api_enabled");
}

bool ClientConfig::adminSandboxFromEnv() const
{
    return extraIsTrue(extras, "admin_sandbox_from_env");
}

std::optional<QString> ClientConfig::logoAsset() const
{
    if (isMardex())
        return QStringLiteral("assets/app_header/logo_mardex.png");
    return std::nullopt;
}

QString ClientConfig::beamsInstanceId()
{
    return BuildSettings::current().beamsInstanceId;
}

const ClientConfig* knownClient(const QString& id)
{
    for (const ClientConfig& client : knownClients()) {
        if (client.id == id)
            return &client;
    }
    return nullptr;
}

QString buildClientId()
{
    return BuildSettings::current().clientId;
}

QString buildClientName()
{
    return QStringLiteral("Ferrolyn");
}

ClientConfig activeClient()
{
    const QString id = buildClientId();
    const ClientConfig* base = knownClient(id);
    // An unknown id is kept as it is; the base supplies only the quote mode. So "zdx" gives true,
    // and an id outside the table gives false, as for "mardex". The name is the build's own, not
    // the one in the table.
    return ClientConfig{id, std::nullopt, buildClientName(), (base ? *base : defaultBase()).quoteMode, Json::object()};
}

AppEnv activeEnv()
{
    // An empty or unknown environment name counts as development.
    return appEnvFromName(BuildSettings::current().environment).value_or(AppEnv::development);
}

std::optional<std::pair<ClientConfig, AppEnv>> parseFullEnv(const Json& map)
{
    if (!map.is_object())
        return std::nullopt;
    // The client id is required; without it the whole map is refused.
    const std::optional<QString> clientId = stringField(map, {"clientId", "CLIENT_ID"});
    if (!clientId)
        return std::nullopt;
    std::optional<QString> tenantId = stringField(map, {"tenant_ref"});
    // These older spellings are read only when "tenant_ref" gives no text. The tenant may stay
    // unset, which does not refuse the map.
    if (!tenantId)
        tenantId = stringField(map, {"tenantId", "TENANT_ID"});

    const ClientConfig* known = knownClient(*clientId);
    const ClientConfig& base = known ? *known : defaultBase();
    const QString appName = stringField(map, {"appName", "APP_NAME"}).value_or(QString());
    const QString appEnv = stringField(map, {"appEnv", "APP_ENV"}).value_or(QString());

    // Here the mere presence of "quoteMode" decides, whatever its value, and "QUOTE_MODE" is then
    // not looked at.
    const auto quoteIt = map.contains("quoteMode") ? map.find("quoteMode") : map.find("QUOTE_MODE");
    bool quoteMode = base.quoteMode;
    if (quoteIt != map.end()) {
        // Takes a boolean or a text, where "TRUE" in any case means true and any other text false.
        // A value of another type, such as null or a number, leaves the client's default in place.
        if (quoteIt->is_boolean())
            quoteMode = quoteIt->get<bool>();
        else if (quoteIt->is_string())
            quoteMode = fromStd(quoteIt->get<std::string>()).toLower() == QLatin1String("true");
    }

    // Unlike activeEnv, there is no fall-back here: a missing or unknown environment refuses the
    // map.
    const std::optional<AppEnv> env = appEnvFromName(appEnv);
    if (appEnv.isEmpty() || !env)
        return std::nullopt;
    const QString name = appName.isEmpty() ? base.name : appName;
    if (name.isEmpty())
        return std::nullopt;
    return std::pair{ClientConfig{*clientId, tenantId, name, quoteMode, map}, *env};
}

QStringList appConfigMismatches(const Json& map)
{
    // A map that cannot be parsed gives an empty list, the same answer as full agreement, so
    // callers cannot tell the two apart from this result.
    const auto parsed = parseFullEnv(map);
    if (!parsed)
        return {};
    QStringList mismatches;
    const QString buildId = buildClientId();
    if (parsed->first.id != buildId)
        mismatches << QStringLiteral("client: backend \"%1\", build \"%2\"").arg(parsed->first.id, buildId);
    // A build without a valid environment name is compared as development. A backend on "qa" then
    // adds: env: backend "qa", build "development".
    if (parsed->second != activeEnv())
        mismatches << QStringLiteral("env: backend \"%1\", build \"%2\"")
                          .arg(appEnvName(parsed->second), appEnvName(activeEnv()));
    return mismatches;
}

QString appVersionLabel(const QString& version, const QString& build, std::optional<int> patch)
{
    QString label = version + QStringLiteral(" (") + build + QLatin1Char(')');
    // Tests whether a patch number is given, not its value, so patch 0 is shown too. Version
    // "2.1.0", build "45" and patch 3 give "2.1.0 (45) | 3".
    if (patch)
        label += QStringLiteral(" | ") + QString::number(*patch);
    return label;
}

} // namespace ferrolyn
