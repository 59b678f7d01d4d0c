// Companies, tenants and partner keys through the app's screens against the
// real local backend, one sign-in as the marketplace's super admin: waiting
// companies ticked on two pages are approved in one action; a tenant is
// provisioned, its setup counts read and its external API switched on; a
// partner key's seats and endpoints are saved on SANDBOX. The app runs as the
// marketplace's own client ("mardex"), the only one offered the tenants route.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/config/runtime_client.h"
#include "core/router/router_providers.h"
#include "features/admin/frame/admin_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/companies/companies_screen.h"
#include "ui/desktop/admin/users/external_api_keys_screen.h"
#include "ui/desktop/admin/companies/resale_cert_dialog.h"
#include "core/services/file_storage_download.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/admin/companies/tenant_form_dialog.h"
#include "ui/desktop/admin/companies/tenants_screen.h"
#include "ui/shared/text_controller.h"

#include "ui/desktop/admin/frame/admin_card_waits.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_companies_e2e_detail {

// Reads the title of the admin card that is open now. With no card, or a card without a title
// label, it returns an empty string instead of failing, so a retrying compare can poll it while
// one card closes and the next opens.
QString cardTitle()
{
    AdminDialogCard* card = openAdminCard();
    QLabel* title = card ? card->findChild<QLabel*>(QStringLiteral("adminDialogTitle")) : nullptr;
    return title ? title->text() : QString();
}

} // namespace admin_companies_e2e_detail

using namespace admin_companies_e2e_detail;

