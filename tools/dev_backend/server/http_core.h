#pragma once

// The request and reply types of the development backend, its route table and
// the one place that turns a failure into an error reply.

#include "core/utils/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn::devbackend {

// The signed-in caller of a request, filled by `requireUser`.
struct Caller {
    qint64 userId = 0;      // the app's numeric user id
    QString authId;         // the auth user id (the token's "sub")
    QString kind;           // "buyer", "seller" or "admin"
    QString role;           // "user", "admin" or "super_admin"
    QString tenant;
    bool canImpersonate = false;
    QString accessToken;
    // Set for an impersonated session: the staff user behind it and the impersonation.
    qint64 impersonatorId = 0;
    QString impersonationId;
    // The sign-in session behind the access token ("session_id").
    QString sessionId;
};

struct Request {
    QByteArray method;          // upper case
    QString path;               // decoded path, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // The peer's address, for limits per source.
    QString remoteAddress;
    QStringList params;         // the route pattern's captures
    std::optional<Caller> caller;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QString bearer() const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;

    // Set by `afterCheck`: the listener runs `check` on a worker thread, then
    // `finish` with its result on the event loop, for a slow check (a password
    // hash) that must not hold up other requests.
    std::function<bool()> check;
    std::function<Reply(bool)> finish;

    // Set by `later`: the route's work goes on elsewhere (a worker thread).
    // `start` is given `done`, callable from any thread once, with the function
    // that makes the reply; that function runs on the event loop (an HttpError
    // it throws becomes the error reply), so nothing waits meanwhile.
    using Done = std::function<void(std::function<Reply()>)>;
    std::function<void(Done)> start;

    static Reply afterCheck(std::function<bool()> check, std::function<Reply(bool)> finish);
    static Reply later(std::function<void(Done)> start);
    static Reply json(const Json& value, int status = 200);
    static Reply bytes(QByteArray body, QByteArray contentType, int status = 200);
    static Reply empty(int status);
    // {"error": code, "error_description"/"message": message}.
    static Reply error(int status, const QString& code, const QString& message);
};

// Thrown by handlers; becomes `Reply::error`.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, QString code, QString message)
        : std::runtime_error(message.toStdString()), m_status(status), m_code(std::move(code)),
          m_message(std::move(message))
    {
    }
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // Extra reply headers (e.g. Retry-After).
    HttpError& withHeader(QByteArray name, QByteArray value)
    {
        m_headers.append({std::move(name), std::move(value)});
        return *this;
    }
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }

private:
    int m_status;
    QString m_code;
    QString m_message;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

// The body as JSON; a 400 when it is empty or not JSON.
Json parseJsonBody(const Request& request);
// The body as a JSON object; a 400 otherwise.
Json parseJsonObject(const Request& request);
// A text member of a JSON object, trimmed; a 400 naming it when it is missing or blank.
QString requiredText(const Json& object, const char* key);
// A 400 naming the first of `keys` that `object` does not carry (a null counts as carried).
void requireKeys(const Json& object, std::initializer_list<const char*> keys);
// The keys of an address as the client sends it.
inline constexpr std::initializer_list<const char*> kAddressKeys{"line1", "line2", "city", "state_id", "zip"};
// A 400 unless `object` is an object carrying each of `keys`; the reply names the key as "place.key".
void requireKeysAt(const Json& object, const QString& place, std::initializer_list<const char*> keys);
// A 400 unless `object`'s member `member` is an object carrying each of `keys`; the reply names "member.key".
void requireMemberKeys(const Json& object, const char* member, std::initializer_list<const char*> keys);
// A 400 unless `object`'s member `member` is a list of objects each carrying `keys`; the reply names "member[i].key".
void requireKeysOfEach(const Json& object, const char* member, std::initializer_list<const char*> keys);
// {"items": the rows of the query's "page" (from 1), "meta": {"total", "page",
// "limit"}}, with "limit" held to maxRows; a 400 unless both are positive numbers.
Reply pagedReply(const Json& rows, const Request& request, int maxRows = 500);
// The query's "page" and "limit" (the limit at most `maxRows`); a page list
// asked for without both, or with either below 1, is refused.
std::pair<int, int> requiredPaging(const Request& request, int maxRows);

class Router {
public:
    using Handler = std::function<Reply(Request&)>;

    // `pattern` is matched against the whole path; its capture groups become `Request::params`.
    void add(const QByteArray& method, const QString& pattern, Handler handler);
    // Runs the matching route; 404 or 405 when there is none; an HttpError or any
    // other failure becomes an error reply.
    Reply dispatch(Request& request) const;
    // `handler`'s reply; an HttpError or any other failure becomes an error reply.
    static Reply guarded(const Request& request, const std::function<Reply()>& handler);
    // Each route's method and pattern, in the order they were added.
    QList<QPair<QByteArray, QString>> routeList() const;

private:
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

// The steady clock in nanoseconds: CLOCK_MONOTONIC on Linux, one clock for
// every process of the machine (traces of several processes line up).
qint64 monotonicNanoseconds();

} // namespace ferrolyn::devbackend
