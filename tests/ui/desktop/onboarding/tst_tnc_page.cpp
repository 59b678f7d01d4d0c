// The post-login terms page "/tnc" in the app's window tree over a loopback
// backend: Agree waits for the end of the document, records the acceptance
// and leads on by the user's kind; a refusal in a 200 reply is shown and
// keeps the user on the page; a missing document shows the error state with
// Retry; a terms entry without a PDF says so when downloaded.

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "core/network/network_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/onboarding/tnc_service.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/onboarding/terms_document_card.h"
#include "ui/desktop/onboarding/terms_screens.h"

#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/widget_clicks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Puts a signed-in user straight into the notifier's state, so the page can be tested without
// going through a login request.
class TncTestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    // Status and user are published in one setState call, so a listener never sees success without
    // its user. `migration` lands in isMigratedToPassword, where 1 leads to "/change-password"
    // after acceptance.
    void logIn(const QString& type, qint64 migration)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        PostLoginUser user;
        user.userId = 7;
        user.type = type;
        user.isMigratedToPassword = migration;
        s.user = std::move(user);
        setState(std::move(s));
    }
};

// Sixty clauses make the document taller than its view, which gives the scroll bar a range. A
// short text would leave no end to scroll to.
QString longTerms()
{
    QString html = QStringLiteral("<html><body><h1 class=\"tncmaintitle\">Seller and Buyer Terms</h1>");
    for (int i = 1; i <= 60; ++i)
        html += QStringLiteral("<p class=\"tncnormaltext\">Clause %1: material ships within the quoted lead time.</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

// The reply settings are read on each request, so a test may change them after construction and
// even between two requests. Declaration order matters: the container's overrides refer to
// `network`, `server` and `clock`, which therefore come before it and outlive it.
struct TncRig {
    AppNetworkState network;
    Json acceptReply = Json{{"success", true}};
    QString pdfUrl = QStringLiteral("https://cdn.example/terms.pdf");
    bool documentMissing = false;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/reference-data/terms-conditions")) {
            Json list = Json::array();
            // Both entries share version and document but differ in id, 11 for BUYER and 12 for
            // SELLER, so the id posted on acceptance shows which entry the page chose.
            for (const char* type : {"BUYER", "SELLER"})
                list.push_back(Json{{"id", std::string(type) == "BUYER" ? 11 : 12},
                                    {"terms_conditions_version", "4a"},
                                    {"type", type},
                                    {"document_url", toStd(server.baseUrl() + "/terms.html")},
                                    {"tnc_pdf_url", toStd(pdfUrl)}});
            return TestReply::json(list);
        }
        if (r.path == QLatin1String("/terms.html"))
            return documentMissing ? TestReply(404, "missing", "text/plain")
                                   : TestReply(200, longTerms().toUtf8(), "text/html; charset=utf-8");
        if (r.path == QLatin1String("/user/terms-conditions"))
            return TestReply::json(acceptReply);
        return TestReply::json(Json::object());
    }};
    FakeClock clock;
    // The clock is a member of the rig, so the shared_ptr gets a deleter that does nothing; the
    // default one would try to delete memory it does not own.
    ProviderContainer container{{
        schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<TncTestLogin>(ref.container()); }),
    }};
    QStringList visited;
    QStringList dialogs;
    // Records the message and finishes at once with 0, so no dialog waits for a user and the
    // page's code carries on.
    ScopedAppDialogBuilder dialogBuilder{[this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
        dialogs << content.message;
        co_return 0;
    }};
    AppWindowTree tree;
    TncView* view = nullptr;

    TncRig(const QString& type, qint64 migration, int width = 1366) : tree(width, 900)
    {
        container.read(clientConfigProvider).set(ClientConfig{QStringLiteral("ferrolyn"), QStringLiteral("t-1")});
        // The cast is valid only because the override above builds a TncTestLogin for this
        // provider.
        static_cast<TncTestLogin&>(container.read(loginAuthProvider)).logIn(type, migration);
    }
    // Navigation is recorded in `visited` instead of being carried out. Call this before the other
    // helpers, since they dereference `view`, which is null until here.
    bool open()
    {
        QWidget* screen = createTncScreen(container, [this](const QString& location, const RouteExtra&) { visited << location; });
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        view = screen->findChild<TncView*>();
        return view && tree.show();
    }
    // Runs the page's event loop with the fake clock moving on, until `done` or 10 s of real time.
    bool waitFor(const std::function<bool()>& done)
    {
        // The deadline runs on real time while each pass moves the fake clock by 50 ms, so a
        // scheduled delay of 1000 ms is over after 20 passes.
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            clock.advance(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Asks once more, so a condition met during the last pass is not reported as a timeout.
        return done();
    }
    bool loaded() { return waitFor([this] { return view->card()->mode() == TermsDocumentCard::Mode::loaded; }); }
    void click(QWidget* w) { clickAt(&tree.window, w->mapTo(&tree.window, w->rect().center())); }
    // Counts requests sent, whatever the reply was, so a refused acceptance counts too.
    int acceptances() const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path == QLatin1String("/user/terms-conditions") ? 1 : 0;
        return n;
    }
    // The scroll range appears only once the document is laid out; setting the value earlier would
    // clamp it to the old maximum. If the range never comes, QTRY_VERIFY marks the test failed and
    // returns from this helper only, so the caller still runs on.
    void readToTheEnd()
    {
        QScrollBar* bar = view->card()->documentView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 50);
        bar->setValue(bar->maximum());
    }
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        tree.window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace

class TestTncPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // The third row keeps the buyer and terms id 11 and changes only the migration level from 2 to
    // 1, which shows that the level overrides the route by user type.
    void agreeRecordsTheAcceptanceAndLeadsOn_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("migration");
        QTest::addColumn<int>("termsId");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("width");
        QTest::newRow("buyer") << "BUYER" << qint64(2) << 11 << "/home" << 1366;
        QTest::newRow("seller") << "SELLER" << qint64(2) << 12 << "/preview-order" << 1920;
        QTest::newRow("password migration level 1") << "BUYER" << qint64(1) << 11 << "/change-password" << 1366;
    }
    void agreeRecordsTheAcceptanceAndLeadsOn()
    {
        QFETCH(QString, type);
        QFETCH(qint64, migration);
        QFETCH(int, termsId);
        QFETCH(QString, next);
        QFETCH(int, width);
        TncRig rig(type, migration, width);
        QVERIFY(rig.open());
        QVERIFY(rig.loaded());
        QVERIFY(rig.view->downloadLink()->isVisible());
        // Agree waits for the end of the document.
        QVERIFY(!rig.view->agreeButton()->isActive());
        // A click on the inactive button must send nothing. The short wait gives a request sent by
        // mistake time to reach the server before the count.
        rig.click(rig.view->agreeButton());
        QTest::qWait(20);
        QCOMPARE(rig.acceptances(), 0);
        rig.shoot(QStringLiteral("tnc-%1").arg(width));
        rig.readToTheEnd();
        QTRY_VERIFY(rig.view->agreeButton()->isActive());
        rig.click(rig.view->agreeButton());
        // Compares the whole list, so a second navigation would fail as well. The wait also
        // ensures the acceptance has been handled before its requests are counted.
        QTRY_COMPARE(rig.visited, QStringList{next});
        QCOMPARE(rig.acceptances(), 1);
        // Relies on the acceptance being the last request; a call added after it in the page would
        // make this read the wrong body.
        const Json body = *rig.server.requests().last().json();
        QCOMPARE(body, (Json{{"terms_condition_id", termsId}, {"terms_conditions_version", "4a"}}));
        QVERIFY(rig.dialogs.isEmpty());
        // The accepted version must also reach the signed-in user's state, not just the server.
        QCOMPARE(rig.container.read(currentUserProvider).state()->acceptedTncVersion, QStringLiteral("4a"));
    }

    // A 200 reply that carries "error_message" recorded nothing: the user is told and stays.
    void aRefusalInASuccessfulReplyKeepsTheUserOnThePage()
    {
        TncRig rig(QStringLiteral("BUYER"), 2);
        rig.acceptReply = Json{{"error_message", "Terms version is out of date"}};
        QVERIFY(rig.open());
        QVERIFY(rig.loaded());
        rig.readToTheEnd();
        QTRY_VERIFY(rig.view->agreeButton()->isActive());
        rig.click(rig.view->agreeButton());
        // Waiting for the dialog first proves the reply was handled, so the empty `visited` below
        // means the page stayed and not that it was still waiting.
        QTRY_COMPARE(rig.dialogs, QStringList{QStringLiteral("Terms version is out of date")});
        QVERIFY(rig.visited.isEmpty());
        // Agree becomes active again after the refusal, so the user can try once more without
        // reloading.
        QTRY_VERIFY(rig.view->agreeButton()->isActive());
        QVERIFY(rig.container.read(currentUserProvider).state()->acceptedTncVersion.isEmpty());
    }

    void aMissingDocumentShowsTheErrorWithRetry()
    {
        TncRig rig(QStringLiteral("BUYER"), 2);
        rig.documentMissing = true;
        QVERIFY(rig.open());
        // A document that does not answer 200 is retried before the failure shows.
        QVERIFY(rig.waitFor([&] { return rig.view->card()->mode() == TermsDocumentCard::Mode::failed; }));
        int documentAsks = 0;
        for (const RecordedRequest& r : rig.server.requests())
            documentAsks += r.path == QLatin1String("/terms.html") ? 1 : 0;
        // Eleven asks are the first request plus ten retries.
        QCOMPARE(documentAsks, 11);
        QVERIFY(rig.view->card()->retryButton()->isVisible());
        QVERIFY(!rig.view->agreeButton()->isActive());
        QVERIFY(!rig.view->downloadLink()->isVisible());
        // The server reads this flag on each request, so Retry alone has to recover the page,
        // without reopening it.
        rig.documentMissing = false;
        rig.click(rig.view->card()->retryButton());
        QVERIFY(rig.loaded());
        QVERIFY(rig.view->downloadLink()->isVisible());
    }

    void aTermsEntryWithoutAPdfSaysSoOnDownload()
    {
        TncRig rig(QStringLiteral("BUYER"), 2);
        // Cleared before the page opens, because the URL travels in the terms list. The document
        // itself still loads, so the link is there to click and the message comes from the
        // download.
        rig.pdfUrl.clear();
        QVERIFY(rig.open());
        QVERIFY(rig.loaded());
        rig.click(rig.view->downloadLink());
        QTRY_COMPARE(rig.dialogs, QStringList{QStringLiteral("No data found. Please try again in sometime")});
    }
};

FERROLYN_TEST_MAIN(TestTncPage)
#include "tst_tnc_page.moc"
