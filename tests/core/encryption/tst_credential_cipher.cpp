/*
 * Checks how a JSON map becomes a sealed text: serialised, encrypted with a random IV in front,
 * and for sealWithNonce first given a nonce and a time stamp. Fixed random bytes and a fake clock
 * make the output repeatable, so it can be compared with stored vectors. The remaining tests use
 * real randomness, open the result again and look at the JSON inside.
 */
#include "core/encryption/credential_cipher.h"
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/encryption/secure_random.h"

#include "support/encryption_fixtures.h"
#include "core/encryption/fixture_key.h"
#include "support/fake_clock.h"

#include <QRegularExpression>
#include <QTest>


using namespace ferrolyn;
using ferrolyn::test::kFixtureKey;
using ferrolyn::test::FixedRandom;
using ferrolyn::test::readEncryptionTable;

namespace {

// Undoes a seal under the fixture key. The third argument says that the IV stands in front of the
// ciphertext, which is how both seal functions write it.
Json openSealed(const QString& sealed)
{
    return Json::parse(toStd(decryptData(sealed, kFixtureKey, true)));
}

} // namespace

class TestCredentialCipher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownSeals_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("random");
        QTest::addColumn<qint64>("ts");
        QTest::addColumn<QString>("jsonText");
        QTest::addColumn<QString>("sealed");
        for (const QStringList& row : readEncryptionTable(QStringLiteral("seal_vectors.tsv")))
            QTest::newRow(qPrintable(row[0]))
                << row[1] << row[2] << row[3] << row[4] << row[5].toLongLong() << row[6] << row[7];
    }

    // Expected texts written by hand and sealed with the openssl command line:
    // the random source gives the nonce first, then the IV.
    void knownSeals()
    {
        QFETCH(QString, routine);
        QFETCH(QString, key);
        QFETCH(QString, payload);
        QFETCH(QString, random);
        QFETCH(qint64, ts);
        QFETCH(QString, jsonText);
        QFETCH(QString, sealed);

        test::FakeClock clock(QDateTime::fromMSecsSinceEpoch(ts, Qt::UTC));
        // The bytes are handed out in the order they are asked for, so drawing the IV before the
        // nonce would change the result.
        FixedRandom source(QByteArray::fromHex(random.toLatin1()));
        ScopedSecureRandomOverride useFixed(source);
        const Json map = Json::parse(toStd(payload));
        const QString result = routine == QLatin1String("nonce") ? CredentialCipher::sealWithNonce(map, key, clock)
                                                                 : CredentialCipher::seal(map, key);
        // Opened and compared first, so that a changed key order or number format shows up as
        // readable JSON and not as two differing hex texts.
        QCOMPARE(decryptData(result, key, true), jsonText);
        QCOMPARE(result, sealed);
        // Nothing may be left over: the seal must draw as many random bytes as the row provides.
        QVERIFY(source.drained());
    }

    void nonceIsFreshUrlSafeBase64()
    {
        const Json payload = {{"email", "buyer@example.com"}};
        const Json first = openSealed(CredentialCipher::sealWithNonce(payload, kFixtureKey));
        const Json second = openSealed(CredentialCipher::sealWithNonce(payload, kFixtureKey));
        // 16 random bytes are 128 bits, which take 22 base64 digits of 6 bits and two "=" to fill
        // the last group of four.
        const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]{22}==$"));
        for (const Json& opened : {first, second}) {
            QVERIFY(urlSafe.match(QString::fromStdString(opened["nonce"].get<std::string>())).hasMatch());
            QVERIFY(opened["ts"].is_number_integer());
        }
        QVERIFY(first["nonce"] != second["nonce"]);
        // The caller's map is copied, not changed.
        QCOMPARE(payload.size(), std::size_t(1));
    }

    void tsIsTheClockInMilliseconds()
    {
        // The 250 milliseconds would be lost if the stamp were rounded to seconds.
        test::FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC));
        // An empty map is still a map, so it can be sealed and gets its stamp.
        const Json opened = openSealed(CredentialCipher::sealWithNonce(Json::object(), kFixtureKey, clock));
        QCOMPARE(opened["ts"].get<qint64>(), clock.now().toMSecsSinceEpoch());
    }

    void envelopeHoldsTheSealedText()
    {
        const QString sealed = CredentialCipher::seal({{"password", "x"}}, kFixtureKey);
        QCOMPARE(CredentialCipher::envelope(sealed).dump(), "{\"enc\":\"" + sealed.toStdString() + "\"}");
    }

    void onlyMapsCanBeSealed_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::newRow("a list") << "[1,2]";
        QTest::newRow("a text") << "\"email\"";
        QTest::newRow("null") << "null";
    }

    void onlyMapsCanBeSealed()
    {
        QFETCH(QString, payload);
        // All three values are valid JSON, so it is the seal functions that refuse them and not
        // the parser.
        const Json value = Json::parse(toStd(payload));
        QVERIFY_THROWS_EXCEPTION(CryptoFormatError, CredentialCipher::seal(value, kFixtureKey));
        QVERIFY_THROWS_EXCEPTION(CryptoFormatError, CredentialCipher::sealWithNonce(value, kFixtureKey));
    }

    void invalidUtf8InsideThePayloadIsATypedFailure()
    {
        // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The failure must arrive as
        // Utf8Error, whichever step notices it first.
        const Json payload = {{"name", std::string("\xff\xfe")}};
        QVERIFY_THROWS_EXCEPTION(Utf8Error, CredentialCipher::seal(payload, kFixtureKey));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCredentialCipher)
#include "tst_credential_cipher.moc"
