// The Add Tenant form against a loopback backend: an empty submit sends
// nothing and names the fields, a chosen file clears its own message, a
// refusal shows the server's text and keeps the values, a success hands back
// the tenant made.

#include "ui/desktop/admin/companies/tenant_form_dialog.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/shared/text_controller.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#include "core/theme/app_theme.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Submits the tenant form to a loopback server and checks what goes out and what the form shows
// afterwards. Most tests build the form body alone, without its dialog; fillValid gives it enough
// texts and files to get past its own checks, so that the server's answer decides the outcome.
// Replies arrive through the event loop, so results are polled, while effects of the call itself
// are compared at once. Every test has its own server and form, but all share the network state
// held by the test class. The last test opens the real dialog in a window and saves pictures on
// request.
void fillValid(TenantFormBody* f)
{
    const QList<QPair<QString, QString>> texts{
        {"slug", "acme-west"}, {"name", "Acme West"}, {"networkCompany", "Acme"}, {"supportEmail", "help@acme.test"},
        {"adminUserEmail", "op@acme.test"}, {"adminUserPassword", "long-password"}, {"adminUserFirstName", "Ada"},
        {"adminUserLastName", "Op"}, {"securitySecretKey", "sek"}, {"adminEmails", "a@acme.test"},
        {"emailEventRecipient", "e@acme.test"}, {"applinksDomain", "https://l.test"}, {"downloadsLink", "https://d.test"},
        {"appUnsubscribeLink", "https://acme.test/unsubscribe"}, {"paymentMethod", "ACH"},
        {"paymentInstructionsSellerName", "Acme LLC"}, {"remitTo", "Acme LLC"}, {"fourDigitAfterPriceDecimal", "LB"},
        {"bnplPreApprovedCreditAmount", "20000"}};
    for (const auto& [k, v] : texts)
        f->text(k)->setText(v);
    // The bytes are just the word "file", neither a picture nor a PDF, and the shown name is built
    // from the key, as in emailLogo.bin.
    for (const char* k : {"pdfLogoSvg", "emailLogo", "widgetLogo", "adminLogo", "buyerTncPdf", "buyerTncHtml", "sellerTncPdf", "sellerTncHtml"})
        f->setFile(QString::fromLatin1(k), QByteArray("file"), QStringLiteral("%1.bin").arg(QLatin1String(k)));
}

} // namespace

