#pragma once

// Calls on an in-process backend's function routes, as a signed-in client
// would make them, for the route suites.

#include "server/backend.h"

#include "core/utils/json.h"

#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

#include <optional>
#include <stdexcept>

namespace ferrolyn::devbackend {

struct FunctionCall {
    QByteArray method;
    QString pathAndQuery; // below "/functions/v1/"
    QString token;        // the bearer; none when empty
    Json body;            // none when null
    QList<QPair<QByteArray, QByteArray>> headers;
    QUrl::ComponentFormattingOptions pathFormat = QUrl::FullyDecoded;
};

inline Reply callFunction(Backend& backend, const FunctionCall& call)
{
    Request request;
    request.method = call.method;
    const QUrl url(QStringLiteral("http://x/functions/v1/") + call.pathAndQuery);
    request.path = url.path(call.pathFormat);
    request.query = QUrlQuery(url.query());
    if (!call.token.isEmpty())
        request.headers.insert("authorization", "Bearer " + call.token.toUtf8());
    request.headers.insert("apikey", backend.publishableKey().toUtf8());
    for (const auto& [name, value] : call.headers)
        request.headers.insert(name, value);
    if (!call.body.is_null()) {
        request.headers.insert("content-type", "application/json");
        request.body = dumpJson(call.body);
    }
    Reply reply = backend.handle(request);
    // Replies the listener would finish later are finished here, as it would.
    if (reply.check) {
        const bool passed = reply.check();
        return Router::guarded(request, [&] { return reply.finish(passed); });
    }
    if (reply.start) {
        std::optional<Reply> made;
        QEventLoop wait;
        reply.start([&made, &wait, &request](std::function<Reply()> make) {
            QMetaObject::invokeMethod(&wait, [&made, &wait, &request, make = std::move(make)] {
                made = Router::guarded(request, make);
                wait.quit();
            }, Qt::QueuedConnection);
        });
        if (!made)
            wait.exec();
        return *made;
    }
    return reply;
}

// A fresh access token of the seeded account `email`.
inline QString demoAccessToken(Backend& backend, const QString& email)
{
    const auto user = backend.store().userByEmail(email);
    if (!user)
        throw std::runtime_error("no such account");
    return fromStd(backend.sessions().issue(*user).value("access_token", std::string()));
}

} // namespace ferrolyn::devbackend
