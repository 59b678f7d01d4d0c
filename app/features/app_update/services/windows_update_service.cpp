/*
 * Looks for a newer build in the feed, downloads its installer and starts it. check compares build
 * numbers, and download sweeps old folders once before downloadInto streams the file and tests its
 * size, digest and signature. A path that passes is recorded in m_verified, and installAndExit
 * refuses a path without such a record, so a download has to come first. Failures are counted per
 * build, and a build in m_givenUp is not downloaded again by the same service object.
 */
#include "features/app_update/services/windows_update_service.h"

#include "core/async/async.h"
#include "core/encryption/crypto_errors.h"
#include "core/encryption/openssl_api.h"
#include "core/logging/logging.h"
#include "core/services/raygun_service.h"
#include "features/app_update/app_update_log.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>


#include <algorithm>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "ferrolyn_win32/authenticode.h"
#include "ferrolyn_win32/taskbar_integration.h"
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#endif

namespace ferrolyn {

namespace {

// The outcome of one transfer. The kind starts as failed, so a result nobody filled in reads as a
// failure. The status is set for an HTTP error, the digest only for done, and the error text only
// for failed.
struct TransferResult {
    enum class Kind { done, status, tooLarge, failed };
    Kind kind = Kind::failed;
    int status = 0;
    qint64 received = 0;
    QString digestHex;
    QString error;
};

// Streams one GET into `target` and a SHA-256 digest; more than `maxBytes`
// aborts at once. `timeoutMs` bounds the wait for the head and between chunks.
QCoro::Task<TransferResult> streamToFile(QNetworkAccessManager& network, QUrl url, QString target, qint64 maxBytes,
                                         Scheduler& scheduler, int timeoutMs, std::function<void(qint64)> onBytes)
{
    // Shared by the callbacks below through a shared_ptr, so the file, digest and result stay
    // alive as long as a callback of the reply or the timer still refers to them.
    struct State {
        Completer<TransferResult> done;
        TransferResult result;
        bool settled = false; // result.kind chosen before the reply finished
        TimerHandle idle;
        QFile file;
        std::unique_ptr<EVP_MD_CTX, DigestCtxFree> digest{openssl().EVP_MD_CTX_new()};
    };
    auto st = std::make_shared<State>();
    st->file.setFileName(target);
    if (!st->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + target.toStdString() + ": " + st->file.errorString().toStdString());
    // Both setup failures throw before the request is sent, so there is no reply to abort or
    // delete on these paths.
    if (!st->digest || openssl().EVP_DigestInit_ex(st->digest.get(), openssl().EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 unavailable");

    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http. The caller checks the scheme of the
    // first address only, so this policy carries that rule through the redirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network.get(request);

    // Ends the transfer early with a chosen outcome. The first call wins and later ones do
    // nothing. It does not complete the awaited result itself: the abort makes the reply emit
    // finished, and that handler closes the file and completes.
    auto settle = [st, reply](TransferResult::Kind kind, QString error) {
        if (st->settled)
            return;
        // Must be set before the abort, which emits finished from inside the call. Otherwise that
        // handler would take the abort for a network error and replace the chosen kind with
        // failed.
        st->settled = true;
        st->result.kind = kind;
        st->result.error = std::move(error);
        if (reply)
            reply->abort();
    };
    // Starts the idle wait again after each batch of data. The limit is therefore on silence, not
    // on the total time: with 60000 ms, a slow download may take many minutes as long as data
    // keeps arriving.
    auto arm = [st, &scheduler, timeoutMs, settle] {
        if (st->settled)
            return;
        st->idle = scheduler.callLater(timeoutMs, [settle] { settle(TransferResult::Kind::failed, QStringLiteral("timed out")); });
    };
    // Moves whatever the reply has buffered into the file and the digest. It may run with nothing
    // to read, and does nothing once an outcome has been chosen.
    auto drain = [st, reply, maxBytes, onBytes, settle] {
        if (!reply || st->settled)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error is settled before the body is read, so the text of an error page never
        // reaches the file or the digest.
        if (status.isValid() && status.toInt() >= 400) {
            st->result.status = status.toInt();
            settle(TransferResult::Kind::status, QString());
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        st->result.received += chunk.size();
        // Tested before the write, so the file never grows past the limit. With a limit of 1000, a
        // total of 1000 is accepted, while a chunk that brings it to 1001 ends the transfer
        // unwritten.
        if (st->result.received > maxBytes) {
            settle(TransferResult::Kind::tooLarge, QString());
            return;
        }
        if (st->file.write(chunk) != chunk.size()) {
            settle(TransferResult::Kind::failed, QStringLiteral("write failed: ") + st->file.errorString());
            return;
        }
        openssl().EVP_DigestUpdate(st->digest.get(), chunk.constData(), static_cast<size_t>(chunk.size()));
        if (onBytes)
            onBytes(st->result.received);
    };

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [drain, arm] {
        drain();
        arm();
    });
    // Runs for a normal end and for an abort. It drains first, because the last bytes may still be
    // buffered and the digest must include them before it is finalised.
    QObject::connect(reply, &QNetworkReply::finished, reply, [st, reply, drain] {
        drain();
        st->idle.cancel();
        if (!st->settled) {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Qt also reports an HTTP error status as a reply error. A 404 has to fall through to
            // the status branch, while a connection lost after a 200 head counts as failed.
            if (reply->error() != QNetworkReply::NoError && !(status.isValid() && status.toInt() >= 400)) {
                st->result.kind = TransferResult::Kind::failed;
                st->result.error = reply->errorString();
            } else if (status.isValid() && status.toInt() >= 400) {
                st->result.kind = TransferResult::Kind::status;
                st->result.status = status.toInt();
            } else {
                // Done means only that the reply ended without an error. A body that is too short
                // also gets here, so the caller still has to compare the byte count.
                unsigned char md[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                openssl().EVP_DigestFinal_ex(st->digest.get(), md, &length);
                st->result.kind = TransferResult::Kind::done;
                st->result.digestHex = QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(length)).toHex());
            }
        }
        // The file is closed before the result is completed, because the waiting coroutine goes on
        // to have the file's signature checked or its folder deleted.
        st->file.close();
        reply->deleteLater();
        st->done.complete(st->result);
    });
    // The first wait starts here, before any data, so a server that never answers also times out.
    arm();

    TransferResult result = co_await st->done;
    co_return result;
}

// The file's SHA-256 in lower-case hexadecimal, read in chunks; empty when it cannot be read.
QString fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    std::unique_ptr<EVP_MD_CTX, DigestCtxFree> digest;
    try {
        digest.reset(openssl().EVP_MD_CTX_new());
    } catch (const CryptoError&) {
        return QString(); // no crypto module: no digest either
    }
    if (!digest || openssl().EVP_DigestInit_ex(digest.get(), openssl().EVP_sha256(), nullptr) != 1)
        return QString();
    QByteArray chunk;
    // An empty chunk ends the loop both at the end of the file and on a read error. The error test
    // after it keeps the digest of a partly read file from being returned.
    while (!(chunk = file.read(1 << 20)).isEmpty())
        openssl().EVP_DigestUpdate(digest.get(), chunk.constData(), static_cast<size_t>(chunk.size()));
    if (file.error() != QFileDevice::NoError)
        return QString();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    openssl().EVP_DigestFinal_ex(digest.get(), md, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(length)).toHex());
}

} // namespace

