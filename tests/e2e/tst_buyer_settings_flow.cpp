// The buyer settings against the real local backend, through the app's
// screens: the company tab saved and echoed, a change from a second client
// that leaves the field being edited alone, the ship-to page with 500
// locations, net terms applied for, approved by the backend's test call and
// used to pay an order placed from the purchasing screen, and a buyer without
// any location creating its first one through the address input.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "features/account/account_notifiers.h"
#include "core/common/app_dialog.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_confirmed/order_confirmed_parts.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/purchasing_drive.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace buyer_settings_flow_detail {

// The app's window and the second client both sign in with this account, which is why a change
// made by one reaches the other. anEmailChangeEndsAtLogin gives the account a new address, so
// slots that need this one must stand before it.
const QString kSettingsBuyer = QStringLiteral("bulk@demo.ferrolyn.test");
// A seeded buyer with no ship-to location (its terms are out of date).
const QString kFreshBuyer = QStringLiteral("outdated@demo.ferrolyn.test");
// Has to equal the number of ship-to locations the backend seeds for kSettingsBuyer. The listing
// slot compares with a literal 500, and the delete slot expects one less, 499, so a changed seed
// means changing both.
constexpr int kSettingsLocations = 500;
// The order screens relay out for a while after a width change under the sanitizers.
constexpr int kShotSettleMs = 2500;

// Types one address into an e-mail tag input and commits it.
void addEmail(EmailTagInput* input, const QString& email)
{
    // The keys go to the inner entry, not to the tag input itself. Return ends the address, so a
    // caller that types by hand has to send it too.
    input->entry()->setFocus();
    QTest::keyClicks(input->entry(), email);
    QTest::keyClick(input->entry(), Qt::Key_Return);
}

// A second client of the same buyer: the password grant and the function routes.
class SettingsBuyerClient {
public:
    // The key goes out as the apikey header of each request. The bearer token stays empty until
    // signIn() has succeeded, so call(), read() and object() belong after it.
    SettingsBuyerClient(QString base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}

    // Returns false for a refused grant, a timeout or a reply that isn't the expected object, and
    // leaves m_token as it was. On success the token is kept for the later requests of this
    // client.
    bool signIn()
    {
        const auto [status, body] = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                         Json{{"email", toStd(kSettingsBuyer)}, {"password", toStd(kDemoPassword)}});
        // The order of the tests matters: contains() comes after is_object(), and a reply that
        // could not be parsed is a discarded value, for which is_object() is false. The token is
        // therefore read only from an object that has it.
        if (status != 200 || !body.is_object() || !body.contains("access_token"))
            return false;
        m_token = fromStd(body["access_token"].get<std::string>());
        return true;
    }
    // Gives just the HTTP status, 0 if no response arrived in time. Without a body argument it
    // sends an empty JSON object, not an empty request, as the net terms approval does.
    int call(const QByteArray& verb, const QString& path, const Json& body = Json::object())
    {
        // The path is given without a leading slash: "buyer/settings/company" becomes
        // "/functions/v1/buyer/settings/company".
        return send(verb, QStringLiteral("/functions/v1/") + path, body).first;
    }
    // A function's reply; null when it was refused.
    Json read(const QString& path)
    {
        // A null Json tells send() to leave the request body out altogether, unlike the empty
        // object that call() sends by default.
        const auto [status, body] = send("GET", QStringLiteral("/functions/v1/") + path, Json());
        return status == 200 ? body : Json();
    }
    // A stored object read with this user's token; empty when refused.
    QByteArray object(const QString& bucket, const QString& path)
    {
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/storage/v1/object/authenticated/") + bucket + QLatin1Char('/') + path));
        request.setRawHeader("apikey", m_key.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = m_net.get(request);
        // The spy is connected before isFinished() is asked, so the end of the request can't slip
        // between the check and the wait. The wait runs the event loop, which the network access
        // needs to make progress.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        // Without a response the status attribute is invalid and converts to 0, so a timeout or a
        // lost connection gives an empty array just like a refusal.
        const QByteArray body = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    }

private:
    // The common path of signIn(), call() and read(): it blocks until the reply has finished or
    // kSlowStepMs has passed, then returns the status and the parsed body. It doesn't throw on a
    // bad body, so callers judge by the status and the JSON type.
    std::pair<int, Json> send(const QByteArray& verb, const QString& path, const Json& body)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        // The sign-in request itself goes out without this header, as there is no token yet.
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        // Null means no body, while an empty object is sent as "{}". sendCustomRequest takes the
        // verb as given, so GET and POST share one path.
        QNetworkReply* reply = body.is_null() ? m_net.sendCustomRequest(request, verb)
                                              : m_net.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump()));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With exceptions turned off, an empty or non-JSON reply becomes a discarded value. It is
        // neither an object nor an array nor null, so callers test for the type they expect.
        const Json parsed = Json::parse(reply->readAll().toStdString(), nullptr, false);
        // The body has been read and copied by now. The reply is deleted later by the event loop,
        // as Qt asks for instead of a direct delete.
        reply->deleteLater();
        return {status, parsed};
    }

    QNetworkAccessManager m_net;
    QString m_base;
    QString m_key;
    // Empty until signIn() succeeds; send() uses that to decide whether to add the Authorization
    // header.
    QString m_token;
};

} // namespace buyer_settings_flow_detail

using namespace buyer_settings_flow_detail;

