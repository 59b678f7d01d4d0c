/*
 * Checks the invite panel in two ways. Message content and HTML sanitising are tested as plain
 * string functions, with an expected result for each row. The controller is tested through a real
 * ApiClient that talks to an HTTP server on the loopback address, and each case then compares the
 * recorded request, the controller's state or the captured log with what it expects. Where one
 * controller sends several times, shareAgain comes between the sends to bring the state back to
 * its start value. The last case uses a server that stays silent, so a send can be observed while
 * it is still running.
 */
#include "core/network/network_providers.h"
#include "features/invite_team/email_html_sanitizer.h"
#include "features/invite_team/invite_team.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// What a hostile sender might paste into the message field.
const char* const kHostileFixture =
    "<p onclick=\"steal()\">Hello <b>team</b> &amp; friends</p>\n"
    "<script>alert(1)</script><ScRiPt src=\"https://evil.example/x.js\"></ScRiPt>\n"
    "<a href=\"javascript:alert(2)\">one</a>\n"
    "<a href=\" JaVa&#x09;script:alert(3)\">two</a>\n"
    "<a href=\"https://ferrolyn.example/download\" ONMOUSEOVER=\"alert(4)\">download</a>\n"
    "<img src=\"logo.png\" onerror=\"alert(5)\">\n"
    "<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">\n"
    "<iframe src=\"https://evil.example\"></iframe>\n"
    "<object data=\"evil.swf\"><param name=\"x\" value=\"y\"></object><embed src=\"evil.swf\">\n"
    "<svg><script>alert(6)</script></svg>\n"
    "<div style=\"background:url(javascript:alert(7))\">styled</div>\n"
    "<form action=\"https://evil.example\"><input name=\"password\"></form>\n"
    "<style>body{display:none}</style>\n"
    "<!-- <script>alert(8)</script> -->";

// Member order matters: C++ builds fields from top to bottom and destroys them in reverse. The
// container comes last because its override uses server and network, and the server follows reply
// and hang because its handler reads them. Both lambdas capture this, so a Rig must stay where it
// was built.
struct Rig {
    AppNetworkState network;
    // Read at each request, so a test may replace it after the Rig is built.
    TestReply reply = TestReply::json(Json{{"ok", true}});
    // Wins over reply: the request is still recorded, but no answer comes.
    bool hang = false;
    LoopbackHttpServer server{[this](const RecordedRequest&) { return hang ? TestReply::silent() : reply; }};
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
    }};
};

} // namespace

