/*
 * Drives the invite panel from its open flag to the recorded HTTP request and back to what the
 * user sees. Backend runs a loopback server and a provider container whose API client talks to it;
 * Rig adds the window, the overlay and shortcuts for typing and clicking. A test makes its own
 * Rig, sets the reply or the hang if it needs one, calls build(), opens the flag and waits for the
 * form. The form goes away when the success view replaces it or the panel closes, so it is looked
 * up afresh through form().
 */
#include "core/network/network_providers.h"
#include "core/theme/app_theme.h"
#include "features/invite_team/invite_team.h"
#include "support/loopback_api_client.h"
#include "support/stand_in_shell_window.h"
#include "support/widget_clicks.h"
#include "ui/desktop/invite_team/invite_team_panel.h"
#include "ui/responsive/ui_scale.h"

#include "ui/desktop/share/share_email_window.h"
#include "ui/desktop/share/share_message_editor.h"
#include "ui/desktop/share/share_recipients_input.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

constexpr double kHeader = 64;
constexpr double kContentWidth = 380;
constexpr double kInset = 40;

// The app's widget tree: a 1366 x 768 window, the scaled "appRoot", the
// invite overlay over a stand-in shell with a button under the catcher.
struct Backend {
    // The member order matters. The server's handler reads reply and hang, and the client override
    // uses server and network, so those come first. Destruction runs in reverse, which takes the
    // container down before the things its override refers to.
    AppNetworkState network;
    TestReply reply = TestReply::json(Json{{"ok", true}});
    bool hang = false;
    // The handler looks at hang and reply on each request, so a test can set them after
    // construction. Both lambdas capture this, so a Backend has to stay where it was built.
    LoopbackHttpServer server{[this](const RecordedRequest&) { return hang ? TestReply::silent() : reply; }};
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
    }};
};

// Backend is the first base, so it is built before the window part and destroyed after it. The
// container handed to the overlay therefore outlasts the window.
struct Rig : Backend, ferrolyn::test::StandInShellWindow {
    InviteTeamPanelOverlay* overlay = nullptr;

    void build()
    {
        // The sender's address is in place before the overlay exists; the recipient check in the
        // first test relies on it. The placement lengths are unscaled, and the tests apply the UI
        // scale to them when they check the geometry.
        container.read(inviteSenderEmailProvider).set(QStringLiteral("me@mill.example"));
        QWidget* shell = buildShell();
        overlay = new InviteTeamPanelOverlay(container, shell,
                                             InviteTeamPanelPlacement{[] { return kHeader; },
                                                                      [] { return kContentWidth; },
                                                                      [] { return kInset; }});
        show(overlay);
    }

