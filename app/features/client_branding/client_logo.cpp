/*
 * Keeps client logos on disk and publishes the one for the current branding client. An image is
 * stored under a name derived from its ETag, beside a JSON sidecar that records the URL and ETag
 * it came from. The notifier shows a stored image at once and checks it against the server in the
 * background, or downloads when nothing matching is stored. Failures of the cache's file and
 * network work are logged and become an empty result. Work resumed after a wait first checks that
 * its owner still exists and, in the notifier, that no newer build has begun.
 */
#include "features/client_branding/client_logo.h"

#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "core/services/file_storage_assets.h"
#include "features/app_bootup/boot_state.h"
#include "features/client_branding/branding_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcClientLogo, "ferrolyn.client_logo")

namespace ferrolyn {

namespace {

QString quoted(const QString& id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed or
// short write leaves an earlier file at this path intact.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
}

// What the stored image was fetched from. Without an etag, cached() reports a miss and
// revalidate() counts the logo as changed.
struct Sidecar {
    QString url;
    std::optional<QString> etag;
};

// Throws on an unreadable or malformed sidecar.
Sidecar readSidecar(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    const auto json = tryParseJson(file.readAll());
    if (!json || !json->is_object())
        throw std::runtime_error("malformed sidecar");
    // Fields that are absent or not strings keep their defaults; only a file that is not a JSON
    // object counts as malformed.
    Sidecar sidecar;
    if (json->contains("url") && json->at("url").is_string())
        sidecar.url = fromStd(json->at("url").get<std::string>());
    if (json->contains("etag") && json->at("etag").is_string())
        sidecar.etag = fromStd(json->at("etag").get<std::string>());
    return sidecar;
}

} // namespace

ClientLogoCache::ClientLogoCache(HttpClient http, QString folder) : m_http(std::move(http)), m_folder(std::move(folder)) {}

QString ClientLogoCache::imageName(const QString& clientId, const QString& etag)
{
    // An ETag may hold quotes, slashes or other characters unfit for a file name, so the name
    // carries the first 16 hex digits of its MD5 instead. A changed ETag thereby gets a new file
    // name.
    const QByteArray digest = QCryptographicHash::hash(etag.toUtf8(), QCryptographicHash::Md5).toHex().left(16);
    return clientId + QLatin1Char('-') + QString::fromLatin1(digest) + QStringLiteral(".png");
}

bool ClientLogoCache::isImageOf(const QString& fileName, const QString& clientId)
{
    // The whole client part must match: "<id>-<16 lowercase hex>.png" (one
    // final line feed allowed, as the pattern this replaced allowed it). Checked
    // by hand so that the start does not load PCRE2's compiler for it.
    if (!fileName.startsWith(clientId))
        return false;
    QStringView rest = QStringView(fileName).mid(clientId.size());
    if (rest.endsWith(u'\n'))
        rest.chop(1);
    constexpr qsizetype kHexDigits = 16;
    // After the id exactly 21 characters must remain: the dash, 16 digits and ".png". For the id
    // "acme", the image of a client "acme-eu" leaves "-eu-", 16 digits and ".png", which is 24, so
    // it is not taken for acme's.
    if (rest.size() != 1 + kHexDigits + 4 || rest.front() != u'-' || !rest.endsWith(u".png"))
        return false;
    for (const QChar c : rest.mid(1, kHexDigits)) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

QString ClientLogoCache::sidecarPath(const QString& clientId) const
{
    return QDir(m_folder).filePath(clientId + QStringLiteral(".json"));
}

std::optional<QString> ClientLogoCache::cached(const QString& clientId, const QUrl& url) const
{
    try {
        const QString path = sidecarPath(clientId);
        if (!QFileInfo::exists(path))
            return std::nullopt;
        const Sidecar sidecar = readSidecar(path);
        // A logo stored from a different URL counts as a miss, even if its image file still
        // exists.
        if (sidecar.url != url.toString() || !sidecar.etag)
            return std::nullopt;
        const QString image = QDir(m_folder).filePath(imageName(clientId, *sidecar.etag));
        if (!QFileInfo::exists(image))
            return std::nullopt;
        return image;
    } catch (const std::exception& e) {
        qCWarning(lcClientLogo).noquote() << "[ClientLogoCache] cached(" + quoted(clientId) + ") failed:" << e.what();
        return std::nullopt;
    }
}

// Callers that ask for the same URL at the same time share one request. The first registers a
// completer and does the work; later ones await that completer and get the same result.
QCoro::Task<std::optional<QString>> ClientLogoCache::download(QString clientId, QUrl url)
{
    const QString key = url.toString();
    if (auto it = m_inFlight.find(key); it != m_inFlight.end()) {
        // The copied pointer keeps the completer alive after the first caller has taken it out of
        // the map.
        auto joined = it.value();
        co_return co_await *joined;
    }
    auto pending = std::make_shared<Completer<std::optional<QString>>>();
    m_inFlight.insert(key, pending);
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> result = co_await fetchAndStore(clientId, url);
    // The cache may have been destroyed during the wait, so alive is tested before any member is
    // touched. The entry goes before the completer fires, so a waiter that asks again starts a new
    // request instead of joining the finished one.
    if (alive && m_inFlight.value(key) == pending)
        m_inFlight.remove(key);
    pending->complete(result);
    co_return result;
}

QCoro::Task<std::optional<QString>> ClientLogoCache::fetchAndStore(QString clientId, QUrl url)
{
    const AliveGuard alive = m_lifetime.guard();
    try {
        RequestOptions options;
        options.responseType = ResponseType::Bytes;
        const HttpResponse reply = co_await m_http.get(url.toString(), options);
        // The guard is checked straight after the wait because the code below uses m_folder. An
        // empty body is not stored, so an earlier image stays in place.
        if (!alive || reply.raw.isEmpty())
            co_return std::nullopt;
        QString etag = reply.headers.value(QStringLiteral("etag"));
        // Without an ETag header the MD5 of the body takes its place, so the image name still
        // changes when the content does.
        if (!reply.headers.contains(QStringLiteral("etag")))
            etag = QString::fromLatin1(QCryptographicHash::hash(reply.raw, QCryptographicHash::Md5).toHex());
        if (!QDir().mkpath(m_folder))
            throw std::runtime_error(("cannot create " + m_folder).toStdString());
        const QString name = imageName(clientId, etag);
        const QString image = QDir(m_folder).filePath(name);
        // The order matters: image, then sidecar, then prune. If a write fails, the old sidecar
        // still names the old image, which has not been deleted yet.
        writeFile(image, reply.raw);
        writeFile(sidecarPath(clientId),
                  dumpJson(Json{{"url", toStd(url.toString())}, {"etag", toStd(etag)}}));
        prune(clientId, name);
        qCInfo(lcClientLogo).noquote() << QStringLiteral("[ClientLogoCache] stored %1 (%2 bytes, etag=%3)")
                                              .arg(quoted(clientId))
                                              .arg(reply.raw.size())
                                              .arg(etag);
        co_return image;
    } catch (...) {
        qCWarning(lcClientLogo).noquote() << "[ClientLogoCache] download(" + quoted(clientId) + ") failed:"
                                          << bootFailureText(std::current_exception());
    }
    co_return std::nullopt;
}

// Deletes this client's earlier images, leaving its sidecar, the kept image and other clients'
// files alone. A failure is only logged, since the new logo is already stored by then.
void ClientLogoCache::prune(const QString& clientId, const QString& keepName) const
{
    try {
        const QDir dir(m_folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name == keepName || !isImageOf(name, clientId))
                continue;
            if (!QFile::remove(dir.filePath(name)))
                throw std::runtime_error(("cannot delete " + name).toStdString());
        }
    } catch (const std::exception& e) {
        qCWarning(lcClientLogo).noquote() << "[ClientLogoCache] prune(" + quoted(clientId) + ") failed:" << e.what();
    }
}

// Yields a path only when a new image was stored; an unchanged logo, a failed check and a failed
// download all come back empty. The check is a HEAD request, so the image body is not transferred
// unless something differs.
QCoro::Task<std::optional<QString>> ClientLogoCache::revalidate(QString clientId, QUrl url)
{
    const QString path = sidecarPath(clientId);
    if (!QFileInfo::exists(path))
        co_return co_await download(clientId, url);
    const AliveGuard alive = m_lifetime.guard();
    bool changed = false;
    try {
        const Sidecar sidecar = readSidecar(path);
        const HttpResponse reply = co_await m_http.head(url.toString());
        // With no ETag in the reply there is nothing to compare, so the stored image is kept.
        if (!alive || !reply.headers.contains(QStringLiteral("etag")))
            co_return std::nullopt;
        const QString etag = reply.headers.value(QStringLiteral("etag"));
        if (sidecar.etag && etag == *sidecar.etag && sidecar.url == url.toString())
            co_return std::nullopt;
        qCInfo(lcClientLogo).noquote() << "[ClientLogoCache] " + quoted(clientId) + " changed, re-downloading";
        changed = true;
    } catch (...) {
        qCInfo(lcClientLogo).noquote() << "[ClientLogoCache] revalidate(" + quoted(clientId) + ") skipped:"
                                       << bootFailureText(std::current_exception());
    }
    if (!changed || !alive)
        co_return std::nullopt;
    co_return co_await download(clientId, url);
}

ClientLogoNotifier::ClientLogoNotifier(ClientLogoCache& cache, Notifier<ClientConfig>& branding)
    : m_cache(cache), m_branding(branding)
{
    // Every build takes a new generation number, which makes the results of builds still waiting
    // stale.
    m_watch = branding.listen([this](const ClientConfig&, const ClientConfig& next) {
        launchDetached(QStringLiteral("client logo"), build(next, m_generation.next()));
    });
    launchDetached(QStringLiteral("client logo"), build(branding.state(), m_generation.next()));
}

// The listener captures this, so it is detached before the members it uses are destroyed.
ClientLogoNotifier::~ClientLogoNotifier() { m_watch.reset(); }

QCoro::Task<void> ClientLogoNotifier::build(ClientConfig client, std::uint64_t generation)
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QUrl> url = clientLogoUrl(client);
    if (!url) {
        setState({false, std::nullopt});
        co_return;
    }
    if (auto stored = m_cache.cached(client.id, *url)) {
        setState({false, stored});
        launchDetached(QStringLiteral("client logo revalidation"), revalidateInBackground(client.id, *url, generation));
        co_return;
    }
    setState({true, std::nullopt});
    const std::optional<QString> downloaded = co_await m_cache.download(client.id, *url);
    // If the branding changed from client A to client B while A's logo was downloading, A's number
    // is no longer current and its late result is dropped.
    if (!alive || !m_generation.isCurrent(generation))
        co_return;
    // An empty result is published too, so a failed download also ends the state set before the
    // wait.
    setState({false, downloaded});
}

