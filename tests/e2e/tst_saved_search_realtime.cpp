// Saved searches across two signed-in clients of the same buyer: the app
// (client A) follows what a second client (B, plain HTTP) saves, renames and
// deletes through the buyer's realtime topic alone; another user's changes
// never reach it.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/ids_of.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Checks that saved-search changes made by one HTTP client show up in the running app's list,
// using a real local backend process. Requests go out through a small HTTP client, and their
// results are compared with the state of savedSearchesProvider and with m_seen, where a listener
// records each list the app publishes. Qt Test runs the slots in declaration order and they share
// one backend and one window. The sign-in slot must pass first: it waits for the realtime
// connection and installs the listener that the two later slots count on.
struct HttpResult {
    int status = 0;
    Json body;
};

// A second client: the backend's plain password grant and its function routes.
class PlainClient {
public:
    PlainClient(QUrl base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}

    bool signIn(const QString& email, const QString& password)
    {
        // No token is set on a fresh client, so this request carries the apikey header alone.
        const HttpResult r = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                  Json{{"email", email.toStdString()}, {"password", password.toStdString()}});
        // A body that is not an object maps to end(), so the one comparison below covers both a
        // malformed reply and a missing key before the iterator is dereferenced.
        const auto token = r.body.is_object() ? r.body.find("access_token") : r.body.end();
        if (r.status != 200 || token == r.body.end() || !token->is_string()) {
            qWarning().noquote() << "sign-in of" << email << "answered" << r.status << QString::fromStdString(r.body.dump());
            return false;
        }
        m_token = QString::fromStdString(token->get<std::string>());
        return true;
    }

    // The body the app's service sends; the reply's "id".
    QString save(const SaveSearchRequest& request)
    {
        const HttpResult r = send("POST", QStringLiteral("/functions/v1/buyer/saved-searches"), request.body());
        // The contains check must come first, because operator[] on a const Json may not be used
        // with an absent key. Failure gives an empty string, which callers test with isEmpty().
        if (r.status != 200 || !r.body.is_object() || !r.body.contains("id"))
            return {};
        return jsonToText(r.body["id"]);
    }

    int remove(const QStringList& ids)
    {
        // Starts as an explicit array so that an empty id list is sent as [] and not as null.
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(id.toStdString());
        return send("DELETE", QStringLiteral("/functions/v1/buyer/saved-searches"), list).status;
    }

private:
    HttpResult send(const QByteArray& verb, const QString& path, const Json& body)
    {
        // The two parts are joined as text: path brings the leading slash, so a base ending in one
        // would give a double slash.
        QNetworkRequest request(QUrl(m_base.toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = m_net.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump()));
        // The spy exists before the isFinished check and no events run in between, so the signal
        // cannot slip past. Waiting on a reply that had already finished would sit out the whole
        // timeout. The wait spins the event loop, so the app in this same thread keeps working and
        // may receive a realtime event before send() returns.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        HttpResult out;
        // Without an HTTP response, as after a timeout or a refused connection, the attribute is
        // invalid and the status becomes 0, which fails the callers' checks for 200.
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With exceptions off, an empty or non-JSON reply yields a discarded value, for which
        // is_object() is false.
        out.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return out;
    }

    QNetworkAccessManager m_net;
    QUrl m_base;
    QString m_key;
    QString m_token;
};

// Without an id the request creates a search; with one it renames that search. Zipcode and order
// size are fixed, so only the title differs between calls.
SaveSearchRequest searchRequest(const QString& title, std::optional<QString> id = std::nullopt)
{
    SaveSearchRequest r;
    r.id = std::move(id);
    r.title = title;
    r.zipcode = QStringLiteral("60601");
    r.orderSize = QStringLiteral("5000");
    return r;
}