// The returned coroutine runs the native check on a thread pool thread and awaits it, so the
// calling thread is not blocked. The probe takes a cacheOnly flag that selects the revocation
// source, and verifyWithRevocationFallback decides how to call it. Off Windows the function object
// is empty, which makes isAvailable false.
AuthenticodeVerifier platformAuthenticodeVerifier()
{
#ifdef Q_OS_WIN
    return [](QString path) -> QCoro::Task<AuthenticodeResult> {
        auto check = [path] {
            const AuthenticodeProbe probe = [](const QString& file, bool cacheOnly) {
                const win32::AuthenticodeCheck native =
                    win32::VerifyAuthenticode(QDir::toNativeSeparators(file).toStdWString(),
                                              cacheOnly ? win32::RevocationSource::cacheOnly : win32::RevocationSource::online);
                AuthenticodeResult result;
                result.status = native.status;
                // The signer and both hashes are optional in the native result. A missing one
                // leaves the field at its default instead of failing the probe.
                if (native.signer)
                    result.signer = QString::fromStdWString(*native.signer);
                if (native.certificateSha256)
                    result.certificateSha256 = QString::fromStdString(*native.certificateSha256);
                if (native.publicKeySha256)
                    result.publicKeySha256 = QString::fromStdString(*native.publicKeySha256);
                return result;
            };
            return verifyWithRevocationFallback(probe, path);
        };
        const AuthenticodeResult result = co_await QtConcurrent::run(check);
        co_return result;
    };
#else
    return {};
#endif
}

