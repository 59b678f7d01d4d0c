// The installer feed and its download: parsing and version comparison, the
// streamed download with its size, SHA-256 and signature checks against a
// loopback server, the give-up rule and the sweep of old download folders.

#include "features/app_update/services/windows_update_service.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::TestReply;

namespace {

const QString kSigner = QStringLiteral("Ferrolyn Software Inc.");
// Has the form the feed parser asks for, 64 hex digits without capitals. The feed tests download
// nothing, so it need not match any bytes.
const QString kHash = QString(64, QLatin1Char('0'));

// Starts from a feed that parses, then applies the overrides and last the drops, so a key named in
// both ends up absent. Each bad row differs from the good feed in one field, and a refusal can be
// blamed on that field.
QByteArray feedJson(const Json& overrides, const QStringList& drop = {})
{
    // feedParsing compares build, size, version and notes with these values, so a change here has
    // to be made there too.
    Json feed = {{"build", 31},
                 {"version", "2.1.0"},
                 {"url", "https://downloads.example/setup.exe"},
                 {"size", 1024},
                 {"sha256", kHash.toStdString()},
                 {"notes", "- fixes"}};
    for (const auto& [key, value] : overrides.items())
        feed[key] = value;
    for (const QString& key : drop)
        feed.erase(key.toStdString());
    return QByteArray::fromStdString(feed.dump());
}

// Gives the same bytes on every run, so size and hash can be worked out before serving them. Byte
// i is (i * 131 + 7) cut to eight bits: 7, 138, then 269 - 256 = 13. The pattern repeats every 256
// bytes.
QByteArray installerBytes(int size)
{
    // Leaving the buffer unset is fine only because the loop writes every byte of it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return bytes;
}

// toHex gives lower-case digits, the one form of hash the feed parser accepts.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Answers with a Content-Length of `declared` but sends only `sent` bytes, then hangs up.
class CutServer {
public:
    // The handlers are connected before listen(), so no client can arrive unanswered. Port 0 lets
    // the system choose a free port, which url() reads back from the server.
    CutServer(QByteArray body, qint64 declared) : m_body(std::move(body)), m_declared(declared)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting clients, so the queue is emptied until it
            // gives null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // With 1024 declared and a body of 400 bytes, the client is left waiting for
                    // 624 bytes when the connection closes.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                  QByteArray::number(m_declared) + "\r\n\r\n" + m_body);
                    socket->flush();
                    // disconnectFromHost() lets pending writes go out before it closes, so the
                    // client does get the part that was sent.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_body;
    qint64 m_declared;
};

// Pairs a service with its own temporary root and a scripted signature check. The verifier keeps a
// pointer to this object, so a fixture must stay where it was built. The temporary folder is
// declared before the service and so is removed after the service is gone.
struct DownloadFixture {
    QTemporaryDir temp;
    // Accepted by default. The verifier reads this field at each call, so a test can change it
    // after construction, even between the download and the install.
    AuthenticodeResult signature{0, kSigner};
    int verifications = 0;
    std::unique_ptr<WindowsUpdateService> service;

    // https is not demanded by default, because the loopback servers used here speak plain http.
    explicit DownloadFixture(bool requireHttps = false, QStringList pins = {})
    {
        WindowsUpdateOptions options;
        // This address is never asked: the tests using the fixture build their WindowsUpdate by
        // hand and do not call check().
        options.feedUrl = QStringLiteral("https://feed.example/ferrolyn/update-windows.json");
        options.requiredSigner = kSigner;
        options.signerPins = std::move(pins);
        options.tempRoot = temp.path();
        options.installTag = QStringLiteral("Ferrolyn");
        options.requireHttps = requireHttps;
        options.verifier = [this](QString path) -> QCoro::Task<AuthenticodeResult> {
            // Counted before the file is looked at, so a call made with a bad path shows up in the
            // count as well.
            ++verifications;
            // The check has to run while the download is still on disk; being called after a
            // clean-up would be an error here.
            if (!QFileInfo::exists(path))
                throw std::runtime_error("verifier got a missing file");
            AuthenticodeResult answer = signature;
            co_return answer;
        };
        service = std::make_unique<WindowsUpdateService>(options);
    }
    // Lists files as well as folders under the temporary root, so a stray file outside a download
    // folder is noticed too.
    QStringList leftovers() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    std::optional<QString> download(const WindowsUpdate& update, QList<double>* progress = nullptr)
    {
        // The list is optional and held by pointer; when given, it must live until the task has
        // finished.
        auto report = [progress](double fraction) {
            if (progress)
                progress->append(fraction);
        };
        return test::runTask(service->download(update, report), 20000);
    }
};

// Size and hash come from the bytes the feed promises, not from what a server will send, so
// altered bytes show up as a mismatch. Filling the struct directly also skips the feed parser,
// which would refuse the plain http addresses used here.
WindowsUpdate updateFor(const QString& url, const QByteArray& bytes, qint64 build = 31)
{
    WindowsUpdate update;
    update.build = build;
    update.version = QStringLiteral("2.1.0");
    update.url = url;
    update.size = bytes.size();
    update.sha256 = sha256Hex(bytes);
    return update;
}

} // namespace

