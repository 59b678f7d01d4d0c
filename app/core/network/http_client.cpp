/*
 * Sends HTTP requests through Qt's network classes and reports the outcome as a response or a
 * thrown HttpFailure. A verb method merges the client's options with the request's own in
 * makeRequest and passes the result to runChain, which lets the interceptors edit the request,
 * calls perform for the network part, and then offers the response or the failure to the same
 * interceptors. perform watches one reply with idle, connect and total timers, a size cap and a
 * cancel callback, which all end it by abort. Copies of a client share one Core, so options set
 * through one apply to all.
 */
#include "core/network/http_client.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <variant>

namespace ferrolyn {

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest&) { co_return; }
QCoro::Task<void> HttpInterceptor::onResponse(HttpResponse&) { co_return; }
// An empty result means "not resolved": runChain goes on to the next interceptor.
QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onFailure(HttpFailure&) { co_return std::nullopt; }

// Shared by the copies of a client and by each running request, so a request can finish after the
// last client object is gone.
struct HttpClient::Core {
    HttpClientOptions options;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors;
    std::unique_ptr<QNetworkAccessManager> nam;

    QNetworkAccessManager& manager()
    {
        // Created on the first send, not with the client; a QNetworkAccessManager belongs to the
        // thread that creates it.
        if (!nam)
            nam = std::make_unique<QNetworkAccessManager>();
        return *nam;
    }
    Scheduler& scheduler() const { return options.scheduler ? *options.scheduler : Scheduler::system(); }
};

namespace {

const QString kTimedOut = QStringLiteral("Request timed out");
const char kTooLargeProperty[] = "ferrolynReplyTooLarge";
const QString kCancelled = QStringLiteral("Request was cancelled");

// Progress of one reply, shared with the signal handlers and the timers.
struct TransferWatch {
    QPointer<QNetworkReply> reply;
    Scheduler* scheduler = nullptr;
    int sendLimitMs = 0;
    int receiveLimitMs = 0;
    // Selects which limit the idle timer uses, and only ever goes from false to true.
    bool uploadDone = false;
    // Set just before the abort, because Qt reports an aborted reply as cancelled whatever the
    // reason was.
    std::optional<HttpFailureKind> timedOut;
    bool cancelled = false;
    bool finished = false;
    TimerHandle idle;
    TimerHandle connect;
    TimerHandle total;
};

// Starts the idle timer anew with the limit of the current phase. Each sign of activity comes back
// here, so the limit bounds the silence between two events, not the whole transfer. The callback
// holds the watch weakly, since the watch itself stores the timer handle.
void armIdle(const std::shared_ptr<TransferWatch>& watch)
{
    if (watch->finished)
        return;
    const int limit = watch->uploadDone ? watch->receiveLimitMs : watch->sendLimitMs;
    const HttpFailureKind kind = watch->uploadDone ? HttpFailureKind::ReceiveTimeout : HttpFailureKind::SendTimeout;
    std::weak_ptr<TransferWatch> weak = watch;
    watch->idle = watch->scheduler->callLater(limit, [weak, kind] {
        if (auto w = weak.lock(); w && !w->finished && w->reply) {
            w->timedOut = kind;
            w->reply->abort();
        }
    });
}

void noteActivity(const std::shared_ptr<TransferWatch>& watch, bool uploadDone)
{
    if (watch->finished)
        return;
    // Progress of either kind proves that the connection stands, so the connect limit no longer
    // applies.
    watch->connect.cancel();
    if (uploadDone)
        watch->uploadDone = true;
    armIdle(watch);
}

// Parameters and case are ignored: "Application/Problem+JSON; charset=utf-8" is cut and lowered to
// "application/problem+json", which matches by its suffix.
bool isJsonContentType(const QString& contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type.endsWith(QLatin1String("+json"))
        || type == QLatin1String("text/json");
}

// Gives null for an empty body and for Bytes, where the caller reads `raw` instead. JSON is parsed
// only when both the request and the content type ask for it; a body that fails to parse falls
// through and is returned as a JSON string of its text.
Json decodeBody(const QByteArray& raw, const QString& contentType, ResponseType type)
{
    if (raw.isEmpty() || type == ResponseType::Bytes)
        return nullptr;
    if (type == ResponseType::Json && isJsonContentType(contentType)) {
        if (auto parsed = tryParseJson(raw))
            return *parsed;
    }
    return toStd(QString::fromUtf8(raw));
}

// Used only when no usable HTTP answer came. The timeouts, cancellations and size aborts that
// perform causes itself are sorted out before this is called.
HttpFailureKind kindOfNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpFailureKind::ConnectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpFailureKind::ReceiveTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailureKind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::Cancelled;
    default:
        return HttpFailureKind::Unknown;
    }
}