// Qt Test runs the slots in the order they are declared, and here they build on each other: one
// backend, one window and one second client serve them all. The contact name, for example, goes
// from "Pat Payables" to "Pat Payables II" in one slot and to "Pat Payables III" in the next, and
// is saved in the third. Moving, removing or running a slot alone changes what the later ones
// find.
class TestBuyerSettingsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order is fixed: the backend must run before its address can be given to the app, the app
    // must have that address before runStartup() sets up the backend client, and the window is
    // shown last. If a check fails here, Qt Test skips the test slots.
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        // The process's own error text becomes the failure message, since nothing after this can
        // work without a backend.
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp();
        // The fixture takes over the window. m_root is a plain pointer into it and is valid only
        // as long as m_window holds the window.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_second = std::make_unique<SettingsBuyerClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        // The second client gets its own token for the same buyer, apart from the session the
        // window will open in the first slot.
        QVERIFY(m_second->signIn());
    }

    // The window goes first, so that the app is gone before its backend stops. The short wait in
    // between lets the event loop handle deferred deletions and closing connections.
    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theSettingsBuyerSignsIn()
    {
        // submitLoginForm reports only whether the form could be submitted in time, so the arrival
        // at "/home" is waited for separately.
        QVERIFY(submitLoginForm(m_window.get(), kSettingsBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // The settings screens opened by the next slots compare their fields at once, so the
        // buyer's document has to be loaded before this slot ends.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).state().holdsDocument(), kSlowStepMs);
        // Changes from elsewhere reach the app only once the topic is joined.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlowStepMs);
    }

    void theCompanyTabSavesAndTheEchoConfirmsIt()
    {
        // Going by the router leaves the menus out of the test. The screen is built some time
        // after the route changes, hence the wait before its pointer is taken.
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/company"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CompanyTabScreen>(), kSlowStepMs);
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        // The seeded name is the starting point for the typed suffixes here and in the next slot.
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables"));
        tab->apNameFocus()->requestFocus();
        QTest::keyClicks(tab->apNameField()->editor(), QStringLiteral(" II"));
        // A click on a disabled button does nothing, so the test waits until the form has noticed
        // the edit.
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        QCOMPARE(tab->shell()->statusLabel()->text(), QStringLiteral("Saved"));
        // The shared model holds the new name too, not just the form, so the save went all the way
        // through the provider.
        QCOMPARE(container().read(buyerSettingsProvider).state().model.company.apContactName, QStringLiteral("Pat Payables II"));
        // The button may go grey later than the status turns to saved, so this is waited for and
        // not compared at once.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
    }

    // A second client changes the company while the buyer types in AP Contact Name.
    void aSecondClientsChangeLeavesTheFieldBeingEditedAlone()
    {
        // No navigation here: the previous slot left the company tab on screen, and the same form
        // goes on being edited.
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QVERIFY(tab);
        tab->apNameFocus()->requestFocus();
        // One more letter turns "Pat Payables II" into "Pat Payables III". It isn't saved in this
        // slot, so the form holds an edit the backend doesn't know when the other client writes.
        QTest::keyClicks(tab->apNameField()->editor(), QStringLiteral("I"));
        // Two fields carry the test: company_type becomes "Mill", which the buyer isn't editing,
        // and ap_contact_name becomes "Someone Else", which collides with the field being typed
        // in. The company name is read from the current state so that it stays unchanged.
        const Json body{{"company_name", toStd(container().read(buyerSettingsProvider).state().model.company.companyName)},
                        {"company_type", "Mill"},
                        {"company_address", {{"line1", "900 Commerce Dr"}, {"line2", "Suite 4"}, {"city", "Indianapolis"},
                                             {"state_id", 15}, {"zip", "46204"}}},
                        {"company_w9_pdf_name", nullptr}, {"company_w9_pdf_url", nullptr},
                        {"ap_contact_name", "Someone Else"}, {"ap_email_id", "ap@bulk-steel.test"},
                        {"send_invoices_to", "invoices@bulk-steel.test"}, {"send_remittances_to", "ar@ferrolyn.com"}};
        QCOMPARE(m_second->call("POST", QStringLiteral("buyer/settings/company"), body), 200);
        // First the shared model takes over the foreign change, then the form on screen. Waiting
        // for both proves the update has arrived before the edited field is checked; checked
        // earlier, the field would be unchanged for the wrong reason.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(buyerSettingsProvider).state().model.company.companyType, QStringLiteral("Mill"), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(tab->typeField()->shownLabel(), QStringLiteral("Mill"), kSlowStepMs);
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables III"));
        // isVisibleTo() asks whether the notice would show within the tab, whatever the state of
        // the window above it.
        QVERIFY(tab->shell()->noticeLabel()->isVisibleTo(tab));
    }


    // A ZIP in another state is flagged while typing; a picked W-9 is uploaded by Save
    // and kept in the private bucket under the user's folder.
    void aMismatchedZipIsShownAndAPickedW9IsSaved()
    {
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QVERIFY(tab);
        AddressInput* address = tab->addressField();
        // The collapsed address is one widget that paints its cells, so the click is aimed at the
        // Zip cell's rectangle. It expands the input into real fields.
        QTest::mouseClick(address, Qt::LeftButton, {}, address->previewCellRect(AddressInputField::Zip).center());
        QTRY_VERIFY_WITH_TIMEOUT(address->isExpanded(), kSlowStepMs);
        KitLineEdit* zip = address->field(AddressInputField::Zip);
        zip->setFocus();
        // Selecting everything makes the typed digits replace the old ZIP instead of being added
        // to it.
        zip->selectAll();
        // 60601 is a Chicago ZIP, while the address saved by the second client is in Indianapolis.
        // The mismatch is reported on both the ZIP and the state, as either could be the wrong
        // one.
        QTest::keyClicks(zip, QStringLiteral("60601"));
        QTRY_COMPARE_WITH_TIMEOUT(address->inputs().zipError.value_or(QString()), QStringLiteral("The zip code and state code do not match"), kSlowStepMs);
        QCOMPARE(address->inputs().stateError.value_or(QString()), QStringLiteral("The zip code and state code do not match"));
        // The matching 46204 goes back in, so that no address error stands in the way of the Save
        // below.
        zip->selectAll();
        QTest::keyClicks(zip, QStringLiteral("46204"));
        QTRY_VERIFY_WITH_TIMEOUT(!address->inputs().zipError, kSlowStepMs);

        // The directory and the file in it last until the slot returns. The file is picked first
        // and uploaded only by Save, so it must not go away in between.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("signed-w9.pdf"));
        const QByteArray bytes("%PDF-1.4\n% W-9 of Bulk Steel Works\n%%EOF\n");
        {
            // The inner block closes the file, which writes its bytes out before the upload input
            // reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // The picker stands in for the file dialog and answers with this path. It is declared
        // before the scope object that refers to it, so it is destroyed after it.
        PickOneFile picker(path);
        ScopedFileDialogBackend useIt(picker);
        auto* w9 = tab->findChild<FileUploadInput*>(QStringLiteral("company.w9"));
        QVERIFY(w9);
        QTest::mouseClick(w9, Qt::LeftButton, {}, QPoint(20, w9->height() / 2));
        // At this point the name is only in the form's value; nothing has been saved, yet the view
        // link is already offered.
        QTRY_COMPARE_WITH_TIMEOUT(tab->controller().value().w9Filename.value_or(QString()), QStringLiteral("signed-w9.pdf"), kSlowStepMs);
        QVERIFY(tab->w9ViewLink()->isVisibleTo(tab));
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        // This Save also stores the "Pat Payables III" left unsaved by the previous slot. The
        // restart slot below relies on that.
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        const CompanyFormModel saved = container().read(buyerSettingsProvider).state().model.company;
        QCOMPARE(saved.w9PdfName, QStringLiteral("signed-w9.pdf"));
        // The model keeps a URL, from which the path within the bucket is taken. The result is
        // optional and must be checked before it is dereferenced below.
        const std::optional<QString> object = storageObjectPathOf(saved.w9PdfUrl, QStringLiteral("velk-uploads"));
        QVERIFY2(object, qPrintable(saved.w9PdfUrl));
        const qint64 userId = container().read(currentUserProvider).state()->userId;
        // For a user id of 7 the path has to start with "ferrolyn/7/w9/".
        QVERIFY2(object->startsWith(QStringLiteral("ferrolyn/%1/w9/").arg(userId)), qPrintable(*object));
        // Read back by the second client with the buyer's own token. A refused read gives an empty
        // array, which can't equal the bytes, so this proves both the access and the content.
        QCOMPARE(m_second->object(QStringLiteral("velk-uploads"), *object), bytes);
    }

    // What was saved is what a restarted app shows.
    void theSavedCompanySurvivesARestart()
    {
        // The counter is read before the restart, so that the wait can tell the rebuilt app from
        // the one still running.
        const int generation = m_root->generation();
        RestartWidget::restartApp();
        QTRY_VERIFY_WITH_TIMEOUT(m_root->generation() > generation, kSlowStepMs);
        // No login form is filled in here: the app has to come back to "/home" with the session it
        // had.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).state().holdsDocument(), kSlowStepMs);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/company"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CompanyTabScreen>(), kSlowStepMs);
        // Screens from before the restart must not be used any more, so the tab is looked up
        // afresh.
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables III"));
        QCOMPARE(tab->typeField()->shownLabel(), QStringLiteral("Mill"));
        QCOMPARE(tab->controller().value().w9Filename.value_or(QString()), QStringLiteral("signed-w9.pdf"));
        QVERIFY(tab->w9ViewLink()->isVisibleTo(tab));
        // A form filled from the stored document has no edit in it, so there is nothing to save.
        QVERIFY(!tab->shell()->saveButton()->isEnabled());
        // Changes from elsewhere reach the app only once the topic is joined.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlowStepMs);
    }

    void aChangedPhoneIsSavedWithoutAQuestion()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/user"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<UserTabScreen>(), kSlowStepMs);
        UserTabScreen* tab = screen<UserTabScreen>();
        // Cleared through the controller, so that the typed number stands alone in the field.
        tab->phoneText()->setText(QString());
        QTest::keyClicks(tab->phoneField()->editor(), QStringLiteral("(317) 555-0142"));
        // The field reformats while typing: "(317) 555-0142" is shown as "317-555-0142", and the
        // model below stores the bare digits "3175550142".
        QTRY_COMPARE_WITH_TIMEOUT(tab->phoneText()->text(), QStringLiteral("317-555-0142"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        QCOMPARE(container().read(buyerSettingsProvider).state().model.user.phone, QStringLiteral("3175550142"));
    }

    void fiveHundredLocationsAreListedAndTheEditorChecksBeforeSending()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/shipments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ShipmentsTabScreen>(), kSlowStepMs);
        QCOMPARE(screen<ShipmentsTabScreen>()->model()->rowCount(), 500);
        QTest::mouseClick(screen<ShipmentsTabScreen>()->createButton(), Qt::LeftButton);
        ShipToEditorDialog* editor = nullptr;
        // The dialog is assigned inside the condition, so the pointer is set as soon as the wait
        // succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_window->findChild<ShipToEditorDialog*>()) != nullptr, kSlowStepMs);
        editor->nicknameField()->setText(QStringLiteral("South dock"));
        addEmail(editor->docsField(), QStringLiteral("south@bulk-steel.test"));
        editor->setAppointmentRequired(true);
        // An appointment needs a contact: refused before anything is sent.
        QVERIFY(!runTask(editor->save(), kSlowStepMs));
        QVERIFY(editor->errorsLabel()->text().contains(QStringLiteral("First name is required")));
        // Without the appointment the contact is no longer needed, so the next refusal comes from
        // the missing address and not from the contact.
        editor->setAppointmentRequired(false);
        QVERIFY(!runTask(editor->save(), kSlowStepMs)); // no address yet
        QVERIFY(editor->errorsLabel()->text().contains(QStringLiteral("Address Line 1 is required")));
        // Leaves the dialog without saving. The unchanged row count shows that neither refused
        // save created a location.
        editor->reject();
        QCOMPARE(screen<ShipmentsTabScreen>()->model()->rowCount(), 500);
    }


    // One location edited (Monday from 8 am, an appointment with its contact), another deleted.
    void aLocationIsEditedAndAnotherDeleted()
    {
        ShipmentsTabScreen* tab = screen<ShipmentsTabScreen>();
        QVERIFY(tab);
        // Rows are remembered by id, as a row number says nothing once a location has been
        // deleted. The id is optional in the model, but locations loaded from the backend have
        // one.
        const QString editedId = *tab->model()->locations().at(1).id;
        const QString deletedId = *tab->model()->locations().at(2).id;
        // Clicks the edit cell of a row and waits for the dialog, as a user would open it. The
        // QTRY macros return without a value and can't be used in a lambda that returns a pointer,
        // so the wait is a plain qWaitFor and the caller checks the result.
        const auto openEditor = [&](int row) -> ShipToEditorDialog* {
            int column = 0;
            // The column is found by its meaning, so a new column order doesn't break the test.
            // The loop has no end test and relies on the model having an edit column.
            while (tab->model()->columnAt(column) != ShipToTableModel::edit)
                ++column;
            const QModelIndex index = tab->model()->index(row, column);
            // visualRect() gives viewport coordinates, so the row has to be scrolled into view
            // first or the click would land outside.
            tab->table()->scrollTo(index);
            QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {}, tab->table()->visualRect(index).center());
            ShipToEditorDialog* editor = nullptr;
            (void)QTest::qWaitFor([&] { return (editor = m_window->findChild<ShipToEditorDialog*>()) && editor->isVisible(); }, kSlowStepMs);
            return editor;
        };
        ShipToEditorDialog* editor = openEditor(1);
        QVERIFY(editor);
        SettingsMenuField* mondayFrom = editor->hoursFrom(0);
        mondayFrom->setFocus();
        QTest::mouseClick(mondayFrom, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mondayFrom->isMenuOpen(), kSlowStepMs);
        // The row is given by position and depends on the list of hours in the menu; the next
        // check confirms that it was the value "8".
        QTest::mouseClick(mondayFrom->menu(), Qt::LeftButton, {}, mondayFrom->menu()->rowRect(5).center()); // 8 am
        QCOMPARE(editor->hours()[0].from, QStringLiteral("8"));
        askForAnAppointment(editor);
        QVERIFY(editor->value().deliveryApptRequired);
        // The first three go into the plain contact fields 0 to 2. The e-mail is entered apart,
        // because that field is a tag input and needs Return.
        const QString contact[] = {QStringLiteral("Dana"), QStringLiteral("Reyes"), QStringLiteral("3175550111"),
                                   QStringLiteral("dana.reyes@bulk-steel.test")};
        for (int i = 0; i < 3; ++i) {
            editor->contactField(i)->setFocus();
            editor->contactField(i)->selectAll();
            QTest::keyClicks(editor->contactField(i), contact[i]);
        }
        addEmail(editor->contactEmailField(), contact[3]);
        QStringList refused;
        // While this is in place, app dialogs are answered with 0 and their messages kept, so an
        // unexpected one can't block the test. It is optional so that it can be removed before the
        // delete step installs its own answer.
        std::optional<ScopedAppDialogBuilder> record;
        record.emplace([&refused](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            refused << content.message;
            co_return 0;
        });
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // The dialog may be deleted once it has closed. The QPointer then turns null, where a
        // plain pointer would dangle.
        QPointer<ShipToEditorDialog> open(editor);
        (void)QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kSlowStepMs);
        // A dialog that stayed open fails with the collected messages and its own error text,
        // which a plain timeout wouldn't show. The check after it also rejects a save that closed
        // the dialog but raised a message.
        QVERIFY2(!open || !open->isVisible(), qPrintable(refused.join(QLatin1Char('|')) + (open ? open->errorsLabel()->text() : QString())));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('|'))));
        record.reset();
        // Looks in the current state on each call and returns a copy, or nothing if the id is
        // gone. The waits below use it both for the edit to arrive and for the deletion.
        const auto locationById = [this](const QString& id) -> std::optional<ShipmentFormModel> {
            for (const ShipmentFormModel& s : container().read(buyerSettingsProvider).state().model.shipments.items)
                if (s.id == id)
                    return s;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(locationById(editedId) && locationById(editedId)->receivingHours[0].from == QLatin1String("8"), kSlowStepMs);
        QVERIFY(locationById(editedId)->deliveryApptRequired);
        QCOMPARE(locationById(editedId)->deliveryContact.lastName, QStringLiteral("Reyes"));
        // The closed editor must be gone from the window's children, or openEditor(2) could find
        // the old one.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<ShipToEditorDialog*>(), kSlowStepMs);

        // The same answer 0 now stands for agreeing to the deletion.
        ScopedAppDialogBuilder yes([](QObject*, AppDialogContent) -> QCoro::Task<std::optional<int>> { co_return 0; });
        editor = openEditor(2);
        QVERIFY(editor);
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!locationById(deletedId), kSlowStepMs);
        // One location less than seeded: 500 - 1 = 499. The edited one must still be there.
        QTRY_COMPARE_WITH_TIMEOUT(tab->model()->rowCount(), kSettingsLocations - 1, kSlowStepMs);
        QVERIFY(locationById(editedId));
    }

    void netTermsAreAppliedForApprovedAndOfferedAtCheckout()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/payments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<PaymentsTabScreen>(), kSlowStepMs);
        PaymentsTabScreen* tab = screen<PaymentsTabScreen>();
        QCOMPARE(tab->statusValue()->text(), QStringLiteral("Not Applied"));
        // Replaces whatever the field holds, so it works on an empty form as well as on one that
        // is already filled.
        const auto typeInto = [](FormInputField* field, const QString& text) {
            field->focusHandle()->requestFocus();
            field->editor()->selectAll();
            QTest::keyClicks(field->editor(), text);
        };
        // Fills in and sends the application from the open form, and ends when the status reads
        // "Pending Review". It is used twice, the second time after the first application was
        // cancelled.
        const auto apply = [&](const QString& ein) {
            typeInto(tab->dunsField(), QStringLiteral("123456789"));
            typeInto(tab->einField(), ein);
            // Tab out of the EIN opens the credit-limit field.
            QTest::keyClick(tab->einField()->editor(), Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(tab->limitField()->isVisible(), kSlowStepMs);
            // The same 50000 comes back as available credit after the approval.
            typeInto(tab->limitField(), QStringLiteral("50000"));
            QTRY_VERIFY_WITH_TIMEOUT(tab->applyButton()->isEnabled(), kSlowStepMs);
            QTest::mouseClick(tab->applyButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Pending Review"), kSlowStepMs);
        };
        apply(QStringLiteral("987654321"));
        // Checkout reads its own provider, not this tab, so the standing is checked there as well.
        QCOMPARE(container().read(netTermsStandingProvider).state().status, BnplStatus::pending);

        // Edit the pending application: the EIN is typed again in full.
        QTest::mouseClick(tab->editButton(), Qt::LeftButton);
        QCOMPARE(tab->view(), Net30View::form);
        QVERIFY(tab->einField()->controller()->text().isEmpty());
        QVERIFY(tab->cancelEditButton()->isVisibleTo(tab));
        typeInto(tab->einField(), QStringLiteral("987654320"));
        QTRY_VERIFY_WITH_TIMEOUT(tab->applyButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->applyButton(), Qt::LeftButton);
        // The wait is on the view, which was the form a moment ago. Only then is the status text
        // compared.
        QTRY_COMPARE_WITH_TIMEOUT(tab->view(), Net30View::pending, kSlowStepMs);
        QCOMPARE(tab->statusValue()->text(), QStringLiteral("Pending Review"));

        // Cancel it: back to the form, and checkout no longer sees it.
        QTest::mouseClick(tab->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Not Applied"), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(netTermsStandingProvider).state().status, BnplStatus::notApplied, kSlowStepMs);
        QCOMPARE(tab->view(), Net30View::form);

        apply(QStringLiteral("987654321"));
        // Sent by the second client, so the window learns of the approval only from the backend.
        // The tab isn't reloaded before the status is awaited.
        QCOMPARE(m_second->call("POST", QStringLiteral("test/buyer-settings/net-terms/approve")), 200);
        QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Approved"), kSlowStepMs);
        const NetTermsStanding standing = container().read(netTermsStandingProvider).state();
        QCOMPARE(standing.status, BnplStatus::approved);
        // Nothing has been ordered on terms yet, so the whole limit is available.
        QCOMPARE(standing.availableCredit, qint64(50000));
        // Checkout offers net terms with the available balance and needs no setup.
        QVERIFY(!paymentMethodNeedsSetup(standing));
        QCOMPARE(netTermsAvailableBalance(QStringLiteral("ferrolyn"), standing), std::optional<qint64>(50000));
    }

    // With terms approved the buyer places an order from the purchasing screen,
    // chooses net terms in the summary and presses PLACE ORDER: it lands in order
    // management, selected, with that payment and no deposit.
    void anOrderIsPlacedOnNetTermsFromThePurchasingScreen()
    {
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingView(), kSlowStepMs);
        OrderScreenView* purchasing = purchasingView();
        // The helper returns an error text, empty when the draft was filled in. The title "Terms
        // order 1" is how the placed order is recognised further down.
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing,
                                                             QStringLiteral("Terms order 1"), QStringLiteral("50"), kSlowStepMs);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));

        // Net terms picked in the summary by keyboard, as the approved standing offers them.
        QTRY_VERIFY_WITH_TIMEOUT(purchasing->summary() && purchasing->summary()->paymentRow(), kSlowStepMs);
        // A reference into the payment row's inputs, used only until the method is chosen; after
        // that the row is fetched again through the summary.
        const auto& options = purchasing->summary()->paymentRow()->inputs().options;
        const auto terms = std::find_if(options.begin(), options.end(), [](const PaymentMethodOption& o) { return o.value == kMardexPay; });
        QVERIFY(terms != options.end());
        QCOMPARE(terms->label, QStringLiteral("Net 30 Terms"));
        const QString paid = choosePaymentByKeyboard(container(), purchasing, kMardexPay, kSlowStepMs);
        QVERIFY2(paid.isEmpty(), qPrintable(paid));
        QTRY_VERIFY_WITH_TIMEOUT(purchasing->summary()->paymentRow() &&
                                     purchasing->summary()->paymentRow()->shownLabel().startsWith(QStringLiteral("Net 30 Terms")),
                                 kSlowStepMs);
        // The order is placed only after the last edit has been saved and the rules for placing
        // hold, so the click meets an enabled button.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("buyer_checkout_net_terms"), kShotSettleMs);

        QWidget* place = purchasing->summary()->primaryButton();
        QVERIFY(place && place->isVisible());
        QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/order-management"), kSlowStepMs);

        // The placed order is the selected one, paid on terms, with no deposit shown.
        const auto& detail = container().read(orderManagementSelectedOrderDetailProvider);
        // The selection may at first hold nothing or an order loaded earlier, so the wait is for
        // the title and not just for any value.
        QTRY_VERIFY_WITH_TIMEOUT(detail.state().detail.value && detail.state().detail.value->buyerInternalPo ==
                                                                    QStringLiteral("Terms order 1"),
                                 kSlowStepMs);
        // The number finds the same order in the backend's list, independent of what the window
        // shows.
        const QString poNumber = detail.state().detail.value->buyerPoNumber;
        QCOMPARE(detail.state().detail.value->paymentMethod, std::optional<QString>(kMardexPay));
        BuyerOrderConfirmedDialog* confirmed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirmed = m_window->findChild<BuyerOrderConfirmedDialog*>()) && confirmed->isVisible(), kSlowStepMs);
        OrderManagementView* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = screen<OrderManagementView>()) && view->buyerLedger() &&
                                     view->buyerLedger()->isVisible(),
                                 kSlowStepMs);
        QVERIFY(!view->buyerLedger()->inputs().showDeposit);
        saveWindowShots(m_window.get(), QStringLiteral("buyer_order_on_terms"), kShotSettleMs);
        QTest::mouseClick(confirmed->closeButton(), Qt::LeftButton, {}, confirmed->closeButton()->rect().center());
        // Closing may hide the dialog or delete it; either counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<BuyerOrderConfirmedDialog*>() ||
                                     !m_window->findChild<BuyerOrderConfirmedDialog*>()->isVisible(),
                                 kSlowStepMs);

        // The backend holds it with that payment and the processing fee of terms, and no deposit.
        const Json orders = m_second->read(QStringLiteral("buyer/orders"));
        QVERIFY(orders.is_array());
        const auto row = std::find_if(orders.begin(), orders.end(), [&](const Json& o) {
            return o.value("buyer_po_number", Json()) == Json(toStd(poNumber));
        });
        QVERIFY2(row != orders.end(), qPrintable(poNumber));
        QCOMPARE(row->value("payment_method", Json()), Json("mardex_pay"));
        // The list row gives the id, and the single order is read with it for the amounts.
        const Json placed = m_second->read(QStringLiteral("buyer/orders/") + jsonToText((*row)["id"]));
        // The fallback of -1 makes a missing deposit fail the test instead of passing as zero. For
        // the fees the fallback is 0, which fails the "greater than zero" check in the same way.
        QCOMPARE(placed.value("deposit", Json(-1.0)).get<double>(), 0.0);
        QVERIFY(placed.value("processing_fees", Json(0.0)).get<double>() > 0);
    }

    // Last: the e-mail change through its code ends at "/login".
    void anEmailChangeEndsAtLogin()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/user"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<UserTabScreen>(), kSlowStepMs);
        UserTabScreen* tab = screen<UserTabScreen>();
        QStringList asked;
        // Each app dialog is answered with 0 and its message kept in order: first the question
        // before the change, later the confirmation.
        ScopedAppDialogBuilder answer([&asked](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            asked << content.message;
            co_return 0;
        });
        const QString next = QStringLiteral("bulk.renamed@demo.ferrolyn.test");
        tab->emailFocus()->requestFocus();
        tab->emailField()->editor()->selectAll();
        QTest::keyClicks(tab->emailField()->editor(), next);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QDialog* otp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((otp = m_window->findChild<QDialog*>(QStringLiteral("user.otpDialog"))) && otp->isVisible(), kSlowStepMs);
        // value(0) gives an empty string if nothing was asked, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(asked.value(0), QStringLiteral("Are you sure you want to change your email? You will get logged out from all devices."));
        // The backend writes the code to its outbox instead of mailing it.
        QString code;
        // The file is read again on each try, because the code appears in it some time after the
        // dialog opens.
        QTRY_VERIFY_WITH_TIMEOUT(!(code = lastCodeFor(next)).isEmpty(), kSlowStepMs);
        auto* codeBox = otp->findChild<QLineEdit*>(QStringLiteral("user.otpCode"));
        QTest::keyClicks(codeBox, code);
        QTest::mouseClick(otp->findChild<QPushButton*>(QStringLiteral("user.otpContinue")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(asked.contains(QStringLiteral("Email Changed Successfully")));
        // Being at "/login" isn't enough: the signed-in user must be gone, and the mark for a
        // change made by the user himself must be cleared again.
        QVERIFY(!container().read(loginAuthProvider).state().user);
        QVERIFY(!container().read(selfInitiatedSecurityChangeProvider).state());
        // The new address signs in.
        QVERIFY(submitLoginForm(m_window.get(), next, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
    }

    // A buyer without any location creates its first through the address input,
    // typed as a user types it: it becomes the default. Its hours are then
    // edited and an appointment asked for, which makes the contact required.
    void aBuyerWithoutLocationsCreatesItsFirst()
    {
        // The previous slot ended signed in under the new address, so that session has to be
        // closed first.
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        // This buyer's terms are out of date: accepted beforehand, so the sign-in goes home.
        BackendHttpPeer fresh(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(fresh.signIn(kFreshBuyer, kDemoPassword));
        const Json terms = fresh.get(QStringLiteral("reference-data/terms-conditions")).second;
        // Stays null unless an entry of type "BUYER" is found, which the check after the loop
        // catches. A reply that isn't an array is treated as an empty list.
        Json accept;
        for (const Json& entry : terms.is_array() ? terms : Json::array())
            if (entry.value("type", std::string()) == "BUYER")
                accept = Json{{"terms_condition_id", entry["id"]}, {"terms_conditions_version", entry["terms_conditions_version"]}};
        QVERIFY(accept.is_object());
        QCOMPARE(fresh.post(QStringLiteral("user/terms-conditions"), accept).first, 200);

        QVERIFY(submitLoginForm(m_window.get(), kFreshBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).state().holdsDocument(), kSlowStepMs);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/shipments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ShipmentsTabScreen>(), kSlowStepMs);
        ShipmentsTabScreen* tab = screen<ShipmentsTabScreen>();
        QCOMPARE(tab->model()->rowCount(), 0);
        QVERIFY(tab->findChild<QWidget*>(QStringLiteral("shipment.emptyState"))->isVisibleTo(tab));

        QTest::mouseClick(tab->createButton(), Qt::LeftButton);
        ShipToEditorDialog* editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_window->findChild<ShipToEditorDialog*>()) && editor->isVisible(), kSlowStepMs);
        // The checks below ask hasFocus(), which is true only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QVERIFY(editor->value().isDefault); // the first is the default, and the editor says so
        editor->nicknameField()->setFocus();
        QTest::keyClicks(editor->nicknameField(), QStringLiteral("Main yard"));
        addEmail(editor->docsField(), QStringLiteral("receiving@fresh-fab.test"));

        // Address 1, Address 2 (left empty), City, the State menu's filter, Zip: as typed.
        AddressInput* address = editor->addressField();
        // The clicked cell decides which field gets the focus: Line1 here, and Tab then leads on
        // through the others. The focus is awaited after each Tab, so that the keys go where a
        // user's would.
        QTest::mouseClick(address, Qt::LeftButton, {}, address->previewCellRect(AddressInputField::Line1).center());
        QTRY_VERIFY_WITH_TIMEOUT(address->isExpanded() && address->field(AddressInputField::Line1)->hasFocus(), kSlowStepMs);
        QTest::keyClicks(address->field(AddressInputField::Line1), QStringLiteral("1200 Industrial Pkwy"));
        QTest::keyClick(address->field(AddressInputField::Line1), Qt::Key_Tab);
        QTRY_VERIFY(address->field(AddressInputField::Line2)->hasFocus());
        QTest::keyClick(address->field(AddressInputField::Line2), Qt::Key_Tab);
        QTRY_VERIFY(address->field(AddressInputField::City)->hasFocus());
        QTest::keyClicks(address->field(AddressInputField::City), QStringLiteral("Indianapolis"));
        QTest::keyClick(address->field(AddressInputField::City), Qt::Key_Tab);
        StateSelectionMenu* states = nullptr;
        // The menu content may be missing or of another kind while the menu opens; the cast then
        // gives null and the wait goes on.
        QTRY_VERIFY_WITH_TIMEOUT((states = qobject_cast<StateSelectionMenu*>(address->stateMenuContent())) &&
                                     states->filterEdit()->hasFocus(),
                                 kSlowStepMs);
        // Typing narrows the list of states and Return takes the match. The focus then moves on to
        // the Zip field by itself.
        QTest::keyClicks(states->filterEdit(), QStringLiteral("IN"));
        QTest::keyClick(states->filterEdit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(address->field(AddressInputField::Zip)->hasFocus(), kSlowStepMs);
        QTest::keyClicks(address->field(AddressInputField::Zip), QStringLiteral("46204"));
        QTRY_COMPARE_WITH_TIMEOUT(editor->value().address.zip, QStringLiteral("46204"), kSlowStepMs);
        QCOMPARE(editor->value().address.line1, QStringLiteral("1200 Industrial Pkwy"));
        QCOMPARE(editor->value().address.city, QStringLiteral("Indianapolis"));
        // The code and the id both have to be set: the code is what is shown, and the id is the
        // field an address is sent with.
        QCOMPARE(editor->value().address.stateCode, QStringLiteral("IN"));
        QVERIFY(editor->value().address.stateId.has_value());
        // Leaving the input collapses it to its preview.
        editor->nicknameField()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(!address->isExpanded(), kSlowStepMs);
        QVERIFY(!address->inputs().zipError && !address->inputs().stateError);
        saveWindowShots(m_window.get(), QStringLiteral("buyer_first_shipto_new"));

        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QPointer<ShipToEditorDialog> open(editor);
        QTRY_VERIFY2_WITH_TIMEOUT(!open || !open->isVisible(), qPrintable(open ? open->errorsLabel()->text() : QString()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(tab->model()->rowCount(), 1, kSlowStepMs);
        // value(0) gives a default-made location when the list is empty, so the checks fail
        // without an access out of range.
        const auto first = [this]() { return container().read(buyerSettingsProvider).state().model.shipments.items.value(0); };
        QVERIFY(first().isDefault);
        QCOMPARE(first().locationNickName, QStringLiteral("Main yard"));
        QCOMPARE(first().address.stateCode, QStringLiteral("IN"));
        QVERIFY(!tab->findChild<QWidget*>(QStringLiteral("shipment.emptyState"))->isVisibleTo(tab));
        QCOMPARE(tab->model()->data(tab->model()->index(0, columnOf(tab, ShipToTableModel::isDefault)), Qt::DisplayRole).toString(),
                 QStringLiteral("\u2713"));
        // The first editor must be gone before the edit cell is clicked, or the next search could
        // return it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<ShipToEditorDialog*>(), kSlowStepMs);

        // Edited: Tuesday closes at 2 pm, and an appointment is required.
        const QModelIndex edit = tab->model()->index(0, columnOf(tab, ShipToTableModel::edit));
        QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {}, tab->table()->visualRect(edit).center());
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_window->findChild<ShipToEditorDialog*>()) && editor->isVisible(), kSlowStepMs);
        QVERIFY(editor->deleteButton()->isVisible());
        SettingsMenuField* tuesdayTo = editor->hoursTo(1);
        tuesdayTo->setFocus();
        QTest::mouseClick(tuesdayTo, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tuesdayTo->isMenuOpen(), kSlowStepMs);
        // The row is found by its value, in 24-hour form: "14" is 2 pm. Index 1 in the hours is
        // Tuesday, as 0 is Monday.
        const int twoPm = rowOfValue(tuesdayTo, QStringLiteral("14"));
        QVERIFY(twoPm >= 0);
        QTest::mouseClick(tuesdayTo->menu(), Qt::LeftButton, {}, tuesdayTo->menu()->rowRect(twoPm).center());
        QCOMPARE(editor->hours()[1].to, QStringLiteral("14"));
        QVERIFY(editor->hours()[1].isAvailable);
        askForAnAppointment(editor);
        QVERIFY(editor->value().deliveryApptRequired);
        // The contact is now required: marked at once, and Save is refused until it is given.
        QCOMPARE(editor->contactField(0)->placeholderText(), QStringLiteral("Required"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(editor->errorsLabel()->text().contains(QStringLiteral("First name is required")), kSlowStepMs);
        QVERIFY(editor->isVisible());
        // The refused save changed nothing in the stored location; only the open dialog holds the
        // wish for an appointment.
        QVERIFY(!first().deliveryApptRequired);
        saveWindowShots(m_window.get(), QStringLiteral("buyer_first_shipto_contact_required"));
        const QString contact[] = {QStringLiteral("Rita"), QStringLiteral("Moss"), QStringLiteral("(260) 555-0187"),
                                   QStringLiteral("rita.moss@fresh-fab.test")};
        // No selecting here, unlike for the seeded location: this contact has never been filled
        // in, so the fields start empty.
        for (int i = 0; i < 3; ++i) {
            editor->contactField(i)->setFocus();
            QTest::keyClicks(editor->contactField(i), contact[i]);
        }
        addEmail(editor->contactEmailField(), contact[3]);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // The pointer now follows the second editor; the first one is already deleted.
        open = editor;
        QTRY_VERIFY2_WITH_TIMEOUT(!open || !open->isVisible(), qPrintable(open ? open->errorsLabel()->text() : QString()), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(first().deliveryApptRequired, kSlowStepMs);
        const ShipmentFormModel saved = first();
        QCOMPARE(saved.receivingHours[1].to, QStringLiteral("14"));
        QCOMPARE(saved.deliveryContact.firstName, QStringLiteral("Rita"));
        // "(260) 555-0187" is stored as its bare digits, "2605550187".
        QCOMPARE(saved.deliveryContact.phone, QStringLiteral("2605550187"));
        QVERIFY(saved.isDefault);
        QCOMPARE(tab->model()->rowCount(), 1);
        QCOMPARE(tab->model()->data(tab->model()->index(0, columnOf(tab, ShipToTableModel::appointment)), Qt::DisplayRole).toString(),
                 QStringLiteral("Yes"));
        saveWindowShots(m_window.get(), QStringLiteral("buyer_first_shipto_saved"));
    }

private:
    // Gives the newest code for an address, or an empty string if the file can't be opened or has
    // no line for it, so callers can poll until it is there.
    QString lastCodeFor(const QString& email) const
    {
        QFile outbox(QDir(m_backend->dataDir()).filePath(QStringLiteral("outbox.log")));
        if (!outbox.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QString code;
        for (const QString& line : QString::fromUtf8(outbox.readAll()).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("for ") + email + QStringLiteral(": ")))
                code = line.section(QStringLiteral(": "), -1).trimmed();
        return code;
    }

    // Finds the first visible widget of a type anywhere in the window, or null. Hidden ones are
    // passed over, as a screen left behind may still exist. It doesn't wait, so after a route
    // change it belongs inside a QTRY check.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // "Delivery Appt Required?" set to Yes from the keyboard.
    static void askForAnAppointment(ShipToEditorDialog* editor)
    {
        // Space opens the menu, Up moves from the current answer to the one above it, and Return
        // takes that. This depends on "Yes" standing above the current answer, so callers check
        // deliveryApptRequired afterwards.
        SettingsMenuField* appt = editor->appointmentField();
        appt->setFocus();
        QTest::keyClick(appt, Qt::Key_Space);
        QTest::keyClick(appt, Qt::Key_Up);
        QTest::keyClick(appt, Qt::Key_Return);
    }
    // Translates a column's meaning into its present position in the table, or -1 if the table
    // doesn't have it.
    static int columnOf(ShipmentsTabScreen* tab, int column)
    {
        for (int c = 0; c < tab->model()->columnCount(); ++c)
            if (tab->model()->columnAt(c) == column)
                return c;
        return -1;
    }
    // The menu row showing `value`, or -1.
    static int rowOfValue(SettingsMenuField* field, const QString& value)
    {
        const auto& options = field->inputs().options;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i].value.toString() == value)
                return int(i);
        return -1;
    }
    OrderScreenView* purchasingView() const
    {
        // An order screen can run in other modes and may not have its view yet, so both are
        // checked before the visible purchasing one is returned.
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
                return s->view();
        return nullptr;
    }
    // Asked from the root on each call. A container or provider reference shouldn't be kept across
    // restartApp().
    ProviderContainer& container() const { return m_root->container(); }

    // Owns the backend process; its data directory also holds the outbox that lastCodeFor() reads.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned: it lives inside m_window and must not be used after that is reset.
    RestartWidget* m_root = nullptr;
    std::unique_ptr<SettingsBuyerClient> m_second;
};

// Supplies main(). The class with Q_OBJECT is declared in this source and not in a header, so the
// generated moc code has to be included after it.
FERROLYN_TEST_MAIN(TestBuyerSettingsFlow)
#include "tst_buyer_settings_flow.moc"
