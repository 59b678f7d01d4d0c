/*
 * Checks the decisions behind the boot without a container, a server or a clock. Failures are
 * built by hand, in the nested form they have when a request fails, and passed to
 * classifyBootFailure(), which sorts them into maintenance, rejected or unreachable. The other
 * tests call the state, location, storage and reply helpers directly and compare what they return
 * or leave in the preferences.
 */
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/storage/preferences.h"
#include "features/app_bootup/boot_client_env.h"
#include "features/app_bootup/boot_state.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/vozov5_service.h"

#include <QtTest>

#include <functional>

using namespace ferrolyn;

namespace {

using ErrorMaker = std::function<std::exception_ptr()>;

// A request failure the way the failure mapping leaves it.
template <typename E>
std::exception_ptr requestFailure(E error)
{
    // The exception seen from outside is always HttpFailure; the typed API error sits in its error
    // field. A classifier that looked only at the outer type could not tell a 400 from a 500.
    HttpFailure failure(HttpRequest{}, HttpFailureKind::BadResponse, QStringLiteral("failed"));
    failure.error = std::make_shared<E>(std::move(error));
    return std::make_exception_ptr(failure);
}

// The status is the only thing that varies between rows; body, path and message stay fixed.
ServerApiException server(int status)
{
    return ServerApiException(status, Json::object(), QStringLiteral("/reference-data/app-config"), std::nullopt);
}

} // namespace

// Needed for the QTest columns below, and must come before their first use at global scope.
Q_DECLARE_METATYPE(ErrorMaker)
Q_DECLARE_METATYPE(BootFailureKind)

