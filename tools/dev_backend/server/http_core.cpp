/*
 * Provides the common steps of request handling: finding a route, checking the input and building
 * replies. Router::dispatch() matches the path, stores the captured parts in the request and runs
 * the handler inside guarded(). The validation helpers report bad input by throwing HttpError,
 * which guarded() turns into an error reply, so handlers can call them in sequence without testing
 * results. Replies are either complete at once or carry callables for work to be done later.
 */
#include "server/http_core.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcDevHttp, "ferrolyn.devbackend.http")

namespace ferrolyn::devbackend {

QString Request::bearer() const
{
    const QByteArray value = header("authorization").trimmed();
    // The scheme is compared without regard to case, and its seven characters include the space.
    // "Bearer abc" gives "abc"; a bare "Bearer" is too short after trimming and gives an empty
    // string.
    if (value.size() < 7 || qstrnicmp(value.constData(), "bearer ", 7) != 0)
        return QString();
    return QString::fromUtf8(value.mid(7)).trimmed();
}

Reply Reply::afterCheck(std::function<bool()> check, std::function<Reply(bool)> finish)
{
    // Neither callable runs here; the reply only carries them.
    Reply reply;
    reply.check = std::move(check);
    reply.finish = std::move(finish);
    return reply;
}

Reply Reply::later(std::function<void(Done)> start)
{
    Reply reply;
    reply.start = std::move(start);
    return reply;
}

Reply Reply::json(const Json& value, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = dumpJson(value);
    return reply;
}

Reply Reply::bytes(QByteArray body, QByteArray contentType, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

Reply Reply::error(int status, const QString& code, const QString& message)
{
    // The same code and message are repeated under several keys, so readers of different error
    // shapes each find theirs. The status in the body is text, not a number.
    Json body = Json::object();
    body["error"] = code;
    body["error_code"] = code;
    body["error_description"] = message;
    body["message"] = message;
    body["detail"] = message;
    body["statusCode"] = QString::number(status);
    // A refused business rule: the client shows this text.
    if (status == 422)
        body["error_message"] = message;
    return json(body, status);
}

Json parseJsonBody(const Request& request)
{
    // A body of nothing but whitespace counts as empty and gets its own message.
    if (request.body.trimmed().isEmpty())
        throw HttpError(400, QStringLiteral("invalid_json"), QStringLiteral("The request body is empty."));
    auto parsed = tryParseJson(request.body);
    if (!parsed)
        throw HttpError(400, QStringLiteral("invalid_json"), QStringLiteral("The request body is not valid JSON."));
    return *parsed;
}

Json parseJsonObject(const Request& request)
{
    Json body = parseJsonBody(request);
    if (!body.is_object())
        throw HttpError(400, QStringLiteral("invalid_json"), QStringLiteral("The request body must be a JSON object."));
    return body;
}

QString requiredText(const Json& object, const char* key)
{
    // A value of only spaces is refused like an empty one, and callers receive the trimmed text.
    const QString text = jsonString(object, key).trimmed();
    if (text.isEmpty())
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("\"%1\" is required.").arg(QString::fromUtf8(key)));
    return text;
}

void requireKeys(const Json& object, std::initializer_list<const char*> keys)
{
    // Only presence is checked: a key whose value is null passes. Anything but an object fails at
    // the first key.
    for (const char* key : keys)
        if (!object.is_object() || !object.contains(key))
            throw HttpError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("\"%1\" is required.").arg(QString::fromUtf8(key)));
}

namespace {

[[noreturn]] void refuseMissing(const QString& place)
{
    throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"%1\" is required.").arg(place));
}

} // namespace

void requireKeysAt(const Json& object, const QString& place, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"%1\" must be an object.").arg(place));
    // The place prefixes the key in the message, so a missing "sku" in "lines[2]" is reported as
    // "lines[2].sku".
    for (const char* key : keys)
        if (!object.contains(key))
            refuseMissing(place + u'.' + QString::fromUtf8(key));
}

void requireMemberKeys(const Json& object, const char* member, std::initializer_list<const char*> keys)
{
    // Must come first: at() on an absent member would throw the JSON library's own exception,
    // which guarded() would answer with 500 instead of 400.
    requireKeys(object, {member});
    requireKeysAt(object.at(member), QString::fromUtf8(member), keys);
}

