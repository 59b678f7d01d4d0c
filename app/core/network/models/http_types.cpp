/*
 * Implements the values a request is made of and how they combine: uri() joins base, path and
 * query items into one URL, and a failed request is described by an HttpFailure. Header names are
 * lowered on each write and lookup, so a plain comparison finds them in any spelling. CancelToken
 * differs from the plain values: its copies share one State, so cancelling one copy runs the
 * callbacks registered through another.
 */
#include "core/network/models/http_types.h"

#include <QUrlQuery>

#include <map>

namespace ferrolyn {

QString httpMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get: return QStringLiteral("GET");
    case HttpMethod::Post: return QStringLiteral("POST");
    case HttpMethod::Put: return QStringLiteral("PUT");
    case HttpMethod::Patch: return QStringLiteral("PATCH");
    case HttpMethod::Delete: return QStringLiteral("DELETE");
    case HttpMethod::Head: return QStringLiteral("HEAD");
    }
    return QStringLiteral("GET");
}

bool HttpHeaders::contains(const QString& name) const
{
    const QString key = name.toLower();
    for (const auto& [n, v] : m_entries) {
        if (n == key)
            return true;
    }
    return false;
}

QString HttpHeaders::value(const QString& name) const
{
    const QString key = name.toLower();
    for (const auto& [n, v] : m_entries) {
        if (n == key)
            return v;
    }
    return QString();
}

// An existing entry is changed in place and a new one goes last, so a name has at most one entry
// and the list keeps its order.
void HttpHeaders::set(const QString& name, const QString& value)
{
    const QString key = name.toLower();
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

void HttpHeaders::putIfAbsent(const QString& name, const QString& value)
{
    if (!contains(name))
        m_entries.append({name.toLower(), value});
}

void HttpHeaders::remove(const QString& name)
{
    const QString key = name.toLower();
    m_entries.removeIf([&key](const QPair<QString, QString>& e) { return e.first == key; });
}

void MultipartBody::addField(const QString& name, const QString& value)
{
    m_fields.push_back({name, value.toUtf8(), QString(), QString()});
}

void MultipartBody::addFile(const QString& name, const QString& fileName, const QByteArray& data,
                            const QString& contentType)
{
    m_fields.push_back({name, data, fileName, contentType});
}

bool MultipartBody::hasField(const QString& name) const
{
    for (const auto& f : m_fields) {
        if (f.name == name)
            return true;
    }
    return false;
}

struct CancelToken::State {
    bool cancelled = false;
    // Ids start at 1, leaving 0 as onCancel's answer when the function has already run.
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // The callbacks leave the shared map before they run, so one that calls removeCallback cannot
    // disturb this loop. The flag is already set, so an onCancel made from inside a callback runs
    // its function at once.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto& [id, fn] : callbacks)
        fn();
}

bool CancelToken::isCancelled() const { return m_state->cancelled; }

int CancelToken::onCancel(std::function<void()> fn) const
{
    if (m_state->cancelled) {
        fn();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(fn));
    return id;
}

// An unknown id, 0 included, erases nothing, so whatever onCancel returned can be passed here.
void CancelToken::removeCallback(int id) const { m_state->callbacks.erase(id); }

QUrl HttpRequest::uri() const
{
    QString text;
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        text = path;
    } else {
        QString base = baseUrl;
        // One slash joins the two: base "b/v1/" with path "users" or "/users" gives "b/v1/users".
        // An empty path gives the base without its trailing slash.
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        text = path.startsWith(QLatin1Char('/')) || path.isEmpty() ? base + path : base + QLatin1Char('/') + path;
    }
    QUrl url(text);
    if (!query.isEmpty()) {
        // Items go after a query already in the path: "/a?x=1" with y = "c&d" gives "x=1&y=c%26d".
        // Encoding key and value separately keeps an & or = inside them from splitting the item.
        QString q = url.query(QUrl::FullyEncoded);
        for (const auto& [key, value] : query) {
            if (!q.isEmpty())
                q += QLatin1Char('&');
            q += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        url.setQuery(q, QUrl::StrictMode);
    }
    return url;
}

bool HttpRequest::flag(const char* key) const
{
    if (!extra.is_object())
        return false;
    const auto it = extra.find(key);
    // The type check must come before get, which throws on a string or number; the text "true"
    // therefore counts as false.
    return it != extra.end() && it->is_boolean() && it->get<bool>();
}

bool HttpRequest::hasQueryItem(const QString& key) const
{
    for (const auto& [k, v] : query) {
        if (k == key)
            return true;
    }
    // A query can also be written into the path itself, so "/a?env=dev" has env even when the item
    // list is empty.
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    return mark >= 0 && QUrlQuery(path.mid(mark + 1)).hasQueryItem(key);
}

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::ConnectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpFailureKind::SendTimeout: return QStringLiteral("sendTimeout");
    case HttpFailureKind::ReceiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpFailureKind::BadCertificate: return QStringLiteral("badCertificate");
    case HttpFailureKind::BadResponse: return QStringLiteral("badResponse");
    case HttpFailureKind::Cancelled: return QStringLiteral("cancel");
    case HttpFailureKind::ConnectionError: return QStringLiteral("connectionError");
    case HttpFailureKind::Unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

HttpFailure::HttpFailure(HttpRequest req, HttpFailureKind k, QString msg, std::optional<HttpResponse> resp)
    : request(std::move(req)), response(std::move(resp)), kind(k), message(std::move(msg))
{
}

const char* HttpFailure::what() const noexcept
{
    try {
        // A mapped error speaks for the failure, as in "TimeoutApiException: Request timed out";
        // without one the text starts with the kind, as in "HttpFailure(cancel): ".
        m_what = error ? std::string(error->what()) : toStd(QStringLiteral("HttpFailure(") + httpFailureKindName(kind) + QStringLiteral("): ") + message);
    } catch (...) {
        return "HttpFailure";
    }
    return m_what.c_str();
}

} // namespace ferrolyn
