#pragma once

// The installer road: reads the feed, downloads a newer installer into a
// fresh temporary folder while hashing it, accepts it only when its size,
// SHA-256 and Authenticode signer match, and starts it silently.

#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "features/app_update/models/windows_update.h"
#include "features/app_update/services/file_hold.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <map>

class QNetworkAccessManager;

namespace ferrolyn {

// Checks a file's Authenticode signature (off the UI thread).
using AuthenticodeVerifier = std::function<QCoro::Task<AuthenticodeResult>(QString path)>;
// Starts a program detached; false (with `error` filled) when it did not start.
using DetachedLauncher = std::function<bool(const QString& program, const QStringList& arguments, QString* error)>;

// The platform's signature check; empty where there is none (every platform but Windows).
AuthenticodeVerifier platformAuthenticodeVerifier();
// The AppUserModelID the runner gave this process; none off Windows.
std::optional<QString> processAppUserModelId();
// QProcess::startDetached.
bool startDetachedProcess(const QString& program, const QStringList& arguments, QString* error);

// Raised when the installer could not be started; the prompt shows it.
class InstallerStartError : public std::runtime_error {
public:
    explicit InstallerStartError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct WindowsUpdateOptions {
    // "{feedBase}/<client>/update-windows.json"; empty turns the road off.
    QString feedUrl;
    QString ownBuild;
    QString requiredSigner;
    // The signer's certificate or public key hashes (parseSignerPins); empty: the name alone.
    QStringList signerPins;
    // Where download folders are made; the system temporary folder when empty.
    QString tempRoot;
    QString installTag = QStringLiteral("app");
    AuthenticodeVerifier verifier;
    DetachedLauncher launcher = startDetachedProcess;
    // Holds the installer unchanged from its last check until it has started.
    std::function<std::shared_ptr<void>(const QString&)> holdFile = holdFileUnchanged;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    // Installer addresses must be https; only tests of the loopback server turn this off.
    bool requireHttps = true;
    int feedTimeoutMs = 6000;
    int transferTimeoutMs = 60000;
};

class WindowsUpdateService {
public:
    static inline const QStringList kInstallerArguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                                        QStringLiteral("/RESTARTAPPLICATIONS"),
                                                        QStringLiteral("/NOCANCEL")};

    explicit WindowsUpdateService(WindowsUpdateOptions options);
    virtual ~WindowsUpdateService();

    // A feed is configured and this platform can check signatures.
    virtual bool isAvailable() const;
    const WindowsUpdateOptions& options() const { return m_options; }

    // The newer build the feed offers, or none (logged).
    virtual QCoro::Task<std::optional<WindowsUpdate>> check();
    // The verified installer's path, or none; a failure leaves no folder behind.
    virtual QCoro::Task<std::optional<QString>> download(WindowsUpdate update, std::function<void(double)> progress);
    virtual bool hasGivenUp(qint64 build) const { return m_givenUp.contains(build); }
    // Removes the download folders of this install left by earlier runs (once).
    virtual QCoro::Task<void> sweepStaleDownloads();
    // Deletes the installer's folder; never fails.
    virtual void discardDownload(const QString& installerPath) const;
    // Checks the held installer again (it may sit on disk for hours: size,
    // SHA-256 and signature), starts it with its silent switches, then runs
    // `quit`. Throws InstallerStartError when it fails a check or cannot be
    // started (quit is not run; a changed file is deleted).
    QCoro::Task<void> installAndExit(QString installerPath, std::function<void()> quit);

    QString downloadPrefix() const { return downloadFolderPrefix(m_options.installTag); }

protected:
    // Records a download that passed every check (what `download` does).
    void noteVerified(const QString& path, qint64 size, const QString& sha256) { m_verified[path] = {size, sha256}; }

private:
    QCoro::Task<std::optional<QString>> downloadInto(WindowsUpdate update, std::function<void(double)> progress,
                                                     std::shared_ptr<QString> target);
    void recordFailure(qint64 build, bool permanent);
    QString tempRoot() const;
    void runSweep();

    WindowsUpdateOptions m_options;
    std::optional<HttpClient> m_http;
    std::unique_ptr<QNetworkAccessManager> m_network;
    struct Verified {
        qint64 size = 0;
        QString sha256;
    };
    std::map<QString, Verified> m_verified;
    std::map<qint64, int> m_failures;
    std::set<qint64> m_givenUp;
    bool m_swept = false;
};

} // namespace ferrolyn
