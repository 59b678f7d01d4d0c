// The app's login steps over its own container: what one user leaves behind
// is not given to the next.

#include "core/network/network_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/post_login_user.h"
#include "features/purchase_order/header/delivery_state.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using ferrolyn::test::runTask;

// Runs the post-login hook for two buyers in turn on one container and checks that the second does
// not see the first one's delivery addresses. The container outlives the change of user, so a list
// cached by the address holder would survive unless the hook discards it.
class TestAuthFeatureRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theNextBuyerFetchesTheirOwnDeliveryAddresses()
    {
        AppNetworkState network;
        // Every request gets the same empty data object, so the hook's network calls have an
        // answer without any real backend.
        LoopbackHttpServer server{[](const RecordedRequest&) { return TestReply::json(Json{{"data", Json::object()}}); }};
        QString signedIn = QStringLiteral("a");
        int fetches = 0;
        // Declared after the locals its overrides capture by reference, so it is destroyed before
        // them.
        ProviderContainer container{{
            apiClientProvider.overrideWith(
                [&](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
            deliveryAddressesProvider.overrideWith([&](Ref&) {
                return std::make_shared<PoDeliveryAddressesHolder>(
                    [&]() -> QCoro::Task<std::vector<PoDeliveryAddressModel>> {
                        ++fetches;
                        PoDeliveryAddressModel address;
                        // The id is built when the fetch runs, from the user signed in at that
                        // moment: "a" gives "addr-a". A cached list keeps its old id after
                        // signedIn changes, which is what exposes reuse.
                        address.id = QStringLiteral("addr-") + signedIn;
                        std::vector<PoDeliveryAddressModel> list{address};
                        co_return list;
                    });
            }),
        }};
        AuthFeatureRegistry registry = AuthFeatureRegistry::forApp(container);
        PostLoginUser buyer;
        buyer.userId = 1;

        runTask(registry.onBuyerSettingsFetch(buyer));
        auto& addresses = container.read(deliveryAddressesProvider);
        QCOMPARE(runTask(addresses.addresses()).front().id, QStringLiteral("addr-a"));

        signedIn = QStringLiteral("b"); // A logs out, B logs in
        buyer.userId = 2;
        runTask(registry.onBuyerSettingsFetch(buyer));
        // Reads the provider again rather than using the earlier reference, so the check holds
        // even if the hook led to a new holder.
        QCOMPARE(runTask(container.read(deliveryAddressesProvider).addresses()).front().id, QStringLiteral("addr-b"));
        // One fetch per buyer: a reused list would leave the count at 1, and a needless reload
        // would push it to 3.
        QCOMPARE(fetches, 2);
    }
};

FERROLYN_TEST_MAIN(TestAuthFeatureRegistry)
#include "tst_auth_feature_registry.moc"