void requireKeysOfEach(const Json& object, const char* member, std::initializer_list<const char*> keys)
{
    requireKeys(object, {member});
    const Json& list = object.at(member);
    if (!list.is_array())
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("\"%1\" must be a list.").arg(QString::fromUtf8(member)));
    // Indexes in messages count from 0. An empty list passes, as there is no element to check.
    for (std::size_t i = 0; i < list.size(); ++i)
        requireKeysAt(list[i], QStringLiteral("%1[%2]").arg(QString::fromUtf8(member)).arg(i), keys);
}

std::pair<int, int> requiredPaging(const Request& request, int maxRows)
{
    bool okPage = false;
    bool okLimit = false;
    const int page = request.query.queryItemValue(QStringLiteral("page")).toInt(&okPage);
    const int asked = request.query.queryItemValue(QStringLiteral("limit")).toInt(&okLimit);
    // A missing parameter fails the number conversion, so both are mandatory; there are no
    // defaults.
    if (!okPage || page < 1 || !okLimit || asked < 1)
        throw HttpError(400, QStringLiteral("invalid_paging"), QStringLiteral("page and limit must be positive numbers."));
    // Too large a limit is lowered, not refused: 500 asked with maxRows 100 gives 100.
    return {page, std::min(asked, maxRows)};
}

Reply pagedReply(const Json& rows, const Request& request, int maxRows)
{
    const auto [page, limit] = requiredPaging(request, maxRows);
    Json items = Json::array();
    // Pages count from 1, so page 3 with limit 20 covers rows 40 to 59. The product is taken in 64
    // bits because a large page number could overflow an int. A page past the end gives an empty
    // list with the true total.
    const qint64 first = qint64(page - 1) * limit;
    for (qint64 i = first; i < qint64(rows.size()) && i < first + limit; ++i)
        items.push_back(rows[std::size_t(i)]);
    return Reply::json(Json{{"items", items}, {"meta", Json{{"total", rows.size()}, {"page", page}, {"limit", limit}}}});
}

Reply Router::guarded(const Request& request, const std::function<Reply()>& handler)
{
    try {
        // Covers only the handler call itself. Exceptions from callables stored in the returned
        // reply are thrown after this try block has ended.
        return handler();
    } catch (const HttpError& e) {
        Reply reply = Reply::error(e.status(), e.code(), e.message());
        reply.headers += e.headers();
        return reply;
    } catch (const std::exception& e) {
        // The details go to the log only; the client gets a fixed text.
        qCWarning(lcDevHttp).noquote() << request.method << request.path << "failed:" << e.what();
        return Reply::error(500, QStringLiteral("internal_error"), QStringLiteral("The server could not handle the request."));
    }
}

void Router::add(const QByteArray& method, const QString& pattern, Handler handler)
{
    // Anchoring makes the pattern match the whole path, not a part of it. Routes are tried in the
    // order added, so a specific pattern must precede a general one that also matches.
    m_routes.push_back(Route{method, QRegularExpression(QRegularExpression::anchoredPattern(pattern)),
                             std::move(handler)});
}

Reply Router::dispatch(Request& request) const
{
    bool pathKnown = false;
    for (const auto& route : m_routes) {
        const auto match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        // A GET route also serves HEAD. The request's method stays "HEAD", so the handler can tell
        // the difference.
        const bool headOfGet = request.method == "HEAD" && route.method == "GET";
        if (route.method != request.method && !headOfGet)
            continue;
        // Drops the whole match, which leaves the first capture group at index 0. This has to
        // happen before the handler runs, because it reads its path parameters from the request.
        request.params = match.capturedTexts().mid(1);
        return guarded(request, [&route, &request] { return route.handler(request); });
    }
    // Some route matched the path but none the method, hence 405; a path that no route matched
    // gets 404.
    if (pathKnown)
        return Reply::error(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed."));
    return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("No such endpoint."));
}

QList<QPair<QByteArray, QString>> Router::routeList() const
{
    QList<QPair<QByteArray, QString>> out;
    // These are the anchored expressions, not the text given to add().
    for (const auto& route : m_routes)
        out.append({route.method, route.pattern.pattern()});
    return out;
}

qint64 monotonicNanoseconds()
{
    // The steady clock has no fixed relation to calendar time, so only differences between two
    // readings mean anything; changes to the system time do not disturb them.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace ferrolyn::devbackend
