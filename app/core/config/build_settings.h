#pragma once

// Settings fixed for each build (base URLs, publishable keys, web origin,
// region, crash-report key, ...). They come from the build's generated values,
// and each may be replaced at run time by an environment variable of the same
// name (FERROLYN_BACKEND_URL, ...), so a build can target the dev backend.
// Every value is empty unless the build or the environment gives one.

#include <QProcessEnvironment>
#include <QString>

namespace ferrolyn {

struct BuildSettings {
    QString clientId;
    QString environment;
    QString backendUrl;
    QString backendAnonKey;
    QString sandboxBackendUrl;
    QString sandboxBackendAnonKey;
    QString webOrigin;
    QString region;
    QString updateFeedUrl;
    QString patchNotesUrl;
    QString installerSigner;
    // SHA-256 hashes of the installer signer's certificate or public key,
    // separated by "," (FERROLYN_INSTALLER_SIGNER_PINS); empty by default:
    // then the signer's name alone is checked.
    QString installerSignerPins;
    QString raygunKey;
    // Where crash reports are posted; the crash-report service's public
    // endpoint unless FERROLYN_RAYGUN_ENDPOINT says otherwise.
    QString raygunEndpoint;
    QString version;
    // The package's build number; FERROLYN_BUILD_NUMBER, empty by default.
    QString buildNumber;
    // The push-notification service's instance id (a UUID);
    // FERROLYN_BEAMS_INSTANCE_ID, empty by default.
    QString beamsInstanceId;
    // The older per-client app's install folder stems, "client=stem" pairs
    // separated by ";"; FERROLYN_LEGACY_INSTALL_FOLDERS, empty by default.
    QString legacyInstallFolders;
    // The signer the older app's "Update.exe" must carry before it is run;
    // FERROLYN_LEGACY_APP_SIGNER, empty by default (then the installer signer).
    QString legacyAppSigner;
    // Its pins, as the installer's (FERROLYN_LEGACY_APP_SIGNER_PINS); used
    // with the legacy signer, the installer's pins with the installer signer.
    QString legacyAppSignerPins;
    // The terms-of-sale pages of the net-terms tenants ZDX and Kestrom;
    // FERROLYN_ZDX_TERMS_URL and FERROLYN_KESTROM_TERMS_URL, empty by default
    // (the terms link is then inert).
    QString zdxTermsUrl;
    QString kestromTermsUrl;

    bool operator==(const BuildSettings&) const = default;

    // The values compiled into this build.
    static BuildSettings compiled();
    // `base` with every variable that `env` sets (even to empty text) applied.
    // The version is the build's own and has no override.
    static BuildSettings withOverrides(BuildSettings base, const QProcessEnvironment& env);

    // The settings in use: compiled values with this process's environment
    // applied, read once; or a test's override.
    static const BuildSettings& current();
};

// Replaces BuildSettings::current() for its lifetime (tests only).
class ScopedBuildSettingsOverride {
public:
    explicit ScopedBuildSettingsOverride(BuildSettings settings);
    ~ScopedBuildSettingsOverride();
    ScopedBuildSettingsOverride(const ScopedBuildSettingsOverride&) = delete;
    ScopedBuildSettingsOverride& operator=(const ScopedBuildSettingsOverride&) = delete;

private:
    BuildSettings m_settings;
    const BuildSettings* m_previous;
};

} // namespace ferrolyn