// The result has no parent, so the caller must give it one that outlives the upload. A double
// quote in a name would end the quoted header value early, hence a"b is written as a%22b.
QHttpMultiPart* buildMultipart(const MultipartBody& body)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& field : body.fields()) {
        QHttpPart part;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(QString(field.name).replace(QLatin1Char('"'), QStringLiteral("%22")));
        if (!field.fileName.isEmpty()) {
            disposition += QStringLiteral("; filename=\"%1\"").arg(QString(field.fileName).replace(QLatin1Char('"'), QStringLiteral("%22")));
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           field.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : field.contentType);
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(field.data);
        multi->append(part);
    }
    return multi;
}

// Sends one request over the network and waits for its reply; no hooks.
QCoro::Task<HttpResponse> perform(std::shared_ptr<HttpClient::Core> core, HttpRequest request)
{
    // A request cancelled beforehand ends here, before a reply or a timer exists.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw HttpFailure(request, HttpFailureKind::Cancelled, kCancelled);

    QNetworkRequest qreq(request.uri());
    // A redirect ends the request as its 3xx status: the headers (tokens,
    // keys) must never follow it to another host.
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A copy, so the content type added below goes out on the wire but does not show up in the
    // request that responses and failures carry.
    HttpHeaders headers = request.headers;
    QByteArray payload;
    QHttpMultiPart* multipart = nullptr;
    bool hasBody = true;
    if (std::holds_alternative<std::monostate>(request.body)) {
        hasBody = false;
    } else if (const auto* json = std::get_if<Json>(&request.body)) {
        payload = dumpJson(*json);
        // Only a default: a content type set by the caller stays.
        headers.putIfAbsent(QStringLiteral("content-type"), QStringLiteral("application/json"));
    } else if (const auto* text = std::get_if<QString>(&request.body)) {
        payload = text->toUtf8();
        headers.putIfAbsent(QStringLiteral("content-type"), QStringLiteral("text/plain; charset=utf-8"));
    } else if (const auto* bytes = std::get_if<QByteArray>(&request.body)) {
        payload = *bytes;
        headers.putIfAbsent(QStringLiteral("content-type"), QStringLiteral("application/octet-stream"));
    } else if (const auto* form = std::get_if<MultipartBody>(&request.body)) {
        multipart = buildMultipart(*form);
        headers.remove(QStringLiteral("content-type")); // carries the boundary
    }
    for (const auto& [name, value] : headers.entries())
        qreq.setRawHeader(name.toUtf8(), value.toUtf8());

    QNetworkAccessManager& nam = core->manager();
    const QByteArray verb = httpMethodName(request.method).toLatin1();
    QNetworkReply* reply = nullptr;
    // The order of the cases matters. HEAD is sent without its body, multipart comes before POST
    // and PUT so that they do not send the empty payload, and what is left, such as PATCH or a GET
    // with a body, goes out as a custom request.
    if (request.method == HttpMethod::Head) {
        reply = nam.head(qreq);
    } else if (multipart) {
        reply = nam.sendCustomRequest(qreq, verb, multipart);
        // Qt reads the parts while it uploads, so they must live as long as the reply; as its
        // child they are also freed with it.
        multipart->setParent(reply);
    } else if (!hasBody && request.method == HttpMethod::Get) {
        reply = nam.get(qreq);
    } else if (!hasBody && request.method == HttpMethod::Delete) {
        reply = nam.deleteResource(qreq);
    } else if (request.method == HttpMethod::Post) {
        reply = nam.post(qreq, payload);
    } else if (request.method == HttpMethod::Put) {
        reply = nam.put(qreq, payload);
    } else {
        reply = nam.sendCustomRequest(qreq, verb, payload);
    }
    // Frees the reply on every way out, throws included. deleteLater is needed because the
    // coroutine may be resumed from within one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

    const HttpClientOptions& opts = core->options;
    auto watch = std::make_shared<TransferWatch>();
    watch->reply = reply;
    watch->scheduler = &core->scheduler();
    watch->sendLimitMs = request.sendTimeoutMs.value_or(opts.idleTimeoutMs);
    watch->receiveLimitMs = request.receiveTimeoutMs.value_or(opts.idleTimeoutMs);
    // Without a body there is no send phase, so the receive limit counts from the start.
    watch->uploadDone = !hasBody;

    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [watch](qint64 sent, qint64 total) {
        // Qt gives a total of -1 when the size is unknown, which must not count as done: 500 of
        // 1000 is still sending, 1000 of 1000 is complete.
        noteActivity(watch, total > 0 && sent >= total);
    });
    // Anything that arrives from the server ends the send phase, even if no final upload progress
    // was seen.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [watch](qint64, qint64) { noteActivity(watch, true); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [watch] { noteActivity(watch, true); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [watch] { noteActivity(watch, true); });
    if (request.connectTimeoutMs) {
        std::weak_ptr<TransferWatch> weak = watch;
        watch->connect = watch->scheduler->callLater(*request.connectTimeoutMs, [weak] {
            if (auto w = weak.lock(); w && !w->finished && w->reply) {
                w->timedOut = HttpFailureKind::ConnectionTimeout;
                w->reply->abort();
            }
        });
    }
    armIdle(watch);
    {
        // An explicit total is taken as it is. Otherwise longer phase limits stretch the client's
        // total so that it does not cut them short: with a total of 60000 and limits of 90000
        // each, it becomes 180000. The sum is formed in 64 bits and capped, as two limits of
        // 2000000000 would overflow an int.
        int total = request.totalTimeoutMs.value_or(opts.totalTimeoutMs);
        if (!request.totalTimeoutMs && (request.sendTimeoutMs || request.receiveTimeoutMs))
            total = int(std::min<qint64>(std::max<qint64>(total, qint64(watch->sendLimitMs) + watch->receiveLimitMs),
                                         std::numeric_limits<int>::max()));
        std::weak_ptr<TransferWatch> weak = watch;
        watch->total = watch->scheduler->callLater(total, [weak] {
            if (auto w = weak.lock(); w && !w->finished && w->reply) {
                // Running out of total time is reported as a receive timeout, whichever phase the
                // transfer is in.
                w->timedOut = HttpFailureKind::ReceiveTimeout;
                w->reply->abort();
            }
        });
    }
    if (request.method != HttpMethod::Head) // a HEAD reply announces a length it never sends
        capReplyBody(reply, request.maxBodyBytes.value_or(request.responseType == ResponseType::Bytes ? opts.maxDownloadBytes
                                                                                                   : opts.maxBodyBytes));

    // Zero stands for "no callback registered" in the clean-up below.
    int cancelId = 0;
    if (request.cancelToken) {
        std::weak_ptr<TransferWatch> weak = watch;
        cancelId = request.cancelToken->onCancel([weak] {
            if (auto w = weak.lock(); w && !w->finished && w->reply) {
                w->cancelled = true;
                w->reply->abort();
            }
        });
    }

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();

    // Set before the timers are cancelled: from here on a late signal or callback finds the flag
    // and neither starts the idle timer again nor aborts.
    watch->finished = true;
    watch->idle.cancel();
    watch->connect.cancel();
    watch->total.cancel();
    if (request.cancelToken && cancelId)
        request.cancelToken->removeCallback(cancelId);

    // These three checks must precede the look at the reply's error. Each of these ends aborts the
    // reply, and kindOfNetworkError would call them all Cancelled. If both flags are set, the
    // timeout wins.
    if (watch->timedOut)
        throw HttpFailure(request, *watch->timedOut, kTimedOut);
    if (watch->cancelled)
        throw HttpFailure(request, HttpFailureKind::Cancelled, kCancelled);
    if (replyWasTooLarge(reply))
        throw HttpFailure(request, HttpFailureKind::Unknown, QString::fromLatin1(kReplyTooLargeMessage));

    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt numbers connection and proxy errors below ContentAccessDenied, and errors derived from an
    // HTTP status from there on. A 404 is therefore a proper answer, while a connection that drops
    // after a 200 status line is a transport failure although a status is known.
    const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (status > 0 && !transportFailed) {
        HttpResponse response;
        response.statusCode = status;
        for (const auto& [name, value] : reply->rawHeaderPairs())
            response.headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
        response.raw = reply->readAll();
        response.data = decodeBody(response.raw, response.headers.value(QStringLiteral("content-type")), request.responseType);
        // Copied, not moved, because the failure below still needs the request.
        response.request = request;
        // Only 2xx succeeds; a 302 or 304 is thrown as BadResponse. That failure carries the
        // response, so the onFailure hooks can read its status and body.
        if (status >= 200 && status < 300)
            co_return response;
        const QString message = QStringLiteral("HTTP %1").arg(status);
        throw HttpFailure(std::move(request), HttpFailureKind::BadResponse, message, std::move(response));
    }
    throw HttpFailure(std::move(request), kindOfNetworkError(error), reply->errorString());
}

