/*
 * Gets a user from the list of terms entries to a recorded acceptance or a logout. A load reads
 * the reference list, picks the entry for the user type and fetches that entry's document;
 * TncContentLoader wraps this in retries and publishes the outcome as its state. Parsing failures
 * are thrown as TncProgramError, which the loader takes as final, while other exceptions lead to
 * another attempt. The coroutines that touch notifiers or the container after an await check first
 * that these still exist.
 */
#include "features/onboarding/tnc_service.h"

#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/supabase/supabase_http.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace tnc_service_detail {

// Missing and null both give an empty string. Any other non-text value throws, and since
// parseTncReferenceEntries does not catch it, one bad field rejects the whole list.
QString entryText(const Json& item, const char* key)
{
    const auto it = item.find(key);
    if (it == item.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw TncProgramError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return fromStd(it->get<std::string>());
}

int entryId(const Json& item)
{
    const auto it = item.find("id");
    if (it == item.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw TncProgramError(QStringLiteral("\"id\" is not a number"));
    // A fraction is cut off, so 7.9 gives 7. A missing or null id has already returned 0 above.
    return int(std::trunc(it->get<double>()));
}

} // namespace tnc_service_detail

QList<TncReferenceEntry> parseTncReferenceEntries(const Json& body)
{
    QList<TncReferenceEntry> entries;
    if (body.is_null())
        return entries;
    if (!body.is_array())
        throw TncProgramError(QStringLiteral("the terms list is not a list"));
    for (const Json& item : body) {
        if (!item.is_object())
            continue;
        TncReferenceEntry entry;
        entry.id = tnc_service_detail::entryId(item);
        entry.version = tnc_service_detail::entryText(item, "terms_conditions_version");
        entry.userType = tnc_service_detail::entryText(item, "type");
        entry.documentUrl = tnc_service_detail::entryText(item, "document_url");
        entry.pdfUrl = tnc_service_detail::entryText(item, "tnc_pdf_url");
        entries.push_back(entry);
    }
    return entries;
}

TncReferenceEntry pickTncEntry(const QList<TncReferenceEntry>& entries, const QString& userType)
{
    for (const TncReferenceEntry& entry : entries)
        if (entry.userType == userType)
            return entry;
    throw TncProgramError(QStringLiteral("No terms & conditions found for \"%1\"").arg(userType));
}

// For example, "/terms.html?lang=en#top" with epochMs 1000 becomes "/terms.html?ver=1000#top". The
// changing number gives each fetch time its own URL, so a cached copy of an earlier one does not
// match.
QString tncDocumentRequestUrl(const QString& url, qint64 epochMs)
{
    QUrl parsed(url);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ver"), QString::number(epochMs));
    parsed.setQuery(query);
    return parsed.toString();
}

QString decodeTncDocument(const QByteArray& body, const QByteArray& contentType)
{
    // Lowercasing first lets "Charset=" match as well. From text/html; charset="UTF-8" the loop
    // gets utf-8: it trims the part, skips the 8 characters of "charset=" and removes the quotes.
    const QByteArray lower = contentType.toLower();
    QByteArray charset;
    for (const QByteArray& part : lower.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (charset.isEmpty())
        return lower.contains("application/json") ? QString::fromUtf8(body) : QString::fromLatin1(body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    return decoder.decode(body);
}

SupabaseHttpTransport& tncDocumentTransport()
{
    // One transport is created on first use and shared by later fetches, so the returned reference
    // stays valid after the call.
    static NetworkSupabaseTransport plain(nullptr, /*followSafeRedirects=*/true);
    return plain;
}

QCoro::Task<QString> fetchTncDocument(SupabaseHttpTransport& transport, const Clock& clock, QString url)
{
    SupabaseHttpRequest request;
    request.method = "GET";
    // The clock is read before the first await. The error below names the URL as passed in,
    // without the added "ver" value.
    request.url = QUrl(tncDocumentRequestUrl(url, clock.now().toMSecsSinceEpoch()));
    const SupabaseHttpResponse response = co_await transport.send(std::move(request));
    if (response.status != 200)
        throw TncDocumentError(
            QStringLiteral("Failed to load terms document (%1): HTTP %2").arg(url).arg(response.status));
    co_return decodeTncDocument(response.body, response.header("content-type").value_or(QByteArray()));
}

QCoro::Task<QList<TncReferenceEntry>> TncService::loadTncReferenceData() const
{
    // The copy lives in the coroutine frame, so the request does not need this service object to
    // exist while it is awaited.
    const ApiClient client = m_client;
    const QString path = QStringLiteral("/reference-data/terms-conditions");
    const HttpResponse reply = co_await client.transport.get(path);
    co_return parseTncReferenceEntries(reply.data);
}

QCoro::Task<QString> TncService::fetchTermsDocument(QString url) const
{
    co_return co_await fetchTncDocument(tncDocumentTransport(), Clock::system(), url);
}

QCoro::Task<void> TncService::saveTermsCondition(int id, QString version) const
{
    const ApiClient client = m_client;
    Json map = Json::object();
    map["terms_condition_id"] = id;
    map["terms_conditions_version"] = toStd(version);
    const QString path = QStringLiteral("/user/terms-conditions");
    const HttpBody body = std::move(map);
    const HttpResponse reply = co_await client.transport.post(path, body);
    // A reply that is not an object, or has no "error_message" or a null one, counts as accepted.
    // Any other value is a refusal, even one that is not text; that case gets the fixed message.
    if (reply.data.is_object()) {
        const auto it = reply.data.find("error_message");
        if (it != reply.data.end() && !it->is_null())
            throw BusinessFailureException(it->is_string() ? fromStd(it->get<std::string>())
                                                           : QStringLiteral("The acceptance was not recorded."));
    }
}

// The result tells three endings apart: accepted, refused with a message, or neither. The last
// covers a missing container, no logged-in user and any other failure, which is just logged.
QCoro::Task<TncAgreeResult> TncAgreeNotifier::agree(TncReferenceEntry entry)
{
    TncAgreeResult result;
    if (!m_container)
        co_return result;
    ProviderContainer& container = *m_container;
    if (!container.read(currentUserProvider).state())
        co_return result;
    // The guard is taken before the await, because this notifier may be destroyed while the
    // request runs; after that no member may be touched.
    const AliveGuard alive(this);
    setState(true);
    GlobalLoaderNotifier& loader = container.read(globalLoaderProvider);
    loader.show();
    const TncService service = container.read(tncServiceProvider);
    try {
        co_await service.saveTermsCondition(entry.id, entry.version);
        result.accepted = true;
    } catch (const BusinessFailureException& refused) {
        result.refusal = refused.message();
    } catch (...) {
        qCWarning(lcApp).noquote() << "[Tnc] acceptance failed: " + describeException(std::current_exception());
    }
    if (!alive)
        co_return result;
    // The container is tested again after the await, as it can go away separately from this
    // notifier. Just an accepted version is passed on to the login state.
    if (result.accepted && m_container)
        m_container->read(loginAuthProvider).setAcceptedTncVersion(entry.version);
    if (m_container)
        m_container->read(globalLoaderProvider).hide();
    setState(false);
    co_return result;
}

QString tncDestinationAfterAcceptance(const PostLoginUser& user)
{
    // This test comes before the role, so a seller at level 1 goes to "/change-password" and a
    // seller at level 2 to "/preview-order".
    if (user.isMigratedToPassword <= 1)
        return QStringLiteral("/change-password");
    return user.isSeller() ? QStringLiteral("/preview-order") : QStringLiteral("/home");
}

// A failure to record the logout is logged and does not stop the logout itself. The container is
// watched through a QPointer because it may be destroyed while the record is being sent.
QCoro::Task<void> declineTnc(ProviderContainer& container)
{
    QPointer<ProviderContainer> guarded(&container);
    LoginAuthNotifier& auth = container.read(loginAuthProvider);
    try {
        co_await auth.recordLogout();
    } catch (...) {
        qCWarning(lcApp).noquote() << "[Tnc] logout record failed: " + describeException(std::current_exception());
    }
    if (!guarded)
        co_return;
    co_await guarded->read(loginAuthProvider).forceLogout();
    authGo(QStringLiteral("/login"));
}

TncContentLoader::TncContentLoader(ProviderContainer& container, Load load)
    : Notifier<TncLoadState>(TncLoadState{}), m_container(&container), m_load(std::move(load))
{
}

void TncContentLoader::start()
{
    setState(TncLoadState{});
    launchDetached(QStringLiteral("terms load"), run(false));
}

// The failure is kept on screen just when there is one; from any other state the reload starts by
// showing loading.
void TncContentLoader::retry()
{
    launchDetached(QStringLiteral("terms reload"), run(state().status == TncLoadStatus::failed));
}

QCoro::Task<void> TncContentLoader::run(bool keepFailure)
{
    // Taking a new generation makes earlier runs stale. They notice it at their next check after
    // an await and end without publishing a state.
    const std::uint64_t generation = m_generation.next();
    const AliveGuard alive = m_lifetime.guard();
    if (!keepFailure)
        setState(TncLoadState{});
    // Up to 11 loads are made: the first and 10 retries. The waits are 200, 400, 800, 1600 and
    // 3200 ms, then 6400 ms five times, 38.2 seconds in total.
    qint64 wait = kFirstRetryMs;
    for (int attempt = 0;; ++attempt) {
        if (!m_container)
            co_return;
        Scheduler& scheduler = m_container->read(schedulerProvider);
        // One turn of the event loop before the loader goes up.
        co_await scheduler.sleep(0);
        // The lifetime test must come first: the other two read members, which are gone if the
        // loader is.
        if (!alive || !m_generation.isCurrent(generation) || !m_container)
            co_return;
        m_container->read(globalLoaderProvider).show();
        // The loader may be gone when the load ends; the container is held apart to hide the spinner.
        const QPointer<ProviderContainer> container = m_container;
        std::optional<TncContent> content;
        QString error;
        bool programError = false;
        try {
            content = co_await m_load();
        } catch (const TncProgramError& e) {
            error = QString::fromStdString(e.what());
            programError = true;
        } catch (...) {
            error = describeException(std::current_exception());
        }
        // Hiding comes before the stale check, so a run that was replaced or outlived its loader
        // still takes back the show() it made.
        if (container)
            container->read(globalLoaderProvider).hide();
        if (!alive || !m_generation.isCurrent(generation))
            co_return;
        if (content) {
            setState(TncLoadState{TncLoadStatus::loaded, std::move(content), QString()});
            co_return;
        }
        // `attempt` counts from 0, so the last allowed load has attempt 10. A program error ends
        // the run at once, since asking again would give the same answer.
        if (programError || attempt >= kMaxRetries) {
            setState(TncLoadState{TncLoadStatus::failed, std::nullopt, error});
            co_return;
        }
        if (!keepFailure)
            setState(TncLoadState{});
        if (!m_container)
            co_return;
        co_await m_container->read(schedulerProvider).sleep(wait);
        wait = std::min(wait * 2, kMaxRetryMs);
        if (!alive || !m_generation.isCurrent(generation))
            co_return;
    }
}

// The service and the user type are taken by value, so they stay valid across both requests. An
// exception from any step passes through to the caller.
QCoro::Task<TncContent> loadTncContent(TncService service, QString userType)
{
    const QList<TncReferenceEntry> entries = co_await service.loadTncReferenceData();
    const TncReferenceEntry entry = pickTncEntry(entries, userType);
    const QString html = co_await service.fetchTermsDocument(entry.documentUrl);
    co_return TncContent{entry, html};
}

const Provider<TncService> tncServiceProvider("tncService", [](Ref& ref) {
    return std::make_shared<TncService>(ref.read(apiClientProvider));
});

const Provider<TncAgreeNotifier> tncAgreeProvider("tncAgree", [](Ref& ref) {
    return std::make_shared<TncAgreeNotifier>(ref.container());
});

} // namespace ferrolyn
