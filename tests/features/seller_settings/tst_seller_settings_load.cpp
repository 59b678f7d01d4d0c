// The seller settings load at sign-in through the registry and empty at logout.

#include "core/network/network_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/seller_settings/seller_settings.h"

#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

struct Rig {
    AppNetworkState network;
    TestReply reply = TestReply::json(Json::object());
    QStringList paths;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        paths << r.method + QLatin1Char(' ') + QString::fromUtf8(r.target);
        return reply;
    }};
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
    }};
    AuthFeatureRegistry registry = AuthFeatureRegistry::forApp(container);
    PostLoginUser seller = PostLoginUser::fromJson(Json{{"id", 3}, {"email_id", "s@x.io"}, {"type", "SELLER"}});
};

} // namespace

class TestSellerSettingsLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAtSignInAndEmptiesAtLogout()
    {
        Rig rig;
        rig.reply = TestReply::json(Json::parse(R"({"company": {"name": "Steelco", "ar_email_id": "a@s.io"},
                                                   "user": {"first_name": "Sam", "phone": "555"}})"));
        runTask(rig.registry.onSellerSettingsFetch(rig.seller));
        QCOMPARE(rig.paths, QStringList{"GET /seller/settings"});
        const ValueNotifier<SellerSettingsModel>& held = rig.container.read(sellerSettingsProvider);
        QCOMPARE(held.state().companyName, QStringLiteral("Steelco"));
        QCOMPARE(held.state().arContactEmails, QStringList{"a@s.io"});
        QCOMPARE(held.state().phone, QStringLiteral("555"));

        rig.registry.onSellerSettingsClear();
        QCOMPARE(held.state(), SellerSettingsModel{});
    }

    // An unreadable reply fails the step and keeps what was held.
    void unreadableReplyKeepsTheHeldSettings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("name as number") << QByteArray(R"({"company": {"name": 7}})");
    }
    void unreadableReplyKeepsTheHeldSettings()
    {
        QFETCH(QByteArray, body);
        Rig rig;
        SellerSettingsModel before;
        before.companyName = QStringLiteral("Kept");
        rig.container.read(sellerSettingsProvider).set(before);
        rig.reply = TestReply(200, body);
        expectThrown<std::invalid_argument>([&] { runTask(rig.registry.onSellerSettingsFetch(rig.seller)); });
        QCOMPARE(rig.container.read(sellerSettingsProvider).state(), before);
    }
};

QTEST_GUILESS_MAIN(TestSellerSettingsLoad)
#include "tst_seller_settings_load.moc"
