// The development backend refuses what the hosted one refuses: guessed
// one-time codes, bursts of wrong passwords, oversized bodies (before they are
// read), sessions that outlive a password change, and a data folder others
// can read. Each case runs against the real executable.

#include "tst_server_parts/backend_process.h"

#include "core/encryption/credential_cipher.h"
#include "features/app_bootup/vozov5_service.h"

#include "support/demo_sign_ins.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace ferrolyn;
using ferrolyn::test::BackendProcess;
using ferrolyn::test::kDemoAdmin;
using ferrolyn::test::kDemoBuyer;
using ferrolyn::test::kDemoSeller;
using ferrolyn::test::kDemoStaff;
using ferrolyn::test::kGivenDemoPassword;
using ferrolyn::test::RawReply;
using ferrolyn::test::SessionTokens;

namespace auth_hardening_detail {

// Resident memory of a process in KiB (0 when it cannot be read).
qint64 residentKib(qint64 pid)
{
    // Linux only: the figures come from /proc, and elsewhere the open fails and the answer is 0.
    // Callers compare two readings, so two zeros would look like no growth at all.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:  20480 kB": the six-character label is cut off, the rest
        // trimmed, and the first field, 20480, is the number.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Reads one whole HTTP reply (head and Content-Length body) from `socket`
// within `ms`; its status code, 0 for none.
int statusOfReply(QTcpSocket& socket, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    qsizetype headEnd = -1;
    qint64 length = -1;
    while (timer.elapsed() < ms) {
        // Until the blank line after the head has come, headEnd goes back to -1 and the search
        // repeats each round; the head is parsed once, when it is found.
        if (headEnd < 0 && (headEnd = seen.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray& line : seen.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
        }
        // A head without Content-Length leaves length at -1, taken as no body. With the blank line
        // at 80 and a length of 20, the reply is whole at 104 bytes.
        if (headEnd >= 0 && seen.size() - (headEnd + 4) >= std::max<qint64>(0, length))
            break;
        // Waits only when nothing is buffered. The floor of 1 matters because waitForReadyRead
        // takes -1 as waiting without end, and the time left may run below zero between the loop's
        // check and this call.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(std::max<qint64>(1, ms - timer.elapsed()))))
            break;
        seen += socket.readAll();
    }
    if (!seen.startsWith("HTTP/1.1 ") || headEnd < 0)
        return 0;
    // "HTTP/1.1 " is nine characters, so "HTTP/1.1 413 ..." gives 413. A whole head is enough for
    // this, even when the body was cut short by the time limit or a close.
    return seen.mid(9, 3).toInt();
}

} // namespace auth_hardening_detail

using namespace auth_hardening_detail;

// Drives two backend processes over HTTP: m_throttled for the three cases that try many wrong
// passwords, m_backend for the others. State stays in them from case to case, so the order counts.
// The reset case leaves the demo admin with another password on m_backend,
// codeChecksAreRateLimited uses up the rate of a route that the code cases need, the folder case
// expects an outbox that earlier cases filled, and the source lock at the end shuts even right
// sign-ins out of m_throttled.
class TstAuthHardening : public QObject {
    Q_OBJECT

    QTemporaryDir m_parent;
    // Its data folder lies in m_parent, so it has to be gone before m_parent removes that folder;
    // the declaration order and cleanupTestCase both see to it.
    std::unique_ptr<BackendProcess> m_backend;
    // Sign-in throttling gets a backend of its own: it locks addresses and, at
    // last, the test's own source out.
    std::unique_ptr<BackendProcess> m_throttled;
    DecryptionEntity m_entity;
    DecryptionEntity m_throttledEntity;
    QString m_staffToken;

    QByteArray sealed(const Json& payload, const DecryptionEntity* entity = nullptr) const
    {
        // Without an entity the key is m_backend's, which suits every call except a gateway login
        // to m_throttled.
        const QString& key = (entity ? *entity : m_entity).decryption_key;
        return dumpJson(CredentialCipher::envelope(CredentialCipher::sealWithNonce(payload, key)));
    }
    static DecryptionEntity entityOf(BackendProcess& backend)
    {
        // The tenant keys come from the public key-bundle picture, as at app start.
        const RawReply picture = backend.send(
            "GET", backend.baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        return Vozov5Service::entityFromImageBytes(picture.body);
    }
    QByteArray apiKey(BackendProcess& backend) const { return backend.publishableKey().toUtf8(); }

    RawReply passwordGrant(BackendProcess& backend, const QString& email, const QString& password)
    {
        return backend.send("POST", backend.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                            dumpJson(Json{{"email", toStd(email)}, {"password", toStd(password)}}),
                            {{"apikey", apiKey(backend)}});
    }
    // Signs in by the sealed route. The entity is picked by comparing the backend's address with
    // m_throttled, so a third backend would get m_backend's key until it is added here.
    RawReply gatewayLogin(BackendProcess& backend, const QString& email, const QString& password)
    {
        return backend.send("POST", backend.functionUrl(QStringLiteral("auth/login")),
                            sealed(Json{{"email", toStd(email)}, {"password", toStd(password)}, {"is_manual_login", true}},
                                   &backend == m_throttled.get() ? &m_throttledEntity : &m_entity),
                            {{"apikey", apiKey(backend)}, {"x-tenant-id", "ferrolyn"}});
    }
    // Signs in on m_backend and throws on failure: it returns a value, and QCOMPARE, which leaves
    // by a plain return, cannot be used in such a function.
    SessionTokens signIn(const QString& email, const QString& password = kGivenDemoPassword)
    {
        const RawReply login = passwordGrant(*m_backend, email, password);
        if (login.status != 200)
            throw std::runtime_error("sign-in failed");
        return SessionTokens{jsonString(login.json(), "access_token"), jsonString(login.json(), "refresh_token")};
    }
    // Tells whether the session behind an access token still stands: 200 while it does, 403 once
    // it was ended.
    RawReply user(const QString& access)
    {
        return m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/auth/v1/user"), {},
                               {{"apikey", apiKey(*m_backend)}, {"Authorization", "Bearer " + access.toUtf8()}});
    }
    RawReply refresh(const QString& token)
    {
        return m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                               dumpJson(Json{{"refresh_token", toStd(token)}}), {{"apikey", apiKey(*m_backend)}});
    }
    // The code last written to the outbox for `email`.
    QString lastCodeFor(const QString& email) const
    {
        QFile outbox(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        if (!outbox.open(QIODevice::ReadOnly))
            return QString();
        QString code;
        // No break here: the last matching line wins, so a newer code replaces an older one. The
        // address is matched together with " for " before it and ": " after it, which keeps it
        // from matching inside a longer address, and the code is what follows the line's last
        // space.
        for (const QString& line : QString::fromUtf8(outbox.readAll()).split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral(" for ") + email + QStringLiteral(": ")))
                code = line.section(QLatin1Char(' '), -1);
        }
        return code;
    }

