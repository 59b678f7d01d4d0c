// The local backend's security-token rotation: admins only; a key image that
// does not carry the tenant's live keys is refused; a rotation built on an
// image another rotation has replaced is refused (409); a rotation replaces
// the image every client reads and the "security" header the server expects.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/encryption/crypto_routines.h"
#include "features/admin/companies/tenant_key_image.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/seed_data.h"
#include "seed/server_crypto.h"

#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// One read of the current key image: the decoded bytes, on which a new image is built, and the
// server's hash of it, which a rotation sends back to say what it was built on.
struct LiveImage {
    QByteArray png;
    QString sha;
};

} // namespace

// The backend process is shared, so a successful rotation stays in force for the rest of the run.
// The test that rotates is declared last, and Qt Test keeps that order, so the others work on the
// initial image.
class TstSecurityTokenRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_admin, m_buyer;

    LiveImage live()
    {
        const RawReply r = m_backend->call("GET", QStringLiteral("admin/security-token"), m_admin);
        return {QByteArray::fromBase64(jsonString(r.json(), "space_5_png_base64").toLatin1()), jsonString(r.json(), "image_sha256")};
    }
    // `base` is the hash of the image that `built` was made from. An empty `token` means the one
    // belonging to `built`; passing another makes the request disagree with its own image.
    RawReply rotate(const QString& secret, const Vozov5Payload& built, const QString& base, const QString& token = {})
    {
        return m_backend->call("POST", QStringLiteral("admin/security-token"), m_admin,
                               Json{{"security_secret_key", secret},
                                    {"space_5_png_base64", QString::fromLatin1(built.png.toBase64())},
                                    {"security_token", token.isEmpty() ? built.securityToken : token},
                                    {"base_image_sha256", base}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_admin = m_backend->signIn(demoAccountOfKind("admin").email, kGivenDemoPassword);
        m_buyer = m_backend->signIn(demoAccountOfKind("buyer").email, kGivenDemoPassword);
    }

    void onlyAdminsReachIt()
    {
        QCOMPARE(m_backend->call("GET", QStringLiteral("admin/security-token"), m_buyer).status, 403);
        // The buyer's body is empty and the answer is still 403 and not a complaint about missing
        // fields, so the role is checked before the content.
        QCOMPARE(m_backend->call("POST", QStringLiteral("admin/security-token"), m_buyer, Json::object()).status, 403);
        QCOMPARE(m_backend->call("GET", QStringLiteral("admin/security-token"), QString()).status, 401);
    }

    void imagesWithoutTheLiveKeysAreRefused_data()
    {
        QTest::addColumn<bool>("foreignKeys");
        QTest::addColumn<bool>("otherToken");
        QTest::addColumn<QString>("code");
        QTest::newRow("built from other keys (a template)") << true << false << "key_mismatch";
        QTest::newRow("token not the image's") << false << true << "invalid_key_image";
    }
    void imagesWithoutTheLiveKeysAreRefused()
    {
        QFETCH(bool, foreignKeys);
        QFETCH(bool, otherToken);
        const LiveImage current = live();
        QVERIFY(!current.png.isEmpty());
        // With foreignKeys the image is built on freshly generated keys, otherwise on the live
        // image. Both rows send the current hash as base, so the refusal is about the content
        // (422) and not about an outdated base (409).
        const QByteArray base = foreignKeys ? keyBundlePng(generateTenantKeys()) : current.png;
        const Vozov5Payload built = TenantVozov5Builder::buildSync(QStringLiteral("refused-secret"), base);
        const RawReply r = rotate(QStringLiteral("refused-secret"), built, current.sha, otherToken ? QStringLiteral("abc") : QString());
        QCOMPARE(r.status, 422);
        QTEST(jsonString(r.json(), "error_code"), "code");
        QCOMPARE(live().sha, current.sha); // nothing changed
    }

    void aRotationReplacesTheImageAndTheHeaderAndRefusesTheRacingOne()
    {
        const LiveImage before = live();
        // Both payloads are built on the same image before either is sent, as when two admins
        // rotate at once. The first still names the live image and wins; the second then names one
        // that is gone.
        const Vozov5Payload first = TenantVozov5Builder::buildSync(QStringLiteral("rotated-secret-1"), before.png);
        const Vozov5Payload second = TenantVozov5Builder::buildSync(QStringLiteral("rotated-secret-2"), before.png);
        QCOMPARE(rotate(QStringLiteral("rotated-secret-1"), first, before.sha).status, 200);
        // Built on the image the first one replaced.
        const RawReply raced = rotate(QStringLiteral("rotated-secret-2"), second, before.sha);
        // The second image was built on the same keys as the accepted one, so the outdated base
        // hash is what decides here.
        QCOMPARE(raced.status, 409);
        QCOMPARE(jsonString(raced.json(), "error_code"), QStringLiteral("rotation_conflict"));

        // Every client now reads the new image, with the tenant's keys kept.
        const RawReply image = m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/")
                                                          + demoAccountOfKind("admin").tenant + QStringLiteral("/space_5.png"));
        QCOMPARE(image.status, 200);
        QCOMPARE(image.body, first.png);
        const DecryptionEntity entity = Vozov5Service::entityFromImageBytes(image.body);
        // A rotation changes the security token and leaves the decryption key as it was.
        QCOMPARE(entity.decryption_key, Vozov5Service::entityFromImageBytes(before.png).decryption_key);
        // Opened with that key, the token in the image yields the SHA-256 of the secret and not
        // the secret itself. The same hash is what clients send in the "security" header below.
        QCOMPARE(generateHashFromEncryptedData(entity.security_token, entity.decryption_key), sha256Hex(QByteArray("rotated-secret-1")));

        // The old header gets the swallow reply; the new one reaches the route.
        const auto withHeader = [this](const QString& secret) {
            // This uses send with its own headers so that the test can choose the "security"
            // value; the admin's token is the same in both calls, which leaves that header as the
            // sole difference.
            return m_backend->send("GET", m_backend->functionUrl(QStringLiteral("admin/security-token")), {},
                                   {{"Authorization", "Bearer " + m_admin.toUtf8()}, {"security", sha256Hex(secret.toUtf8()).toUtf8()}});
        };
        // A wrong header gets a reply that reads like success, so the body has to be compared. The
        // secret used is that of the refused rotation, which also shows that the refusal left it
        // without effect.
        QCOMPARE(withHeader(QStringLiteral("rotated-secret-2")).json(), Json::parse(R"({"data":"Success"})"));
        QVERIFY(withHeader(QStringLiteral("rotated-secret-1")).json().contains("space_5_png_base64"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSecurityTokenRoutes)
#include "tst_security_token_routes.moc"