// Runs the chain around `perform`.
QCoro::Task<HttpResponse> runChain(std::shared_ptr<HttpClient::Core> core, HttpRequest request)
{
    // A copy, because addInterceptor may run while this coroutine is suspended and would
    // invalidate the iteration. A request keeps the chain it started with.
    const auto chain = core->interceptors;
    // The hooks run one after another on the same request, so each sees the edits of those before
    // it. An exception thrown here goes straight to the caller, without the onFailure hooks.
    for (const auto& interceptor : chain)
        co_await interceptor->onRequest(request);

    std::optional<HttpFailure> failure;
    std::optional<HttpResponse> response;
    // The outcome is stored and handled after the block, since C++ does not allow co_await inside
    // a catch handler. perform gets its own copy of the request, which leaves this one intact for
    // the failure built here.
    try {
        response = co_await perform(core, request);
    } catch (const HttpFailure& f) {
        failure = f;
    } catch (const std::exception& e) {
        failure = HttpFailure(request, HttpFailureKind::Unknown, QString::fromUtf8(e.what()));
    }

    if (response) {
        // An exception from one of these hooks reaches the caller directly; it is not turned into
        // a failure for onFailure.
        for (const auto& interceptor : chain)
            co_await interceptor->onResponse(*response);
        co_return std::move(*response);
    }
    // Asked in the order of adding, not in reverse. The first hook that returns a response ends
    // the loop, and that response does not pass the onResponse hooks. The failure is handed on by
    // reference, so a hook can also change what is finally thrown.
    for (const auto& interceptor : chain) {
        if (auto resolved = co_await interceptor->onFailure(*failure))
            co_return std::move(*resolved);
    }
    throw std::move(*failure);
}

} // namespace

