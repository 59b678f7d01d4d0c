#include "support/backend_call_client.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QUrlQuery>

namespace ferrolyn::test {

Json replyWithRowKeys(const BackendCallRow& row)
{
    if (row.reply == Json("array"))
        return Json::array();
    if (row.reply == Json("string"))
        return Json("x");
    if (row.reply.is_string())
        return Json::object();
    Json reply = Json::object();
    for (const Json& key : row.reply)
        reply[key.get<std::string>()] = "x";
    return reply;
}

QString clientCallMismatch(const BackendCallRow& row, const BackendCallDrive& drive, const Json& reply,
                           const QHash<QString, QString>& pathValues)
{
    const bool text = row.reply == Json("text");
    LoopbackHttpServer server([reply, text](const RecordedRequest&) {
        return text ? TestReply::text("PO-100001") : TestReply::json(reply);
    });
    AppNetworkState network;
    runTask(drive(apiClientOn(server, network)));
    if (server.requests().size() != 1)
        return QStringLiteral("%1 requests sent, not one").arg(server.requests().size());
    const RecordedRequest& sent = server.requests().first();
    QStringList out;
    if (sent.method != row.method)
        out << QStringLiteral("sent %1, not %2").arg(sent.method, row.method);
    const QString path = QLatin1Char('/') + filledPath(row.path, pathValues);
    if (sent.path != path)
        out << QStringLiteral("sent to %1, not %2").arg(sent.path, path);
    const QString body = requestMismatch(row, sent.body.isEmpty() ? Json() : sent.json().value_or(Json("not JSON")));
    if (!body.isEmpty())
        out << body;
    QUrlQuery expected;
    for (auto it = row.query.begin(); it != row.query.end(); ++it)
        expected.addQueryItem(fromStd(it.key()), filledPath(fromStd(it.value().get<std::string>()), pathValues));
    // Compared decoded: a client may percent-encode what needs no encoding.
    const QString query = sent.query.toString(QUrl::FullyDecoded);
    if (query != expected.toString(QUrl::FullyDecoded))
        out << QStringLiteral("query %1, not %2").arg(query, expected.toString(QUrl::FullyDecoded));
    return out.join(QStringLiteral("; "));
}

QString unpairedRows(const QString& area, const QStringList& drives, const QStringList& builders)
{
    QStringList out;
    QStringList names;
    for (const BackendCallRow& row : backendCallTable(area)) {
        if (drives.contains(row.name) == builders.contains(row.name))
            out << row.name;
        names << row.name;
    }
    for (const QString& name : drives + builders)
        if (!names.contains(name))
            out << name + QStringLiteral(" (no such row)");
    return out.join(QStringLiteral(", "));
}

} // namespace ferrolyn::test