std::optional<QString> processAppUserModelId()
{
#ifdef Q_OS_WIN
    if (const std::optional<std::wstring> id = win32::ProcessAppUserModelId())
        return QString::fromStdWString(*id);
#endif
    return std::nullopt;
}

// The error text is written only on failure, and only when the caller passed a place for it.
bool startDetachedProcess(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

WindowsUpdateService::WindowsUpdateService(WindowsUpdateOptions options) : m_options(std::move(options)) {}

WindowsUpdateService::~WindowsUpdateService() = default;

bool WindowsUpdateService::isAvailable() const
{
    return !m_options.feedUrl.isEmpty() && static_cast<bool>(m_options.verifier);
}

QString WindowsUpdateService::tempRoot() const
{
    return m_options.tempRoot.isEmpty() ? QDir::tempPath() : m_options.tempRoot;
}

QCoro::Task<std::optional<WindowsUpdate>> WindowsUpdateService::check()
{
    const QString feedUrl = m_options.feedUrl;
    try {
        // The client is made on the first check and kept for later ones.
        if (!m_http) {
            HttpClientOptions http;
            http.scheduler = m_options.scheduler;
            m_http.emplace(http);
        }
        RequestOptions request;
        const qint64 nowMs = m_options.clock ? m_options.clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
        // The current time makes the address differ between checks, so a cache that goes by the
        // full address does not answer with an older feed.
        request.query.append({QStringLiteral("cb"), QString::number(nowMs)});
        request.receiveTimeoutMs = m_options.feedTimeoutMs;
        request.responseType = ResponseType::Bytes;
        HttpResponse response;
        try {
            response = co_await m_http->get(feedUrl, request);
        } catch (const HttpFailure& failure) {
            // A failure that carries a response goes on to the status test below. One without a
            // response, such as a lost connection, is rethrown to the outer handler, which logs it
            // and returns none.
            if (!failure.response)
                throw;
            response = *failure.response;
        }
        if (response.statusCode >= 400) {
            qCInfo(lcAppUpdate).noquote() << "[win-update]" << response.statusCode << "for" << feedUrl;
            co_return std::nullopt;
        }
        const std::optional<WindowsUpdate> update = WindowsUpdate::tryParse(response.raw);
        if (!update) {
            qCInfo(lcAppUpdate).noquote() << "[win-update] feed malformed";
            co_return std::nullopt;
        }
        const std::optional<qint64> own = parseBuildNumber(m_options.ownBuild);
        if (!own) {
            qCInfo(lcAppUpdate).noquote() << "[win-update] cannot read own build number";
            co_return std::nullopt;
        }
        // Only a strictly higher build counts. With own build 120, a feed build of 121 is
        // returned, while 120 or 119 gives none.
        if (*own < update->build) {
            qCInfo(lcAppUpdate).noquote() << QStringLiteral("[win-update] %1 -> %2 available").arg(*own).arg(update->build);
            co_return update;
        }
        qCInfo(lcAppUpdate).noquote() << QStringLiteral("[win-update] up to date (%1 >= %2)").arg(*own).arg(update->build);
        co_return std::nullopt;
    } catch (...) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] check failed:" << describeException(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> WindowsUpdateService::download(WindowsUpdate update,
                                                                   std::function<void(double)> progress)
{
    // Tested before any folder or request is made, so a build that was given up costs nothing
    // more.
    if (hasGivenUp(update.build))
        co_return std::nullopt;
    co_await sweepStaleDownloads();
    // downloadInto writes the installer path here as soon as its folder exists. After an exception
    // this is how the folder can still be found and deleted; it stays empty if the failure came
    // earlier.
    auto target = std::make_shared<QString>();
    std::optional<QString> result;
    bool failed = false;
    QString failure;
    try {
        result = co_await downloadInto(update, std::move(progress), target);
    } catch (...) {
        failed = true;
        failure = describeException(std::current_exception());
    }
    if (failed) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] download failed:" << failure;
        // Only exceptions are counted here. The rejections inside downloadInto record their own
        // failure and return none, so one attempt is never counted twice. A new exit there has to
        // do one or the other.
        recordFailure(update.build, false);
        if (!target->isEmpty())
            discardDownload(*target);
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> WindowsUpdateService::downloadInto(WindowsUpdate update,
                                                                       std::function<void(double)> progress,
                                                                       std::shared_ptr<QString> target)
{
    const QUrl url(update.url);
    if (!url.isValid() || (m_options.requireHttps && url.scheme() != QLatin1String("https")))
        throw std::runtime_error("the installer address is not https");
    if (!m_options.verifier)
        throw std::runtime_error("no signature check on this platform");

    QTemporaryDir folder(QDir(tempRoot()).filePath(downloadPrefix() + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw std::runtime_error("cannot create a download folder: " + folder.errorString().toStdString());
    // The folder must outlive this function, since the installer waits in it for installAndExit.
    // From here on each failing path has to delete it through discardDownload.
    folder.setAutoRemove(false);
    *target = QDir(folder.path()).filePath(QStringLiteral("setup.exe"));

    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    Scheduler& scheduler = m_options.scheduler ? *m_options.scheduler : Scheduler::system();
    const qint64 expected = update.size;
    // Reports a fraction from 0 to 1, for example 0.25 after 250 of 1000 bytes. The size test
    // avoids a division by zero.
    auto onBytes = [progress, expected](qint64 received) {
        if (progress && expected >= 1)
            progress(std::clamp(static_cast<double>(received) / static_cast<double>(expected), 0.0, 1.0));
    };
    // The size named in the feed is also the transfer's upper limit, so a longer body is cut off
    // instead of filling the disk.
    const TransferResult transfer =
        co_await streamToFile(*m_network, url, *target, expected, scheduler, m_options.transferTimeoutMs, onBytes);

    switch (transfer.kind) {
    case TransferResult::Kind::status:
        qCInfo(lcAppUpdate).noquote() << "[win-update] download" << transfer.status;
        recordFailure(update.build, false);
        discardDownload(*target);
        co_return std::nullopt;
    case TransferResult::Kind::tooLarge:
        qCInfo(lcAppUpdate).noquote() << QStringLiteral("[win-update] size mismatch: more than %1 bytes").arg(expected);
        recordFailure(update.build, false);
        discardDownload(*target);
        co_return std::nullopt;
    case TransferResult::Kind::failed:
        throw std::runtime_error(transfer.error.toStdString());
    case TransferResult::Kind::done:
        break;
    }
    // Too many bytes were caught during the transfer, so this catches a body that ended short.
    if (transfer.received != expected) {
        qCInfo(lcAppUpdate).noquote() << QStringLiteral("[win-update] size mismatch: %1 != %2").arg(transfer.received).arg(expected);
        recordFailure(update.build, false);
        discardDownload(*target);
        co_return std::nullopt;
    }
    // An exact, case-sensitive comparison with lower-case hexadecimal, so the expected digest has
    // to be in lower case by this point.
    if (transfer.digestHex != update.sha256) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] sha256 mismatch";
        recordFailure(update.build, false);
        discardDownload(*target);
        co_return std::nullopt;
    }
    const QString path = *target;
    // The signature comes last because it needs the complete file, and the size and digest tests
    // have already turned away a damaged one.
    const AuthenticodeResult signature = co_await m_options.verifier(path);
    if (signature.isSignedBy(m_options.requiredSigner, m_options.signerPins)) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] downloaded and verified" << path;
        // Without this record installAndExit would refuse the path.
        noteVerified(path, update.size, update.sha256);
        co_return path;
    }
    qCWarning(lcAppUpdate).noquote() << "[win-update] signature rejected:" << signature.text();
    // Permanent: a rejected signature gives up on the build at once, without the second try that
    // other failures get.
    recordFailure(update.build, true);
    Json custom = Json::object();
    custom["signature"] = signature.text();
    custom["build"] = update.build;
    custom["url"] = update.url;
    RaygunService::dispatchError(std::logic_error("Windows update installer signature rejected"),
                                 {QStringLiteral("win-update"), QStringLiteral("signature")}, custom);
    discardDownload(path);
    co_return std::nullopt;
}

