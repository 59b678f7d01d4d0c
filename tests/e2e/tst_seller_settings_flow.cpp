// The seller settings against the real local backend, through the app's
// screens: a seller without address or phone is sent to the tab that asks
// for it and cannot pass the claim gate; the company, user and shipments tabs
// save and the echo confirms them; the payments tab saves new bank details
// (full numbers in the vault stand-in, masked ones on the backend and in the
// fields) and a remittance-only edit calls neither the vault nor the payment
// service. The app's log output of the funding save holds no bank number.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/common/app_dialog.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/log_capture.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QComboBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace seller_settings_flow_detail {

// Typed into the payments tab, then searched for in the backend's answer and the app log, and
// compared with the vault entry. They are kept as strings, so the leading zero of 021000021
// survives.
const QString kRouting = QStringLiteral("021000021");
const QString kAccount = QStringLiteral("55501234567");

// Talks to the backend over HTTP with its own sign-in as the demo seller, so a test can read what
// was stored without going through the app's providers. signIn() has to succeed before call()
// sends a bearer token.
class SellerAccountClient {
public:
    SellerAccountClient(QString base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}
    // The token is kept only after a 200 whose JSON object holds access_token; otherwise m_token
    // stays as it was and false is returned. During the first call m_token is still empty, so the
    // request carries the apikey header alone.
    bool signIn()
    {
        const auto [status, body] = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                         Json{{"email", toStd(kDemoSeller)}, {"password", toStd(kDemoPassword)}});
        if (status != 200 || !body.is_object() || !body.contains("access_token"))
            return false;
        m_token = fromStd(body["access_token"].get<std::string>());
        return true;
    }
    // The path is given without a leading slash, as the prefix already ends in one:
    // "seller/settings" becomes /functions/v1/seller/settings. The default empty object is not
    // sent for a GET.
    std::pair<int, Json> call(const QByteArray& verb, const QString& path, const Json& body = Json::object())
    {
        return send(verb, QStringLiteral("/functions/v1/") + path, body);
    }

private:
    std::pair<int, Json> send(const QByteArray& verb, const QString& path, const Json& body)
    {
        // Base and path are simply joined. Both callers pass a path that starts with a slash, so
        // the base is expected without one at its end.
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = m_net.sendCustomRequest(request, verb, verb == "GET" ? QByteArray() : QByteArray::fromStdString(body.dump()));
        // The spy is connected before any event loop runs again, so the finished signal cannot
        // slip by between sending and waiting. wait() spins the loop, which is what lets the reply
        // arrive on this same thread.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        // Without a response the attribute is an invalid QVariant and toInt() gives 0, so a
        // refused connection fails the callers' comparison with 200.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The false argument turns parse exceptions off: an empty or non-JSON body comes back as a
        // discarded value, which signIn() rejects through is_object().
        const Json parsed = Json::parse(reply->readAll().toStdString(), nullptr, false);
        // The network manager leaves deletion of the reply to its caller. Deletion is deferred
        // because the spy still refers to the reply until this function returns.
        reply->deleteLater();
        return {status, parsed};
    }

    QNetworkAccessManager m_net;
    QString m_base;
    QString m_key;
    QString m_token;
};

} // namespace seller_settings_flow_detail

using namespace seller_settings_flow_detail;