QCoro::Task<void> ClientLogoNotifier::revalidateInBackground(QString clientId, QUrl url, std::uint64_t generation)
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> fresh = co_await m_cache.revalidate(clientId, url);
    // An empty result leaves the stored logo on display. The id is compared with the live branding
    // state as well as the generation.
    if (!fresh || !alive || !m_generation.isCurrent(generation) || m_branding.state().id != clientId)
        co_return;
    setState({false, fresh});
}

const Provider<ClientLogoCache> clientLogoCacheProvider("clientLogoCache", [](Ref& ref) {
    HttpClientOptions options;
    options.scheduler = &ref.read(schedulerProvider);
    return std::make_shared<ClientLogoCache>(HttpClient(options),
                                             QDir(ref.read(appPathsProvider).supportDir()).filePath(QStringLiteral("client_logo")));
});

const Provider<ClientLogoNotifier> clientLogoProvider("clientLogo", [](Ref& ref) {
    return std::make_shared<ClientLogoNotifier>(ref.read(clientLogoCacheProvider), ref.watch(brandingClientProvider));
});

// Starts fetching the boot client's logo without waiting for it. A notifier that needs the same
// URL meanwhile joins this request through download().
void prefetchClientLogo(ProviderContainer& container)
{
    if (!AssetStorageConfig::isConfigured())
        return;
    ClientConfig own;
    own.id = kBootClientId;
    const std::optional<QUrl> url = clientLogoUrl(own);
    if (!url)
        return;
    ClientLogoCache& cache = container.read(clientLogoCacheProvider);
    // The lambda captures nothing and takes its values as parameters: parameters live in the
    // coroutine frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    launchDetached(QStringLiteral("client logo prefetch"), [](ClientLogoCache& c, QUrl u) -> QCoro::Task<void> {
        co_await c.download(kBootClientId, u);
    }(cache, *url));
}

} // namespace ferrolyn