// The first ordinary failure of a build leaves one more try, and the second adds it to m_givenUp.
// The counts live in memory and belong to this object.
void WindowsUpdateService::recordFailure(qint64 build, bool permanent)
{
    const int count = ++m_failures[build];
    if (permanent || count > 1) {
        m_givenUp.insert(build);
        qCInfo(lcAppUpdate).noquote() << "[win-update] giving up on build" << build << "for this session";
    }
}

// Deletes the whole folder around the installer, not just the file. The prefix test is what keeps
// a path from elsewhere from having its parent folder removed.
void WindowsUpdateService::discardDownload(const QString& installerPath) const
{
    const QFileInfo file(installerPath);
    const QString folder = file.absolutePath();
    // Only ever a download folder of this install.
    if (!QFileInfo(folder).fileName().startsWith(downloadPrefix()))
        return;
    QDir(folder).removeRecursively();
}

QCoro::Task<void> WindowsUpdateService::sweepStaleDownloads()
{
    if (!m_swept) {
        // download sweeps before it makes its own folder, and the flag allows a single sweep, so a
        // later download cannot remove an installer that is still waiting to be started. A sweep
        // that fails is not repeated.
        m_swept = true;
        runSweep();
    }
    co_return;
}

// Every exception ends here in the log, so leftovers that cannot be listed or removed do not stop
// the download that follows.
void WindowsUpdateService::runSweep()
{
    try {
        QDir root(tempRoot());
        const QFileInfoList entries =
            root.entryInfoList({downloadPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        int removed = 0;
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink()) {
                // Never follow a link out of the temporary folder: remove the link only.
                if (QFile::remove(entry.filePath()))
                    ++removed;
                continue;
            }
            if (QDir(entry.filePath()).removeRecursively())
                ++removed;
            else
                qCInfo(lcAppUpdate).noquote() << "[win-update] could not remove" << entry.fileName() + QStringLiteral(": not deleted");
        }
        if (removed > 0)
            qCInfo(lcAppUpdate).noquote() << "[win-update] removed" << removed << "old download(s)";
    } catch (...) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] sweep failed:" << describeException(std::current_exception());
    }
}