// Checks twice: the announced length, to stop before the body arrives, and the bytes received, for
// a reply that announces none. With a cap of 1000, a Content-Length of 5000 aborts at the headers,
// while exactly 1000 bytes pass. A null reply or a cap of zero or less leaves the reply unlimited.
void capReplyBody(QNetworkReply* reply, qint64 maxBodyBytes)
{
    if (!reply || maxBodyBytes <= 0)
        return;
    QPointer<QNetworkReply> guarded(reply);
    const auto check = [guarded, maxBodyBytes](qint64 size) {
        if (guarded && size > maxBodyBytes && !guarded->property(kTooLargeProperty).toBool()) {
            // Marked before the abort, which finishes the reply: whoever handles that must already
            // find the mark. It also prevents a second abort.
            guarded->setProperty(kTooLargeProperty, true);
            guarded->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guarded, check] {
        if (!guarded)
            return;
        bool ok = false;
        const qint64 announced = guarded->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok)
            check(announced);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64 received, qint64) { check(received); });
}

bool replyWasTooLarge(const QNetworkReply* reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

HttpClient::HttpClient(HttpClientOptions options) : m_core(std::make_shared<Core>())
{
    m_core->options = std::move(options);
}

const HttpClientOptions& HttpClient::options() const { return m_core->options; }
// Requests already built keep their base URL, headers and phase limits; the fallback limits and
// size caps are read later, in perform.
void HttpClient::setOptions(HttpClientOptions options) { m_core->options = std::move(options); }

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_core->interceptors.push_back(std::move(interceptor));
}

std::vector<std::shared_ptr<HttpInterceptor>> HttpClient::interceptors() const { return m_core->interceptors; }

