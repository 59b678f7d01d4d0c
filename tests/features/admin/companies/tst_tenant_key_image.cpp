// The tenant key image: built from small templates made here, read back by
// the same codec the client uses at start-up, and every failure of the build.

#include "features/admin/companies/tenant_key_image.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/decryption_entity.h"
#include "features/app_bootup/steg_decoder.h"
#include "support/key_image_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace ferrolyn;

namespace {

using ferrolyn::test::keyImagePng;

// alphaAt is the index of one pixel that gets the given alpha; -1 leaves the image opaque. The
// default size has ample room for the bundles used here, so only the test about size passes
// smaller numbers.
QByteArray templatePng(const QString& payload, int w = 64, int h = 48, int alphaAt = -1, uchar alpha = 255)
{
    return keyImagePng(payload, w, h, alphaAt, alpha);
}

// The builder needs only decryption_key from this bundle, to encrypt the tenant's secret. The
// other members are there to show that they come through the rebuild untouched.
const QString kBundle = QStringLiteral(
    R"({"decryption_algo":"aes-256-cbc","decryption_key":"dk-1","excel_decryption_key":"xk","search_decryption_algo":"aes-256-cbc","search_token_key":"st","search_res_key":"sr"})");

// Reads an image in the two steps of the client, pixels to text and text to JSON, so a fault in
// the builder cannot be hidden by a reader made for the test.
Json payloadOfPng(const QByteArray& png)
{
    return StegDecoder::parseJsonPayload(StegDecoder::decodeImageBytes(png));
}

} // namespace

// The tests go through buildSync(): it reads the bundle hidden in a template, encrypts the secret
// with the bundle's own key, writes the token back and returns the new image together with that
// token. The first tests decode the image again with the client's classes; the later ones cover
// what the build refuses.
class TstTenantKeyImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsAnImageTheClientReads()
    {
        const Vozov5Payload out = TenantVozov5Builder::buildSync(QStringLiteral("tenant-secret"), templatePng(kBundle));
        const Json back = payloadOfPng(out.png);
        // The client's own reader accepts it, and the header hash is the secret's.
        const DecryptionEntity entity = DecryptionEntity::fromJson(back);
        QCOMPARE(entity.security_token, out.securityToken);
        // Decrypting the token with the key from the same image and hashing the result must give
        // the hash of the plain secret. This ties the two halves together: a token made with any
        // other key would fail here.
        QCOMPARE(generateHashFromEncryptedData(entity.security_token, entity.decryption_key),
                 sha256Hex(QByteArrayLiteral("tenant-secret")));
        // A fixed zero IV makes the encryption repeatable, so the token can be worked out again
        // here and compared.
        QCOMPARE(out.securityToken, encryptDataZeroIv(QStringLiteral("tenant-secret"), QStringLiteral("dk-1")));
        // Members keep their order; the token comes last.
        QCOMPARE(QString::fromStdString(back.begin().key()), QStringLiteral("decryption_algo"));
        // The bundle has no token to begin with, so the new member is appended.
        QCOMPARE(QString::fromStdString((--back.end()).key()), QStringLiteral("security_token"));
    }

    // Runs the build on the template that ships with the program, since the small ones made here
    // say nothing about it. Replacing that file by one with transparent pixels, no bundle or too
    // little room would show up here.
    void shippedTemplateBuilds()
    {
        const Vozov5Payload out = TenantVozov5Builder::buildSync(QStringLiteral("k"), loadTenantKeyTemplate());
        QVERIFY(DecryptionEntity::fromJson(payloadOfPng(out.png)).security_token == out.securityToken);
    }

    void existingTokenIsReplacedInPlace()
    {
        // The old token sits between two members, so the test can tell a replacement in place from
        // a removal followed by an append. "tail" also shows that a plain number survives.
        const QString withToken = QStringLiteral(R"({"decryption_key":"dk-1","security_token":"old","tail":1})");
        const Json back = payloadOfPng(TenantVozov5Builder::buildSync(QStringLiteral("s"), templatePng(withToken)).png);
        QStringList keys;
        for (const auto& [k, v] : back.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, (QStringList{QStringLiteral("decryption_key"), QStringLiteral("security_token"), QStringLiteral("tail")}));
        QVERIFY(back["security_token"] != Json("old"));
    }

    void sameInputSameToken()
    {
        const QByteArray t = templatePng(kBundle);
        const Vozov5Payload a = TenantVozov5Builder::buildSync(QStringLiteral("x"), t);
        const Vozov5Payload b = TenantVozov5Builder::buildSync(QStringLiteral("x"), t);
        QCOMPARE(a.securityToken, b.securityToken);
        // The decoded payloads are compared, not the PNG bytes, so the test does not depend on how
        // the image is compressed.
        QCOMPARE(payloadOfPng(a.png), payloadOfPng(b.png));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QString>("message");
        // Both inputs are bad, which fixes the order: the secret is checked before the template is
        // even decoded.
        QTest::newRow("blank secret, before the template") << "   " << QByteArray("not a png") << "security key is empty";
        QTest::newRow("not a PNG") << "k" << QByteArray("GIF89a....") << "template is not a decodable PNG";
        // Each pixel takes four bytes with alpha last, so pixel 5 has its alpha at byte 5 * 4 + 3
        // = 23.
        QTest::newRow("one pixel not opaque") << "k" << templatePng(kBundle, 64, 48, 5, 200) << "found alpha 200 at byte 23";
        QTest::newRow("no payload") << "k" << templatePng(QString()) << "could not read template payload: ";
        QTest::newRow("no decryption key") << "k" << templatePng(QStringLiteral(R"({"other":"x"})"))
                                           << "template payload has no \"decryption_key\"";
        // An empty key is treated like a missing one, with the same message.
        QTest::newRow("empty decryption key") << "k" << templatePng(QStringLiteral(R"({"decryption_key":""})"))
                                              << "template payload has no \"decryption_key\"";
        // The builder compares the members after writing them and names the one that changed. A
        // list is such a member, so a template holding one is refused and not altered silently.
        QTest::newRow("a list member does not survive")
            << "k" << templatePng(QStringLiteral(R"({"decryption_key":"dk","hosts":["a","b"]})"))
            << "\"hosts\" did not survive the round-trip";
    }
    void failures()
    {
        QFETCH(QString, secret);
        QFETCH(QByteArray, png);
        QFETCH(QString, message);
        try {
            TenantVozov5Builder::buildSync(secret, png);
            // Reached only if nothing was thrown; without it a build that wrongly succeeds would
            // pass the test.
            QFAIL("the build should fail");
        } catch (const Vozov5BuildException& e) {
            // The rows hold only a part of the message, as some messages go on with a cause or a
            // position.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY(e.text().startsWith(QStringLiteral("Vozov5BuildException: ")));
        }
    }

    void tooSmallTemplateFailsWithTheCodecsError()
    {
        // 8 x 8 pixels hold 192 bits: the bundle fits without the token only barely.
        const QString small = QStringLiteral(R"({"decryption_key":"d"})");
        // At three bits a pixel, 192 bits are 24 bytes, and the bundle alone takes 22. Adding the
        // token overflows the image. The error is the codec's std::invalid_argument and not a
        // Vozov5BuildException, so a caller that catches only the latter would miss it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 TenantVozov5Builder::buildSync(QStringLiteral("k"), templatePng(small, 8, 8)));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstTenantKeyImage)
#include "tst_tenant_key_image.moc"