// One backend, one window and one login serve all the slots, which Qt Test runs in declaration
// order, and later slots build on earlier ones: the company tab supplies the address and the user
// tab the phone that the payments tab asks for, and the last slot edits what the payments slot
// saved. A slot picked out to run alone lacks that state.
class TestSellerSettingsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the backend runs before the app is pointed at it, and that happens before
    // startup creates the backend client. A failed check here makes Qt Test skip the test slots.
    void initTestCase()
    {
        // With debug output on for these categories, the payments test's search for bank numbers
        // covers debug lines too.
        QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*.debug=true"));
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), QStringList{});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp();
        // The window is owned here from now on, while m_root is a plain pointer that container()
        // and router() go through.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_client = std::make_unique<SellerAccountClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(m_client->signIn());
        // Every app dialog is answered with its first action and noted.
        m_dialogs = std::make_unique<ScopedAppDialogBuilder>([this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            m_shown << content.message;
            co_return 0;
        });
    }

    // The window goes before the backend, so the backend is still there while the screens are torn
    // down. The short wait runs the event loop in between, giving deferred deletions and pending
    // replies a chance to finish.
    void cleanupTestCase()
    {
        m_dialogs.reset();
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theSellerWithoutAddressOrPhoneIsSentToCompany()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/preview-order"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(sellerSettingsDataProvider).state().holdsDocument(), kSlowStepMs);
        // Saves wait for their echo on the topic: joined first.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(sellerSettingsDataProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlowStepMs);
        // The claim gate asks before a first claim.
        QVERIFY(!isRequiredSellerSettingsFilled(container().read(sellerSettingsProvider).state()));
        // With the required settings still missing, this navigation is refused: the dialog text is
        // noted by the builder and the route ends on the company tab.
        router().go(QStringLiteral("/seller-settings/payments"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_shown.contains(QStringLiteral("Please update your company address and phone number")),
                                  qPrintable(router().location() + QStringLiteral(" | ") + m_shown.join(QStringLiteral(" | "))),
                                  kSlowStepMs);
        // Polled separately because the message is noted before the dialog's answer is returned,
        // so the route can still be the old one when the check above passes.
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/seller-settings/company"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(screen<SellerCompanyTabScreen>(), kSlowStepMs);
    }

    void theCompanyTabSaves()
    {
        // No navigation is needed: the redirect of the previous slot left this tab on screen.
        SellerCompanyTabScreen* tab = screen<SellerCompanyTabScreen>();
        QVERIFY(tab);
        // Distributor, the last choice of the type menu, picked by keyboard.
        tab->typeField()->setFocus();
        QTest::keyClick(tab->typeField(), Qt::Key_Down);
        QVERIFY(tab->typeField()->isMenuOpen());
        // The first Down only opened the menu. Six more reach the wanted entry, so the count
        // depends on the number and order of the choices; the label check below notices a wrong
        // landing.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(tab->typeField(), Qt::Key_Down);
        QTest::keyClick(tab->typeField(), Qt::Key_Return);
        QCOMPARE(tab->typeField()->shownLabel(), QStringLiteral("Distributor"));
        AddressInput* address = tab->addressField();
        AddressInputValue value{QStringLiteral("900 Industrial Blvd"), QString(), QStringLiteral("Houston"),
                                QStringLiteral("TX"), QStringLiteral("77029")};
        // The address goes in through the input's change callback as one complete value instead of
        // being typed part by part.
        address->inputs().onChanged(value);
        // Emptied first, so a name already in the field cannot run together with the typed one.
        tab->arNameText()->setText(QString());
        QTest::keyClicks(tab->findChild<FormInputField*>(QStringLiteral("seller.company.arName"))->editor(), QStringLiteral("Ari Ledger"));
        EmailTagInput* emails = tab->arEmailsField();
        QTest::keyClicks(emails->entry(), QStringLiteral("ar@demosteel.example"));
        // Return turns the typed text into an entry of the list; the model check below expects
        // exactly this one address.
        QTest::keyClick(emails->entry(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(sellerSaveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        const SellerSettingsModel m = container().read(sellerSettingsProvider).state();
        QCOMPARE(m.company.companyType, QStringLiteral("Distributor"));
        QCOMPARE(m.company.address.stateCode, QStringLiteral("TX"));
        QCOMPARE(m.company.arContactEmails, QStringList{QStringLiteral("ar@demosteel.example")});
    }

    void theUserTabSavesThePhone()
    {
        router().go(QStringLiteral("/seller-settings/user"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<SellerUserTabScreen>(), kSlowStepMs);
        SellerUserTabScreen* tab = screen<SellerUserTabScreen>();
        QTest::keyClicks(tab->phoneField()->editor(), QStringLiteral("(713) 555-0142"));
        // The field rewrites what was typed: (713) 555-0142 loses its brackets and space and
        // becomes 713-555-0142.
        QTRY_COMPARE_WITH_TIMEOUT(tab->phoneText()->text(), QStringLiteral("713-555-0142"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(sellerSaveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        // The same check was false in the first slot. The address saved on the company tab and
        // this phone number together make it true, which opens the payments tab for the later
        // slots.
        QVERIFY(isRequiredSellerSettingsFilled(container().read(sellerSettingsProvider).state()));
    }

    void theShipmentsTabSavesEveryStateAndTheClaimPreference()
    {
        router().go(QStringLiteral("/seller-settings/shipments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<SellerShipmentsTabScreen>(), kSlowStepMs);
        SellerShipmentsTabScreen* tab = screen<SellerShipmentsTabScreen>();
        tab->addressField()->inputs().onChanged(AddressInputValue{QStringLiteral("12 Yard Rd"), QString(), QStringLiteral("Houston"),
                                                                  QStringLiteral("TX"), QStringLiteral("77029")});
        QTest::mouseClick(tab->selectAllButton(), Qt::LeftButton);
        QTest::mouseClick(tab->claimSwitch(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(sellerSaveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        const SellerSettingsModel m = container().read(sellerSettingsProvider).state();
        QCOMPARE(m.shipments.fulfillmentStateIds.size(), qsizetype(51));
        // The switch was clicked once, so true here also means that the preference started as off.
        QVERIFY(m.shipments.orderClaimPreferences);
    }

    void thePaymentsTabKeepsOnlyMaskedNumbersOutsideTheVault()
    {
        // Capturing starts before the navigation, so whatever the tab logs while opening and
        // loading is included.
        const LogCapture log;
        // The route that was refused in the first slot now opens, since address and phone are
        // saved.
        router().go(QStringLiteral("/seller-settings/payments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<SellerPaymentsTabScreen>(), kSlowStepMs);
        SellerPaymentsTabScreen* tab = screen<SellerPaymentsTabScreen>();
        tab->bankNameText()->setText(QStringLiteral("Lexington Trust"));
        QTest::keyClicks(tab->findChild<FormInputField*>(QStringLiteral("seller.payments.bankName"))->editor(), QStringLiteral(" Co"));
        QTest::keyClicks(tab->routingField()->editor(), kRouting);
        QTest::keyClicks(tab->findChild<FormInputField*>(QStringLiteral("seller.payments.account"))->editor(), kAccount);
        QTest::keyClicks(tab->remittanceField()->entry(), QStringLiteral("remit@demosteel.example"));
        QTest::keyClick(tab->remittanceField()->entry(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(sellerSaveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        // The fields show the backend's masked numbers.
        QTRY_COMPARE_WITH_TIMEOUT(tab->routingText()->text(), QStringLiteral("xxxxx0021"), kSlowStepMs);
        // The mask keeps the length and the last four digits: the eleven digits of 55501234567
        // become seven x and 4567, and the nine of the routing number become five x and 0021.
        QCOMPARE(tab->accountText()->text(), QStringLiteral("xxxxxxx4567"));

        const auto [status, stored] = m_client->call("GET", QStringLiteral("seller/settings"));
        QCOMPARE(status, 200);
        // The whole answer is searched as text, so a full number would be found under any key, not
        // just in the payments part.
        const QByteArray text = QByteArray::fromStdString(stored.dump());
        QVERIFY(!text.contains(kRouting.toUtf8()));
        QVERIFY(!text.contains(kAccount.toUtf8()));
        // The stored settings hold only this id for the bank details; it is the key under which
        // the vault entry is fetched next.
        const QString document = fromStd(stored["payments"]["funding_settings"]["reference_document_id"].get<std::string>());
        const auto [vaultStatus, vault] = m_client->call("GET", QStringLiteral("test/seller-settings/vault/") + document);
        QCOMPARE(vaultStatus, 200);
        QCOMPARE(vault["routing_number"], Json(toStd(kRouting)));
        QCOMPARE(vault["account_number"], Json(toStd(kAccount)));
        QVERIFY(stored.contains("cass_unique_id")); // the payment service registered the supplier

        // Everything the app logged from opening the tab to the echo.
        QVERIFY(log.contains(QStringLiteral("[SellerFunding] funding saved")));
        // The check for the saved line comes first because it proves the capture works; with an
        // empty log these two would pass without showing anything.
        QVERIFY(!log.contains(kRouting));
        QVERIFY(!log.contains(kAccount));
    }

    // Continues on the payments tab left open by the previous slot and needs its saved funding
    // data. The backend document is read before and after the save, and unchanged funding settings
    // and supplier id are taken as the sign that neither service was called.
    void aRemittanceOnlyEditCallsNeitherVaultNorPaymentService()
    {
        SellerPaymentsTabScreen* tab = screen<SellerPaymentsTabScreen>();
        QVERIFY(tab);
        // The first name of each pair is the HTTP status and the second the body, so document is
        // the state before the edit and stored the one after it.
        const auto [before, document] = m_client->call("GET", QStringLiteral("seller/settings"));
        QCOMPARE(before, 200);
        QTest::keyClicks(tab->remittanceField()->entry(), QStringLiteral("ap@demosteel.example"));
        QTest::keyClick(tab->remittanceField()->entry(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(sellerSaveStatusProvider).state(), SaveStatus::saved, kSlowStepMs);
        const auto [after, stored] = m_client->call("GET", QStringLiteral("seller/settings"));
        QCOMPARE(after, 200);
        // The number fields hold masks such as xxxxx0021 during this save. Comparing the whole
        // object, reference_document_id included, would reveal masked text stored as new bank
        // details.
        QCOMPARE(stored["payments"]["funding_settings"], document["payments"]["funding_settings"]);
        // The addresses are stored as one string, joined by a comma without a space, in the order
        // they were added: the previous slot's first, then the new one.
        QCOMPARE(stored["payments"]["remittance_email"], Json("remit@demosteel.example,ap@demosteel.example"));
        QCOMPARE(stored["cass_unique_id"], document["cass_unique_id"]);
    }

private:
    // Searches the window's whole widget tree and skips hidden instances, so a screen that exists
    // but is not shown does not count. Null means none is visible yet, which lets the QTRY checks
    // poll the result directly.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::unique_ptr<SellerAccountClient> m_client;
    std::unique_ptr<ScopedAppDialogBuilder> m_dialogs;
    // Dialog messages gathered over the whole run. The list is not cleared between slots, so a new
    // check for a message also finds earlier ones.
    QStringList m_shown;
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing when linking.
FERROLYN_TEST_MAIN(TestSellerSettingsFlow)
#include "tst_seller_settings_flow.moc"