QCoro::Task<void> WindowsUpdateService::installAndExit(QString installerPath, std::function<void()> quit)
{
    // Taken before the checks and kept to the end of the coroutine, so that it covers the checks,
    // the wait for the signature and the start. Without a hold the installer is refused.
    const std::shared_ptr<void> hold = m_options.holdFile ? m_options.holdFile(installerPath) : nullptr;
    const auto verified = m_verified.find(installerPath);
    // The order matters: the record must be found before its size and digest are read, and the
    // size is compared before the whole file is hashed. An unreadable file gives an empty digest,
    // which does not match a recorded one. The iterator is not used after the await below, where
    // the map may have changed.
    bool intact = hold && verified != m_verified.end() && QFileInfo(installerPath).isFile() &&
                  QFileInfo(installerPath).size() == verified->second.size &&
                  fileSha256(installerPath) == verified->second.sha256 && m_options.verifier;
    if (intact) {
        const AuthenticodeResult signature = co_await m_options.verifier(installerPath);
        intact = signature.isSignedBy(m_options.requiredSigner, m_options.signerPins);
    }
    if (!intact) {
        qCWarning(lcAppUpdate).noquote() << "[win-update] held installer changed or missing; not started:" << installerPath;
        // With the record gone, another call with this path is refused until a new download passes
        // its checks.
        m_verified.erase(installerPath);
        discardDownload(installerPath);
        throw InstallerStartError(QStringLiteral("the downloaded installer failed its checks"));
    }
    QString error;
    // A failed start keeps both the record and the file, so the same path can be tried again
    // without a new download.
    if (!m_options.launcher || !m_options.launcher(installerPath, kInstallerArguments, &error)) {
        qCWarning(lcAppUpdate).noquote() << "[win-update] installer did not start:" << error;
        throw InstallerStartError(error.isEmpty() ? QStringLiteral("the installer did not start") : error);
    }
    // Reached only after the launcher reported success, so the app keeps running when the
    // installer did not start.
    if (quit)
        quit();
}

} // namespace ferrolyn
