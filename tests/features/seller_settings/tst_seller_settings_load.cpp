// The seller settings load at sign-in through the registry and empty at logout.

#include "core/network/network_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/seller_settings/seller_settings.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Member order matters here. The server's handler uses reply and paths, the client override uses
// server and network, and the registry is built from the container, so each member is declared
// after the ones it needs and destroyed before them. The lambdas capture this, so a rig must stay
// where it was built.
struct SettingsLoadRig {
    AppNetworkState network;
    TestReply reply = TestReply::json(Json::object());
    QStringList paths;
    // The handler records the request first and then returns a copy of reply as it stands at that
    // moment, so a test must set reply before it runs the fetch.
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
        SettingsLoadRig rig;
        rig.reply = TestReply::json(Json::parse(R"({"company": {"name": "Steelco", "ar_email_id": "a@s.io"},
                                                   "user": {"first_name": "Sam", "phone": "555"}})"));
        runTask(rig.registry.onSellerSettingsFetch(rig.seller));
        // Comparing the whole list also proves that sign-in sends exactly one request; a second
        // fetch would add an entry and fail.
        QCOMPARE(rig.paths, QStringList{"GET /seller/settings"});
        // Held by reference so that the checks after the clear look at the same notifier and not
        // at a copy of its earlier state.
        const SellerSettingsNotifier& held = rig.container.read(sellerSettingsProvider);
        QCOMPARE(held.state().company.companyName, QStringLiteral("Steelco"));
        QCOMPARE(held.state().company.arContactEmails, QStringList{"a@s.io"});
        QCOMPARE(held.state().user.phone, QStringLiteral("555"));

        rig.registry.onSellerSettingsClear();
        QCOMPARE(held.state(), SellerSettingsModel::empty(0));
        QVERIFY(!held.saved());
    }

    // An unreadable reply gives the empty model and allows no save; the step does not fail.
    void unreadableReplyGivesTheEmptyModel_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Valid JSON with the wrong root type: a list where the reader needs an object.
        QTest::newRow("list") << QByteArray("[]");
        // Here the root and the company object are right and only a nested value has the wrong
        // type, yet the whole model must still come back empty.
        QTest::newRow("name as number") << QByteArray(R"({"company": {"name": 7}})");
    }
    void unreadableReplyGivesTheEmptyModel()
    {
        QFETCH(QByteArray, body);
        SettingsLoadRig rig;
        rig.reply = TestReply(200, body);
        runTask(rig.registry.onSellerSettingsFetch(rig.seller));
        QCOMPARE(rig.container.read(sellerSettingsProvider).state(), SellerSettingsModel::empty(0));
        QVERIFY(!rig.container.read(sellerSettingsProvider).documentHeld());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSellerSettingsLoad)
#include "tst_seller_settings_load.moc"
