/*
 * Builds the settings in two layers, the compiled values first and then the environment variables
 * that are set. current() keeps the result for the life of the process, unless a scoped override
 * has placed a pointer to its own settings, which is looked at first on each call.
 */
#include "core/config/build_settings.h"

#include "build_settings_values.h"

namespace ferrolyn {

namespace {

// Ties a variable's name to the member it sets, so that one loop can apply the whole table. A new
// setting that may be overridden needs a row here as well as its line in compiled().
struct Field {
    const char* variable;
    QString BuildSettings::*member;
};

// The environment variable that overrides each setting.
constexpr Field kFields[] = {
    {"FERROLYN_CLIENT_ID", &BuildSettings::clientId},
    {"FERROLYN_ENVIRONMENT", &BuildSettings::environment},
    {"FERROLYN_BACKEND_URL", &BuildSettings::backendUrl},
    {"FERROLYN_BACKEND_ANON_KEY", &BuildSettings::backendAnonKey},
    {"FERROLYN_SANDBOX_BACKEND_URL", &BuildSettings::sandboxBackendUrl},
    {"FERROLYN_SANDBOX_BACKEND_ANON_KEY", &BuildSettings::sandboxBackendAnonKey},
    {"FERROLYN_WEB_ORIGIN", &BuildSettings::webOrigin},
    {"FERROLYN_REGION", &BuildSettings::region},
    {"FERROLYN_UPDATE_FEED_URL", &BuildSettings::updateFeedUrl},
    {"FERROLYN_PATCH_NOTES_URL", &BuildSettings::patchNotesUrl},
    {"FERROLYN_INSTALLER_SIGNER", &BuildSettings::installerSigner},
    {"FERROLYN_INSTALLER_SIGNER_PINS", &BuildSettings::installerSignerPins},
    {"FERROLYN_RAYGUN_KEY", &BuildSettings::raygunKey},
    {"FERROLYN_RAYGUN_ENDPOINT", &BuildSettings::raygunEndpoint},
    {"FERROLYN_BUILD_NUMBER", &BuildSettings::buildNumber},
    {"FERROLYN_BEAMS_INSTANCE_ID", &BuildSettings::beamsInstanceId},
    {"FERROLYN_LEGACY_INSTALL_FOLDERS", &BuildSettings::legacyInstallFolders},
    {"FERROLYN_LEGACY_APP_SIGNER", &BuildSettings::legacyAppSigner},
    {"FERROLYN_LEGACY_APP_SIGNER_PINS", &BuildSettings::legacyAppSignerPins},
    {"FERROLYN_ZDX_TERMS_URL", &BuildSettings::zdxTermsUrl},
    {"FERROLYN_KESTROM_TERMS_URL", &BuildSettings::kestromTermsUrl},
};

// Returns the pointer by reference, so that callers can both read and replace it. Null means that
// no override is in force.
const BuildSettings*& overridden()
{
    static const BuildSettings* value = nullptr;
    return value;
}

} // namespace

BuildSettings BuildSettings::compiled()
{
    namespace v = build_values;
    // Each value is converted from UTF-8 into a string of its own. The version is filled here too
    // but has no row in kFields, so the environment cannot change it.
    BuildSettings s;
    s.clientId = QString::fromUtf8(v::client_id);
    s.environment = QString::fromUtf8(v::environment);
    s.backendUrl = QString::fromUtf8(v::backend_url);
    s.backendAnonKey = QString::fromUtf8(v::backend_anon_key);
    s.sandboxBackendUrl = QString::fromUtf8(v::sandbox_backend_url);
    s.sandboxBackendAnonKey = QString::fromUtf8(v::sandbox_backend_anon_key);
    s.webOrigin = QString::fromUtf8(v::web_origin);
    s.region = QString::fromUtf8(v::region);
    s.updateFeedUrl = QString::fromUtf8(v::update_feed_url);
    s.patchNotesUrl = QString::fromUtf8(v::patch_notes_url);
    s.installerSigner = QString::fromUtf8(v::installer_signer);
    s.installerSignerPins = QString::fromUtf8(v::installer_signer_pins);
    s.raygunKey = QString::fromUtf8(v::raygun_key);
    s.raygunEndpoint = QString::fromUtf8(v::raygun_endpoint);
    s.buildNumber = QString::fromUtf8(v::build_number);
    s.beamsInstanceId = QString::fromUtf8(v::beams_instance_id);
    s.legacyInstallFolders = QString::fromUtf8(v::legacy_install_folders);
    s.legacyAppSigner = QString::fromUtf8(v::legacy_app_signer);
    s.legacyAppSignerPins = QString::fromUtf8(v::legacy_app_signer_pins);
    s.zdxTermsUrl = QString::fromUtf8(v::zdx_terms_url);
    s.kestromTermsUrl = QString::fromUtf8(v::kestrom_terms_url);
    s.version = QString::fromUtf8(v::version);
    return s;
}

BuildSettings BuildSettings::withOverrides(BuildSettings base, const QProcessEnvironment& env)
{
    for (const Field& field : kFields) {
        const QString name = QString::fromLatin1(field.variable);
        // Tests for presence, not for content: a variable set to empty text clears the compiled
        // value, while one that is not set leaves it alone. The value is trimmed, so
        // FERROLYN_REGION=" eu " gives "eu".
        if (env.contains(name))
            base.*field.member = env.value(name).trimmed();
    }
    return base;
}

const BuildSettings& BuildSettings::current()
{
    // Checked before the static below, so an override works whether or not the real settings have
    // been read. The returned reference is then valid only as long as the override object.
    if (const BuildSettings* test = overridden())
        return *test;
    // Built on the first call that gets here; later changes to the environment are not seen.
    static const BuildSettings settings = withOverrides(compiled(), QProcessEnvironment::systemEnvironment());
    return settings;
}

ScopedBuildSettingsOverride::ScopedBuildSettingsOverride(BuildSettings settings)
    : m_settings(std::move(settings)), m_previous(overridden())
{
    // The slot points into this object, which therefore has to stay where it is until its
    // destructor runs.
    overridden() = &m_settings;
}

ScopedBuildSettingsOverride::~ScopedBuildSettingsOverride()
{
    // Puts back what was there before. With B nested in A, the end of B brings A back and the end
    // of A brings back null.
    overridden() = m_previous;
}

} // namespace ferrolyn
