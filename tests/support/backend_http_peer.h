#pragma once

// A second party of an end-to-end test, talking to the local backend over
// plain HTTP: a password sign-in, then the backend's functions with its token.

#include "core/utils/json.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <utility>

namespace ferrolyn::test {

class BackendHttpPeer {
public:
    BackendHttpPeer(QUrl base, QString publishableKey);

    // True when the backend answered 200 with a token.
    bool signIn(const QString& email, const QString& password);
    const QString& token() const { return m_token; }

    // A function call ("buyer/orders", "orders/dispute"): the status and the decoded reply (null when not JSON).
    std::pair<int, Json> get(const QString& path);
    std::pair<int, Json> post(const QString& path, const Json& body);
    // Any URL with the key and the token.
    std::pair<int, Json> send(const QByteArray& verb, const QString& url, const QByteArray& body);

private:
    QNetworkAccessManager m_net;
    QUrl m_base;
    QString m_key;
    QString m_token;
};

} // namespace ferrolyn::test
