// Terms: the reference list, the document request, its text forms and the
// acceptance; the "how did you hear" survey; the company-name completion rules.

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "core/supabase/supabase_http.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/onboarding/company_autocomplete_rules.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/onboarding/terms_html.h"
#include "features/onboarding/tnc_service.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// Puts a user straight into the login state through the inherited setState, with no login request.
// The loopback server therefore sees nothing before the call under test, and the tests can read
// requests().first() as that call.
class SettableLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void logIn(PostLoginUser user)
    {
        // Status and user go into a fresh state that replaces the previous one whole, so nothing
        // from an earlier login carries over.
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = std::move(user);
        setState(std::move(s));
    }
};

// The defaults leave something to change: the accepted version "2" is one behind the current "3",
// and a nullopt source means the survey is unanswered, which differs from an empty string.
// Migration level 2 avoids the /change-password destination, so the user type decides.
PostLoginUser user(const QString& type, std::optional<QString> source = std::nullopt, qint64 migration = 2)
{
    PostLoginUser u;
    u.userId = 7;
    u.type = type;
    u.currentTncVersion = QStringLiteral("3");
    u.acceptedTncVersion = QStringLiteral("2");
    u.onboardSource = std::move(source);
    u.isMigratedToPassword = migration;
    return u;
}

// Member order matters here. The container is declared last, so it is destroyed first, while the
// server and network that its ApiClient was built on still exist. Several lambdas capture this, so
// a Rig must stay where it was built and not be copied or moved.
struct Rig {
    AppNetworkState network;
    std::function<TestReply(const RecordedRequest&)> answer = [](const RecordedRequest&) {
        return TestReply::json(Json{{"accepted", true}});
    };
    // Each request goes through the current value of answer, not a copy taken at construction, so
    // a test can assign a new reply after building the Rig.
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return answer(r); }};
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    // The config override reads this when the provider is built. A test that wants another tenant
    // must set it before anything reads the config, as surveyCounter does right after creating its
    // Rig.
    QString clientId = QStringLiteral("mardex");
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<SettableLogin>(ref.container()); }),
        preferenceStoreProvider.overrideWithValue(std::static_pointer_cast<PreferenceStore>(prefs)),
        clientConfigProvider.overrideWith([this](Ref&) {
            ClientConfig config;
            config.id = clientId;
            config.name = QStringLiteral("Mardex");
            return std::make_shared<ValueNotifier<ClientConfig>>(config);
        }),
    }};
    // The downcast holds because the override above always creates a SettableLogin for this
    // provider.
    SettableLogin& login() { return static_cast<SettableLogin&>(container.read(loginAuthProvider)); }
};

} // namespace

