// The realtime account events that touch the session's security header and
// the buyer's spread: a rotated security token re-derives the header only
// from a readable token with the key bundle at hand, and the spread check
// after a gap reprices only a buyer whose spread really changed meanwhile.

#include "notification_delivery_rig.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/notifications/notification_realtime_feed.h"
#include "support/async_test.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

const QString kBundleKey = QStringLiteral("rotation-test-key");

QCoro::Task<DecryptionEntity> loadBundle(QString)
{
    DecryptionEntity e;
    e.decryption_key = kBundleKey;
    co_return e;
}

// A rig whose key bundle is loaded (or not yet asked for).
struct SecurityRig : NotificationDeliveryRig {
    explicit SecurityRig(bool bundleLoaded)
        : NotificationDeliveryRig({decryptionEntityStateProvider.overrideWith(
              [](Ref&) { return std::make_shared<DecryptionEntityNotifier>(loadBundle); })})
    {
        if (bundleLoaded)
            runTask(container.read(decryptionEntityStateProvider).loadForClient(QStringLiteral("ferrolyn")));
        network.securityHeader = QStringLiteral("old-header");
    }
    void rotate(const Json& payload)
    {
        container.read(notificationRealtimeFeedProvider).handle(QStringLiteral("updateSecurityKey"),
                                                                Json{{"payload", payload}});
    }
    int spreadRequests() const
    {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.path.endsWith(QLatin1String("buyer/spread")))
                ++n;
        return n;
    }
};

} // namespace

class TestAccountSecurityEvents : public QObject {
    Q_OBJECT
private slots:
    // Only a readable token, with the bundle loaded, replaces the header.
    void rotatedTokenReDerivesTheHeader_data()
    {
        QTest::addColumn<bool>("bundleLoaded");
        QTest::addColumn<QString>("token"); // "<cipher>" stands for a token made with the bundle's key
        QTest::addColumn<bool>("replaced");
        QTest::addRow("readable token") << true << "<cipher>" << true;
        QTest::addRow("no token") << true << "" << false;
        QTest::addRow("token before the bundle") << false << "<cipher>" << false;
        QTest::addRow("unreadable token") << true << "zz-not-hex" << false;
    }
    void rotatedTokenReDerivesTheHeader()
    {
        QFETCH(bool, bundleLoaded);
        QFETCH(QString, token);
        QFETCH(bool, replaced);
        SecurityRig rig(bundleLoaded);
        const QString cipher = encryptDataZeroIv(QStringLiteral("tenant-token-2"), kBundleKey);
        const QString sent = token == QLatin1String("<cipher>") ? cipher : token;
        rig.rotate(sent.isEmpty() ? Json::object() : Json{{"security_token", sent.toStdString()}});
        QCOMPARE(rig.network.securityHeader,
                 replaced ? generateHashFromEncryptedData(cipher, kBundleKey) : QStringLiteral("old-header"));
    }

    // After a gap a buyer whose spread changed is repriced; an unchanged
    // spread, a failed check and a seller change nothing.
    void spreadCheckAfterAGap_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("repriced");
        QTest::addColumn<double>("rate");
        QTest::addRow("changed") << "BUYER" << QByteArray(R"({"is_buyer_spread":1,"buyer_spread_rate":"0.9"})") << 200
                                 << 1 << true << 0.9;
        QTest::addRow("unchanged") << "BUYER" << QByteArray(R"({"is_buyer_spread":0,"buyer_spread_rate":1})") << 200
                                   << 1 << false << 1.0;
        QTest::addRow("failed") << "BUYER" << QByteArray(R"({"message":"down"})") << 500 << 1 << false << 1.0;
        QTest::addRow("seller") << "SELLER" << QByteArray(R"({"is_buyer_spread":1,"buyer_spread_rate":"0.9"})") << 200
                                << 0 << false << 1.0;
    }
    void spreadCheckAfterAGap()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(bool, repriced);
        QFETCH(double, rate);
        SecurityRig rig(true);
        rig.replies.insert(QStringLiteral("/buyer/spread"), Json::parse(reply.constData()));
        rig.statuses.insert(QStringLiteral("/buyer/spread"), status);
        rig.login().logIn(7, role);
        const int before = rig.container.read(priceFactorChangedProvider).state();
        runTask(rig.container.read(notificationRealtimeFeedProvider).checkSpreadAfterGap());
        QCOMPARE(rig.spreadRequests(), requests);
        QCOMPARE(rig.container.read(priceFactorChangedProvider).state(), before + (repriced ? 1 : 0));
        const auto& user = *rig.login().state().user;
        QCOMPARE(user.discIsDiscounted, repriced);
        QCOMPARE(user.discDiscountRate, rate);
    }

    // Nobody logged in: no request at all.
    void noSpreadCheckWithoutAUser()
    {
        SecurityRig rig(true);
        runTask(rig.container.read(notificationRealtimeFeedProvider).checkSpreadAfterGap());
        QCOMPARE(rig.spreadRequests(), 0);
    }
};

FERROLYN_TEST_MAIN(TestAccountSecurityEvents)
#include "tst_account_security_events.moc"
