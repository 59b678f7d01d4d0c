// Rotating the security token: the new image is built from the tenant's live
// image (its keys kept, only the token new) and sent with that image's
// fingerprint; refusals and unreadable images are outcomes; the app's own
// security header changes only after a success.

#include "features/admin/companies/security_token_rotation.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/app_network_state.h"
#include "features/app_bootup/steg_decoder.h"
#include "support/async_test.h"
#include "support/key_image_fixture.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The tenant's live bundle: its own decryption key, not the shipped template's.
const QString kLiveBundle = QStringLiteral(
    R"({"decryption_algo":"aes-256-cbc","decryption_key":"live-tenant-key","excel_decryption_key":"xk","search_decryption_algo":"aes-256-cbc","search_token_key":"st","search_res_key":"sr","security_token":"old"})");

struct RotationRig {
    AppNetworkState state;
    QByteArray live = keyImagePng(kLiveBundle);
    TestReply liveReply;
    TestReply postReply = TestReply::json(Json{{"message", "Token Updated Successfully"}});
    QList<Json> posts;
    LoopbackHttpServer server;

    RotationRig()
        : liveReply(TestReply::json(Json{{"space_5_png_base64", QString::fromLatin1(live.toBase64())},
                                         {"image_sha256", "live-sha"}})),
          server([this](const RecordedRequest& r) {
              // A GET returns the live image and any other request is recorded as a post. Both
              // replies are read when a request arrives, so a test can replace them after the rig
              // is built.
              if (r.method == QLatin1String("GET"))
                  return liveReply;
              posts << *r.json();
              return postReply;
          })
    {
        server.setKeepBodies(true);
        // A known starting value makes it visible whether a rotation changed the header or left it
        // alone.
        state.securityHeader = QStringLiteral("old-header");
    }
    // The client and the service get a pointer to the same state, so the header the service writes
    // is the one the tests read. The rig has to outlive the service returned here.
    SecurityTokenService service()
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        options.idleTimeoutMs = 5000;
        return SecurityTokenService(ApiClient(options), &state);
    }
    // Gives an empty text for a success, so comparing with an expected message also fails when the
    // rotation unexpectedly went through.
    QString errorOf(const SecurityTokenRotationOutcome& outcome)
    {
        const auto* e = std::get_if<SecurityTokenRotationError>(&outcome);
        return e ? e->message : QString();
    }
};

} // namespace

class TstSecurityTokenRotation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsFromTheLiveImageAndFollowsTheNewKey()
    {
        RotationRig rig;
        // The blanks around the key are there to be trimmed: the body and both hashes below expect
        // "new-secret-1" without them.
        const SecurityTokenRotationOutcome outcome = runTask(rig.service().updateSecurityToken(QStringLiteral("  new-secret-1 ")));
        QVERIFY2(std::holds_alternative<SecurityTokenRotationSuccess>(outcome), qPrintable(rig.errorOf(outcome)));
        QCOMPARE(rig.posts.size(), 1);
        const Json& body = rig.posts.first();
        QCOMPARE(jsonString(body, "security_secret_key"), QStringLiteral("new-secret-1"));
        // The fingerprint is passed back as the GET reply gave it; "live-sha" is no real digest,
        // so one computed from the image would not match.
        QCOMPARE(jsonString(body, "base_image_sha256"), QStringLiteral("live-sha"));
        // Reads the sent image back the way a key image is read: base64 to bytes, bytes to the
        // hidden text, text to JSON.
        const Json sent = StegDecoder::parseJsonPayload(
            StegDecoder::decodeImageBytes(QByteArray::fromBase64(jsonString(body, "space_5_png_base64").toLatin1())));
        // The live keys stay; only the token is new, and it opens to the new key's hash.
        QCOMPARE(jsonString(sent, "decryption_key"), QStringLiteral("live-tenant-key"));
        QCOMPARE(jsonString(sent, "search_res_key"), QStringLiteral("sr"));
        // The token travels twice, inside the image and beside it in the body, and the two copies
        // must be identical.
        QCOMPARE(jsonString(sent, "security_token"), jsonString(body, "security_token"));
        // The token is opened with the tenant's own decryption key. It would not open to this hash
        // if it had been encrypted under another key.
        QCOMPARE(generateHashFromEncryptedData(jsonString(sent, "security_token"), QStringLiteral("live-tenant-key")),
                 sha256Hex(QByteArray("new-secret-1")));
        // The header takes the SHA-256 of the trimmed key, not the key itself and not the
        // encrypted token.
        QCOMPARE(rig.state.securityHeader, sha256Hex(QByteArray("new-secret-1")));
    }

    void failuresAreOutcomesAndKeepTheHeader_data()
    {
        QTest::addColumn<int>("getStatus");
        QTest::addColumn<int>("postStatus");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("posts");
        // The key is blank once trimmed, so the attempt ends without a post even though both
        // replies would succeed.
        QTest::newRow("blank key") << 200 << 200 << "   " << "Security token is required." << 0;
        QTest::newRow("raced") << 200 << 409 << "k" << "The security token was changed meanwhile. Reload and try again." << 1;
        // The reply carries the same error text as the 409 row, yet the generic message is
        // expected: the status decides whether the server's text is shown.
        QTest::newRow("server failure") << 200 << 503 << "k" << "Something went wrong. Please try again." << 1;
        // Without the live image there is nothing to build from, so the refused GET ends the
        // attempt before a post.
        QTest::newRow("live image refused") << 403 << 200 << "k" << "Forbidden" << 0;
    }
    void failuresAreOutcomesAndKeepTheHeader()
    {
        QFETCH(int, getStatus);
        QFETCH(int, postStatus);
        QFETCH(QString, key);
        RotationRig rig;
        if (getStatus != 200)
            rig.liveReply = TestReply::json(Json{{"error", "Forbidden"}}, getStatus);
        if (postStatus != 200)
            rig.postReply = TestReply::json(Json{{"error", "The security token was changed meanwhile. Reload and try again."}}, postStatus);
        const SecurityTokenRotationOutcome outcome = runTask(rig.service().updateSecurityToken(key));
        QTEST(rig.errorOf(outcome), "message");
        QTEST(int(rig.posts.size()), "posts");
        // Checked for all four rows, including the two where the post was sent: a request that
        // went out but failed must leave the header as it was.
        QCOMPARE(rig.state.securityHeader, QStringLiteral("old-header"));
    }

    void anUnreadableLiveImageSendsNothing()
    {
        RotationRig rig;
        // The base64 itself is valid and the bytes inside are not an image, so the failure comes
        // from reading the picture and not from decoding the reply.
        rig.liveReply = TestReply::json(Json{{"space_5_png_base64", QString::fromLatin1(QByteArray("not a png").toBase64())},
                                             {"image_sha256", "x"}});
        const QString message = rig.errorOf(runTask(rig.service().updateSecurityToken(QStringLiteral("k"))));
        // Just the start of the message is fixed; the rest is the detail of the failure and may
        // vary.
        QVERIFY2(message.startsWith(QStringLiteral("Could not build space_5.png: ")), qPrintable(message));
        QVERIFY(rig.posts.isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSecurityTokenRotation)
#include "tst_security_token_rotation.moc"