// The result points into the list passed in and is null when the id is absent. Look it up again
// after each wait, since an event may have replaced the list.
const SavedSearchModel* find(const SavedSearchList& list, const QString& id)
{
    for (const SavedSearchModel& s : list)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

class TestSavedSearchRealtime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        // Needs the started backend, and must precede runStartup, which initialises the backend
        // client.
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);

        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes while the backend still runs, so that what the page sends on closing can
        // still be answered.
        m_window.reset();
        QTest::qWait(200); // the page's flush
        m_backend.reset();
    }

    // Client A: the app, signed in through its login screen, on its own topic.
    void clientASignsInAndJoinsItsTopic()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // The catalogue is in, so no domestic correction re-publishes the list later.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);

        SavedSearchesNotifier& saved = container().read(savedSearchesProvider);
        QTRY_VERIFY_WITH_TIMEOUT(saved.status() == RealtimeConnStatus::connected, kSlowStepMs);
        QVERIFY(saved.topic());
        QVERIFY2(saved.topic()->startsWith(QStringLiteral("saved-search:")), qPrintable(*saved.topic()));
        // The seeded searches came with the sign-in fetch; every later list is recorded.
        QTRY_VERIFY_WITH_TIMEOUT(!saved.state().isEmpty(), kSlowStepMs);
        // Recording starts only after the fetched list is in; otherwise that list would be counted
        // as an event and upset the exact sizes checked later.
        m_seen.clear();
        m_watch = saved.listen([this](const SavedSearchList&, const SavedSearchList& next) { m_seen.append(next); });
    }

    void clientBsChangesReachClientA()
    {
        SavedSearchesNotifier& saved = container().read(savedSearchesProvider);
        // Taken before B saves anything. With before = [x, y], the list must read [id, x, y] after
        // the save and [x, y] again after the delete.
        const QStringList before = idsOf(saved.state());
        PlainClient b(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(b.signIn(kDemoBuyer, kDemoPassword));

        // Saved on B: it appears on A, first, with what B sent.
        const QString id = b.save(searchRequest(QStringLiteral("Beams for dock 4")));
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(find(saved.state(), id), kSlowStepMs);
        QCOMPARE(idsOf(saved.state()), QStringList{id} + before);
        QCOMPARE(find(saved.state(), id)->title, QStringLiteral("Beams for dock 4"));

        // Renamed on B: replaced in place, and the page is told.
        const std::optional<RemoteSavedSearchUpdate> lastNote = container().read(remoteSavedSearchUpdateProvider).state();
        // Getting the same id back shows an update and not a second search. lastNote is read
        // before this call because the note can arrive while save() is still waiting for its
        // reply.
        QCOMPARE(b.save(searchRequest(QStringLiteral("Beams for dock 5"), id)), id);
        QTRY_COMPARE_WITH_TIMEOUT(find(saved.state(), id)->title, QStringLiteral("Beams for dock 5"), kSlowStepMs);
        QCOMPARE(idsOf(saved.state()), QStringList{id} + before);
        const auto note = container().read(remoteSavedSearchUpdateProvider).state();
        // Compared with the earlier note, so one left over from before the rename does not pass.
        // If there was none, any note differs from it.
        QVERIFY(note && note != lastNote);
        QCOMPARE(note->id, id);

        // Deleted on B: gone from A, the rest untouched.
        QCOMPARE(b.remove({id}), 200);
        QTRY_VERIFY_WITH_TIMEOUT(!find(saved.state(), id), kSlowStepMs);
        QCOMPARE(idsOf(saved.state()), before);

        // One list per event, no reload in between.
        QCOMPARE(m_seen.size(), 3);
    }

    void anotherUsersChangesNeverReachClientA()
    {
        SavedSearchesNotifier& saved = container().read(savedSearchesProvider);
        // The listener from the sign-in slot is still active, so the lists of the previous slot
        // have to be dropped before counting again.
        m_seen.clear();
        PlainClient seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn(kDemoSeller, kDemoPassword));
        const QString foreign = seller.save(searchRequest(QStringLiteral("Seller's own list")));
        QVERIFY(!foreign.isEmpty());

        // The buyer's next event comes after it on A's connection: once that
        // is merged, the seller's would have been too.
        PlainClient b(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(b.signIn(kDemoBuyer, kDemoPassword));
        const QString marker = b.save(searchRequest(QStringLiteral("After the seller")));
        QVERIFY(!marker.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(find(saved.state(), marker), kSlowStepMs);
        for (const SavedSearchList& list : std::as_const(m_seen))
            QVERIFY2(!find(list, foreign), qPrintable(foreign));
        // Only the marker's save may have published a list. This is checked before the removal
        // below, which publishes another.
        QCOMPARE(m_seen.size(), 1);
        QCOMPARE(b.remove({marker}), 200);
        QTRY_VERIFY_WITH_TIMEOUT(!find(saved.state(), marker), kSlowStepMs);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Null until initTestCase sets it, and container() dereferences it unchecked.
    RestartWidget* m_root = nullptr;
    // One entry per published list. Save, rename and delete give three; a full reload in between
    // would add a fourth.
    QList<SavedSearchList> m_seen;
    ListenerHandle m_watch;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // Declared first so it is destroyed last: the directory is deleted only after the test object
    // and the application are gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // On Linux, Qt prefers these XDG variables to HOME, so values inherited from the developer's
    // shell would otherwise win. They are set before QApplication exists, so nothing can look up a
    // path too early.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    // Created after the application, so any widget it still holds is destroyed while QApplication
    // is alive.
    TestSavedSearchRealtime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saved_search_realtime.moc"
