/*
 * Checks the server's key, sealing, catalogue, pricing, password and token functions against the
 * client code that has to read or produce the same data. Server output goes through the client's
 * own decoders, two of them over a loopback HTTP server, and client-sealed bodies go the other way
 * into openSealed. One key set, generated before the first test, is shared by the tests; a second
 * set is generated where another tenant's keys must fail. Data-driven tests pair a _data slot,
 * which lists the rows, with a slot that runs once per row. Token times hang on a fixed instant,
 * so results do not depend on the day of the run.
 */
#include "seed/seed_data.h"
#include "seed/server_crypto.h"

#include "core/encryption/credential_cipher.h"
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/network/supabase_pricing_gateway.h"
#include "features/app_bootup/decryption_entity.h"
#include "features/app_bootup/steg_decoder.h"
#include "features/app_bootup/vozov5_service.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// The client's catalogue pipeline: zero-IV hex -> text -> base64/zlib -> JSON.
Json clientOpensCatalogue(const QByteArray& body, const QString& key)
{
    // The body is hex and so plain ASCII, which makes the Latin-1 conversion lossless.
    const DecompressedData data = decompressData(decryptData(QString::fromLatin1(body), key));
    // decompressData returns a variant, so a body can decompress and still not be JSON. Throwing
    // fits here because QVERIFY only works in functions that return void.
    if (!std::holds_alternative<Json>(data))
        throw std::runtime_error("catalogue is not JSON");
    return std::get<Json>(data);
}

// Swaps one digit for a different but still valid hex digit, so the length and alphabet stay right
// and only the value is wrong: "7f" at index 0 becomes "0f", and "0f" becomes "1f". The index must
// lie inside the string.
QString flipHexDigit(const QString& hex, qsizetype index)
{
    QString out = hex;
    out[index] = out[index] == u'0' ? u'1' : u'0';
    return out;
}

} // namespace

