#pragma once

// Checks one row of the table of backend calls against the running local
// backend: the row's sample is taken and answered with the row's reply keys,
// and a request that leaves out one of the row's required keys (or query
// keys) is refused, not filled in. Each area's routes test signs in, finds the
// run-time values its rows name ("{name}") and calls checkRowIsTaken per row.

#include "dev_backend/tst_server_parts/backend_process.h"
#include "support/backend_call_table.h"

#include <QHash>
#include <QUrlQuery>

namespace ferrolyn::test {

// `value` with each "{name}" text replaced by its run-time value, and each
// "{#name}" by that value as a whole number.
inline Json filledIn(const Json& value, const QHash<QString, QString>& values)
{
    if (value.is_string()) {
        const QString text = fromStd(value.get<std::string>());
        if (text.startsWith(QLatin1String("{#")) && text.endsWith(QLatin1Char('}')) && values.contains(text.mid(2, text.size() - 3)))
            return values.value(text.mid(2, text.size() - 3)).toLongLong();
        if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')) && values.contains(text.mid(1, text.size() - 2)))
            return toStd(values.value(text.mid(1, text.size() - 2)));
        return value;
    }
    Json out = value;
    if (value.is_object() || value.is_array())
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = filledIn(*it, values);
    return out;
}

inline bool refusedReply(const RawReply& reply)
{
    if (reply.status >= 400)
        return true;
    const Json body = reply.json();
    return body.is_object() && body.contains("error_message") && !body["error_message"].is_null();
}

// The row's call with `body`, its path and query filled in from `values`
// (the query key `leftOut` left out), as the row's account (a key of `tokens`).
inline RawReply callRow(BackendProcess& backend, const BackendCallRow& row, const Json& body,
                        const QHash<QString, QString>& tokens, const QHash<QString, QString>& values,
                        const QString& leftOut = QString())
{
    QUrlQuery query;
    for (auto it = row.query.begin(); it != row.query.end(); ++it)
        if (fromStd(it.key()) != leftOut)
            query.addQueryItem(fromStd(it.key()), fromStd(filledIn(it.value(), values).get<std::string>()));
    QString path = filledPath(row.path, values);
    if (!query.isEmpty())
        path += u'?' + query.toString(QUrl::FullyEncoded);
    // With the publishable key, as the client's common headers send it.
    return backend.send(row.method.toLatin1(), backend.functionUrl(path), body.is_null() ? QByteArray() : dumpJson(body),
                        {{"Authorization", "Bearer " + tokens.value(row.account).toUtf8()},
                         {"apikey", backend.publishableKey().toUtf8()}});
}

// Empty when the backend takes the row's sample as the row says; else what went wrong.
inline QString rowNotTaken(BackendProcess& backend, const BackendCallRow& row, const QHash<QString, QString>& tokens,
                           const QHash<QString, QString>& values)
{
    const Json body = filledIn(row.sample, values);
    if (const QString shape = requestMismatch(row, body); !shape.isEmpty())
        return QStringLiteral("the table's own request: ") + shape;

    // Each key the row cannot go without, at any depth, is needed: the backend fills nothing in.
    for (const RequestWithoutKey& without : requestsWithoutEachKey(row, body)) {
        const RawReply reply = callRow(backend, row, without.body, tokens, values);
        if (!refusedReply(reply))
            return QStringLiteral("taken without \"%1\": %2").arg(without.key, QString::fromUtf8(reply.body));
    }
    for (auto it = row.query.begin(); it != row.query.end(); ++it) {
        const RawReply reply = callRow(backend, row, body, tokens, values, fromStd(it.key()));
        if (!refusedReply(reply))
            return QStringLiteral("taken without the query's \"%1\": %2").arg(fromStd(it.key()), QString::fromUtf8(reply.body));
    }

    const RawReply reply = callRow(backend, row, body, tokens, values);
    if (reply.status < 200 || reply.status >= 300 || refusedReply(reply))
        return QString::number(reply.status) + u' ' + QString::fromUtf8(reply.body);
    // A text reply is the body itself, not JSON.
    if (row.reply == Json("text")) {
        if (reply.body.trimmed().isEmpty() || reply.body.startsWith('{') || reply.body.startsWith('"'))
            return QStringLiteral("not a text reply: ") + QString::fromUtf8(reply.body);
        return QString();
    }
    return replyMismatch(row, reply.body.isEmpty() ? Json() : reply.json());
}

} // namespace ferrolyn::test