// Qt Test runs each private slot as a test. A slot with a _data partner runs once per row, and the
// names in QFETCH must match the column names. Tests that need state build their own Rig or
// object, so the slots do not depend on their order.
class TestTermsAndSurvey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void referenceEntries()
    {
        // Four elements give three entries: the bare 7 is not an object and is skipped without an
        // error.
        const Json body = Json::parse(R"([7,{"id":4.9,"terms_conditions_version":"3","type":"seller","document_url":"t/a.html"},{"type":"SELLER","terms_conditions_version":"3"},{"type":"SELLER","id":9}])");
        const QList<TncReferenceEntry> entries = parseTncReferenceEntries(body);
        QCOMPARE(entries.size(), 3);
        // A fractional id is cut, not rounded: 4.9 becomes 4.
        QCOMPARE(entries[0].id, 4);
        // Exact type match: "seller" does not serve "SELLER"; the first "SELLER" wins; a missing id is 0.
        const TncReferenceEntry picked = pickTncEntry(entries, QStringLiteral("SELLER"));
        QCOMPARE(picked.id, 0);
        QCOMPARE(picked.version, QStringLiteral("3"));
        // No entry for the type is a TncProgramError, the kind of failure that the terms loader
        // reports at once instead of retrying.
        QVERIFY_THROWS_EXCEPTION(TncProgramError, pickTncEntry(entries, QStringLiteral("BUYER")));
        QVERIFY(parseTncReferenceEntries(Json()).isEmpty());
        // A non-object element is skipped, but an object with a field of the wrong type fails the
        // whole parse: here an id given as text, and below a version given as a number.
        QVERIFY_THROWS_EXCEPTION(TncProgramError, parseTncReferenceEntries(Json::parse(R"([{"id":"1"}])")));
        QVERIFY_THROWS_EXCEPTION(TncProgramError,
                                 parseTncReferenceEntries(Json::parse(R"([{"terms_conditions_version":3}])")));
    }

    void documentRequestReplacesTheQuery()
    {
        // Both old parameters go, not just one of the same name. The number passed in becomes ver,
        // and the fragment stays behind the new query.
        QCOMPARE(tncDocumentRequestUrl(QStringLiteral("https://cdn.example/t/buyer.html?v=1&x=2#top"), 1234),
                 QStringLiteral("https://cdn.example/t/buyer.html?ver=1234#top"));
    }

    void documentDecoding_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        // The last two bytes tell the decoders apart: as UTF-8 they are one character (four in
        // all), as Latin-1 they are two (five in all). UTF-8 applies when the charset names it or
        // the type is JSON; the other rows fall back to Latin-1. The test slot repeats these
        // bytes, so change both together.
        const QByteArray body = QByteArray("caf\xC3\xA9");
        QTest::addRow("utf-8 named") << QByteArray("text/html; charset=UTF-8") << QString::fromUtf8(body);
        QTest::addRow("json without charset") << QByteArray("application/json") << QString::fromUtf8(body);
        QTest::addRow("html without charset") << QByteArray("text/html") << QString::fromLatin1(body);
        QTest::addRow("unknown charset") << QByteArray("text/html; charset=x-nothing") << QString::fromLatin1(body);
        QTest::addRow("no content type") << QByteArray() << QString::fromLatin1(body);
    }
    void documentDecoding()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(decodeTncDocument(QByteArray("caf\xC3\xA9"), contentType), text);
    }

    void documentStatusOtherThan200Fails_data()
    {
        QTest::addColumn<int>("status");
        // 204 is a success code in HTTP, yet it fails here too, because only a 200 counts as a
        // delivered document.
        QTest::addRow("204") << 204;
        QTest::addRow("304") << 304;
        QTest::addRow("404") << 404;
    }
    void documentStatusOtherThan200Fails()
    {
        QFETCH(int, status);
        LoopbackHttpServer server([status](const RecordedRequest&) { return TestReply(status, QByteArray()); });
        NetworkSupabaseTransport transport;
        const QString url = server.baseUrl() + QStringLiteral("/terms.html?old=1");
        try {
            test::runTask(fetchTncDocument(transport, Clock::system(), url));
            // Reached only when the fetch returns normally; without it, a fetch that wrongly
            // succeeds would skip the catch block and its message check.
            QFAIL("no failure");
        } catch (const TncDocumentError& e) {
            // The message carries the URL as the caller gave it, still with old=1, not the
            // rewritten one that was requested.
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("Failed to load terms document (%1): HTTP %2").arg(url).arg(status));
        }
        // The old parameter must be gone and ver present. The value of ver is only checked for
        // being non-empty, since the fetch runs on the system clock.
        QCOMPARE(server.requests().first().query.queryItemValue(QStringLiteral("old")), QString());
        QVERIFY(!server.requests().first().query.queryItemValue(QStringLiteral("ver")).isEmpty());
        // A plain request: none of the backend's headers.
        QVERIFY(!server.requests().first().hasHeader("authorization"));
    }

    // A 200 reply that carries "error_message" recorded nothing: the user must not move on.
    void acceptanceRefusedInTheReplyIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal");
        QTest::addRow("recorded") << QByteArray(R"({"accepted":true})") << true << "";
        QTest::addRow("refused") << QByteArray(R"({"error_message":"These terms are no longer current."})") << false
                                 << "These terms are no longer current.";
        // A null error_message counts as no refusal, so the key alone does not make the reply a
        // failure.
        QTest::addRow("null error_message") << QByteArray(R"({"error_message":null})") << true << "";
    }
    void acceptanceRefusedInTheReplyIsAFailure()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        Rig rig;
        rig.answer = [reply](const RecordedRequest&) { return TestReply(200, reply); };
        rig.login().logIn(user(QStringLiteral("BUYER")));
        // Id 0 is what the parser gives an entry without an id. It is sent as it is: the body
        // check at the end expects terms_condition_id to be 0, not left out.
        const TncReferenceEntry entry{0, QStringLiteral("3"), QStringLiteral("BUYER"), {}, {}};
        const TncAgreeResult result = test::runTask(rig.container.read(tncAgreeProvider).agree(entry));
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.refusal.value_or(QString()), refusal);
        // Only an accepted reply moves the user to the entry's version: "2" becomes "3" when
        // recorded and stays "2" when refused.
        QCOMPARE(rig.login().state().user->acceptedTncVersion, accepted ? QStringLiteral("3") : QStringLiteral("2"));
        // The notifier's own state must be false once agree has ended, after a refusal as well as
        // after a success.
        QVERIFY(!rig.container.read(tncAgreeProvider).state());
        QCOMPARE(*rig.server.requests().first().json(),
                 (Json{{"terms_condition_id", 0}, {"terms_conditions_version", "3"}}));
    }

    void acceptanceWithoutUserSendsNothing()
    {
        Rig rig;
        // Nobody was logged in on this Rig, so agree must answer "not accepted" before it reaches
        // the network.
        const TncAgreeResult result = test::runTask(rig.container.read(tncAgreeProvider).agree(TncReferenceEntry{}));
        QVERIFY(!result.accepted);
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void destinationAfterAcceptance_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("migration");
        QTest::addColumn<QString>("destination");
        // Levels 0 and 1 lead to /change-password for buyer and seller alike; at 2 and 3 the type
        // decides. Lower-case "seller" counts as a seller here, unlike in pickTncEntry, which
        // compares the type exactly.
        QTest::addRow("buyer") << "BUYER" << qint64(2) << "/home";
        QTest::addRow("seller") << "seller" << qint64(3) << "/preview-order";
        QTest::addRow("migration level 1") << "BUYER" << qint64(1) << "/change-password";
        QTest::addRow("migration level 0 seller") << "SELLER" << qint64(0) << "/change-password";
    }
    void destinationAfterAcceptance()
    {
        QFETCH(QString, type);
        QFETCH(qint64, migration);
        QFETCH(QString, destination);
        QCOMPARE(tncDestinationAfterAcceptance(user(type, std::nullopt, migration)), destination);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // The item numbers become part of the text, and items are set apart by a blank line, as
        // paragraphs are.
        QTest::addRow("ordered list") << "<ol><li>One</li><li>Two</li><li>Three</li></ol>"
                                      << "1. One\n\n2. Two\n\n3. Three";
        QTest::addRow("bullets") << "<ul><li>a</li><li>b</li></ul>" << "\u2022 a\n\n\u2022 b";
        // A br gives a single line break, while the end of a paragraph gives a blank line.
        QTest::addRow("reference and break") << "<p>Fish&nbsp;&amp; chips<br>to go</p>" << "Fish & chips\nto go";
        // The title must vanish along with the script and style contents, or it would show up as a
        // first line of text.
        QTest::addRow("script and style left out")
            << "<html><head><style>p{}</style><title>T</title></head><body><script>x()</script><p>Text</p></body>"
            << "Text";
        // Five empty paragraphs between the two texts still leave one blank line, not a growing
        // gap.
        QTest::addRow("empty paragraphs collapse") << "<p>Before</p><p></p><p></p><p></p><p></p><p></p><p>After</p>"
                                                   << "Before\n\nAfter";
        QTest::addRow("empty") << "" << "";
    }
    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(tncPlainText(html), text);
    }

    void displayDocumentKeepsOnlySafeMarkup()
    {
        const QString html = QStringLiteral(
            "<html><head><link rel=stylesheet href=\"https://evil.example/x.css\"><style>p{color:red}</style></head>"
            "<body><h1 class=\"tncmaintitle\" onclick=\"x()\">Title</h1>"
            "<img src=\"https://tracker.example/p.png\"><script>alert(1)</script>"
            "<ol class=\"other tncstyledecimal\"><li class=\"tncliheading\"><span>Heading</span>"
            "<span class=\"tncmargintop\">Body</span></li></ol>"
            "<a href=\"https://evil.example\">link</a><p class=\"unknown\">x &lt; y</p></body></html>");
        const QString out = tncDisplayHtml(html);
        // These are plain substring checks, so the choice of words matters. "<link" and "<style"
        // keep their bracket because the anchor text "link" and the inline style attributes must
        // survive. "class" is banned whole, since known classes are turned into inline styles.
        // "alert" checks that the script's contents go along with its tag.
        for (const char* banned : {"evil", "tracker", "script", "alert", "onclick", "href", "src", "class", "<img",
                                   "<link", "<style"})
            QVERIFY2(!out.contains(QLatin1String(banned)), banned);
        QVERIFY(out.contains(QStringLiteral("<h1 style=\"color:#FFFFFF; font-size:24px; font-weight:700; ")));
        // Of the two classes on this list, "other" adds nothing and the known one supplies the
        // style, so each name in a class attribute has to be looked at separately.
        QVERIFY(out.contains(QStringLiteral("<ol style=\"list-style-type:decimal; margin-left:40px\">")));
        QVERIFY(out.contains(QStringLiteral("<li style=\"margin-bottom:20px\"><span style=\"font-weight:600\">Heading")));
        QVERIFY(out.contains(QStringLiteral("<span style=\"margin-top:10px\">Body</span>")));
        // The anchor becomes a plain span that keeps its text, an unknown class leaves a bare p
        // without a style attribute, and the escaped &lt; stays escaped.
        QVERIFY(out.contains(QStringLiteral("<span>link</span><p>x &lt; y</p>")));
        // The document never asks for a resource.
        OfflineTextDocument doc;
        // A file URL is the telling case, because a plain QTextDocument can load local files by
        // itself.
        doc.setHtml(QStringLiteral("<img src=\"file:///etc/hostname\">"));
        QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isNull());
    }

    void surveyCounter_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("count");
        // The count column is the stored counter after five calls. Only an unanswered user on the
        // "mardex" client is counted; the other rows store nothing above 0.
        QTest::addRow("marketplace, unanswered") << "mardex" << false << "" << qint64(5);
        // An empty source is an answer.
        QTest::addRow("empty source counts as answered") << "mardex" << true << "" << qint64(0);
        QTest::addRow("answered") << "mardex" << true << "linkedin" << qint64(0);
        QTest::addRow("another tenant") << "ferrolyn" << false << "" << qint64(0);
    }
    void surveyCounter()
    {
        QFETCH(QString, client);
        QFETCH(bool, answered);
        QFETCH(QString, source);
        QFETCH(qint64, count);
        Rig rig;
        rig.clientId = client;
        // The answered flag decides between nullopt and a string, which lets an empty source be
        // passed as a real answer.
        rig.login().logIn(user(QStringLiteral("BUYER"), answered ? std::optional<QString>(source) : std::nullopt));
        auto& visible = rig.container.read(howDidYouHearSurveyVisibleProvider);
        for (int i = 0; i < 4; ++i)
            incrementSurveyProductsPriced(rig.container);
        // Four priced products are not enough; the fifth call is the one that shows the survey,
        // and it does so only where the counter really ran.
        QVERIFY(!visible.state());
        incrementSurveyProductsPriced(rig.container);
        // A counter that was never written and one stored as 0 both read as 0 here.
        QCOMPARE(rig.prefs->getInt(kSurveyCounterKey).value_or(0), count);
        QCOMPARE(visible.state(), count > 4);
        clearSurveyProductsPricedCount(rig.container);
        QVERIFY(!rig.prefs->contains(kSurveyCounterKey));
    }

    void surveySubmission_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("saved");
        QTest::addRow("saved") << QByteArray(R"({"saved":true})") << true;
        QTest::addRow("refused") << QByteArray(R"({"error_message":"no"})") << false;
        // The body is a bare JSON string. Even with status 200 it is not taken as saved.
        QTest::addRow("stale security") << QByteArray(R"("Success")") << false;
    }
    void surveySubmission()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, saved);
        Rig rig;
        rig.answer = [reply](const RecordedRequest&) { return TestReply(200, reply); };
        rig.login().logIn(user(QStringLiteral("BUYER")));
        // Starting from a stored counter makes its removal visible: a saved answer deletes the
        // key, while a failed one leaves it in place.
        rig.prefs->setInt(kSurveyCounterKey, 6);
        rig.container.read(howDidYouHearSurveyVisibleProvider).show();
        test::runTask(submitOnboardSource(rig.container, QStringLiteral("other - a podcast")));
        QCOMPARE(*rig.server.requests().first().json(), (Json{{"onboard_source", "other - a podcast"}}));
        QCOMPARE(rig.login().state().user->onboardSource.has_value(), saved);
        QCOMPARE(rig.prefs->contains(kSurveyCounterKey), !saved);
        // The survey closes in every row, so a refused answer does not keep it on screen.
        QVERIFY(!rig.container.read(howDidYouHearSurveyVisibleProvider).state());
    }

    void surveyValuesAndOptions()
    {
        // The key matches "other" whatever its case and is sent in lower case, with the free text
        // trimmed: "  a blog " gives "other - a blog". For another option, as in the next check,
        // the typed text is ignored.
        QCOMPARE(surveySubmissionValue({QStringLiteral("OTHER"), QStringLiteral("Other")}, QStringLiteral("  a blog ")),
                 QStringLiteral("other - a blog"));
        QCOMPARE(surveySubmissionValue({QStringLiteral("linkedin"), QStringLiteral("LinkedIn")}, QStringLiteral("x")),
                 QStringLiteral("linkedin"));
        // The 5 is skipped, leaving two options, and an option without onboard_source is kept with
        // an empty value. A wrong type or a null pointer further down gives an empty list instead
        // of an error.
        const Json data = Json::parse(R"({"onboarding_sources":[{"onboard_source":"a","display_onboard_source":"A"},5,{"display_onboard_source":"B"}]})");
        const QList<OnboardSourceOption> options = onboardSourceOptionsFrom(&data);
        QCOMPARE(options.size(), 2);
        QCOMPARE(options[1], (OnboardSourceOption{QString(), QStringLiteral("B")}));
        const Json notList = Json::parse(R"({"onboarding_sources":{}})");
        QVERIFY(onboardSourceOptionsFrom(&notList).isEmpty());
        QVERIFY(onboardSourceOptionsFrom(nullptr).isEmpty());
    }

    void realtimeAnswer_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("source");
        // The source may sit inside a payload object or at the top level. An empty expected source
        // means that nothing was recorded.
        QTest::addRow("nested payload") << "onboardSourceUpdated" << QByteArray(R"({"payload":{"onboard_source":"x"}})")
                                        << "x";
        QTest::addRow("top level") << "onboardSourceUpdated" << QByteArray(R"({"onboard_source":"y"})") << "y";
        QTest::addRow("other event") << "updateBuyerUser" << QByteArray(R"({"onboard_source":"z"})") << "";
        QTest::addRow("null source") << "onboardSourceUpdated" << QByteArray(R"({"onboard_source":null})") << "";
    }
    void realtimeAnswer()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, payload);
        QFETCH(QString, source);
        Rig rig;
        rig.login().logIn(user(QStringLiteral("BUYER")));
        rig.container.read(howDidYouHearSurveyVisibleProvider).show();
        // The event is handed straight to the handler, so no realtime connection is involved.
        rig.container.read(onboardSourceRealtimeProvider).handleEvent(event, Json::parse(payload.toStdString()));
        QCOMPARE(rig.login().state().user->onboardSource.value_or(QString()), source);
        // Only an event that records a source hides the survey; another event or a null source
        // leaves it open.
        QCOMPARE(rig.container.read(howDidYouHearSurveyVisibleProvider).state(), source.isEmpty());
    }

    void completionFilterAndGhost()
    {
        CompanyAutocompleteState s;
        s.setOptions({QStringLiteral("Acme Steel"), QStringLiteral("Bolt Works"), QStringLiteral("ACME Iron")});
        s.setFocused(true);
        s.textChanged(QString());
        // An empty query lists every company, no ghost.
        QCOMPARE(s.matches(), (std::vector<int>{0, 1, 2}));
        QVERIFY(s.ghostSuffix().isEmpty());
        QCOMPARE(s.listHeight(), 12 + 60 + 12 + 13);
        s.textChanged(QStringLiteral("acme"));
        // Matches are indexes into the options, not row numbers: "ACME Iron" is option 2 but
        // stands in row 1. Case is ignored when matching.
        QCOMPARE(s.matches(), (std::vector<int>{0, 2}));
        // The ghost comes from the first match and is what follows the four typed characters, in
        // the option's own spelling. With no row highlighted, Enter and Tab both take that option.
        QCOMPARE(s.ghostSuffix(), QStringLiteral(" Steel"));
        QCOMPARE(s.enterTarget(), std::optional<int>(0));
        QCOMPARE(s.tabTarget(), std::optional<int>(0));
        // Arrow Down twice picks the second match over the ghost.
        s.moveDown();
        // The first press highlights row 0 and the second row 1, which maps to option 2.
        // enterTarget gives the option index, while highlighted gives the row.
        s.moveDown();
        QCOMPARE(s.enterTarget(), std::optional<int>(2));
        s.moveDown();
        QCOMPARE(s.highlighted(), std::optional<int>(1)); // stays on the last row
        // An exact name has no ghost and Enter does nothing.
        s.textChanged(QStringLiteral("bolt works"));
        // A row was highlighted just before, but that must not give Enter a target after the text
        // has changed. The list itself stays open on an exact name.
        QVERIFY(s.ghostSuffix().isEmpty());
        QCOMPARE(s.enterTarget(), std::nullopt);
        QVERIFY(s.showList());
        // Nothing matches: the list is closed and Tab is not taken.
        s.textChanged(QStringLiteral("zz"));
        QVERIFY(!s.showList());
        QCOMPARE(s.tabTarget(), std::nullopt);
        QCOMPARE(s.listHeight(), 0);
    }

    void completionDismissal()
    {
        CompanyAutocompleteState s;
        s.setOptions({QStringLiteral("Acme Steel"), QStringLiteral("Acme Iron")});
        s.setFocused(true);
        s.textChanged(QStringLiteral("a"));
        s.moveUp(); // first Arrow Up highlights the first row
        QCOMPARE(s.highlighted(), std::optional<int>(0));
        s.dismiss();
        QVERIFY(!s.showList());
        s.setFocused(false);
        s.setFocused(true);
        QVERIFY(!s.showList()); // focus alone does not reopen it
        // Dismissal lasts through losing and regaining focus. Arrow Down ends it, and so does a
        // text change, as the last lines check.
        s.moveDown();
        QVERIFY(s.showList());
        s.dismiss();
        s.textChanged(QStringLiteral("ac"));
        QVERIFY(s.showList());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestTermsAndSurvey)
#include "tst_terms_and_survey.moc"