class TestBootState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row stores a function that makes the exception, and classification() calls it when the
    // row runs.
    void classification_data()
    {
        QTest::addColumn<ErrorMaker>("make");
        QTest::addColumn<BootFailureKind>("kind");
        // Adds the outer layer of a failed configuration fetch. With requestFailure() inside, the
        // status lies three levels down: EnvFetchException, HttpFailure, then ServerApiException.
        // The rows capture this lambda by copy because they run after this function has returned.
        const auto fetch = [](std::exception_ptr cause) {
            return std::make_exception_ptr(EnvFetchException(kBootClientId, cause));
        };
        QTest::addRow("maintenance") << ErrorMaker([] {
            return std::make_exception_ptr(AppUnderMaintenanceException(kBootClientId));
        }) << BootFailureKind::maintenance;
        QTest::addRow("unusable payload") << ErrorMaker([] {
            return std::make_exception_ptr(EnvUnusableException(kBootClientId));
        }) << BootFailureKind::rejected;
        QTest::addRow("400 inside a fetch failure") << ErrorMaker([fetch] { return fetch(requestFailure(server(400))); })
                                                    << BootFailureKind::rejected;
        // 499 is the top of the range that counts as rejected, and it comes without any wrapper,
        // so the classifier must accept both forms.
        QTest::addRow("499 bare") << ErrorMaker([] { return std::make_exception_ptr(server(499)); })
                                  << BootFailureKind::rejected;
        QTest::addRow("401 unauthorized") << ErrorMaker([fetch] { return fetch(requestFailure(UnauthorizedException())); })
                                          << BootFailureKind::rejected;
        QTest::addRow("500") << ErrorMaker([fetch] { return fetch(requestFailure(server(500))); })
                             << BootFailureKind::unreachable;
        QTest::addRow("503 request failure") << ErrorMaker([] { return requestFailure(server(503)); })
                                             << BootFailureKind::unreachable;
        // The exception to the 4xx rule: a rate limit passes with time, so it is worth another try
        // and is not a refusal.
        QTest::addRow("429 rate limit") << ErrorMaker([fetch] { return fetch(requestFailure(RateLimitException())); })
                                        << BootFailureKind::unreachable;
        // The other side of the range: 302 is below 400 and so is no rejection, even though a
        // server did answer.
        QTest::addRow("status below 400") << ErrorMaker([] { return std::make_exception_ptr(server(302)); })
                                          << BootFailureKind::unreachable;
        QTest::addRow("connection refused") << ErrorMaker([fetch] { return fetch(requestFailure(NetworkException())); })
                                            << BootFailureKind::unreachable;
        QTest::addRow("time-out") << ErrorMaker([] { return std::make_exception_ptr(TimeoutApiException()); })
                                  << BootFailureKind::unreachable;
        // The error field is left unset here, so there is nothing inside to judge and the failure
        // counts as unreachable.
        QTest::addRow("request failure without inner error") << ErrorMaker([] {
            return std::make_exception_ptr(HttpFailure(HttpRequest{}, HttpFailureKind::ConnectionError, "refused"));
        }) << BootFailureKind::unreachable;
        // The key image has its own exception type but follows the same split: 404 is rejected,
        // and 500 in the next row is unreachable.
        QTest::addRow("key image 404") << ErrorMaker([] {
            return std::make_exception_ptr(Vozov5HttpException(404, kBootClientId));
        }) << BootFailureKind::rejected;
        QTest::addRow("key image 500") << ErrorMaker([] {
            return std::make_exception_ptr(Vozov5HttpException(500, kBootClientId));
        }) << BootFailureKind::unreachable;
        QTest::addRow("key image time-out") << ErrorMaker([] {
            return std::make_exception_ptr(Vozov5TimeoutException("space_5 timed out"));
        }) << BootFailureKind::unreachable;
        // A bundle that cannot be parsed is treated as a passing fault and can be tried again,
        // unlike an unusable app-config payload, which is rejected.
        QTest::addRow("malformed key bundle") << ErrorMaker([] {
            return std::make_exception_ptr(KeyBundleFormatError(QStringLiteral("no key")));
        }) << BootFailureKind::unreachable;
        // The fallback: an exception type the classifier does not know leaves the boot open to a
        // retry.
        QTest::addRow("anything else") << ErrorMaker([] { return std::make_exception_ptr(std::runtime_error("x")); })
                                       << BootFailureKind::unreachable;
    }
    void classification()
    {
        QFETCH(ErrorMaker, make);
        QFETCH(BootFailureKind, kind);
        QCOMPARE(classifyBootFailure(make()), kind);
    }

    void failureTexts()
    {
        QCOMPARE(AppUnderMaintenanceException(kBootClientId).text(),
                 QStringLiteral("AppUnderMaintenanceException: \"ferrolyn\" is in maintenance"));
        QCOMPARE(EnvUnusableException(kBootClientId).text(),
                 QStringLiteral("EnvUnusableException: app-config returned an unusable payload for \"ferrolyn\""));
        // The text is built from the client id and the innermost error. The HttpFailure in between
        // has the message "failed", which must not show up.
        const EnvFetchException fetch(kBootClientId, requestFailure(server(404)));
        QCOMPARE(fetch.text(), QStringLiteral("EnvFetchException(ferrolyn): ServerApiException: Server error"));
    }

    void copyWithClearFlagsWin()
    {
        BootState state;
        state.errorMessage = QStringLiteral("old");
        state.resumeLocation = QStringLiteral("/quote");
        // A change that sets only the phase leaves the optional fields as they were.
        const BootState kept = state.copyWith(BootState::Change().setPhase(BootPhase::checking));
        QCOMPARE(kept.errorMessage, std::optional<QString>(QStringLiteral("old")));
        QCOMPARE(kept.resumeLocation, std::optional<QString>(QStringLiteral("/quote")));
        // Value and clear flag are given in the same change. The flag wins, so the new values are
        // dropped and the old ones are not kept either.
        const BootState cleared = state.copyWith(BootState::Change()
                                                     .setError(QStringLiteral("new"))
                                                     .setResume(QStringLiteral("/home"))
                                                     .withClearError()
                                                     .withClearResume());
        QVERIFY(!cleared.errorMessage);
        QVERIFY(!cleared.resumeLocation);
    }

    void resumableLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("resumable");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("root") << QStringLiteral("/") << false;
        QTest::addRow("boot") << QStringLiteral("/boot") << false;
        QTest::addRow("login") << QStringLiteral("/login") << false;
        QTest::addRow("quote") << QStringLiteral("/quote") << true;
        // A deeper path counts as resumable too; the filter is not limited to single-segment
        // routes.
        QTest::addRow("nested") << QStringLiteral("/mail/order/12") << true;
    }
    void resumableLocations()
    {
        QFETCH(QString, location);
        QFETCH(bool, resumable);
        QCOMPARE(isResumableLocation(location), resumable);
    }

    void storeWritesReadsAndRemoves()
    {
        MemoryPreferenceStore prefs;
        // Only the JSON key exists at first. read() goes by the client id, so it finds no client.
        prefs.setString(ClientEnvStore::kClientEnvJsonKey, QStringLiteral("{}"));
        ClientEnvStore store(prefs);
        QVERIFY(!store.read());
        // Both values are trimmed before they are stored, and writing also removes the JSON key
        // set above.
        store.write(QStringLiteral("  ferrolyn "), QStringLiteral(" Ferrolyn Steel "));
        QCOMPARE(prefs.getString(ClientEnvStore::kClientIdKey), std::optional<QString>(QStringLiteral("ferrolyn")));
        QVERIFY(!prefs.contains(ClientEnvStore::kClientEnvJsonKey));
        QCOMPARE(store.read(), std::optional<PersistedClient>(PersistedClient{QStringLiteral("ferrolyn"),
                                                                              QStringLiteral("Ferrolyn Steel")}));
        // A name that is blank after trimming deletes the stored one, so Ferrolyn Steel from the
        // previous write does not linger.
        store.write(QStringLiteral("ferrolyn"), QStringLiteral("   "));
        QVERIFY(!prefs.contains(ClientEnvStore::kClientNameKey));
        // Set past the store, which would have trimmed it: read() must itself treat a blank id as
        // no client.
        prefs.setString(ClientEnvStore::kClientIdKey, QStringLiteral("  "));
        QVERIFY(!store.read());
        // Puts an id and the JSON key back, so that remove() has both to delete.
        store.write(QStringLiteral("ferrolyn"), std::nullopt);
        prefs.setString(ClientEnvStore::kClientEnvJsonKey, QStringLiteral("{}"));
        store.remove();
        QVERIFY(!prefs.contains(ClientEnvStore::kClientIdKey));
        QVERIFY(!prefs.contains(ClientEnvStore::kClientEnvJsonKey));
    }

    void normalisePrefersCamelCaseWithValues()
    {
        // Two keys come in both spellings. The camel-case clientId is empty, so client_id fills
        // it; appEnv has a value, so it beats app_env and the result is staging, not qa.
        const Json reply = {{"clientId", ""},     {"client_id", "ferrolyn"}, {"appEnv", "staging"},
                            {"app_env", "qa"},    {"tenant_id", "t-1"},     {"quote_mode", true},
                            {"logo", "keep me"}};
        const Json map = AppBootupService::normalise(reply);
        QCOMPARE(map.at("clientId").get<std::string>(), std::string("ferrolyn"));
        QCOMPARE(map.at("appEnv").get<std::string>(), std::string("staging"));
        QCOMPARE(map.at("tenantId").get<std::string>(), std::string("t-1"));
        // Values other than strings keep their type when the key is renamed.
        QCOMPARE(map.at("quoteMode").get<bool>(), true);
        // The reply has no app name in either spelling. The key must still exist with a null
        // value, since at() throws for a key that is absent.
        QVERIFY(map.at("appName").is_null());
        // Keys that have no second spelling in the reply pass through untouched.
        QCOMPARE(map.at("logo").get<std::string>(), std::string("keep me"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBootState)
#include "tst_boot_state.moc"