class TestServerCrypto : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the _data slots too, so those can build rows from m_keys.
    // Later slots only read the keys, which keeps them independent of each other.
    void initTestCase() { m_keys = generateTenantKeys(); }

    void freshKeysAreDistinctAndComplete()
    {
        // A second tenant's set shows that the values are generated per call and not fixed.
        const TenantKeys other = generateTenantKeys();
        QVERIFY(other.entity.decryption_key != m_keys.entity.decryption_key);
        QVERIFY(other.securitySecret != m_keys.securitySecret);
        QVERIFY(other.jwtSecret != m_keys.jwtSecret);
        QVERIFY(m_keys.entity.decryption_key != m_keys.entity.excel_decryption_key);
        // Every field is filled, so the client's bundle reader accepts it.
        QCOMPARE(DecryptionEntity::fromJson(m_keys.entity.toJson()), m_keys.entity);
        // The security header the client computes from the bundle is the server's.
        const QString header = generateHashFromEncryptedData(m_keys.entity.security_token, m_keys.entity.decryption_key);
        QCOMPARE(header, m_keys.securityHash());
        QVERIFY(securityHeaderMatches(header, m_keys));
        QVERIFY(!securityHeaderMatches(header, other));
        // A header cut to its first 63 characters must not pass as a prefix match, and a null
        // string, as from a request without the header, must not pass either.
        QVERIFY(!securityHeaderMatches(header.left(63), m_keys));
        QVERIFY(!securityHeaderMatches(QString(), m_keys));
    }

    void keyBundlePictureOpensWithTheClientLoader()
    {
        // png must outlive the server below, because the request handler captures it by reference.
        const QByteArray png = keyBundlePng(m_keys);
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        // The loader may pick another pixel format, so the image is converted to bytes in R, G, B,
        // A order first. Four-byte pixels leave no row padding, so width * height * 4 covers the
        // buffer exactly. QByteArray copies the bytes before the temporary image is gone.
        StegDecoder::assertOpaque(QByteArray(reinterpret_cast<const char*>(
                                                 image.convertToFormat(QImage::Format_RGBA8888).constBits()),
                                             qsizetype(image.width()) * image.height() * 4));

        // The client's loader fetches the picture and reads the bundle out of it.
        LoopbackHttpServer server;
        QVERIFY(server.ok());
        server.setHandler([&](const RecordedRequest&) { return TestReply(200, png, "image/png"); });
        // The service is handed its URL through this callback; the second argument is ignored.
        // Putting the client id into the path lets the request check below prove that the id
        // passed to the loader reached the URL.
        Vozov5Service service([&](const QString& clientId, bool) {
            return std::optional<QUrl>(server.url(QStringLiteral("/storage/tenant-assets/%1/space_5.png").arg(clientId)));
        });
        const DecryptionEntity loaded = runTask(service.loadDecryptionEntity(QStringLiteral("ferrolyn")));
        QCOMPARE(loaded, m_keys.entity);
        QCOMPARE(server.requests().at(0).path, QStringLiteral("/storage/tenant-assets/ferrolyn/space_5.png"));

        // The plain security secret never travels in the picture.
        QVERIFY(!StegDecoder::decodeImageBytes(png).contains(m_keys.securitySecret));
    }

    void keysSurviveTheKeyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keys.json"));
        saveTenantKeys(m_keys, path);
        QCOMPARE(loadTenantKeys(path), m_keys);
        // Masking leaves just the two read bits for group and others; both must be clear, since
        // the file holds the tenant's secrets.
        QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    void brokenKeyFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Two kinds of damage are kept apart: the first copy lacks a field altogether, the second
        // has the field but with an empty value.
        Json noSecret = m_keys.toJson();
        noSecret.erase("jwt_secret");
        Json badEntity = m_keys.toJson();
        badEntity["entity"]["decryption_key"] = "";
        QTest::addRow("missing file") << QByteArray();
        QTest::addRow("not JSON") << QByteArray("{keys");
        QTest::addRow("a list") << QByteArray("[]");
        QTest::addRow("no JWT secret") << dumpJson(noSecret);
        QTest::addRow("empty bundle key") << dumpJson(badEntity);
    }

    void brokenKeyFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keys.json"));
        // Empty content stands for the missing-file row: nothing is written, so the path does not
        // exist when it is loaded.
        if (!content.isEmpty()) {
            // The inner scope matters: the QFile destructor closes and flushes the file before
            // loadTenantKeys reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY_THROWS_EXCEPTION(SealError, loadTenantKeys(path));
    }

    void sealedBodiesFromTheClientOpen()
    {
        // A fixed clock makes the sealed timestamp predictable to the millisecond, here
        // 1777636800000.
        test::FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc()));
        // The umlaut in the password shows that non-ASCII text survives sealing and opening.
        const Json payload = Json::object({{"email", "buyer@demo.ferrolyn.test"}, {"password", "pässword"},
                                           {"is_manual_login", true}});
        const Json body = CredentialCipher::envelope(
            CredentialCipher::sealWithNonce(payload, m_keys.entity.decryption_key, clock));
        const Json opened = openSealed(body, m_keys);
        QCOMPARE(jsonString(opened, "email"), QStringLiteral("buyer@demo.ferrolyn.test"));
        QCOMPARE(jsonString(opened, "password"), QStringLiteral("pässword"));
        // Comparing with an optional tells a missing flag apart from one that is false.
        QCOMPARE(jsonBool(opened, "is_manual_login"), std::optional<bool>(true));
        // The payload has neither ts nor nonce; sealWithNonce adds both, and openSealed leaves
        // them in the result.
        QCOMPARE(opened["ts"].get<qint64>(), clock.now().toMSecsSinceEpoch());
        QCOMPARE(opened["nonce"].get<std::string>().size(), std::size_t(24));
    }

    void badSealedBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another tenant's key") << "other key";
        QTest::newRow("IV changed") << "iv";
        QTest::newRow("last block changed") << "tail";
        QTest::newRow("cut short") << "short";
        QTest::newRow("not hex") << "not hex";
        QTest::newRow("sealed list") << "list";
        QTest::newRow("no envelope") << "no enc";
        QTest::newRow("enc not text") << "enc number";
    }

    void badSealedBodiesAreRefused()
    {
        QFETCH(QString, kind);
        const QString key = m_keys.entity.decryption_key;
        // A valid sealed text is the starting point, so the damaged variants below differ from an
        // acceptable one in a single respect.
        const QString sealed = CredentialCipher::seal(Json::object({{"email", "a@b.c"}}), key);
        Json body;
        // Flipping digit 1 alters the low half of the first byte, and flipping the last digit the
        // low half of the final byte. "short" keeps 32 digits, which is 16 bytes. "zz" replaces
        // two digits so that the length stays the same. "list" uses the right key, but its
        // plaintext is an array instead of an object.
        if (kind == u"other key")
            body = CredentialCipher::envelope(CredentialCipher::seal(Json::object({{"email", "a@b.c"}}), QStringLiteral("k2")));
        else if (kind == u"iv")
            body = CredentialCipher::envelope(flipHexDigit(sealed, 1));
        else if (kind == u"tail")
            body = CredentialCipher::envelope(flipHexDigit(sealed, sealed.size() - 1));
        else if (kind == u"short")
            body = CredentialCipher::envelope(sealed.left(32));
        else if (kind == u"not hex")
            body = CredentialCipher::envelope(QStringLiteral("zz") + sealed.mid(2));
        else if (kind == u"list")
            body = CredentialCipher::envelope(encryptData(QStringLiteral("[1,2]"), key));
        else if (kind == u"no enc")
            body = Json::object({{"email", "a@b.c"}});
        else
            body = Json::object({{"enc", 42}});
        // Whatever the cause, the caller sees the same exception type, so wrong keys, bad hex and
        // a wrong JSON shape can be handled in one place.
        QVERIFY_THROWS_EXCEPTION(SealError, openSealed(body, m_keys));
    }

    void catalogueOpensWithTheClientPipeline_data()
    {
        QTest::addColumn<int>("count");
        // Zero rows must still arrive as an empty array, which the is_array check below confirms.
        QTest::newRow("empty") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("default size") << 6000;
    }

    void catalogueOpensWithTheClientPipeline()
    {
        QFETCH(int, count);
        const Json rows = catalogueRows(count, 11);
        const QByteArray body = encodeCatalogue(rows, m_keys);
        const Json opened = clientOpensCatalogue(body, m_keys.entity.decryption_key);
        QVERIFY(opened.is_array());
        QCOMPARE(opened.size(), rows.size());
        QVERIFY(opened == rows); // same rows, same order, same key order
    }

    void catalogueDoesNotOpenWithAnotherKey()
    {
        const QByteArray body = encodeCatalogue(catalogueRows(3, 1), m_keys);
        // Expecting CryptoError means the failure has to come from the decoding steps; the plain
        // runtime_error thrown by the helper for non-JSON data would not satisfy it.
        QVERIFY_THROWS_EXCEPTION(CryptoError, clientOpensCatalogue(body, generateTenantKeys().entity.decryption_key));
    }

    void pricingReplyOpensInThePricingGateway()
    {
        LoopbackHttpServer server;
        QVERIFY(server.ok());
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl(QStringLiteral("/functions/v1"));
        // The override is static state, so it must be set before the gateway sends its request and
        // is put back at the end.
        ServiceConfig::overrideSettings(settings);
        resetSessionRecoveryForTesting();

        // Replies are keyed by product id as text, although the request lists the ids as numbers.
        // Each product maps its units to prices, and the products may carry different units.
        const Json reply = Json::object({{"100001", Json::object({{"ft", 6.88}, {"lb", 0.5292}, {"cwt", 52.92}})},
                                         {"100002", Json::object({{"pc", 137.59}})}});
        const Json body = encryptPricingReply(reply, m_keys);
        QVERIFY(body.is_string());
        // The encrypted text is sent as it is, without the quotes that dumping the JSON string
        // would add.
        server.setHandler([&](const RecordedRequest&) { return TestReply::text(QByteArray::fromStdString(body.get<std::string>())); });

        // The client options keep only a pointer to this state, so it is declared before the
        // gateway and outlives it.
        AppNetworkState state;
        ApiClientOptions options;
        options.state = &state;
        const SupabasePricingGateway gateway{ApiClient(options)};
        const ProductPrices prices = runTask(gateway.fetchProductPrices(m_keys.entity.excel_decryption_key, 5000,
                                                                       Json::array({100001, 100002}),
                                                                       QStringLiteral("77002")));
        QCOMPARE(prices.size(), 2);
        QCOMPARE(prices.value(QStringLiteral("100001")).value(QStringLiteral("cwt")), 52.92);
        QCOMPARE(prices.value(QStringLiteral("100001")).value(QStringLiteral("lb")), 0.5292);
        QCOMPARE(prices.value(QStringLiteral("100002")).value(QStringLiteral("pc")), 137.59);

        // The reply is keyed to the excel key: the bundle's other key does not open it.
        const QString text = fromStd(body.get<std::string>());
        QVERIFY_THROWS_EXCEPTION(CryptoError, commonUiBackendDecryption(text, m_keys.entity.decryption_key));
        // A fresh IV each time.
        QVERIFY(encryptPricingReply(reply, m_keys) != body);

        // Without this, later code in the same process would still be pointed at the loopback
        // address.
        ServiceConfig::resetSettings();
        resetSessionRecoveryForTesting();
    }

    void passwordHashes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same password") << "FerrolynDemo!2026" << "FerrolynDemo!2026" << true;
        QTest::newRow("other case") << "FerrolynDemo!2026" << "ferrolyndemo!2026" << false;
        QTest::newRow("one character short") << "FerrolynDemo!2026" << "FerrolynDemo!202" << false;
        QTest::newRow("non-ASCII") << "Stahl-Träger-✓" << "Stahl-Träger-✓" << true;
        // Only ä and a differ, so a hash that dropped or folded non-ASCII characters would wrongly
        // accept the attempt.
        QTest::newRow("non-ASCII, other form") << "Stahl-Träger-✓" << "Stahl-Trager-✓" << false;
        // The hashing functions take an empty password like any other; refusing one is left to
        // their callers.
        QTest::newRow("empty password") << "" << "" << true;
        QTest::newRow("empty attempt") << "secret" << "" << false;
    }

    void passwordHashes()
    {
        QFETCH(QString, password);
        QFETCH(QString, attempt);
        QFETCH(bool, accepted);
        const QString stored = hashPassword(password);
        // Every string contains the empty string, so the containment check is waived for the empty
        // password.
        QVERIFY(!stored.contains(password) || password.isEmpty());
        QCOMPARE(verifyPassword(attempt, stored), accepted);
    }

    void passwordHashesAreSaltedAndSlow()
    {
        // Equal passwords must give different stored strings, yet both verify, because the salt is
        // kept in the string itself.
        const QString a = hashPassword(QStringLiteral("same"));
        const QString b = hashPassword(QStringLiteral("same"));
        QVERIFY(a != b);
        // The stored form is scheme$iterations$salt$hash. The base64 alphabet has no dollar sign,
        // so splitting on it is unambiguous.
        const QStringList parts = a.split(u'$');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], QStringLiteral("pbkdf2_sha256"));
        QVERIFY(parts[1].toInt() >= 100000);
        QVERIFY(verifyPassword(QStringLiteral("same"), a) && verifyPassword(QStringLiteral("same"), b));
    }

    void malformedStoredHashesNeverVerify_data()
    {
        QTest::addColumn<QString>("stored");
        // The rows reuse parts of a genuine hash of "pw", so a refusal comes from the one field
        // that was changed.
        const QString good = hashPassword(QStringLiteral("pw"));
        const QStringList parts = good.split(u'$');
        QTest::newRow("empty") << QString();
        QTest::newRow("plain text") << "pw";
        QTest::newRow("other scheme") << QStringLiteral("md5$%1$%2$%3").arg(parts[1], parts[2], parts[3]);
        QTest::newRow("no iterations") << QStringLiteral("pbkdf2_sha256$$%1$%2").arg(parts[2], parts[3]);
        QTest::newRow("zero iterations") << QStringLiteral("pbkdf2_sha256$0$%1$%2").arg(parts[2], parts[3]);
        QTest::newRow("salt not base64") << QStringLiteral("pbkdf2_sha256$%1$***$%2").arg(parts[1], parts[3]);
        // "AAAA" is valid base64 but decodes to only 3 bytes, so this row tests the length of the
        // hash and not its encoding.
        QTest::newRow("short hash") << QStringLiteral("pbkdf2_sha256$%1$%2$AAAA").arg(parts[1], parts[2]);
        QTest::newRow("hash of another password")
            << QStringLiteral("pbkdf2_sha256$%1$%2$%3").arg(parts[1], parts[2], hashPassword("x").split(u'$')[3]);
    }

    void malformedStoredHashesNeverVerify()
    {
        QFETCH(QString, stored);
        // The attempt is the right password for the genuine hash; a fallback to plain comparison
        // would show up in the "plain text" row.
        QVERIFY(!verifyPassword(QStringLiteral("pw"), stored));
    }

    void jwtChecks_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        const QByteArray secret = m_keys.jwtSecret;
        // Token expiry is counted in seconds, not milliseconds. With m_now at 1780300800, the
        // valid token expires at 1780304400.
        const qint64 now = m_now.toSecsSinceEpoch();
        const Json claims = Json::object({{"sub", "7b0c2a4e"}, {"role", "authenticated"}, {"exp", now + 3600}});
        const QString good = signJwt(claims, secret);
        const QStringList parts = good.split(u'.');
        // JWT parts use the URL-safe base64 alphabet without padding, so the forged parts are well
        // formed and fail for their content.
        auto b64 = [](const QByteArray& bytes) {
            return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // A copy with a higher role is later joined to the signature made for the original claims,
        // which must no longer match.
        Json elevated = claims;
        elevated["role"] = "service_role";

        QTest::newRow("valid") << good << true;
        // A token without exp is accepted, so the expiry check applies only when the claim is
        // present.
        QTest::newRow("no exp") << signJwt(Json::object({{"sub", "x"}}), secret) << true;
        QTest::newRow("expired") << signJwt(Json::object({{"sub", "x"}, {"exp", now - 1}}), secret) << false;
        // The boundary is exclusive: a token whose exp equals the current second has already
        // expired.
        QTest::newRow("expires this second") << signJwt(Json::object({{"sub", "x"}, {"exp", now}}), secret) << false;
        QTest::newRow("exp not a number") << signJwt(Json::object({{"sub", "x"}, {"exp", "never"}}), secret) << false;
        QTest::newRow("other secret") << signJwt(claims, QByteArray("another secret")) << false;
        QTest::newRow("claims changed")
            << QStringLiteral("%1.%2.%3").arg(parts[0], b64(dumpJson(elevated)), parts[2]) << false;
        QTest::newRow("signature changed") << QStringLiteral("%1.%2.%3").arg(parts[0], parts[1], b64("x")) << false;
        // The trailing dot leaves an empty signature but still three parts, so this is refused for
        // a different reason than the two-part row below.
        QTest::newRow("alg none")
            << QStringLiteral("%1.%2.").arg(b64(R"({"alg":"none","typ":"JWT"})"), parts[1]) << false;
        QTest::newRow("two parts") << QStringLiteral("%1.%2").arg(parts[0], parts[1]) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void jwtChecks()
    {
        QFETCH(QString, token);
        QFETCH(bool, valid);
        const auto claims = verifyJwt(token, m_keys.jwtSecret, m_now);
        QCOMPARE(claims.has_value(), valid);
        // The comparison above returns from the test on a mismatch, so claims holds a value here
        // and can be dereferenced.
        if (valid)
            QCOMPARE(jsonString(*claims, "sub").isEmpty(), false);
    }

    void jwtClaimsComeBackUnchanged()
    {
        // This exp is above 2147483647, so it would be damaged if the claims passed through a
        // signed 32-bit integer.
        const Json claims = Json::object({{"sub", "7b0c2a4e"}, {"email", "buyer@demo.ferrolyn.test"}, {"exp", 4102444800}});
        const auto read = verifyJwt(signJwt(claims, m_keys.jwtSecret), m_keys.jwtSecret, m_now);
        QVERIFY(read.has_value());
        QVERIFY(*read == claims);
    }

private:
    TenantKeys m_keys;
    // Passed to verifyJwt as the current time and used to build the exp values, so both sides of
    // the expiry check agree.
    QDateTime m_now = QDateTime(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc());
};

// The test class is defined in a .cpp file, so the moc output for its Q_OBJECT macro has to be
// included after it.
FERROLYN_TEST_GUILESS_MAIN(TestServerCrypto)
#include "tst_server_crypto.moc"