// The tests share one window, one sign-in and one backend, and QtTest runs them in the order they
// are declared. The certificate test relies on that order: it starts on the companies screen the
// approval test left open. The other two go to their own route first. A typical step clicks
// through the screen, waits for a card or for the reloaded grid, then answers the card before
// touching the screen behind it.
class TestAdminCompaniesTenants : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts the backend and the app and signs in once for the whole class. If a check fails here,
    // QtTest runs none of the tests, so they can take the window and the session for granted.
    void initTestCase()
    {
        // Set before anything starts, since a value read during startup would not pick up a later
        // change. cleanupTestCase removes it again.
        qputenv("FERROLYN_CLIENT_ID", "mardex");
        WholeAppWindow app;
        // The helper reports failure as text, and an empty string means success. It also fills
        // m_backend and the window and root inside app, so those are taken over after the check.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900), QStringList{QStringLiteral("--external-api")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        // Leaving /login is the sign that the sign-in went through. Without this wait the first
        // test would navigate while the login is still in progress.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(appRouterProvider).location() != QLatin1String("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        // The window goes first, while the backend can still answer it. The short wait keeps the
        // event loop running so that work left over from closing the window can finish before the
        // backend goes away.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
        qunsetenv("FERROLYN_CLIENT_ID");
    }

    // Proves that ticks survive a page change: 101 and 102 are ticked on the first page, 111 on
    // the second, and one approval has to cover the three of them.
    void waitingCompaniesOnTwoPagesApprovedAtOnce()
    {
        container().read(appRouterProvider).go(QStringLiteral("/admin/user/pending-company-list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CompaniesScreen>(), kSlowStepMs);
        CompaniesScreen* view = screen<CompaniesScreen>();
        // The grid has to report Data before its rows are looked up. Row boxes are found by
        // company id, not by position.
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->rowBox(QStringLiteral("101")), kSlowStepMs);
        view->rowBox(QStringLiteral("101"))->click();
        view->rowBox(QStringLiteral("102"))->click();
        saveWindowShots(m_window.get(), QStringLiteral("admin_companies"));
        QPushButton* two = nullptr;
        // The pagination buttons have no name to look up here, so the one for the second page is
        // found by its text. If there is none, two stays null and the check below stops the test.
        for (auto* b : view->grid()->paginationBar()->findChildren<QPushButton*>())
            two = b->text() == QLatin1String("2") ? b : two;
        QVERIFY(two);
        QTest::mouseClick(two, Qt::LeftButton);
        // Row 111 showing up is the sign that the second page has loaded. Only then can its box be
        // ticked.
        QTRY_VERIFY(view->rowBox(QStringLiteral("111")));
        view->rowBox(QStringLiteral("111"))->click();
        QTest::mouseClick(view->approveSelectedButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        // The count in the question is the real check on the selection: two ticks from page one
        // plus one from page two make 3. A selection dropped on paging would read 1.
        QVERIFY(openAdminCard()->findChildren<QLabel*>().first()->text().startsWith(QStringLiteral("Approve 3 companies?")));
        // Answer 0 is the confirming choice on this card, since the approval result is the next
        // card expected.
        openAdminCard()->answerWith(0);
        QTRY_COMPARE_WITH_TIMEOUT(cardTitle(), QStringLiteral("Companies Approved"), kSlowStepMs);
        QVERIFY(openAdminCard()->findChildren<QLabel*>().last()->text().contains(QStringLiteral("3 companies approved.")));
        openAdminCard()->answerWith(0);
        // The list reloads: 11 wait now, and the three are approved.
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->totalText(), QStringLiteral("%1 total").arg(11 + 12 + 3), kSlowStepMs);
        // Approval has to empty the selection on both pages, so that a later action does not start
        // with these companies still picked.
        QVERIFY(view->selection().isEmpty());
    }

    // Uploads one file for three states, follows it into the list and the map, saves one of the
    // new certificates to disk and deletes it again. The certificate count tells the story: 2 at
    // the start, 5 after the upload, 4 after the delete.
    void oneCertificateForThreeStatesThenDownloadAndDelete()
    {
        // No navigation here: the screen is the one the previous test left visible, and the check
        // stops the test if it is not.
        CompaniesScreen* view = screen<CompaniesScreen>();
        QVERIFY(view);
        view->grid()->searchField()->editor()->setFocus();
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("Brightline"));
        // Company 2 may not be on the page shown before the search, so its actions are waited for
        // after typing.
        QTRY_VERIFY_WITH_TIMEOUT(view->rowActions(QStringLiteral("2")), kSlowStepMs);
        QPushButton* certs = nullptr;
        for (auto* b : view->rowActions(QStringLiteral("2"))->findChildren<QPushButton*>())
            certs = b->text() == QLatin1String("Resale Cert") ? b : certs;
        QVERIFY(certs);
        QTest::mouseClick(certs, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && openAdminCard()->findChild<ResaleCertDialogBody*>(), kSlowStepMs);
        // This pointer is used until the end of the test. Result and confirmation cards open on
        // top while the certificate dialog stays alive underneath, so its list can still be read
        // after they are answered.
        ResaleCertDialogBody* dialog = openAdminCard()->findChild<ResaleCertDialogBody*>();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->certificates().size(), std::size_t(2), kSlowStepMs); // CA active, NY expired
        QCOMPARE(dialog->map()->statuses().value(QStringLiteral("NY")), UsStateStatus::expired);
        dialog->showAdd();
        // The state chips are not there at once after showAdd, so the first one needed is waited
        // for before the others are touched.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->stateChip(14), kSlowStepMs);
        QVERIFY(!dialog->stateChip(5)->isEnabled()); // CA already has one
        // These ids are the states the map is later asked about as IL, TX and OH. None of them had
        // a certificate before, so each adds one.
        for (qint64 state : {14, 44, 36})
            dialog->stateChip(state)->click();
        // Hands the bytes and the name straight to the dialog, which avoids a native file picker
        // that a test could not operate.
        dialog->setPickedFile(QByteArray("%PDF-1.4 e2e certificate\n%%EOF\n"), QStringLiteral("brightline-cert.pdf"));
        dialog->neverExpires()->setChecked(true);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // An open card without the certificate body means that another card now lies on top. The
        // same test is used below to tell result and confirmation cards from the dialog itself.
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && !openAdminCard()->findChild<ResaleCertDialogBody*>(), kSlowStepMs);
        QVERIFY(openAdminCard()->findChildren<QLabel*>().last()->text().startsWith(QStringLiteral("Sales Tax Certificate Uploaded Successfully for ")));
        openAdminCard()->answerWith(0);
        // One upload for three states makes three certificates: 2 + 3 = 5.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->certificates().size() == 5, kSlowStepMs);
        for (const char* code : {"IL", "TX", "OH"})
            QCOMPARE(dialog->map()->statuses().value(QLatin1String(code)), UsStateStatus::active);
        saveWindowShots(openAdminCard(), QStringLiteral("admin_resale_certs_map"));

        // Download one from its signed link into a file of our choosing.
        const AdminResaleCert added = dialog->certificates().back();
        // The certificate is held as a copy, so it stays usable for the download and the delete
        // even when the dialog reloads its list.
        QVERIFY(!added.downloadUrl.isEmpty());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("saved.pdf"));
        // The save dialog is replaced through a static setter, so the replacement outlasts this
        // dialog and has to be taken out again below. The lambda captures the path by value and
        // does not depend on the local variable.
        FileDownloadService::setSaveDialog([target](const QString&) { return std::optional<QString>(target); });
        dialog->download(added);
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && !openAdminCard()->findChild<ResaleCertDialogBody*>(), kSlowStepMs);
        QCOMPARE(openAdminCard()->findChildren<QLabel*>().last()->text(), QStringLiteral("File Saved Successfully"));
        openAdminCard()->answerWith(0);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compares the start of the file with the bytes picked for the upload, which shows that
        // the content made the round trip and not just that some file was written.
        QVERIFY(saved.readAll().startsWith("%PDF-1.4 e2e certificate"));
        // Clears the replacement, so that later saves no longer go to a path in this test's
        // temporary folder.
        FileDownloadService::setSaveDialog({});

        // Opens a confirmation first; the delete goes ahead once that card is answered.
        dialog->confirmDelete(added);
        QTRY_VERIFY(openAdminCard() && !openAdminCard()->findChild<ResaleCertDialogBody*>());
        openAdminCard()->answerWith(0);
        // The confirmation also lacks the certificate body, so that condition alone could already
        // hold before the delete is done. The word "deleted" is what marks the result card.
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && !openAdminCard()->findChild<ResaleCertDialogBody*>()
                                     && openAdminCard()->findChildren<QLabel*>().last()->text().contains(QStringLiteral("deleted")), kSlowStepMs);
        openAdminCard()->answerWith(0);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->certificates().size() == 4, kSlowStepMs);
        // The certificate dialog has to be the top card again before reject, or the call would go
        // to whichever card still covers it.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<ResaleCertDialogBody*>());
        openAdminCard()->reject();
    }

    void provisionATenantAndSwitchItsExternalApi()
    {
        // Reached as a super admin reaches it: the Tenants entry's route.
        container().read(appRouterProvider).go(QStringLiteral("/admin/tenants"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<TenantsScreen>(), kSlowStepMs);
        // Checks that the route was kept and the user was not sent elsewhere, which is what shows
        // that this client and this user may open it.
        QCOMPARE(container().read(appRouterProvider).location(), QStringLiteral("/admin/tenants"));
        TenantsScreen* view = screen<TenantsScreen>();
        QWidget* host = m_window.get();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("tenantAdd")), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<TenantFormBody*>());
        TenantFormBody* form = openAdminCard()->findChild<TenantFormBody*>();
        // Pairs of field key and value, typed in by key below. The two addresses under adminEmails
        // are counted again at the end, where the status card has to show 2 admin recipients.
        const QList<QPair<QString, QString>> texts{
            {"slug", "acme-west"}, {"name", "Acme West"}, {"networkCompany", "Acme"}, {"supportEmail", "help@acme.test"},
            {"adminUserEmail", "op@acme-west.test"}, {"adminUserPassword", "long-password-1"}, {"adminUserFirstName", "Ada"},
            {"adminUserLastName", "Operator"}, {"adminEmails", "ops@acme-west.test, finance@acme-west.test"},
            {"emailEventRecipient", "events@acme-west.test"}, {"applinksDomain", "https://links.example.test"},
            {"downloadsLink", "https://get.example.test"}, {"appUnsubscribeLink", "https://acme.test/unsubscribe"},
            {"paymentMethod", "ACH Credit"}, {"paymentInstructionsSellerName", "Acme LLC"}, {"remitTo", "Acme LLC"},
            {"fourDigitAfterPriceDecimal", "LB,CWT"}, {"bnplPreApprovedCreditAmount", "20000"}};
        for (const auto& [k, v] : texts)
            form->text(k)->setText(v);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("tenantRandomKey")), Qt::LeftButton);
        // The secret key is missing from the list above on purpose of this step: the button has to
        // fill it, with 40 characters.
        QCOMPARE(form->text(QStringLiteral("securitySecretKey"))->text().size(), 40);
        // The file fields are filled directly, without a picker. Each gets a name made from its
        // own key, such as emailLogo.bin.
        for (const char* k : {"pdfLogoSvg", "emailLogo", "widgetLogo", "adminLogo", "buyerTncPdf", "buyerTncHtml", "sellerTncPdf", "sellerTncHtml"})
            form->setFile(QString::fromLatin1(k), QByteArray("file bytes"), QStringLiteral("%1.bin").arg(QLatin1String(k)));
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(cardTitle(), QStringLiteral("Tenant Created"), kSlowStepMs);
        QVERIFY(openAdminCard()->findChildren<QLabel*>().last()->text().contains(QStringLiteral("Acme West (acme-west) is provisioned.")));
        openAdminCard()->answerWith(0);

        // The new tenant is listed; its status shows the counts it was made with.
        QString id;
        // The lambda runs again on every retry and asks the grid for its model each time, so a
        // reload between two tries does no harm. It looks for the slug in the first column of the
        // rows loaded at that moment.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (int r = 0; r < view->grid()->table()->model()->rowCount(); ++r) {
                if (view->grid()->table()->model()->index(r, 0).data().toString() == QLatin1String("acme-west"))
                    return true;
            }
            return false;
        }(), kSlowStepMs);
        // From here on the tenant is addressed by id, not by slug. The id is fixed here and not
        // read from the row, so it has to match what the backend gives the first tenant created in
        // this run.
        id = QStringLiteral("t-6");
        QTRY_VERIFY_WITH_TIMEOUT(view->statusButtonOf(id), kSlowStepMs);
        QTest::mouseClick(qobject_cast<QPushButton*>(view->statusButtonOf(id)), Qt::LeftButton);
        // The count labels carry their caption in the object name, so a single count can be read
        // without relying on the order of the labels.
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard() && openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Email settings")), kSlowStepMs);
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Email settings"))->text(), QStringLiteral("14"));
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Admin recipients"))->text(), QStringLiteral("2"));
        saveWindowShots(host, QStringLiteral("admin_tenant_status"));
        openAdminCard()->reject();

        QTRY_VERIFY_WITH_TIMEOUT(view->switchOf(id), kSlowStepMs);
        // A new tenant starts with its external API off. The click that follows therefore has to
        // ask about turning it on.
        QVERIFY(!view->switchOf(id)->isChecked());
        view->switchOf(id)->click();
        QTRY_COMPARE(cardTitle(), QStringLiteral("Turn On External API"));
        openAdminCard()->answerWith(0);
        // The switch is looked up anew on each try, as the row may be rebuilt. Waiting for the
        // busy state to end as well makes sure the change is finished, not merely shown.
        QTRY_VERIFY_WITH_TIMEOUT(view->switchOf(id) && view->switchOf(id)->isChecked() && !view->isBusy(id), kSlowStepMs);
    }

    void partnerKeySeatsAndEndpointsOnSandbox()
    {
        container().read(appRouterProvider).go(QStringLiteral("/admin/external-api-key-endpoint-permissions"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ExternalApiKeysScreen>(), kSlowStepMs);
        ExternalApiKeysScreen* view = screen<ExternalApiKeysScreen>();
        // The screen opens on the sandbox without being told to, so the edits below cannot land on
        // another environment.
        QCOMPARE(view->environment(), ExternalApiKeyEnvironment::sandbox);
        QTRY_VERIFY_WITH_TIMEOUT(view->editButtonOf(QStringLiteral("key-1")), kSlowStepMs);
        // The key is shown masked, with eight bullet characters (U+2022) at the front.
        QVERIFY(view->page().items.front().maskedApiKey().startsWith(QString(8, QChar(0x2022))));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->editButtonOf(QStringLiteral("key-1"))), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<ExternalApiKeyEditForm*>());
        ExternalApiKeyEditForm* form = openAdminCard()->findChild<ExternalApiKeyEditForm*>();
        // The endpoint groups arrive after the form does, so the box is waited for before it is
        // ticked.
        QTRY_VERIFY_WITH_TIMEOUT(form->groupBox(1), kSlowStepMs); // "Orders"
        form->groupBox(1)->click();
        QLineEdit* seats = form->findChild<QLineEdit*>();
        seats->setFocus();
        // Selecting the old number first makes the typed 9 replace it instead of being added to
        // its digits.
        seats->selectAll();
        QTest::keyClicks(seats, QStringLiteral("9"));
        QTRY_VERIFY(form->buttons()->submitButton()->isEnabled());
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(cardTitle(), QStringLiteral("API Key Updated"), kSlowStepMs);
        openAdminCard()->answerWith(0);
        // Waits for the reloaded list, not for the form. The page can be empty for a moment while
        // it reloads, so that is tested before front().
        QTRY_VERIFY_WITH_TIMEOUT(!view->page().items.empty() && view->page().items.front().userSlots == 9, kSlowStepMs);
        // A reference into the page the view holds now, good for these checks as long as no reload
        // comes in between.
        const ExternalApiKey& saved = view->page().items.front();
        // This endpoint comes with the group ticked above.
        QVERIFY(saved.endpoints.contains(QStringLiteral("orders.create")));
        QVERIFY(saved.endpoints.contains(QStringLiteral("legacy.invoices"))); // kept, though no group offers it
        // The single save has to leave the key at version 2; a second write would show up here.
        QCOMPARE(saved.version, 2);
    }

private:
    // Finds the first visible widget of the type asked for. Hidden ones are passed over, so a
    // screen that is still in the window but not shown does not count. It returns null when there
    // is none, which lets callers poll it after a route change.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }

    // Members are destroyed in reverse order, so even without cleanupTestCase the window goes
    // before the backend it talks to.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. It is handed over together with the window and must not be used once the
    // window is gone.
    RestartWidget* m_root = nullptr;
};

// The test class is declared in this .cpp, so its generated meta-object code has to be included
// below. Without it the slots could not be found and the class would not link.
FERROLYN_TEST_MAIN(TestAdminCompaniesTenants)
#include "tst_admin_companies_tenants.moc"