class TestInviteTeam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // HTML is used as it stands when there is any. Otherwise the plain text is escaped and split
    // at newlines, with the first line bare and each later one in a div.
    void emailContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("content");
        QTest::addRow("html wins") << "plain" << "<p>rich</p>" << "<p>rich</p>";
        QTest::addRow("empty message") << "" << "" << "";
        // Each character is escaped once. Replacing "<" before "&" would turn the new "&lt;" into
        // "&amp;lt;".
        QTest::addRow("one line escaped") << "a < b & c > d" << "" << "a &lt; b &amp; c &gt; d";
        // "Hi" stays bare and "there" gets a div. The empty line between the two newlines becomes
        // a div with a br, because an empty div has no height and the blank line would vanish.
        QTest::addRow("further lines in divs") << "Hi\nthere\n\nbye" << ""
                                               << "Hi<div>there</div><div><br></div><div>bye</div>";
    }
    void emailContent()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QString, content);
        // The outer parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        QCOMPARE((ShareSubmission{{}, text, html}.emailContent()), content);
    }

    // Checks both directions: nothing banned is left, and the harmless parts survive in exact
    // form. Without the second half, a sanitiser that returned an empty string would pass.
    void sanitiserStripsHostileMarkup()
    {
        const QString clean = sanitizeEmailHtml(QString::fromUtf8(kHostileFixture));
        // The list also holds text from inside removed elements, such as "alert" from the scripts
        // and "display:none" from the style sheet. Dropping the tags but leaving their content
        // would therefore fail.
        for (const char* banned : {"script", "onclick", "onerror", "onmouseover", "javascript", "alert", "iframe",
                                   "object", "embed", "svg", "data:", "evil", "password", "display:none", "<!--"}) {
            QVERIFY2(!clean.contains(QLatin1String(banned), Qt::CaseInsensitive), banned);
        }
        QVERIFY(clean.contains(QLatin1String("<p>Hello <b>team</b> &amp; friends</p>")));
        QVERIFY(clean.contains(QLatin1String("<a href=\"https://ferrolyn.example/download\">download</a>")));
        // Images go whatever their source, even logo.png, which names no host.
        QVERIFY(!clean.contains(QLatin1String("<img"), Qt::CaseInsensitive));
        // A refused address costs the link only its href; the text stays readable.
        QVERIFY(clean.contains(QLatin1String("<a>one</a>")));
        QVERIFY(clean.contains(QLatin1String("<div>styled</div>")));
        // Clean input stays as it was; re-sanitising changes nothing.
        QCOMPARE(sanitizeEmailHtml(clean), clean);
        // The same shape emailContent gives to plain text with further lines, so no line may be
        // lost here.
        const QString plain = QStringLiteral("Hi<div>there</div><div><br></div>");
        QCOMPARE(sanitizeEmailHtml(plain), plain);
        // QString compares null and empty as equal, so this says only that nothing is wrapped
        // around empty input.
        QCOMPARE(sanitizeEmailHtml(QString()), QString());
    }

    // Each payload and what is left of it: only the listed tags and
    // attributes, links only to http, https and mailto, no style at all.
    void sanitiserPayloads_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("clean");
        QTest::addRow("ms-msdt link") << "<a href=\"ms-msdt:/id PCWDiagnostic\">fix</a>" << "<a>fix</a>";
        QTest::addRow("file link") << "<a href=\"file:///C:/Windows/System32/calc.exe\">open</a>" << "<a>open</a>";
        QTest::addRow("unc path") << "<a href=\"\\\\evil.example\\share\\x.exe\">open</a>" << "<a>open</a>";
        // Neither this address nor the next names a scheme, so neither can match one of the three
        // allowed.
        QTest::addRow("protocol-relative") << "<a href=\"//evil.example/x\">x</a>" << "<a>x</a>";
        QTest::addRow("relative") << "<a href=\"/reset\">x</a>" << "<a>x</a>";
        // HTML parsing turns the entity into a tab, and browsers drop tabs inside an address, so
        // they would read the scheme as javascript.
        QTest::addRow("scheme with tab") << "<a href=\"jav&#x09;ascript:alert(1)\">x</a>" << "<a>x</a>";
        QTest::addRow("search-ms") << "<a href=\"search-ms:query=x&crumb=location:\\\\evil\">x</a>" << "<a>x</a>";
        // Blanks inside a scheme are not squeezed out to make it fit; only those around the whole
        // address are trimmed, as "https kept" shows.
        QTest::addRow("blank inside mailto") << "<a href=\"maIl   to:sales@mill.example\">x</a>" << "<a>x</a>";
        QTest::addRow("blank inside https") << "<a href=\"ht tps://mill.example\">x</a>" << "<a>x</a>";
        // The scheme is allowed, but no "//" and host follow it, so the address is still refused.
        QTest::addRow("https without host") << "<a href=\"https:evil.example\">x</a>" << "<a>x</a>";
        // The scheme keeps its capitals and the ampersand comes out as "&amp;" once, not doubled.
        // The target attribute is not a listed one and goes.
        QTest::addRow("https kept") << "<a href=\" HTTPS://ferrolyn.example/a?b=1&amp;c=2 \" target=\"_blank\">a</a>"
                                    << "<a href=\"HTTPS://ferrolyn.example/a?b=1&amp;c=2\">a</a>";
        QTest::addRow("http kept") << "<a href=\"http://mill.example\">m</a>" << "<a href=\"http://mill.example\">m</a>";
        QTest::addRow("mailto kept") << "<a href=\"mailto:ops@mill.example\" title=\"Mail &quot;ops&quot;\">ops</a>"
                                     << "<a href=\"mailto:ops@mill.example\" title=\"Mail &quot;ops&quot;\">ops</a>";
        // In CSS "\75" is an escape for the letter u, so a search for "url(" would miss this.
        // Dropping the whole attribute avoids having to read CSS.
        QTest::addRow("css escape in style") << "<div style=\"background:\\75rl(https://evil.example/t.gif)\">x</div>"
                                             << "<div>x</div>";
        QTest::addRow("fixed overlay") << "<div style=\"position:fixed;top:0;left:0;width:100%;height:100%\">Sign in again</div>"
                                       << "<div>Sign in again</div>";
        QTest::addRow("tracking image") << "<p>Hi<img src=\"https://track.example/open.gif?u=42\" width=\"1\" height=\"1\"></p>"
                                        << "<p>Hi</p>";
        QTest::addRow("picture source") << "<picture><source srcset=\"https://track.example/a.png\">x</picture>" << "x";
        // HTML parsing puts an implied tbody around rows that sit directly in a table, so the
        // output gains a tag the input never had.
        QTest::addRow("background attribute") << "<table background=\"https://track.example/b.png\"><tr><td colspan=\"2\">c</td></tr></table>"
                                              << "<table><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>";
        // Even dir, which only sets the text direction, goes: what is not listed is not kept.
        QTest::addRow("class and id") << "<span class=\"phish\" id=\"x\" dir=\"rtl\">t</span>" << "<span>t</span>";
        // Attributes are judged one by one. The colspan "2;x" is not a plain number and goes,
        // while the rowspan on the same cell stays.
        QTest::addRow("odd colspan") << "<table><tr><td colspan=\"2;x\" rowspan=\"3\">c</td></tr></table>"
                                     << "<table><tbody><tr><td rowspan=\"3\">c</td></tr></tbody></table>";
        QTest::addRow("meta refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=https://evil.example\">hi" << "hi";
        QTest::addRow("unknown tag unwrapped") << "<marquee><blink>win</blink></marquee>" << "win";
        QTest::addRow("video dropped") << "<video src=\"https://evil.example/v.mp4\" poster=\"https://t.example/p.gif\"></video>ok"
                                       << "ok";
        QTest::addRow("editor output unchanged") << "Hi <b>all</b><div><i>x</i> <u>y</u></div><div><br></div>"
                                                 << "Hi <b>all</b><div><i>x</i> <u>y</u></div><div><br></div>";
        // HTML parsing drops one newline right after a pre tag. The content here is then "\ncode",
        // and writing it back needs an extra newline, or each further pass would lose one.
        QTest::addRow("pre keeps its first newline") << "<pre>\n\ncode\n</pre><pre>x\n</pre>"
                                                     << "<pre>\n\ncode\n</pre><pre>x\n</pre>";
        // With marquee gone, the li stands directly in the paragraph. Parsing that closes the p
        // before the li, and the leftover end tag then makes an empty p. The expected value is the
        // form that no longer changes.
        QTest::addRow("unwrapped item leaves the paragraph") << "<p>a<marquee><li>b</li></marquee></p>"
                                                            << "<p>a</p><li>b</li><p></p>";
        // Each reading of a heading left inside a heading builds the next such nesting.
        QTest::addRow("nesting rebuilt over several rounds")
            << "<a><pre><H4><pre><pre><H4><pre><pre><H4><e><H4><a>"
            << "<a></a><pre><a></a><h4><a></a><pre><a></a><pre><a></a><h4><a></a><pre><a></a><pre><a></a><h4><a></a>"
               "</h4><h4><a></a><a></a></h4></pre></pre></h4></pre></pre></h4></pre>";
        // The fallback drops all tags and keeps the text: x, then "abc" from each of the 20
        // repeats, then y.
        QTest::addRow("markup that does not settle goes out as text")
            << "<a>x<pre><H4>" + QStringLiteral("<pre>a<pre>b<H4>c").repeated(20) + "<e><H4><a>y"
            << "x" + QStringLiteral("abc").repeated(20) + "y";
        // Without start, a list numbered from 3 would begin at 1.
        QTest::addRow("lists kept") << "<ol start=\"3\"><li>a</li></ol><ul><li>b</li></ul>"
                                    << "<ol start=\"3\"><li>a</li></ol><ul><li>b</li></ul>";
    }
    void sanitiserPayloads()
    {
        QFETCH(QString, html);
        QFETCH(QString, clean);
        QCOMPARE(sanitizeEmailHtml(html), clean);
        // The result has to be a fixed point. If parsing it again built another tree, a mail
        // program could see markup that the sanitiser never checked.
        QCOMPARE(sanitizeEmailHtml(clean), clean);
    }

    void sendPostsJoinedRecipientsAndSanitisedContent()
    {
        Rig rig;
        InviteTeamPanelController controller(rig.container);
        ShareSubmission s;
        s.recipients = {QStringLiteral("b@mill.example"), QStringLiteral("a@mill.example")};
        s.messageText = QStringLiteral("Hello");
        s.messageHtml = QStringLiteral("<p onclick=\"x()\">Hello</p><script>alert(1)</script>");
        test::runTask(controller.send(s));
        QCOMPARE(rig.server.requests().size(), 1);
        const auto& r = rig.server.requests().first();
        QCOMPARE(r.path, QStringLiteral("/user/share-widget-request"));
        // The addresses keep the order given, b before a, and are joined with ";". The HTML is
        // sanitised before posting, and the plain text is not sent beside it.
        QCOMPARE(*r.json(), (Json{{"to_email", "b@mill.example;a@mill.example"}, {"email_content", "<p>Hello</p>"}}));
        QCOMPARE(controller.state(), (InviteTeamPanelState{true, false, std::nullopt}));

        // One address goes alone, with no ";".
        controller.shareAgain();
        // This comma belongs to the address, as a quoted local part may hold one, so it must not
        // be taken for a separator.
        test::runTask(controller.send(ShareSubmission{{QStringLiteral("\"a,b\"@mill.example")}, {}, {}}));
        QCOMPARE(rig.server.requests().last().json()->at("to_email"), Json("\"a,b\"@mill.example"));

        // Nothing written: null content.
        controller.shareAgain();
        QCOMPARE(controller.state(), InviteTeamPanelState{});
        test::runTask(controller.send(ShareSubmission{{QStringLiteral("a@mill.example")}, {}, {}}));
        QVERIFY(rig.server.requests().last().json()->at("email_content").is_null());
        // Markup that is nothing but a script also goes out as null.
        controller.shareAgain();
        // The HTML is not empty when the content is chosen, so it wins over the single blank. Only
        // sanitising empties it, which means null has to be decided after that step.
        test::runTask(controller.send(
            ShareSubmission{{QStringLiteral("a@mill.example")}, QStringLiteral(" "), QStringLiteral("<script>x</script>")}));
        QVERIFY(rig.server.requests().last().json()->at("email_content").is_null());
    }

    // The status and body are the server's answer. When refused is true the client gets a port
    // where nobody listens, so those two play no part.
    void failureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::addRow("backend error text") << 400 << QByteArray("{\"error\":\"Daily invite limit reached\"}") << false
                                            << "Daily invite limit reached";
        QTest::addRow("error not a text") << 400 << QByteArray("{\"error\":{\"code\":1}}") << false
                                          << "Something went wrong. Please try again.";
        QTest::addRow("no error member") << 500 << QByteArray("{\"message\":\"x\"}") << false
                                         << "Something went wrong. Please try again.";
        // Valid JSON, but a list: the string in it must not be taken for an error text.
        QTest::addRow("list body") << 400 << QByteArray("[\"error\"]") << false
                                   << "Something went wrong. Please try again.";
        QTest::addRow("no connection") << 0 << QByteArray() << true << "Something went wrong. Please try again.";
        // A 200 that refuses the invitation is no success.
        QTest::addRow("refused with a reason") << 200 << QByteArray("{\"error_message\":\"Invites are paused\"}")
                                               << false << "Invites are paused";
        // The member alone makes this a refusal, even though its value is no string that could be
        // shown.
        QTest::addRow("refused without a text") << 200 << QByteArray("{\"error_message\":{\"code\":3}}") << false
                                                << "Something went wrong. Please try again.";
    }
    void failureTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        Rig rig;
        rig.reply = TestReply(status, body);
        ApiClientOptions options;
        options.baseUrl = refused ? QStringLiteral("http://127.0.0.1:%1").arg(test::unusedLoopbackPort())
                                  : rig.server.baseUrl();
        options.state = &rig.network;
        // Replaces the Rig's container, whose client is bound to the Rig's server. It is declared
        // after the Rig because the client keeps a pointer to rig.network.
        ProviderContainer container{{apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(options))}};
        InviteTeamPanelController controller(container);
        test::runTask(controller.send(ShareSubmission{{QStringLiteral("a@mill.example")}, QStringLiteral("hi"), {}}));
        QCOMPARE(controller.state(), (InviteTeamPanelState{false, false, text}));
    }

    // Both answers carry an address too, so logging the response body would be caught as well as
    // logging the request.
    void refusalAndSuccessLogNoAddressOrMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sent");
        QTest::addRow("accepted") << QByteArray("{\"ok\":true,\"to\":\"ana@mill.example\"}") << true;
        QTest::addRow("refused") << QByteArray("{\"error_message\":\"bad ana@mill.example\"}") << false;
    }
    void refusalAndSuccessLogNoAddressOrMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        Rig rig;
        rig.reply = TestReply(200, body);
        test::LogCapture log;
        InviteTeamPanelController controller(rig.container);
        test::runTask(controller.send(
            ShareSubmission{{QStringLiteral("ana@mill.example"), QStringLiteral("bo@mill.example")},
                            QStringLiteral("Secret plans"), {}}));
        QCOMPARE(controller.state().sent, sent);
        // Shows that the capture works; on an empty log the loop below would pass without checking
        // anything. The line gives the number of recipients, not who they are.
        QVERIFY(log.contains(QStringLiteral("[InviteTeamService] POST user/share-widget-request request: 2 recipient(s)")));
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String("mill.example")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("Secret")), qPrintable(line));
        }
    }

    void secondSendWhileInFlightIsIgnored()
    {
        Rig rig;
        rig.hang = true;
        // Held by pointer so the test can destroy it in the middle of a send, while the Rig lives
        // on.
        auto controller = std::make_unique<InviteTeamPanelController>(rig.container);
        const ShareSubmission s{{QStringLiteral("a@mill.example")}, QStringLiteral("hi"), {}};
        // The task runs up to its first wait before this returns, so sending can be checked
        // without turning the event loop.
        launchDetached(QStringLiteral("first"), controller->send(s));
        QVERIFY(controller->state().sending);
        // Has to return at once: a second real request would wait for an answer that never comes.
        test::runTask(controller->send(s));
        QTRY_COMPARE(rig.server.requests().size(), 1);
        // Gives a wrongly sent second request time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), 1);
        // The panel goes while the send is in flight: nothing is touched later.
        controller.reset();
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestInviteTeam)
#include "tst_invite_team.moc"
