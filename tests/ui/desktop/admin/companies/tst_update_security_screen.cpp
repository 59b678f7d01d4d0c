// Update Security Token in the app's window tree against a loopback backend:
// a blank token shows "Required" and sends nothing, "No" keeps the token and
// sends nothing, a success empties the field, a refusal keeps the token; the
// button reads "Updating…" and Enter is ignored while a rotation runs.

#include "ui/desktop/admin/companies/update_security_screen.h"

#include "core/network/app_network_state.h"
#include "core/theme/app_theme.h"
#include "support/key_image_fixture.h"
#include "support/loopback_http_server.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Takes a token change through the real view and service against a loopback server, from typing to
// the card that reports the result. A rotation makes two requests: a GET fetches a PNG that
// carries key settings as JSON, made here by keyImage, and then a POST carries the token. The rig
// records the POST bodies and answers them with a reply that a test may replace before it
// confirms. Tests type with key events, start with the button or Enter, answer the question card
// and then read the next one. Those that open cards wait until no modal window is left before the
// rig goes away.
QByteArray keyImage()
{
    return keyImagePng(QStringLiteral(R"({"decryption_algo":"aes-256-cbc","decryption_key":"dk","excel_decryption_key":"x",)"
                                      R"("search_decryption_algo":"aes-256-cbc","search_token_key":"s","search_res_key":"r"})"));
}

// The network state, the reply and the recorded bodies are declared before the server, so they
// exist before its handler can run and are destroyed after it.
struct SecurityRig {
    AppNetworkState state;
    TestReply postReply = TestReply::json(Json{{"message", "Token Updated Successfully"}});
    QList<Json> posts;
    LoopbackHttpServer server;
    AppWindowTree tree;
    UpdateSecurityView* view = nullptr;

    explicit SecurityRig(int width = 1366)
        : server([this](const RecordedRequest& r) {
              // Only the GET gets the key image. Any other method is taken as the rotation itself,
              // and its body must be JSON.
              if (r.method == QLatin1String("GET"))
                  return TestReply::json(Json{{"space_5_png_base64", QString::fromLatin1(keyImage().toBase64())}, {"image_sha256", "s"}});
              posts << *r.json();
              return postReply;
          }),
          tree(width, 768)
    {
        server.setKeepBodies(true);
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        // This limit is what ends a request that never gets an answer; busyWhileRotating relies on
        // it and waits well beyond these 5 seconds.
        options.idleTimeoutMs = 5000;
        auto* layout = new QVBoxLayout(tree.page);
        view = new UpdateSecurityView(SecurityTokenService(ApiClient(options), &state), tree.page);
        layout->addWidget(view);
    }
    // Selecting everything first makes the new text replace the old. Real key events are used so
    // that whatever the view does on typing happens here as well, such as hiding the error.
    void type(const QString& text)
    {
        QLineEdit* editor = view->tokenField()->editor();
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    QString fieldText() const { return view->tokenField()->controller()->text(); }
};

} // namespace

class TstUpdateSecurityScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void blankTokenIsRequiredUntilTyping()
    {
        SecurityRig rig;
        QVERIFY(rig.tree.show());
        // Three blanks stand for a token that is not empty but still counts as missing.
        rig.type(QStringLiteral("   "));
        QTest::mouseClick(rig.view->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.view->errorLabel()->isVisible());
        QCOMPARE(rig.view->errorLabel()->text(), QStringLiteral("Required"));
        // No card is open yet, so there is none to skip; the question must not appear within 200
        // ms.
        QVERIFY(!nextAdminCard(nullptr, 200));
        QTest::keyClicks(rig.view->tokenField()->editor(), QStringLiteral("a"));
        QVERIFY(rig.view->errorLabel()->isHidden());
        // Not even the GET for the key image may go out, so the blank check has to come before the
        // first request.
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("answer"); // 0 "No", 1 "Yes"
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("fieldAfter");
        // An empty outcome means that no second card is expected, and the status plays no part
        // because nothing is posted.
        QTest::newRow("no") << 0 << 200 << 0 << "" << "new-token";
        QTest::newRow("success") << 1 << 200 << 1 << "Token Updated Successfully" << "";
        // The refused token was posted once, but it stays in the field so that the user can try
        // again.
        QTest::newRow("refused") << 1 << 409 << 1 << "Could Not Update Token" << "new-token";
    }
    void outcomes()
    {
        QFETCH(int, answer);
        QFETCH(int, status);
        SecurityRig rig;
        if (status != 200)
            rig.postReply = TestReply::json(Json{{"error", "The security token was changed meanwhile. Reload and try again."}}, status);
        QVERIFY(rig.tree.show());
        rig.type(QStringLiteral(" new-token "));
        // Enter in the field has to lead to the same question as the button does in the other
        // tests.
        QTest::keyClick(rig.view->tokenField()->editor(), Qt::Key_Return);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        QVERIFY(adminCardText(ask).contains(QStringLiteral("Do you want to continue ?")));
        ask->answerWith(answer);
        QFETCH(QString, outcome);
        if (!outcome.isEmpty()) {
            // The question card is passed along so that it is not mistaken for the result card
            // while it is closing.
            AdminDialogCard* done = nextAdminCard(ask);
            QVERIFY(done);
            QVERIFY2(adminCardText(done).contains(outcome), qPrintable(adminCardText(done)));
            // The view has to be idle again while the result card is still open, not only after it
            // is dismissed.
            QVERIFY(!rig.view->isBusy());
            QCOMPARE(rig.view->updateButton()->text(), QStringLiteral("Update"));
            done->answerWith(0);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(20);
        // The column holds int, and the comparison needs the same type on both sides, hence the
        // cast.
        QTEST(int(rig.posts.size()), "posts");
        // The token was typed as " new-token " but has to be posted without the blanks around it.
        if (!rig.posts.isEmpty())
            QCOMPARE(jsonString(rig.posts.first(), "security_secret_key"), QStringLiteral("new-token"));
        // Trimmed because "No" and a refusal leave the text in the field, where the typed blanks
        // may still surround it.
        QTEST(rig.fieldText().trimmed(), "fieldAfter");
    }

    void cardFitsItsTextAtBothWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void cardFitsItsTextAtBothWidths()
    {
        QFETCH(int, width);
        SecurityRig rig(width);
        QVERIFY(rig.tree.show());
        rig.type(QStringLiteral("tok"));
        QWidget* card = rig.view->findChild<QWidget*>(QStringLiteral("adminUpdateSecurityCard"));
        QVERIFY(card);
        // Every part of the card is inside it, none squeezed below its wrapped height.
        for (QWidget* w : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden parts, such as the error label before a failed try, get no place in the
            // layout, so their geometry says nothing.
            if (w->isHidden())
                continue;
            const QRect r(w->mapTo(card, QPoint(0, 0)), w->size());
            QVERIFY2(card->rect().contains(r), qPrintable(w->metaObject()->className()));
            // A part whose text wraps needs a height that depends on its width, so it is measured
            // at its actual width. The others are held to their smallest useful height.
            if (w->hasHeightForWidth())
                QVERIFY2(w->height() >= w->heightForWidth(w->width()), qPrintable(w->metaObject()->className()));
            else
                QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(w->metaObject()->className()));
        }
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            rig.tree.window.grab().save(dir + QStringLiteral("/update_security_%1.png").arg(width));
        }
    }

    void busyWhileRotating()
    {
        SecurityRig rig;
        // Only the POST goes unanswered; the GET before it still gets its image, so the rotation
        // hangs in its second step.
        rig.postReply = TestReply::silent();
        QVERIFY(rig.tree.show());
        rig.type(QStringLiteral("tok"));
        QTest::mouseClick(rig.view->updateButton(), Qt::LeftButton);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        ask->answerWith(1);
        QTRY_VERIFY(rig.view->isBusy());
        QCOMPARE(rig.view->updateButton()->text(), QStringLiteral("Updating\u2026"));
        // Two requests mean that the image was fetched and the POST is out, so the key press below
        // comes while the view waits for an answer.
        QTRY_COMPARE(rig.server.requests().size(), 2);
        // Enter starts nothing while busy.
        QTest::keyClick(rig.view->tokenField()->editor(), Qt::Key_Return);
        QVERIFY(!nextAdminCard(ask, 200));
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            rig.tree.window.grab().save(dir + QStringLiteral("/update_security_busy_1366.png"));
        }
        // The silent reply ends in a time-out: the busy state ends with a message.
        AdminDialogCard* failed = nextAdminCard(ask, 15000);
        QVERIFY(failed);
        QVERIFY(adminCardText(failed).contains(QStringLiteral("Could Not Update Token")));
        // A time-out has to release the view just as an answer does, or the button would stay
        // blocked.
        QVERIFY(!rig.view->isBusy());
        failed->answerWith(0);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(20);
    }
};

FERROLYN_TEST_MAIN(TstUpdateSecurityScreen)
#include "tst_update_security_screen.moc"