// The tests follow an update along its way: reading the feed and comparing builds, then the
// signature, pin and revocation rules on their own, then download, sweep and install with real
// files in temporary folders.
class TestWindowsUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void feedParsing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("notes");
        QTest::newRow("complete") << feedJson(Json::object()) << true << "- fixes";
        // Notes are optional: missing or not text, they read as empty and the feed stays valid.
        // The faults in the other fields below refuse the feed as a whole.
        QTest::newRow("notes missing") << feedJson(Json::object(), {"notes"}) << true << "";
        QTest::newRow("notes not text") << feedJson({{"notes", 12}}) << true << "";
        QTest::newRow("not json") << QByteArray("{\"build\": 31,") << false << "";
        QTest::newRow("an array") << QByteArray("[1, 2]") << false << "";
        QTest::newRow("build missing") << feedJson(Json::object(), {"build"}) << false << "";
        // The build must be a whole JSON number above zero; "31" and 31.5 are refused rather than
        // converted.
        QTest::newRow("build zero") << feedJson({{"build", 0}}) << false << "";
        QTest::newRow("build as text") << feedJson({{"build", "31"}}) << false << "";
        QTest::newRow("build fractional") << feedJson({{"build", 31.5}}) << false << "";
        QTest::newRow("version empty") << feedJson({{"version", ""}}) << false << "";
        // The parser refuses http by itself, apart from the requireHttps option that the download
        // looks at.
        QTest::newRow("url http") << feedJson({{"url", "http://downloads.example/setup.exe"}}) << false << "";
        QTest::newRow("url missing") << feedJson(Json::object(), {"url"}) << false << "";
        QTest::newRow("size zero") << feedJson({{"size", 0}}) << false << "";
        QTest::newRow("size negative") << feedJson({{"size", -5}}) << false << "";
        // 'A' is a hex digit and the length is right, so the capitals alone cause the refusal. The
        // next rows do the same for the length, with 63 digits, and for the alphabet, with 'g' as
        // the first letter past it.
        QTest::newRow("sha256 upper case") << feedJson({{"sha256", QString(64, QLatin1Char('A')).toStdString()}}) << false
                                          << "";
        QTest::newRow("sha256 short") << feedJson({{"sha256", QString(63, QLatin1Char('a')).toStdString()}}) << false
                                     << "";
        QTest::newRow("sha256 not hex") << feedJson({{"sha256", QString(64, QLatin1Char('g')).toStdString()}}) << false
                                       << "";
    }
    void feedParsing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, notes);
        const std::optional<WindowsUpdate> update = WindowsUpdate::tryParse(body);
        QCOMPARE(update.has_value(), valid);
        // The fields are read only for a valid feed, since an empty optional holds nothing to
        // read.
        if (valid) {
            QCOMPARE(update->build, 31);
            QCOMPARE(update->size, 1024);
            QCOMPARE(update->notes, notes);
            QCOMPARE(update->displayVersion(), QStringLiteral("2.1.0 (31)"));
        }
    }

    void feedCheckComparesBuilds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ownBuild");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("log");
        // An update is offered only when the feed's build is greater than the running one: 31
        // against 30 is, 31 against 31 and 12 against 31 are not.
        QTest::newRow("newer build") << 200 << feedJson(Json::object()) << "30" << true << "[win-update] 30 -> 31 available";
        QTest::newRow("same build") << 200 << feedJson(Json::object()) << "31" << false
                                    << "[win-update] up to date (31 >= 31)";
        QTest::newRow("lower build") << 200 << feedJson({{"build", 12}}) << "31" << false
                                     << "[win-update] up to date (31 >= 12)";
        // The text must be a number as a whole. Reading just the leading 31 would offer nothing
        // either, so it is the log line that tells this row from the row with the same build.
        QTest::newRow("own build not a number") << 200 << feedJson(Json::object()) << "31b" << false
                                                << "[win-update] cannot read own build number";
        QTest::newRow("own build empty") << 200 << feedJson(Json::object()) << "" << false
                                         << "[win-update] cannot read own build number";
        QTest::newRow("malformed feed") << 200 << QByteArray("not json") << "30" << false << "[win-update] feed malformed";
        QTest::newRow("missing field") << 200 << feedJson(Json::object(), {"sha256"}) << "30" << false
                                       << "[win-update] feed malformed";
        QTest::newRow("server error") << 503 << QByteArray("{}") << "30" << false << "[win-update] 503 for";
    }
    void feedCheckComparesBuilds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, ownBuild);
        QFETCH(bool, offered);
        QFETCH(QString, log);
        LoopbackHttpServer server([&](const test::RecordedRequest&) { return TestReply(status, body); });
        QVERIFY(server.ok());
        WindowsUpdateOptions options;
        options.feedUrl = server.baseUrl(QStringLiteral("/ferrolyn/update-windows.json"));
        options.ownBuild = ownBuild;
        WindowsUpdateService service(options);
        test::LogCapture logs;
        const std::optional<WindowsUpdate> update = test::runTask(service.check());
        QCOMPARE(update.has_value(), offered);
        QVERIFY2(logs.contains(log), qPrintable(logs.lines().join(QLatin1Char('\n'))));
        // One request in every row: an own build that cannot be read does not stop the feed from
        // being fetched, and a 503 is not tried again.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, QStringLiteral("/ferrolyn/update-windows.json"));
        // The address set above has no query, so the service itself must add a cb parameter with a
        // value.
        QVERIFY(!server.requests().first().query.queryItemValue(QStringLiteral("cb")).isEmpty());
    }

    void unreachableFeedIsNoUpdate()
    {
        WindowsUpdateOptions options;
        // Nothing listens on this port, so the connection itself fails. check() has to turn that
        // into an empty result and a log line instead of letting an exception out. The own build
        // is readable, which rules it out as the cause.
        options.feedUrl = QStringLiteral("http://127.0.0.1:%1/feed.json").arg(test::unusedLoopbackPort());
        options.ownBuild = QStringLiteral("1");
        WindowsUpdateService service(options);
        test::LogCapture logs;
        QVERIFY(!test::runTask(service.check()).has_value());
        QVERIFY(logs.contains(QStringLiteral("[win-update] check failed:")));
    }

    void signatureResult_data()
    {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        // Acceptance needs a status of zero and the exact signer name. The rows below break one or
        // both: a name in other capitals, no signer at all, and the right name with a status other
        // than zero.
        QTest::newRow("trusted, right signer") << 0u << kSigner << true << "status=0x0 signer=" + kSigner;
        QTest::newRow("signer differs in case") << 0u << kSigner.toUpper() << false << "status=0x0 signer=" + kSigner.toUpper();
        QTest::newRow("unsigned") << 0x800B0100u << QString() << false << "status=0x800b0100 signer=null";
        QTest::newRow("untrusted root, right name") << 0x800B0109u << kSigner << false << "status=0x800b0109 signer=" + kSigner;
    }
    void signatureResult()
    {
        QFETCH(quint32, status);
        QFETCH(QString, signer);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        // A null string in the table stands for no signer, which text() prints as "null".
        const AuthenticodeResult result{status, signer.isNull() ? std::nullopt : std::optional<QString>(signer)};
        QCOMPARE(result.isSignedBy(kSigner), accepted);
        QCOMPARE(result.text(), text);
        QVERIFY(!result.isSignedBy(QString())); // an unset signer setting accepts nothing
    }

    // Pins are split on runs of ',', ';' and ASCII white space; anything
    // else, a no-break space included, stays inside an entry.
    void signerPinsSplit_data()
    {
        const QString a(64, u'a');
        const QString b(64, u'b');
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("pins");
        QTest::newRow("empty") << QString() << QStringList{};
        // Separators alone give an empty list, which isSignedBy treats as no pins set, the same as
        // an empty setting.
        QTest::newRow("separators only") << QStringLiteral(" ,;\t\n") << QStringList{};
        QTest::newRow("comma") << a + "," + b << QStringList{a, b};
        QTest::newRow("runs at both ends and between") << " ;" + a + " ,; " + b + "\t" << QStringList{a, b};
        // Order and repeats are kept: the same hash may stand in the list twice.
        QTest::newRow("vertical tab, form feed, CR LF")
            << a + QChar(0x0B) + b + QChar(0x0C) + a + "\r\n" + b << QStringList{a, b, a, b};
        // The joined text is no 64-digit hash, so it is kept under an "invalid:" prefix instead of
        // being dropped. Such an entry matches no hash, yet it keeps the list from being empty.
        QTest::newRow("no-break space joins") << a + QChar(0xA0) + b << QStringList{"invalid:" + a + QChar(0xA0) + b};
        // Colons are removed and capitals lowered: 31 times "AA:" and a last "AA" make 32 pairs,
        // the 64 digits of a.
        QTest::newRow("upper case and colons") << QStringLiteral("AA:").repeated(31) + "AA;" + b << QStringList{a, b};
        // A lone surrogate spoils the whole setting: not even the comma splits it, and the valid
        // hash before it is lost in the single invalid entry.
        QTest::newRow("text that is not UTF-16 stays whole")
            << a + "," + QChar(0xD800) << QStringList{"invalid:" + a + "," + QChar(0xD800)};
    }
    void signerPinsSplit()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, pins);
        QCOMPARE(parseSignerPins(setting), pins);
    }

    // With pins set, the signer's name is not enough: its certificate or its
    // public key must be pinned. No pins: the name alone, as before.
    void signerPins_data()
    {
        // These two match the hashes that signerPins() puts into the result: c for the
        // certificate, b for the public key.
        const QString cert(64, u'c');
        const QString key(64, u'b');
        QTest::addColumn<QString>("setting");
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no pins, right name") << "" << 0u << kSigner << true;
        // One matching entry is enough; the first pin here belongs to neither hash.
        QTest::newRow("certificate pinned") << "1111111111111111111111111111111111111111111111111111111111111111, " + cert
                                            << 0u << kSigner << true;
        QTest::newRow("key pinned, upper case with colons")
            << QStringLiteral("BB:").repeated(31) + "BB" << 0u << kSigner << true;
        QTest::newRow("same name, another certificate") << QString(64, u'd') << 0u << kSigner << false;
        // A pin adds to the name and the status and replaces neither. The certificate matches in
        // this row and the two after it, and each is still refused.
        QTest::newRow("pinned, another name") << cert << 0u << QStringLiteral("Someone Else") << false;
        QTest::newRow("pinned, untrusted") << cert << 0x800B0109u << kSigner << false;
        QTest::newRow("pinned, revoked") << cert << 0x80092010u << kSigner << false;
        // A mistyped pin must not count as no pin. The list holds one invalid entry, so the name
        // alone no longer suffices and nothing can match. The 40-digit row ends the same way.
        QTest::newRow("mistyped pin refuses all") << "cccc" << 0u << kSigner << false;
        QTest::newRow("SHA-1 thumbprint is not a pin") << QString(40, u'c') << 0u << kSigner << false;
    }
    void signerPins()
    {
        QFETCH(QString, setting);
        QFETCH(quint32, status);
        QFETCH(QString, signer);
        QFETCH(bool, accepted);
        AuthenticodeResult result{status, signer};
        result.certificateSha256 = QString(64, u'c');
        result.publicKeySha256 = QString(64, u'b');
        QCOMPARE(result.isSignedBy(kSigner, parseSignerPins(setting)), accepted);
        // A result without hashes never meets a pin.
        result.certificateSha256.reset();
        result.publicKeySha256.reset();
        // With the hashes gone, only a row with an empty setting can still pass, on the name
        // alone.
        QCOMPARE(result.isSignedBy(kSigner, parseSignerPins(setting)), accepted && setting.isEmpty());
    }

    // Revocation is asked online; only when its servers are out of reach is
    // the machine's cache asked instead, and what the cache says stands.
    void revocationFallsBackToTheCache_data()
    {
        QTest::addColumn<quint32>("online");
        QTest::addColumn<quint32>("cached"); // the cache's answer when asked
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QStringList>("asked");
        const QStringList onlineOnly{QStringLiteral("online")};
        const QStringList both{QStringLiteral("online"), QStringLiteral("cache")};
        QTest::newRow("trusted online") << 0u << 0u << 0u << onlineOnly;
        // The cached answer of 0 is a trap: if the cache were asked after this definite refusal,
        // the file would be accepted.
        QTest::newRow("revoked online") << 0x80092010u << 0u << 0x80092010u << onlineOnly;
        QTest::newRow("unsigned") << 0x800B0100u << 0u << 0x800B0100u << onlineOnly;
        // This status and the one in the next row are the two that send the check on to the cache.
        QTest::newRow("offline, cache vouches") << 0x800B010Eu << 0u << 0u << both;
        QTest::newRow("revocation offline, cache vouches") << 0x80092013u << 0u << 0u << both;
        QTest::newRow("offline, cache says revoked") << 0x800B010Eu << 0x80092010u << 0x80092010u << both;
        // The final status is the cache's 0x80092013, not the 0x800B010E that led to asking it.
        QTest::newRow("offline, nothing cached") << 0x800B010Eu << 0x80092013u << 0x80092013u << both;
    }
    void revocationFallsBackToTheCache()
    {
        QFETCH(quint32, online);
        QFETCH(quint32, cached);
        QFETCH(quint32, status);
        QFETCH(QStringList, asked);
        QStringList calls;
        const AuthenticodeProbe probe = [&](const QString& path, bool cacheOnly) {
            calls << (cacheOnly ? QStringLiteral("cache") : QStringLiteral("online"));
            // A path changed on the way gives a status that no row expects, so the fallback must
            // hand it on as it came.
            if (path != QLatin1String("C:/setup.exe"))
                return AuthenticodeResult{0xFFFFFFFFu, std::nullopt};
            const quint32 answer = cacheOnly ? cached : online;
            return AuthenticodeResult{answer, answer == 0 ? std::optional<QString>(kSigner) : std::nullopt};
        };
        const AuthenticodeResult result = verifyWithRevocationFallback(probe, QStringLiteral("C:/setup.exe"));
        QCOMPARE(calls, asked);
        QCOMPARE(result.status, status);
        // The result also records which source gave the final answer, so a verdict from the cache
        // can be told from an online one.
        QCOMPARE(result.revocation, asked.size() == 2 ? RevocationCheck::cached : RevocationCheck::online);
        QCOMPARE(result.isSignedBy(kSigner), status == 0);
    }

    void installTags_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("tag");
        QTest::newRow("no id") << QString() << "app";
        QTest::newRow("runner form") << "Mardex.Velk.Ferrolyn" << "Ferrolyn";
        // After the stem is cut, only letters and digits stay: the space, the hyphen and the
        // brackets go. A tag therefore holds no hyphen, which the names of the download folders
        // rely on.
        QTest::newRow("odd characters dropped") << "Mardex.Velk.My App-2 (beta)" << "MyApp2beta";
        // The stem is cut once, at the start. The second one stays as text and loses only its
        // dots.
        QTest::newRow("only the first stem removed") << "Mardex.Velk.Mardex.Velk.X" << "MardexVelkX";
        // Cutting the stem leaves "-.-", which has no letter or digit, so the same fallback is
        // used as for a missing id.
        QTest::newRow("nothing left") << "Mardex.Velk.-.-" << "app";
    }
    void installTags()
    {
        QFETCH(QString, appId);
        QFETCH(QString, tag);
        QCOMPARE(installTag(appId.isNull() ? std::nullopt : std::optional<QString>(appId)), tag);
    }

    void verifiedDownloadIsKept()
    {
        const QByteArray bytes = installerBytes(300 * 1024);
        LoopbackHttpServer server([&](const test::RecordedRequest&) {
            return TestReply(200, bytes, "application/octet-stream");
        });
        DownloadFixture f;
        QList<double> progress;
        test::LogCapture logs;
        const std::optional<QString> path = f.download(updateFor(server.baseUrl(QStringLiteral("/setup.exe")), bytes), &progress);
        QVERIFY2(path.has_value(), qPrintable(logs.lines().join(QLatin1Char('\n'))));
        QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("setup.exe"));
        // The folder name holds the install tag between hyphens, the same pattern that
        // sweepStaleDownloads() looks for later.
        QVERIFY(QFileInfo(*path).dir().dirName().startsWith(QStringLiteral("mardex-update-Ferrolyn-")));
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reading the file back shows that the bytes on disk are the ones served, besides the
        // service's own checks.
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(f.verifications, 1);
        QVERIFY(!progress.isEmpty());
        // Progress is a fraction of the whole. It may repeat a value but never falls, and it ends
        // at exactly 1.
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(logs.contains(QStringLiteral("[win-update] downloaded and verified")));
    }

    // Each failure ends with no folder left, never reaches the signature
    // check unless size and hash matched, and allows one more attempt (none
    // after a rejected signature).
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("givenUpAtOnce");
        QTest::addColumn<int>("verifications");
        // The connection breaks before the declared length is reached, so this counts as a failed
        // transfer and not as a wrong size.
        QTest::newRow("cut in the middle") << "cut" << "[win-update] download failed:" << false << 0;
        QTest::newRow("wrong hash") << "hash" << "[win-update] sha256 mismatch" << false << 0;
        QTest::newRow("too large") << "large" << "[win-update] size mismatch" << false << 0;
        // Here the transfer itself ends normally, and only the size promised by the feed shows
        // that four bytes are missing.
        QTest::newRow("a few bytes short") << "short" << "[win-update] size mismatch: 1020 != 1024" << false << 0;
        QTest::newRow("not found") << "404" << "[win-update] download 404" << false << 0;
        QTest::newRow("unsigned") << "unsigned" << "[win-update] signature rejected: status=0x800b0100 signer=null" << true
                                  << 1;
        QTest::newRow("other signer") << "signer" << "[win-update] signature rejected: status=0x0 signer=Someone Else"
                                      << true << 1;
        // The name and the status are fine, but the certificate hash is not in the pin list, so
        // the log line adds that hash after the signer.
        QTest::newRow("same name, certificate not pinned")
            << "pinned" << "[win-update] signature rejected: status=0x0 signer=" + kSigner + " certificate=" + QString(64, u'e')
            << true << 1;
        QTest::newRow("plain http refused") << "http" << "[win-update] download failed: the installer address is not https"
                                            << false << 0;
    }
    void failedDownloads()
    {
        QFETCH(QString, mode);
        QFETCH(QString, log);
        QFETCH(bool, givenUpAtOnce);
        QFETCH(int, verifications);
        // bytes is what the update promises and served is what the server sends. The modes change
        // only the second, so size and hash in the update stay those of the good file.
        const QByteArray bytes = installerBytes(1024);
        QByteArray served = bytes;
        int status = 200;
        // One flipped bit keeps the length at 1024, so the size check passes and the hash check
        // has to catch it.
        if (mode == QLatin1String("hash"))
            served[500] = static_cast<char>(served[500] ^ 1);
        else if (mode == QLatin1String("large"))
            served = bytes + installerBytes(64 * 1024);
        else if (mode == QLatin1String("short"))
            served = bytes.left(1020);
        else if (mode == QLatin1String("404"))
            status = 404;
        LoopbackHttpServer server([&](const test::RecordedRequest&) {
            return TestReply(status, served, "application/octet-stream");
        });
        // Sends 400 of the 1024 promised bytes. It is built for every mode, but only "cut" uses
        // its address.
        CutServer cut(bytes.left(400), bytes.size());
        // The "pinned" row pins a hash of a's while the certificate set on the next line has one
        // of e's. The "http" row demands https and is then given a loopback address.
        DownloadFixture f(mode == QLatin1String("http"),
                          mode == QLatin1String("pinned") ? QStringList{QString(64, u'a')} : QStringList{});
        f.signature.certificateSha256 = QString(64, u'e');
        // These modes replace the whole result, including the certificate hash set just before.
        if (mode == QLatin1String("unsigned"))
            f.signature = AuthenticodeResult{0x800B0100u, std::nullopt};
        else if (mode == QLatin1String("signer"))
            f.signature = AuthenticodeResult{0, QStringLiteral("Someone Else")};
        const QString url = mode == QLatin1String("cut") ? cut.url() : server.baseUrl(QStringLiteral("/setup.exe"));
        const WindowsUpdate update = updateFor(url, bytes);

        test::LogCapture logs;
        QVERIFY(!f.download(update).has_value());
        QVERIFY2(logs.contains(log), qPrintable(logs.lines().join(QLatin1Char('\n'))));
        QCOMPARE(f.leftovers(), QStringList());
        QCOMPARE(f.verifications, verifications);
        // A rejected signature ends the attempts for this build at once. The other failures leave
        // one more try, and failing again in the block below reaches the limit.
        QCOMPARE(f.service->hasGivenUp(31), givenUpAtOnce);
        if (!givenUpAtOnce) {
            QVERIFY(!f.download(update).has_value());
            QVERIFY(f.service->hasGivenUp(31));
            QVERIFY(logs.contains(QStringLiteral("[win-update] giving up on build 31 for this session")));
            QCOMPARE(f.leftovers(), QStringList());
        }
        // A given-up build is not fetched again.
        const int requests = server.requests().size();
        // The request count is taken after the failures above, so this call has to return without
        // adding to it.
        QVERIFY(!f.download(update).has_value());
        QCOMPARE(server.requests().size(), requests);
        // Giving up applies to one build number; a later build may still be tried.
        QVERIFY(!f.service->hasGivenUp(32));
    }

    void silentServerTimesOut()
    {
        test::SilentTestServer silent;
        DownloadFixture f;
        // The copied options keep the fixture's temporary root and verifier, so leftovers() also
        // covers this second service, which differs only in its timeout.
        WindowsUpdateOptions options = f.service->options();
        options.transferTimeoutMs = 300;
        WindowsUpdateService service(options);
        const QByteArray bytes = installerBytes(100);
        test::LogCapture logs;
        // The empty braces pass no progress callback, which download() has to accept.
        const auto path = test::runTask(
            service.download(updateFor(silent.baseUrl() + QStringLiteral("/setup.exe"), bytes), {}), 10000);
        QVERIFY(!path.has_value());
        QVERIFY(logs.contains(QStringLiteral("[win-update] download failed: timed out")));
        QCOMPARE(f.leftovers(), QStringList());
    }

    void sweepRemovesOnlyThisInstallsFolders()
    {
        QTemporaryDir temp;
        QDir root(temp.path());
        // Two folders carry this install's tag. FerrolynBeta begins with the same letters, and
        // only the hyphen expected after the tag keeps its folder out of the sweep.
        for (const QString& name : {QStringLiteral("mardex-update-Ferrolyn-a1b2c3"), QStringLiteral("mardex-update-Ferrolyn-zz"),
                                    QStringLiteral("mardex-update-FerrolynBeta-q1"), QStringLiteral("mardex-update-app-x"),
                                    QStringLiteral("unrelated")})
            QVERIFY(root.mkpath(name));
        // A file inside makes the folder non-empty, so the sweep has to delete its contents as
        // well. It is closed again below, because Windows does not delete a file that is held open
        // this way.
        QFile inner(root.filePath(QStringLiteral("mardex-update-Ferrolyn-a1b2c3/setup.exe")));
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.close();

        WindowsUpdateOptions options;
        options.tempRoot = temp.path();
        options.installTag = QStringLiteral("Ferrolyn");
        WindowsUpdateService service(options);
        test::LogCapture logs;
        test::runTask(service.sweepStaleDownloads());
        QStringList left = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // sort() compares character codes and so puts the capital F before the small a, as the
        // expected list has it. The directory listing by itself ignores case and would put "app"
        // first.
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("mardex-update-FerrolynBeta-q1"), QStringLiteral("mardex-update-app-x"),
                                    QStringLiteral("unrelated")}));
        QVERIFY(logs.contains(QStringLiteral("[win-update] removed 2 old download(s)")));
        // Once per service.
        QVERIFY(root.mkpath(QStringLiteral("mardex-update-Ferrolyn-new")));
        // The same service is asked a second time and must leave a folder whose name it would have
        // removed the first time.
        test::runTask(service.sweepStaleDownloads());
        QVERIFY(root.exists(QStringLiteral("mardex-update-Ferrolyn-new")));
    }

    // The held installer is checked again before it is started.
    void installChecksTheHeldFileAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("starts");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("bytes replaced") << "bytes" << false;
        QTest::newRow("grown") << "grow" << false;
        QTest::newRow("signature no longer trusted") << "signature" << false;
        QTest::newRow("file cannot be held") << "hold" << false;
    }
    void installChecksTheHeldFileAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, starts);
        const QByteArray bytes = installerBytes(2048);
        LoopbackHttpServer server([&](const test::RecordedRequest&) { return TestReply(200, bytes, "application/octet-stream"); });
        DownloadFixture f;
        QStringList launched;
        // The options are copied, given a recording launcher and a counting hold, and used for a
        // new service before the download. installAndExit() gets only a path, so the size and hash
        // to compare with have to come from that same service's download.
        WindowsUpdateOptions options = f.service->options();
        options.launcher = [&](const QString& program, const QStringList& arguments, QString*) {
            launched << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return true;
        };
        int holds = 0;
        // A null result means that the file could not be held, and the install must stop there.
        // The other rows use the real hold, so the later checks run on a file that is held.
        options.holdFile = [&](const QString& file) -> std::shared_ptr<void> {
            ++holds;
            if (change == QLatin1String("hold"))
                return nullptr;
            return holdFileUnchanged(file);
        };
        f.service = std::make_unique<WindowsUpdateService>(options);
        const std::optional<QString> path = f.download(updateFor(server.baseUrl(QStringLiteral("/setup.exe")), bytes));
        QVERIFY(path.has_value());
        QFile file(*path);
        if (change == QLatin1String("bytes")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Four bytes are overwritten at offset 100 and the length stays 2048, so only a new
            // hash of the contents can show the change.
            file.seek(100);
            file.write("evil");
            file.close();
        } else if (change == QLatin1String("grow")) {
            QVERIFY(file.open(QIODevice::Append));
            file.write("x");
            file.close();
        } else if (change == QLatin1String("signature")) {
            // The file is untouched here, so this row fails only if the signature is asked for
            // again rather than remembered from the download.
            f.signature = AuthenticodeResult{0x800B0100u, std::nullopt};
        }
        int quits = 0;
        if (starts) {
            test::runTask(f.service->installAndExit(*path, [&] { ++quits; }));
            // The launcher gets the path as the program and the four switches as separate
            // arguments in this order; the quit callback runs once after a successful start.
            QCOMPARE(launched, QStringList{*path + QStringLiteral(" /VERYSILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS /NOCANCEL")});
            QCOMPARE(quits, 1);
        } else {
            // A refusal throws before anything is launched, leaves the application running and
            // removes the download folder.
            QVERIFY_THROWS_EXCEPTION(InstallerStartError, test::runTask(f.service->installAndExit(*path, [&] { ++quits; })));
            QCOMPARE(launched, QStringList());
            QCOMPARE(quits, 0);
            QCOMPARE(f.leftovers(), QStringList());
        }
        // The file is held once per install, in the refused rows too, and the download does not
        // use the hold.
        QCOMPARE(holds, 1);
    }

    void installerMissingIsAnError()
    {
        WindowsUpdateOptions options;
        int launches = 0;
        options.launcher = [&](const QString&, const QStringList&, QString*) {
            ++launches;
            // The launcher would report success, so the error can come only from the missing file
            // and not from a failed start.
            return true;
        };
        WindowsUpdateService service(options);
        int quits = 0;
        QVERIFY_THROWS_EXCEPTION(InstallerStartError,
                                 test::runTask(service.installAndExit(QStringLiteral("/nonexistent/setup.exe"), [&] { ++quits; })));
        QCOMPARE(launches, 0);
        QCOMPARE(quits, 0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestWindowsUpdate)
#include "tst_windows_update.moc"