    InviteTeamPanelNotifier& flag() { return container.read(inviteTeamPanelOpenProvider); }
    // Null while the panel is closed and also while it shows the success view. entry() and
    // recipients() use the result unchecked, so call them only once form() is known to be there.
    ShareEmailWindow* form() const { return overlay->panel() ? overlay->panel()->form() : nullptr; }
    QLineEdit* entry() const { return form()->recipientsInput()->entry(); }
    QStringList recipients() const { return form()->recipientsInput()->recipients(); }
    void addRecipient(const QString& address)
    {
        // Return asks the window to take the typed text as a recipient. After a refusal the caller
        // clears the field before typing the next address.
        entry()->setFocus();
        QTest::keyClicks(entry(), address);
        QTest::keyClick(entry(), Qt::Key_Return);
    }
    void clickWidget(QWidget* w) { test::clickAt(&window, w->mapTo(&window, w->rect().center())); }
    void shoot(const QString& name)
    {
        // Pictures are optional: with FERROLYN_SHOT_DIR unset or empty this does nothing, and no
        // check depends on it.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace

class TestInviteTeamPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // The header's invite button opens the one share window in its invite mode; SEND posts the
    // recipients as a list with the sanitised message, and the invite success view follows.
    void sendsSanitisedBodyAndShowsSuccess()
    {
        Rig rig;
        rig.build();
        rig.flag().toggle();
        QTRY_VERIFY(rig.form());
        QCOMPARE(rig.form()->mode(), ShareEmailMode::invite);
        QCOMPARE(rig.form()->titleLabel()->text(), shareEmailCopy(ShareEmailMode::invite).title);
        auto* panel = rig.overlay->panel();
        const double f = UiScale::of(panel);
        QCOMPARE(panel->width(), scaledPx(kContentWidth, f));
        // The header and the 10 below it are scaled as one length of 74. On the next line the
        // point at x = width() is the panel's right edge, which must lie one scaled inset short of
        // the 1366 wide window.
        QCOMPARE(panel->mapTo(&rig.window, QPoint(0, 0)).y(), scaledPx(kHeader + 10, f));
        QCOMPARE(panel->mapTo(&rig.window, QPoint(panel->width(), 0)).x(), 1366 - scaledPx(kInset, f));
        QVERIFY(!rig.form()->canSend());

        // The sender's own address is refused by the window's recipient checks.
        rig.addRecipient(QStringLiteral("ME@mill.example"));
        QCOMPARE(rig.form()->recipientErrorLabel()->text().contains(QStringLiteral("To and from email cannot be same.")), true);
        rig.entry()->clear();
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        // The comma is inside a quoted local part, so this is one address and must not be split
        // into two recipients.
        rig.addRecipient(QStringLiteral("\"ops,yard\"@mill.example"));
        QCOMPARE(rig.recipients(), (QStringList{QStringLiteral("buyer@mill.example"), QStringLiteral("\"ops,yard\"@mill.example")}));
        QVERIFY(rig.form()->canSend());
        rig.shoot(QStringLiteral("invite-share-window-1366"));

        rig.form()->messageBody()->setHtml(QStringLiteral(
            "<p>Join us <b>now</b><img src=\"x\" onerror=\"alert(1)\"></p><script>alert(2)</script>"
            "<a href=\"javascript:steal()\">here</a><iframe src=\"https://evil.example\"></iframe>"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        const auto& request = rig.server.requests().first();
        QCOMPARE(request.path, QStringLiteral("/user/share-widget-request"));
        const Json body = *request.json();
        // Recipients are joined with a semicolon in one string. The quoted comma passes through
        // unchanged, so two recipients give exactly one separator.
        QCOMPARE(body.at("to_email"), Json("buyer@mill.example;\"ops,yard\"@mill.example"));
        const QString content = fromStd(body.at("email_content").get<std::string>());
        QVERIFY2(content.contains(QLatin1String("Join us")), qPrintable(content));
        // The search ignores case. "<html" and "<head" are there because Qt's toHtml() writes a
        // whole document, and only the message content may be sent; the other fragments stand for
        // active content.
        for (const char* banned : {"script", "onerror", "javascript", "iframe", "alert", "<html", "<head"})
            QVERIFY2(!content.contains(QLatin1String(banned), Qt::CaseInsensitive), banned);

        QTRY_VERIFY(panel->success());
        // Success swaps the form out inside the same panel, so the panel pointer taken earlier is
        // still used below while form() is now null.
        QVERIFY(!rig.form());
        QCOMPARE(panel->success()->titleLabel()->text(), shareEmailCopy(ShareEmailMode::invite).successTitle);
        rig.shoot(QStringLiteral("invite-success-1366"));
        // "SHARE AGAIN" brings back an empty window with no error.
        rig.clickWidget(panel->success()->shareAgainButton());
        QTRY_VERIFY(rig.form());
        QVERIFY(rig.recipients().isEmpty());
        QVERIFY(rig.form()->errorTextLabel()->isHidden() || rig.form()->errorTextLabel()->text().isEmpty());
        QVERIFY(rig.form()->messageBody()->toPlainText().isEmpty());
    }

    // An address typed and not yet confirmed with Enter is sent by SEND; a
    // malformed one stays in the field with its message and sends nothing.
    void sendTakesTheTypedAddress()
    {
        Rig rig;
        rig.build();
        rig.flag().toggle();
        QTRY_VERIFY(rig.form());
        rig.entry()->setFocus();
        QTest::keyClicks(rig.entry(), QStringLiteral("not-an-address"));
        // Typed text alone enables SEND, before it is known to be a valid address. The check of
        // the address happens on the click.
        QVERIFY2(rig.form()->sendButton()->isEnabled(), "SEND is offered while an address is typed");
        rig.clickWidget(rig.form()->sendButton());
        QTRY_VERIFY(!rig.form()->recipientErrorLabel()->text().isEmpty());
        // A request that should not exist needs time to arrive, otherwise the empty list below
        // would prove nothing.
        QTest::qWait(50);
        QVERIFY(rig.server.requests().isEmpty());
        QVERIFY(rig.recipients().isEmpty());

        rig.entry()->clear();
        // With no recipient taken and the field empty there is nothing to send, so SEND has to
        // switch off again.
        QTRY_VERIFY(!rig.form()->sendButton()->isEnabled());
        rig.entry()->setFocus();
        QTest::keyClicks(rig.entry(), QStringLiteral("typed@mill.example"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        // Return was never pressed here, so the address can only have come from the text in the
        // field.
        QCOMPARE(rig.server.requests().first().json()->at("to_email"), Json("typed@mill.example"));
    }

    void failureKeepsTheFormAndShowsTheBackendText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("backend error text") << 400 << QByteArray(R"({"error":"Invites are paused for your company"})")
                                            << "Invites are paused for your company";
        // The status alone does not decide success: a 200 whose body carries error_message must be
        // shown as a failure.
        QTest::newRow("refused with 200") << 200 << QByteArray(R"({"error_message":"Daily invite limit reached"})")
                                          << "Daily invite limit reached";
        // An empty object offers no text to show, so the general message takes its place.
        QTest::newRow("no text") << 500 << QByteArray("{}") << "Something went wrong. Please try again.";
    }
    void failureKeepsTheFormAndShowsTheBackendText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        Rig rig;
        rig.reply = TestReply(status, reply);
        rig.build();
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        rig.form()->messageBody()->setFocus();
        QTest::keyClicks(rig.form()->messageBody(), QStringLiteral("Hi"));
        rig.clickWidget(rig.form()->sendButton());
        // The reply arrives through the event loop, hence the wait. Everything after it checks
        // that the user can try again at once: the recipient, the message and an enabled send are
        // all still there.
        QTRY_COMPARE(rig.form()->errorTextLabel()->text(), shown);
        QVERIFY(rig.form()->errorTextLabel()->isVisible());
        QVERIFY(!rig.overlay->panel()->success());
        QCOMPARE(rig.recipients(), QStringList{QStringLiteral("buyer@mill.example")});
        QCOMPARE(rig.form()->messageBody()->toPlainText(), QStringLiteral("Hi"));
        QVERIFY(rig.form()->canSend());
    }

    void outsideClickAndEscapeCloseAndDiscardState()
    {
        Rig rig;
        // The server now answers with silence, so the request stays in flight for the rest of the
        // test.
        rig.hang = true;
        rig.build();
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        QVERIFY(!rig.form()->canSend()); // in flight
        // A second SEND while in flight is ignored.
        rig.form()->handleSend();
        // Both ways in are tried: the direct call above does not pass through the button, while
        // this click does. The request count must stay at one after either.
        rig.clickWidget(rig.form()->sendButton());
        QTest::qWait(30);
        QCOMPARE(rig.server.requests().size(), 1);

        // A click outside only closes the panel.
        test::clickAt(&rig.window, QPoint(100, 400));
        QCOMPARE(rig.shellClicks, 0);
        // The flag drops at once, but the panel may be removed a little later, so only the second
        // check waits.
        QVERIFY(!rig.flag().state());
        QTRY_VERIFY(!rig.overlay->panel());

        // Reopened: an empty window.
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        QVERIFY(rig.recipients().isEmpty());
        // Escape in the window closes it.
        rig.entry()->setFocus();
        QTest::keyClick(rig.entry(), Qt::Key_Escape);
        QVERIFY(!rig.flag().state());
        QTRY_VERIFY(!rig.overlay->panel());
        test::clickAt(&rig.window, QPoint(100, 400));
        // The same point gave no shell click while the panel was open, because that click was
        // spent on closing it. With the panel gone it reaches the button underneath, so the count
        // goes from 0 to 1.
        QCOMPARE(rig.shellClicks, 1);
    }
};

FERROLYN_TEST_MAIN(TestInviteTeamPanel)
#include "tst_invite_team_panel.moc"