    // A one-time code request and its check, for one purpose.
    struct CodeFlow {
        // Nothing is sent when a CodeFlow is built; request and verify each send one call whenever
        // they are run.
        std::function<int()> request;
        std::function<RawReply(const QString& code)> verify;
        // Where the code goes: the address to look up in the outbox. For an e-mail change that is
        // the new address, not the account's present one.
        QString address;
    };
    CodeFlow codeFlow(const QString& purpose)
    {
        static int n = 0;
        if (purpose == QLatin1String("password reset")) {
            return CodeFlow{[this] {
                                return m_backend
                                    ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset")),
                                           dumpJson(Json{{"email", toStd(kDemoBuyer)}}), {{"apikey", apiKey(*m_backend)}})
                                    .status;
                            },
                            [this](const QString& code) {
                                return m_backend->send(
                                    "POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/verification")),
                                    sealed(Json{{"email", toStd(kDemoBuyer)}, {"otp", toStd(code)}}),
                                    {{"apikey", apiKey(*m_backend)}});
                            },
                            kDemoBuyer};
        }
        // Signed in once: the address changes with each right code.
        if (m_staffToken.isEmpty())
            m_staffToken = signIn(kDemoStaff).access;
        const QString token = m_staffToken;
        const QString next = QStringLiteral("staff-%1-%2@demo.ferrolyn.test").arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
        return CodeFlow{[this, token, next] {
                            return m_backend
                                ->authed("POST", QStringLiteral("account/email-change"), token,
                                         dumpJson(Json{{"new_email", toStd(next)}}))
                                .status;
                        },
                        [this, token, next](const QString& code) {
                            return m_backend->authed("POST", QStringLiteral("account/email-change/verification"), token,
                                                     sealed(Json{{"new_email", toStd(next)}, {"otp", toStd(code)}}));
                        },
                        next};
    }