class TstTenantFormDialog : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void emptySubmitSendsNothing()
    {
        LoopbackHttpServer server;
        TenantFormBody form(AdminCompaniesService(adminServiceOn(server, m_state)), QStringLiteral("demo"), QStringLiteral("seal"));
        form.submit();
        // A request would only arrive through the event loop, so 50 ms pass before the empty list
        // counts as proof that nothing was sent.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(form.messageOf(QStringLiteral("slug")), QStringLiteral("Slug is required"));
        QCOMPARE(form.messageOf(QStringLiteral("name")), QStringLiteral("Display name is required"));
        QCOMPARE(form.messageOf(QStringLiteral("buyerTncPdf")), QStringLiteral("Required — signup needs T&C"));
        // Only Basics is open; the other sections keep their messages for later.
        QVERIFY(form.isSectionOpen(QStringLiteral("Basics")));
        QVERIFY(!form.isSectionOpen(QStringLiteral("Documents")));
        // A chosen file clears its own message, no other.
        form.setFile(QStringLiteral("buyerTncPdf"), QByteArray("%PDF"), QStringLiteral("terms.pdf"));
        QCOMPARE(form.messageOf(QStringLiteral("buyerTncPdf")), QString());
        QCOMPARE(form.messageOf(QStringLiteral("slug")), QStringLiteral("Slug is required"));
        // The chosen file's name sits in a text controller under "file:" plus the field's key,
        // next to the ordinary text fields.
        QCOMPARE(form.text(QStringLiteral("file:buyerTncPdf"))->text(), QStringLiteral("terms.pdf"));
    }

    void taxCertificateFillsItsName()
    {
        LoopbackHttpServer server;
        TenantFormBody form(AdminCompaniesService(adminServiceOn(server, m_state)), QStringLiteral("demo"), QStringLiteral("seal"));
        form.setFile(QStringLiteral("taxCertPdf"), QByteArray("%PDF"), QStringLiteral("a.pdf"));
        // A second choice replaces the first completely: name and bytes must both come from b.pdf,
        // never a mix of the two.
        form.setFile(QStringLiteral("taxCertPdf"), QByteArray("%PDF-2"), QStringLiteral("b.pdf"));
        QCOMPARE(form.data().taxCertFileName, QStringLiteral("b.pdf"));
        QCOMPARE(*form.data().taxCertPdf, QByteArray("%PDF-2"));
    }

    void randomKeys()
    {
        const QString a = TenantFormBody::randomKey();
        const QString b = TenantFormBody::randomKey();
        QCOMPARE(a.size(), 40);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{40}$")).match(a).hasMatch());
        // Two keys of 40 letters and digits practically never match by chance, so an equal pair
        // means that the generator repeats itself.
        QVERIFY(a != b);
    }

    void refusalThenSuccess()
    {
        // The handler counts requests: the first gets the 409 and later ones the 201, so one form
        // instance lives through both outcomes. It holds the counter by reference, so the counter
        // is declared before the server.
        int posts = 0;
        LoopbackHttpServer server([&posts](const RecordedRequest&) {
            if (++posts == 1)
                return TestReply::json(Json{{"error", "An account with op@acme.test already exists."}}, 409);
            return TestReply::json(Json{{"id", "t-6"}, {"slug", "acme-west"}, {"name", "Acme West"}, {"tenant_ref", "TR-6"}}, 201);
        });
        TenantFormBody form(AdminCompaniesService(adminServiceOn(server, m_state)), QStringLiteral("demo"), QStringLiteral("seal"));
        std::optional<TenantProvisionResult> made;
        // The optional stays empty until the form reports a created tenant, which is how the test
        // tells that the second submit succeeded.
        form.setOnDone([&made](const TenantProvisionResult& r) { made = r; });
        fillValid(&form);
        form.submit();
        QTRY_VERIFY(!form.serverError()->isHidden());
        QCOMPARE(form.serverError()->text(), QStringLiteral("An account with op@acme.test already exists."));
        QCOMPARE(form.text(QStringLiteral("slug"))->text(), QStringLiteral("acme-west")); // values stay
        // The refusal text could only come from the server, so a first recorded request is certain
        // to exist here.
        const Json body = *server.requests().first().json();
        QCOMPARE(body["app_config"]["app_env"], Json("demo"));
        // The password typed in fillValid must not appear as typed anywhere in the raw body,
        // whichever field carries it.
        QVERIFY(!server.requests().first().body.contains("long-password"));
        // The server answers by count, not by address, so this edit only plays the user's
        // correction before the second try.
        form.text(QStringLiteral("adminUserEmail"))->setText(QStringLiteral("op2@acme.test"));
        form.submit();
        // No event loop runs between submit and this check, so it is submit itself that hides the
        // old message, not the new reply.
        QVERIFY(form.serverError()->isHidden()); // cleared before the new call
        QTRY_VERIFY(made.has_value());
        QCOMPARE(made->id, QStringLiteral("t-6"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void screenshots()
    {
        // Without the variable the string is empty and no picture is saved, but the dialog is
        // still opened, submitted and closed at both widths.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        QFETCH(int, width);
        AppTheme::install(*qApp, AppTheme::dark());
        LoopbackHttpServer server;
        AppWindowTree tree(width, width == 1366 ? 768 : 1080);
        QVERIFY(tree.show());
        AdminFormDialog* dialog = openAddTenantDialog(tree.page, AdminCompaniesService(adminServiceOn(server, m_state)),
                                                      QStringLiteral("demo"), QStringLiteral("seal"), {});
        auto* body = qobject_cast<TenantFormBody*>(dialog->content());
        body->setSectionOpen(QStringLiteral("Branding"), true);
        // Submitting the untouched form puts its "required" messages into the picture, with
        // Branding opened first so that its fields show too.
        body->submit();
        QTest::qWait(300);
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/tenant_form_%1.png").arg(width));
        if (!dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/tenant_form_dialog_%1.png").arg(width));
        // The dialog is closed while the window tree and the server it works with still exist.
        dialog->reject();
    }
};

FERROLYN_TEST_MAIN(TstTenantFormDialog)
#include "tst_tenant_form_dialog.moc"
