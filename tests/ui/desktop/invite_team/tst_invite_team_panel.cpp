#include "core/network/network_providers.h"
#include "core/theme/app_theme.h"
#include "features/invite_team/invite_team.h"
#include "support/loopback_api_client.h"
#include "support/stand_in_shell_window.h"
#include "support/widget_clicks.h"
#include "ui/desktop/invite_team/invite_team_panel.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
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
    AppNetworkState network;
    TestReply reply = TestReply::json(Json{{"ok", true}});
    bool hang = false;
    LoopbackHttpServer server{[this](const RecordedRequest&) { return hang ? TestReply::silent() : reply; }};
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
    }};
};

struct Rig : Backend, ferrolyn::test::StandInShellWindow {
    InviteTeamPanelOverlay* overlay = nullptr;

    void build()
    {
        container.read(inviteSenderEmailProvider).set(QStringLiteral("me@mill.example"));
        QWidget* shell = buildShell();
        overlay = new InviteTeamPanelOverlay(container, shell,
                                             InviteTeamPanelPlacement{[] { return kHeader; },
                                                                      [] { return kContentWidth; },
                                                                      [] { return kInset; }});
        show(overlay);
    }

    InviteTeamPanelNotifier& flag() { return container.read(inviteTeamPanelOpenProvider); }
    InviteShareWindow* form() const { return overlay->panel() ? overlay->panel()->form() : nullptr; }
    void addRecipient(const QString& address)
    {
        form()->recipientEntry()->setFocus();
        QTest::keyClicks(form()->recipientEntry(), address);
        QTest::keyClick(form()->recipientEntry(), Qt::Key_Return);
    }
    void clickWidget(QWidget* w) { test::clickAt(&window, w->mapTo(&window, w->rect().center())); }
};

} // namespace

class TestInviteTeamPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void sendsSanitisedBodyAndShowsSuccess()
    {
        Rig rig;
        rig.build();
        rig.flag().toggle(); // the header's invite button
        QTRY_VERIFY(rig.form());
        auto* panel = rig.overlay->panel();
        const double f = UiScale::of(panel);
        QCOMPARE(panel->width(), scaledPx(kContentWidth, f));
        QCOMPARE(panel->mapTo(&rig.window, QPoint(0, 0)).y(), scaledPx(kHeader + 10, f));
        QCOMPARE(panel->mapTo(&rig.window, QPoint(panel->width(), 0)).x(), 1366 - scaledPx(kInset, f));
        QVERIFY(!rig.form()->sendButton()->isEnabled());

        // The window's checks refuse the sender, a duplicate and a malformed address.
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        rig.addRecipient(QStringLiteral("ME@mill.example"));
        QCOMPARE(rig.form()->recipientMessage(), QStringLiteral("To and from email cannot be same."));
        rig.form()->recipientEntry()->clear();
        rig.addRecipient(QStringLiteral("Buyer@Mill.example"));
        QCOMPARE(rig.form()->recipientMessage(), QStringLiteral("This email address is already added"));
        rig.form()->recipientEntry()->clear();
        rig.addRecipient(QStringLiteral("not-an-address"));
        QCOMPARE(rig.form()->recipientMessage(), QStringLiteral("Please enter a valid email address"));
        rig.form()->recipientEntry()->clear();
        rig.addRecipient(QStringLiteral("second@mill.example"));
        QCOMPARE(rig.form()->recipients(),
                 (QStringList{QStringLiteral("buyer@mill.example"), QStringLiteral("second@mill.example")}));
        QVERIFY(rig.form()->sendButton()->isEnabled());

        rig.form()->messageEditor()->setHtml(QStringLiteral(
            "<p>Join us <b>now</b><img src=\"x\" onerror=\"alert(1)\"></p><script>alert(2)</script>"
            "<a href=\"javascript:steal()\">here</a><iframe src=\"https://evil.example\"></iframe>"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        const auto& request = rig.server.requests().first();
        QCOMPARE(request.path, QStringLiteral("/user/share-widget-request"));
        const Json body = *request.json();
        QCOMPARE(body.at("to_email"), Json("buyer@mill.example;second@mill.example"));
        const QString content = fromStd(body.at("email_content").get<std::string>());
        QVERIFY(content.contains(QLatin1String("Join us")));
        QVERIFY(content.contains(QLatin1String("now")));
        for (const char* banned : {"script", "onerror", "javascript", "iframe", "alert", "<html", "<head"})
            QVERIFY2(!content.contains(QLatin1String(banned), Qt::CaseInsensitive), banned);

        QTRY_VERIFY(panel->success());
        QVERIFY(!rig.form());
        // "SHARE AGAIN" brings back an empty form with no error.
        rig.clickWidget(panel->success()->shareAgainButton());
        QTRY_VERIFY(rig.form());
        QVERIFY(rig.form()->recipients().isEmpty());
        QVERIFY(rig.form()->errorText().isEmpty());
        QVERIFY(rig.form()->messageEditor()->toPlainText().isEmpty());
    }

    // An address typed and not yet confirmed with Enter is sent by SEND; a
    // malformed one stops it with the field's message.
    void sendTakesTheTypedAddress()
    {
        Rig rig;
        rig.build();
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        QLineEdit* entry = rig.form()->recipientEntry();
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("not-an-address"));
        QVERIFY2(rig.form()->sendButton()->isEnabled(), "SEND is offered while an address is typed");
        rig.clickWidget(rig.form()->sendButton());
        QCOMPARE(rig.form()->recipientMessage(), QStringLiteral("Please enter a valid email address"));
        QTest::qWait(50);
        QVERIFY(rig.server.requests().isEmpty());

        entry->clear();
        QVERIFY(!rig.form()->sendButton()->isEnabled());
        QTest::keyClicks(entry, QStringLiteral("typed@mill.example"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests().first().json()->at("to_email"), Json("typed@mill.example"));
    }

    void failureKeepsTheFormAndShowsTheBackendText()
    {
        Rig rig;
        rig.reply = TestReply::json(Json{{"error", "Invites are paused for your company"}}, 400);
        rig.build();
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        QTest::keyClicks(rig.form()->messageEditor(), QStringLiteral("Hi"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.form()->errorText(), QStringLiteral("Invites are paused for your company"));
        QCOMPARE(rig.form()->recipients(), QStringList{QStringLiteral("buyer@mill.example")});
        QCOMPARE(rig.form()->messageEditor()->toPlainText(), QStringLiteral("Hi"));
        QVERIFY(rig.form()->sendButton()->isEnabled());
        QCOMPARE(*rig.server.requests().first().json(),
                 (Json{{"to_email", "buyer@mill.example"}, {"email_content", rig.server.requests().first().json()->at("email_content")}}));
    }

    void outsideClickAndEscapeCloseAndDiscardState()
    {
        Rig rig;
        rig.hang = true;
        rig.build();
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        rig.addRecipient(QStringLiteral("buyer@mill.example"));
        rig.clickWidget(rig.form()->sendButton());
        QTRY_COMPARE(rig.server.requests().size(), 1);
        QVERIFY(!rig.form()->sendButton()->isEnabled()); // in flight
        // A second SEND while in flight is ignored.
        rig.form()->sendButton()->click();
        QTest::qWait(30);
        QCOMPARE(rig.server.requests().size(), 1);

        // A click outside only closes the panel.
        test::clickAt(&rig.window, QPoint(100, 400));
        QCOMPARE(rig.shellClicks, 0);
        QVERIFY(!rig.flag().state());
        QTRY_VERIFY(!rig.overlay->panel());

        // Reopened: an empty form.
        rig.flag().open();
        QTRY_VERIFY(rig.form());
        QVERIFY(rig.form()->recipients().isEmpty());
        // Escape in the form closes it.
        rig.form()->recipientEntry()->setFocus();
        QTest::keyClick(rig.form()->recipientEntry(), Qt::Key_Escape);
        QVERIFY(!rig.flag().state());
        QTRY_VERIFY(!rig.overlay->panel());
        test::clickAt(&rig.window, QPoint(100, 400));
        QCOMPARE(rig.shellClicks, 1);
    }
};

QTEST_MAIN(TestInviteTeamPanel)
#include "tst_invite_team_panel.moc"