private slots:
    void initTestCase()
    {
        const QStringList args{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--catalogue-rows"),
                               QStringLiteral("50")};
        // A data folder the backend creates itself.
        QVERIFY(m_parent.isValid());
        m_backend = std::make_unique<BackendProcess>(args, m_parent.filePath(QStringLiteral("data")));
        m_throttled = std::make_unique<BackendProcess>(args);
        m_entity = entityOf(*m_backend);
        m_throttledEntity = entityOf(*m_throttled);
        QVERIFY(!m_entity.decryption_key.isEmpty());
        QVERIFY(!m_throttledEntity.decryption_key.isEmpty());
    }

    void cleanupTestCase()
    {
        m_backend.reset();
        m_throttled.reset();
    }

    // Five wrong guesses void a code, right or not; four leave it working.
    void aCodeIsVoidAfterFiveWrongGuesses_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<int>("wrongGuesses");
        QTest::addColumn<int>("rightCodeStatus");
        // After four wrong guesses the right code is the fifth try and works; after five it is the
        // sixth and is refused.
        QTest::newRow("password reset, four wrong") << QStringLiteral("password reset") << 4 << 200;
        QTest::newRow("password reset, five wrong") << QStringLiteral("password reset") << 5 << 400;
        QTest::newRow("e-mail change, five wrong") << QStringLiteral("e-mail change") << 5 << 400;
        QTest::newRow("e-mail change, four wrong") << QStringLiteral("e-mail change") << 4 << 200;
    }

    void aCodeIsVoidAfterFiveWrongGuesses()
    {
        QFETCH(QString, purpose);
        QFETCH(int, wrongGuesses);
        QFETCH(int, rightCodeStatus);
        const CodeFlow flow = codeFlow(purpose);
        QCOMPARE(flow.request(), 200);
        const QString code = lastCodeFor(flow.address);
        QCOMPARE(code.size(), 6);
        // The wrong guess must differ from the real code: normally it is 000000, but if the code
        // is 000000 it is 111111.
        const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        for (int i = 0; i < wrongGuesses; ++i)
            QCOMPARE(flow.verify(wrong).status, 400);
        const RawReply right = flow.verify(code);
        QCOMPARE(right.status, rightCodeStatus);
        if (rightCodeStatus != 200) {
            QCOMPARE(jsonString(right.json(), "error_code"), QStringLiteral("invalid_otp"));
            // A new code starts with a clean count.
            QCOMPARE(flow.request(), 200);
            const QString fresh = lastCodeFor(flow.address);
            QCOMPARE(fresh.size(), 6);
            QCOMPARE(flow.verify(fresh).status, 200);
        }
    }

    // Changing the password keeps the session that did it and ends the others,
    // their refresh tokens included.
    void aPasswordChangeEndsTheOtherSessions()
    {
        // Two sessions of one account show which is kept and which is ended; the buyer's session
        // shows that other accounts are left alone.
        const SessionTokens changer = signIn(kDemoSeller);
        const SessionTokens other = signIn(kDemoSeller);
        const SessionTokens otherUser = signIn(kDemoBuyer);
        const QString next = QStringLiteral("Changed-Pass-9917");
        const auto change = [this](const SessionTokens& by, const QString& from, const QString& to) {
            return m_backend->authed(
                "POST", QStringLiteral("account/password"), by.access,
                sealed(Json{{"current_password", toStd(from)}, {"new_password", toStd(to)}, {"confirm_password", toStd(to)}}));
        };
        QCOMPARE(change(changer, kGivenDemoPassword, next).status, 200);
        QCOMPARE(user(changer.access).status, 200);
        const RawReply ended = user(other.access);
        // The access token is refused at once, without waiting for it to expire, and the refresh
        // token cannot bring the session back.
        QCOMPARE(ended.status, 403);
        QCOMPARE(jsonString(ended.json(), "error_code"), QStringLiteral("session_not_found"));
        QCOMPARE(refresh(other.refresh).status, 400);
        QCOMPARE(user(otherUser.access).status, 200);
        const RawReply renewed = refresh(changer.refresh);
        QCOMPARE(renewed.status, 200);
        // Back to the demo password for whoever signs in next.
        QCOMPARE(change(SessionTokens{jsonString(renewed.json(), "access_token"), {}}, next, kGivenDemoPassword).status, 200);
    }

    // A reset password ends every session at once, access tokens too.
    void aPasswordResetEndsEverySession()
    {
        const SessionTokens before = signIn(kDemoAdmin);
        QCOMPARE(m_backend
                     ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset")),
                            dumpJson(Json{{"email", toStd(kDemoAdmin)}}), {{"apikey", apiKey(*m_backend)}})
                     .status,
                 200);
        // The reset runs in steps that feed each other: the request writes a code to the outbox,
        // the check trades the code for a reset_token, and that token is the bearer for setting
        // the password.
        const RawReply verified =
            m_backend->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/verification")),
                            sealed(Json{{"email", toStd(kDemoAdmin)}, {"otp", toStd(lastCodeFor(kDemoAdmin))}}),
                            {{"apikey", apiKey(*m_backend)}});
        QCOMPARE(verified.status, 200);
        QCOMPARE(m_backend
                     ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/set-password")),
                            sealed(Json{{"new_password", "Reset-Pass-5521"}}),
                            {{"Authorization", "Bearer " + jsonString(verified.json(), "reset_token").toUtf8()}})
                     .status,
                 200);
        // The demo admin keeps the new password on m_backend from here on, so a later case must
        // not sign in there with the given one; m_throttled is not touched.
        QCOMPARE(user(before.access).status, 403);
        QCOMPARE(refresh(before.refresh).status, 400);
    }

    // A body over its route's cap is refused as soon as its size is announced,
    // before it is sent, and what arrives anyway is not kept.
    void anOversizedBodyIsRefusedBeforeItArrives_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("announced");
        QTest::newRow("sign-in, 300 MB") << QByteArray("/functions/v1/auth/login") << qint64(300) * 1024 * 1024;
        QTest::newRow("storage, 300 MB") << QByteArray("/storage/v1/object/velk-uploads/x/y.bin") << qint64(300) * 1024 * 1024;
        QTest::newRow("workbook, just over 64 MiB")
            << QByteArray("/functions/v1/admin/search-pricing-uploads") << qint64(64) * 1024 * 1024 + 1;
    }

    void anOversizedBodyIsRefusedBeforeItArrives()
    {
        QFETCH(QByteArray, path);
        QFETCH(qint64, announced);
        const qint64 pid = m_backend->process().processId();
        const qint64 before = residentKib(pid);
        // A reading of 0 means that the memory could not be read, and the growth check at the end
        // would then pass without measuring anything.
        QVERIFY(before > 0);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(m_backend->baseUrl()).port()));
        QVERIFY(socket.waitForConnected(5000));
        // Only the head is sent. Not one byte of the body is on its way when the reply is awaited,
        // so the 413 rests on the announced length alone.
        socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                     "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QCOMPARE(statusOfReply(socket, 5000), 413);
        // A client that sends on regardless: the server drops it and closes.
        const QByteArray block(1 << 20, 'x');
        // Up to 64 blocks of 1 MiB are pushed, well over the 24 MiB of growth allowed below; the
        // loop ends early once the server has closed.
        for (int i = 0; i < 64 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(block);
            socket.waitForBytesWritten(1000);
        }
        // waitForDisconnected returns false on a socket that is already closed, so it is called
        // only while there is something to wait for.
        if (socket.state() != QAbstractSocket::UnconnectedState)
            QVERIFY(socket.waitForDisconnected(5000));
        QVERIFY2(residentKib(pid) - before < 24 * 1024,
                 qPrintable(QStringLiteral("grew from %1 KiB to %2 KiB").arg(before).arg(residentKib(pid))));
    }

    // Without a length the running count holds the cap: a chunked body is
    // refused once its chunks pass it, and the server's memory stays flat.
    void aChunkedBodyIsCutOffAtTheCap()
    {
        const qint64 pid = m_backend->process().processId();
        const qint64 before = residentKib(pid);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(m_backend->baseUrl()).port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /functions/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
        // A chunk is its size in hex, a line break, the data and a line break: 262144 bytes are
        // announced as 40000.
        const QByteArray chunk = QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, '{') + "\r\n";
        int status = 0;
        // The closing zero-size chunk is never sent, so the server cannot have waited for the
        // body's end. After each chunk there is a 20 ms look for the reply.
        for (int i = 0; i < 64 && status == 0 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(chunk);
            socket.waitForBytesWritten(1000);
            status = statusOfReply(socket, 20);
        }
        if (status == 0)
            status = statusOfReply(socket, 3000);
        QCOMPARE(status, 413);
        QVERIFY(residentKib(pid) - before < 24 * 1024);
    }

    // Bodies under the cap still arrive whole, several on one connection; a
    // workbook keeps its larger cap.
    void bodiesUnderTheCapStillArrive_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        // Not JSON: the route reads the whole body and says so.
        QTest::newRow("json route, 512 KiB") << QByteArray("/functions/v1/auth/login-failures") << 512 * 1024 << 400;
        // Together with the row above this brackets the JSON route's cap: 524288 bytes get
        // through, 2097152 do not.
        QTest::newRow("json route, 2 MiB") << QByteArray("/functions/v1/auth/login-failures") << 2 * 1024 * 1024 << 413;
        // No credentials: refused by the route, not by the cap.
        QTest::newRow("workbook, 4 MiB") << QByteArray("/functions/v1/admin/search-pricing-uploads") << 4 * 1024 * 1024
                                         << 401;
    }

    void bodiesUnderTheCapStillArrive()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, size);
        QFETCH(int, status);
        const QByteArray key = apiKey(*m_backend);
        for (int round = 0; round < 2; ++round) {
            const RawReply reply = m_backend->send("POST", m_backend->baseUrl() + QString::fromLatin1(path),
                                                   QByteArray(size, 'x'), {{"apikey", key}});
            QCOMPARE(reply.status, status);
        }
    }

    // The cap follows the bytes of a kept-alive connection: a chunked body
    // under the cap arrives whole and the next request on it is served.
    void aConnectionCarriesAChunkedBodyAndTheNextRequest()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(m_backend->baseUrl()).port()));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray key = apiKey(*m_backend);
        // 300061 bytes in all, so the loop below makes four chunks: three of 100000 (186a0 in hex)
        // and one of 61 (3d).
        const QByteArray body =
            "{\"is_manual_login\":false,\"error\":{\"name\":\"chunked\",\"pad\":\"" + QByteArray(300000, 'a') + "\"}}";
        QByteArray chunked;
        for (qsizetype at = 0; at < body.size(); at += 100000) {
            const QByteArray piece = body.mid(at, 100000);
            // The chunk extension after the semicolon is allowed by HTTP and must not be read as
            // part of the size.
            chunked += QByteArray::number(piece.size(), 16) + ";ext=1\r\n" + piece + "\r\n";
        }
        chunked += "0\r\n\r\n";
        socket.write("POST /functions/v1/auth/login-failures HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + key
                     + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked);
        QCOMPARE(statusOfReply(socket, 10000), 200);
        // Sent on the same socket: a 200 needs the server to have found the exact end of the
        // chunked body, or this head would be taken for more of it.
        socket.write("GET /functions/v1/reference-data/app-status?tenant=ferrolyn HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + key + "\r\n\r\n");
        QCOMPARE(statusOfReply(socket, 10000), 200);
    }

    // Password checks run off the event loop: a cheap request sent while a
    // batch of sign-ins is being checked is answered before any of them.
    void signInsDoNotHoldUpOtherRequests()
    {
        QNetworkAccessManager network;
        QNetworkRequest login{QUrl(m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"))};
        login.setRawHeader("apikey", apiKey(*m_backend));
        login.setRawHeader("Content-Type", "application/json");
        const QByteArray body = dumpJson(Json{{"email", toStd(kDemoBuyer)}, {"password", toStd(kGivenDemoPassword)}});
        int signedIn = 0;
        int signedInBeforeQuick = -1;
        std::vector<QNetworkReply*> signIns;
        // Four stay under the six connections QNetworkAccessManager opens to one host, so the
        // quick request gets its own and does not queue behind them on the client.
        for (int i = 0; i < 4; ++i) {
            signIns.push_back(network.post(login, body));
            connect(signIns.back(), &QNetworkReply::finished, this, [&signedIn] { ++signedIn; });
        }
        QTest::qWait(50);
        QNetworkRequest cheap{QUrl(m_backend->functionUrl(QStringLiteral("reference-data/app-status?tenant=ferrolyn")))};
        cheap.setRawHeader("apikey", apiKey(*m_backend));
        QNetworkReply* quick = network.get(cheap);
        // Notes how many sign-ins were done at the moment the quick reply finished; -1 means it
        // has not finished yet, 0 is the wanted result.
        connect(quick, &QNetworkReply::finished, this, [&] { signedInBeforeQuick = signedIn; });
        QTRY_VERIFY_WITH_TIMEOUT(signedIn == 4 && signedInBeforeQuick >= 0, 30000);
        QCOMPARE(signedInBeforeQuick, 0);
        QCOMPARE(quick->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The sign-ins must have succeeded: had they been refused without a password check, the
        // order of the replies would prove nothing.
        for (QNetworkReply* reply : signIns) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY(!jsonString(tryParseJson(reply->readAll()).value_or(Json()), "access_token").isEmpty());
        }
    }

    // Nothing in the data folder is open to other users.
    void theDataFolderIsTheOwnersOnly()
    {
        const SessionTokens buyer = signIn(kDemoBuyer);
        m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/ferrolyn/mode.txt"),
                        "mode", {{"Authorization", "Bearer " + buyer.access.toUtf8()}, {"Content-Type", "text/plain"}});
        const QFileInfo folder(m_backend->dataDir());
        // Qt reports the running user's rights in bits of their own beside the owner's. They are
        // masked out, and what remains must be exactly read, write and enter for the owner, 0700.
        QCOMPARE(folder.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QStringList seen;
        QDirIterator it(m_backend->dataDir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            seen << entry.fileName();
            QVERIFY2(!(entry.permissions() & others), qPrintable(entry.filePath()));
        }
        // Named files have to turn up, or an empty walk would pass. SQLite deletes the -wal file
        // when the last connection closes, so this has to run while the backend is up, and
        // outbox.log exists because earlier cases asked for codes.
        for (const char* name : {"backend.sqlite3", "backend.sqlite3-wal", "tenant-keys.json", "outbox.log"})
            QVERIFY2(seen.contains(QLatin1String(name)), name);
    }

    // The route that checks codes has a rate: past it even a right code waits.
    void codeChecksAreRateLimited()
    {
        int status = 0;
        RawReply last;
        // Stops at the first 429 and fails if 40 tries bring none; the exact rate is not pinned
        // down. The route stays limited for a while afterwards, so cases that check codes come
        // before this one.
        for (int i = 0; i < 40 && status != 429; ++i) {
            last = m_backend->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/verification")),
                                   sealed(Json{{"email", toStd(kDemoBuyer)}, {"otp", "123456"}}),
                                   {{"apikey", apiKey(*m_backend)}});
            status = last.status;
        }
        QCOMPARE(status, 429);
        QCOMPARE(jsonString(last.json(), "error_code"), QStringLiteral("over_request_rate_limit"));
        QVERIFY(last.headers.value("retry-after").toInt() > 0);
    }

    // After five wrong passwords an address waits, on either sign-in route and
    // whether or not the account exists; other addresses go on.
    void aBurstOfWrongPasswordsLocksTheAddress_data()
    {
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QString>("email");
        // Each row locks a different address, so no row starts with wrong tries left by another.
        // The buyer and staff stay unlocked for the checks that need a working sign-in.
        QTest::newRow("token route") << false << kDemoSeller;
        QTest::newRow("sealed gateway") << true << kDemoAdmin;
        QTest::newRow("unknown address") << false << QStringLiteral("nobody@demo.ferrolyn.test");
    }

    void aBurstOfWrongPasswordsLocksTheAddress()
    {
        QFETCH(bool, gateway);
        QFETCH(QString, email);
        const auto attempt = [&](const QString& address, const QString& password) {
            return gateway ? gatewayLogin(*m_throttled, address, password)
                           : passwordGrant(*m_throttled, address, password);
        };
        for (int i = 0; i < 5; ++i) {
            const RawReply wrong = attempt(email, QStringLiteral("wrong-password"));
            QCOMPARE(wrong.status, 400);
            QCOMPARE(jsonString(wrong.json(), "error_code"), QStringLiteral("invalid_credentials"));
        }
        // The sixth try. For the two demo accounts the password is right this time and still gets
        // 429: the lock outweighs a right password.
        const RawReply locked = attempt(email, kGivenDemoPassword);
        QCOMPARE(locked.status, 429);
        QCOMPARE(jsonString(locked.json(), "error_code"), QStringLiteral("over_request_rate_limit"));
        QVERIFY(locked.headers.value("retry-after").toInt() > 0);
        // The lock holds for the address alone. By the third row 15 wrong passwords have come from
        // this source, which still may sign in as the buyer.
        QCOMPARE(attempt(kDemoBuyer, kGivenDemoPassword).status, 200);
    }

    // An unknown address costs the same key derivation as a known one. The
    // two are timed in turns, so a machine slowing down between them does not
    // tell them apart.
    void anUnknownAddressTakesAsLongAsAWrongPassword()
    {
        std::vector<qint64> knownTimes;
        std::vector<qint64> unknownTimes;
        const auto time = [this](const QString& email, std::vector<qint64>& into) {
            QElapsedTimer timer;
            timer.start();
            passwordGrant(*m_throttled, email, QStringLiteral("wrong-password"));
            into.push_back(timer.elapsed());
        };
        // Three tries stay below the five that lock an address; a locked one would answer 429 and
        // the times would no longer be those of a password check.
        for (int i = 0; i < 3; ++i) {
            time(kDemoStaff, knownTimes);
            time(QStringLiteral("no-such-user@demo.ferrolyn.test"), unknownTimes);
        }
        const auto median = [](std::vector<qint64>& times) {
            // Sorts its input; index 1 is the middle only for three samples. Of 90, 300 and 95 ms
            // it gives 95, so one slow run does not count.
            std::sort(times.begin(), times.end());
            return times[1];
        };
        const qint64 known = median(knownTimes);
        const qint64 unknown = median(unknownTimes);
        // Only a quick answer for the unknown address fails: against 100 ms known, 50 passes and
        // 49 does not. Being slower is no failure.
        QVERIFY2(unknown * 2 >= known, qPrintable(QStringLiteral("known %1 ms, unknown %2 ms").arg(known).arg(unknown)));
        QCOMPARE(passwordGrant(*m_throttled, kDemoStaff, kGivenDemoPassword).status, 200);
    }

    // Many addresses from one source: the source waits too. Runs last on its backend.
    void aBurstFromOneSourceLocksTheSource()
    {
        int status = 0;
        // Each try uses a new address, so none reaches five and a 429 can only come from counting
        // by source.
        for (int i = 0; i < 40 && status != 429; ++i)
            status = passwordGrant(*m_throttled, QStringLiteral("spray-%1@demo.ferrolyn.test").arg(i),
                                   QStringLiteral("wrong-password"))
                         .status;
        QCOMPARE(status, 429);
        // The same account signed in at the end of the case before; now the right password is
        // refused as well, because of where it comes from.
        QCOMPARE(passwordGrant(*m_throttled, kDemoStaff, kGivenDemoPassword).status, 429);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAuthHardening)
#include "tst_auth_hardening.moc"