// Merges client defaults with the request's options, the latter winning key by key: extra
// {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}.
HttpRequest HttpClient::makeRequest(HttpMethod method, const QString& path, HttpBody body,
                                    const RequestOptions& options) const
{
    const HttpClientOptions& base = m_core->options;
    HttpRequest request;
    request.method = method;
    request.baseUrl = base.baseUrl;
    request.path = path;
    request.query = options.query;
    request.body = std::move(body);
    request.headers = base.headers;
    for (const auto& [name, value] : options.headers.entries())
        request.headers.set(name, value);
    request.extra = base.extra.is_object() ? base.extra : Json::object();
    if (options.extra.is_object()) {
        for (const auto& [key, value] : options.extra.items())
            request.extra[key] = value;
    }
    request.connectTimeoutMs = options.connectTimeoutMs ? options.connectTimeoutMs : base.connectTimeoutMs;
    request.sendTimeoutMs = options.sendTimeoutMs ? options.sendTimeoutMs : base.sendTimeoutMs;
    request.receiveTimeoutMs = options.receiveTimeoutMs ? options.receiveTimeoutMs : base.receiveTimeoutMs;
    request.responseType = options.responseType;
    request.cancelToken = options.cancelToken;
    request.maxBodyBytes = options.maxBodyBytes;
    // Taken from the request alone, with no client default filled in, because perform treats an
    // explicit total differently from a default one.
    request.totalTimeoutMs = options.totalTimeoutMs;
    return request;
}

// Runs the request as given: client headers, extras and base URL are merged only by makeRequest,
// so a request built by hand must bring its own.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) const { return runChain(m_core, std::move(request)); }

// The verb methods are plain functions, not coroutines. makeRequest copies what it needs from the
// options before they return, so a temporary may die while the request runs.
QCoro::Task<HttpResponse> HttpClient::get(const QString& path) const { return get(path, RequestOptions()); }
QCoro::Task<HttpResponse> HttpClient::get(const QString& path, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Get, path, HttpBody(), options));
}
QCoro::Task<HttpResponse> HttpClient::head(const QString& path) const { return head(path, RequestOptions()); }
QCoro::Task<HttpResponse> HttpClient::head(const QString& path, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Head, path, HttpBody(), options));
}
QCoro::Task<HttpResponse> HttpClient::post(const QString& path) const { return post(path, HttpBody(), RequestOptions()); }
QCoro::Task<HttpResponse> HttpClient::post(const QString& path, HttpBody body) const
{
    return post(path, std::move(body), RequestOptions());
}
QCoro::Task<HttpResponse> HttpClient::post(const QString& path, HttpBody body, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Post, path, std::move(body), options));
}
QCoro::Task<HttpResponse> HttpClient::put(const QString& path, HttpBody body) const
{
    return put(path, std::move(body), RequestOptions());
}
QCoro::Task<HttpResponse> HttpClient::put(const QString& path, HttpBody body, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Put, path, std::move(body), options));
}
QCoro::Task<HttpResponse> HttpClient::patch(const QString& path, HttpBody body) const
{
    return patch(path, std::move(body), RequestOptions());
}
QCoro::Task<HttpResponse> HttpClient::patch(const QString& path, HttpBody body, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Patch, path, std::move(body), options));
}
QCoro::Task<HttpResponse> HttpClient::del(const QString& path) const { return del(path, HttpBody(), RequestOptions()); }
QCoro::Task<HttpResponse> HttpClient::del(const QString& path, HttpBody body) const
{
    return del(path, std::move(body), RequestOptions());
}
QCoro::Task<HttpResponse> HttpClient::del(const QString& path, HttpBody body, const RequestOptions& options) const
{
    return send(makeRequest(HttpMethod::Delete, path, std::move(body), options));
}

// Gives a full client on the same core, or nothing once no client and no running request holds
// that core.
std::optional<HttpClient> HttpClient::Weak::lock() const
{
    if (auto core = m_core.lock())
        return HttpClient(std::move(core));
    return std::nullopt;
}

// For holders that the core itself owns, such as interceptors, where a strong copy would keep the
// core alive for good.
HttpClient::Weak HttpClient::weak() const
{
    Weak w;
    w.m_core = m_core;
    return w;
}

} // namespace ferrolyn
