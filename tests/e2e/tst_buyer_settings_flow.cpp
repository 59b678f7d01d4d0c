// The buyer settings against the real local backend, through the app's
// screens: the company tab saved and echoed, a change from a second client
// that leaves the field being edited alone, the ship-to page with 500
// locations, and net terms applied for, approved by the backend's test call
// and offered at checkout.

#include "app.h"
#include "app_startup.h"
#include "ui/desktop/buyer_settings/settings_menu_field.h"
#include "features/account/account_notifiers.h"
#include "core/common/app_dialog.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/common/address_input.h"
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

#include "support/async_test.h"
#include "support/dev_backend_process.h"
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

constexpr int kSlow = 30000;
const QString kSettingsBuyer = QStringLiteral("bulk@demo.ferrolyn.test");
const QString kPassword = QStringLiteral("FerrolynDemo!2026");
constexpr int kSettingsLocations = 500;

// A second client of the same buyer: the password grant and the function routes.
class SecondClient {
public:
    SecondClient(QString base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}

    bool signIn()
    {
        const auto [status, body] = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                         Json{{"email", toStd(kSettingsBuyer)}, {"password", toStd(kPassword)}});
        if (status != 200 || !body.is_object() || !body.contains("access_token"))
            return false;
        m_token = fromStd(body["access_token"].get<std::string>());
        return true;
    }
    int call(const QByteArray& verb, const QString& path, const Json& body = Json::object())
    {
        return send(verb, QStringLiteral("/functions/v1/") + path, body).first;
    }
    // A stored object read with this user's token; empty when refused.
    QByteArray object(const QString& bucket, const QString& path)
    {
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/storage/v1/object/authenticated/") + bucket + QLatin1Char('/') + path));
        request.setRawHeader("apikey", m_key.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = m_net.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlow);
        const QByteArray body = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    }

private:
    std::pair<int, Json> send(const QByteArray& verb, const QString& path, const Json& body)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = m_net.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump()));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kSlow);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const Json parsed = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return {status, parsed};
    }

    QNetworkAccessManager m_net;
    QString m_base;
    QString m_key;
    QString m_token;
};

// The open-file dialog answers with one prepared file.
class PreparedFileDialog : public FileDialogBackend {
public:
    explicit PreparedFileDialog(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return m_path; }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override { return std::nullopt; }

private:
    QString m_path;
};

} // namespace buyer_settings_flow_detail

using namespace buyer_settings_flow_detail;

class TestBuyerSettingsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_second = std::make_unique<SecondClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(m_second->signIn());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theSettingsBuyerSignsIn()
    {
        QVERIFY(submitLoginForm(m_window.get(), kSettingsBuyer, kPassword, kSlow));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).state().holdsMap(), kSlow);
        // Changes from elsewhere reach the app only once the topic is joined.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlow);
    }

    void theCompanyTabSavesAndTheEchoConfirmsIt()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/company"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CompanyTabScreen>(), kSlow);
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables"));
        tab->apNameFocus()->requestFocus();
        QTest::keyClicks(tab->apNameField()->editor(), QStringLiteral(" II"));
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlow);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlow);
        QCOMPARE(tab->shell()->statusLabel()->text(), QStringLiteral("Saved"));
        QCOMPARE(container().read(buyerSettingsProvider).state().model.company.apContactName, QStringLiteral("Pat Payables II"));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->shell()->saveButton()->isEnabled(), kSlow);
    }

    // A second client changes the company while the buyer types in AP Contact Name.
    void aSecondClientsChangeLeavesTheFieldBeingEditedAlone()
    {
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QVERIFY(tab);
        tab->apNameFocus()->requestFocus();
        QTest::keyClicks(tab->apNameField()->editor(), QStringLiteral("I"));
        const Json body{{"company_type", "Mill"},
                        {"company_address", {{"line1", "900 Commerce Dr"}, {"line2", "Suite 4"}, {"city", "Indianapolis"},
                                             {"state_id", 15}, {"zip", "46204"}}},
                        {"company_w9_pdf_name", nullptr}, {"company_w9_pdf_url", nullptr},
                        {"ap_contact_name", "Someone Else"}, {"ap_email_id", "ap@bulk-steel.test"},
                        {"send_invoices_to", "invoices@bulk-steel.test"}, {"send_remittances_to", "ar@ferrolyn.com"}};
        QCOMPARE(m_second->call("POST", QStringLiteral("buyer/settings/company"), body), 200);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(buyerSettingsProvider).state().model.company.companyType, QStringLiteral("Mill"), kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(tab->typeField()->shownLabel(), QStringLiteral("Mill"), kSlow);
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables III"));
        QVERIFY(tab->shell()->noticeLabel()->isVisibleTo(tab));
    }


    // A ZIP in another state is flagged while typing; a picked W-9 is uploaded by Save
    // and kept in the private bucket under the user's folder.
    void aMismatchedZipIsShownAndAPickedW9IsSaved()
    {
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QVERIFY(tab);
        AddressInput* address = tab->addressField();
        QTest::mouseClick(address, Qt::LeftButton, {}, address->previewCellRect(AddressInputField::Zip).center());
        QTRY_VERIFY_WITH_TIMEOUT(address->isExpanded(), kSlow);
        KitLineEdit* zip = address->field(AddressInputField::Zip);
        zip->setFocus();
        zip->selectAll();
        QTest::keyClicks(zip, QStringLiteral("60601"));
        QTRY_COMPARE_WITH_TIMEOUT(address->inputs().zipError.value_or(QString()), kStateZipMismatch, kSlow);
        QCOMPARE(address->inputs().stateError.value_or(QString()), kStateZipMismatch);
        zip->selectAll();
        QTest::keyClicks(zip, QStringLiteral("46204"));
        QTRY_VERIFY_WITH_TIMEOUT(!address->inputs().zipError, kSlow);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("signed-w9.pdf"));
        const QByteArray bytes("%PDF-1.4\n% W-9 of Bulk Steel Works\n%%EOF\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        PreparedFileDialog picker(path);
        ScopedFileDialogBackend useIt(picker);
        auto* w9 = tab->findChild<FileUploadInput*>(QStringLiteral("company.w9"));
        QVERIFY(w9);
        QTest::mouseClick(w9, Qt::LeftButton, {}, QPoint(20, w9->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(tab->controller().value().w9Filename.value_or(QString()), QStringLiteral("signed-w9.pdf"), kSlow);
        QVERIFY(tab->w9ViewLink()->isVisibleTo(tab));
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlow);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlow);
        const CompanyFormModel saved = container().read(buyerSettingsProvider).state().model.company;
        QCOMPARE(saved.w9PdfName, QStringLiteral("signed-w9.pdf"));
        const std::optional<QString> object = storageObjectPathOf(saved.w9PdfUrl, QStringLiteral("velk-uploads"));
        QVERIFY2(object, qPrintable(saved.w9PdfUrl));
        const qint64 userId = container().read(currentUserProvider).state()->userId;
        QVERIFY2(object->startsWith(QStringLiteral("ferrolyn/%1/w9/").arg(userId)), qPrintable(*object));
        QCOMPARE(m_second->object(QStringLiteral("velk-uploads"), *object), bytes);
    }

    // What was saved is what a restarted app shows.
    void theSavedCompanySurvivesARestart()
    {
        const int generation = m_root->generation();
        RestartWidget::restartApp();
        QTRY_VERIFY_WITH_TIMEOUT(m_root->generation() > generation, kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).state().holdsMap(), kSlow);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/company"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CompanyTabScreen>(), kSlow);
        CompanyTabScreen* tab = screen<CompanyTabScreen>();
        QCOMPARE(tab->apNameText()->text(), QStringLiteral("Pat Payables III"));
        QCOMPARE(tab->typeField()->shownLabel(), QStringLiteral("Mill"));
        QCOMPARE(tab->controller().value().w9Filename.value_or(QString()), QStringLiteral("signed-w9.pdf"));
        QVERIFY(tab->w9ViewLink()->isVisibleTo(tab));
        QVERIFY(!tab->shell()->saveButton()->isEnabled());
        // Changes from elsewhere reach the app only once the topic is joined.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(buyerSettingsDataProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlow);
    }

    void aChangedPhoneIsSavedWithoutAQuestion()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/user"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<UserTabScreen>(), kSlow);
        UserTabScreen* tab = screen<UserTabScreen>();
        tab->phoneText()->setText(QString());
        QTest::keyClicks(tab->phoneField()->editor(), QStringLiteral("(317) 555-0142"));
        QTRY_COMPARE_WITH_TIMEOUT(tab->phoneText()->text(), QStringLiteral("317-555-0142"), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlow);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(saveStatusProvider).state(), SaveStatus::saved, kSlow);
        QCOMPARE(container().read(buyerSettingsProvider).state().model.user.phone, QStringLiteral("3175550142"));
    }

    void fiveHundredLocationsAreListedAndTheEditorChecksBeforeSending()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/shipments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ShipmentsTabScreen>(), kSlow);
        QCOMPARE(screen<ShipmentsTabScreen>()->model()->rowCount(), 500);
        QTest::mouseClick(screen<ShipmentsTabScreen>()->createButton(), Qt::LeftButton);
        ShipToEditorDialog* editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = m_window->findChild<ShipToEditorDialog*>()) != nullptr, kSlow);
        editor->nicknameField()->setText(QStringLiteral("South dock"));
        editor->docsField()->setText(QStringLiteral("south@bulk-steel.test"));
        editor->setAppointmentRequired(true);
        // An appointment needs a contact: refused before anything is sent.
        QVERIFY(!runTask(editor->save(), kSlow));
        QVERIFY(editor->errorsLabel()->text().contains(QStringLiteral("First name is required")));
        editor->setAppointmentRequired(false);
        QVERIFY(!runTask(editor->save(), kSlow)); // no address yet
        QVERIFY(editor->errorsLabel()->text().contains(QStringLiteral("Address Line 1 is required")));
        editor->reject();
        QCOMPARE(screen<ShipmentsTabScreen>()->model()->rowCount(), 500);
    }


    // One location edited (Monday from 8 am, an appointment with its contact), another deleted.
    void aLocationIsEditedAndAnotherDeleted()
    {
        ShipmentsTabScreen* tab = screen<ShipmentsTabScreen>();
        QVERIFY(tab);
        const QString editedId = *tab->model()->locations().at(1).id;
        const QString deletedId = *tab->model()->locations().at(2).id;
        const auto openEditor = [&](int row) -> ShipToEditorDialog* {
            int column = 0;
            while (tab->model()->columnAt(column) != ShipToTableModel::edit)
                ++column;
            const QModelIndex index = tab->model()->index(row, column);
            tab->table()->scrollTo(index);
            QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {}, tab->table()->visualRect(index).center());
            ShipToEditorDialog* editor = nullptr;
            (void)QTest::qWaitFor([&] { return (editor = m_window->findChild<ShipToEditorDialog*>()) && editor->isVisible(); }, kSlow);
            return editor;
        };
        ShipToEditorDialog* editor = openEditor(1);
        QVERIFY(editor);
        SettingsMenuField* mondayFrom = editor->hoursFrom(0);
        mondayFrom->setFocus();
        QTest::mouseClick(mondayFrom, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mondayFrom->isMenuOpen(), kSlow);
        QTest::mouseClick(mondayFrom->menu(), Qt::LeftButton, {}, mondayFrom->menu()->rowRect(5).center()); // 8 am
        QCOMPARE(editor->hours()[0].from, QStringLiteral("8"));
        SettingsMenuField* appt = editor->appointmentField();
        appt->setFocus();
        QTest::keyClick(appt, Qt::Key_Space);
        QTest::keyClick(appt, Qt::Key_Up);
        QTest::keyClick(appt, Qt::Key_Return);
        QVERIFY(editor->value().deliveryApptRequired);
        const QString contact[] = {QStringLiteral("Dana"), QStringLiteral("Reyes"), QStringLiteral("3175550111"),
                                   QStringLiteral("dana.reyes@bulk-steel.test")};
        for (int i = 0; i < 4; ++i) {
            editor->contactField(i)->setFocus();
            editor->contactField(i)->selectAll();
            QTest::keyClicks(editor->contactField(i), contact[i]);
        }
        QStringList refused;
        std::optional<ScopedAppDialogBuilder> record;
        record.emplace([&refused](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            refused << content.message;
            co_return 0;
        });
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QPointer<ShipToEditorDialog> open(editor);
        (void)QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kSlow);
        QVERIFY2(!open || !open->isVisible(), qPrintable(refused.join(QLatin1Char('|')) + (open ? open->errorsLabel()->text() : QString())));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('|'))));
        record.reset();
        const auto locationById = [this](const QString& id) -> std::optional<ShipmentFormModel> {
            for (const ShipmentFormModel& s : container().read(buyerSettingsProvider).state().model.shipments.items)
                if (s.id == id)
                    return s;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(locationById(editedId) && locationById(editedId)->receivingHours[0].from == QLatin1String("8"), kSlow);
        QVERIFY(locationById(editedId)->deliveryApptRequired);
        QCOMPARE(locationById(editedId)->deliveryContact.lastName, QStringLiteral("Reyes"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<ShipToEditorDialog*>(), kSlow);

        ScopedAppDialogBuilder yes([](QObject*, AppDialogContent) -> QCoro::Task<std::optional<int>> { co_return 0; });
        editor = openEditor(2);
        QVERIFY(editor);
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!locationById(deletedId), kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(tab->model()->rowCount(), kSettingsLocations - 1, kSlow);
        QVERIFY(locationById(editedId));
    }

    void netTermsAreAppliedForApprovedAndOfferedAtCheckout()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/payments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<PaymentsTabScreen>(), kSlow);
        PaymentsTabScreen* tab = screen<PaymentsTabScreen>();
        QCOMPARE(tab->statusValue()->text(), QStringLiteral("Not Applied"));
        const auto typeInto = [](FormInputField* field, const QString& text) {
            field->focusHandle()->requestFocus();
            field->editor()->selectAll();
            QTest::keyClicks(field->editor(), text);
        };
        const auto apply = [&](const QString& ein) {
            typeInto(tab->dunsField(), QStringLiteral("123456789"));
            typeInto(tab->einField(), ein);
            // Tab out of the EIN opens the credit-limit field.
            QTest::keyClick(tab->einField()->editor(), Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(tab->limitField()->isVisible(), kSlow);
            typeInto(tab->limitField(), QStringLiteral("50000"));
            QTRY_VERIFY_WITH_TIMEOUT(tab->applyButton()->isEnabled(), kSlow);
            QTest::mouseClick(tab->applyButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Pending Review"), kSlow);
        };
        apply(QStringLiteral("987654321"));
        QCOMPARE(container().read(netTermsStandingProvider).state().status, BnplStatus::pending);

        // Edit the pending application: the EIN is typed again in full.
        QTest::mouseClick(tab->editButton(), Qt::LeftButton);
        QCOMPARE(tab->view(), Net30View::form);
        QVERIFY(tab->einField()->controller()->text().isEmpty());
        QVERIFY(tab->cancelEditButton()->isVisibleTo(tab));
        typeInto(tab->einField(), QStringLiteral("987654320"));
        QTRY_VERIFY_WITH_TIMEOUT(tab->applyButton()->isEnabled(), kSlow);
        QTest::mouseClick(tab->applyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tab->view(), Net30View::pending, kSlow);
        QCOMPARE(tab->statusValue()->text(), QStringLiteral("Pending Review"));

        // Cancel it: back to the form, and checkout no longer sees it.
        QTest::mouseClick(tab->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Not Applied"), kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(netTermsStandingProvider).state().status, BnplStatus::notApplied, kSlow);
        QCOMPARE(tab->view(), Net30View::form);

        apply(QStringLiteral("987654321"));
        QCOMPARE(m_second->call("POST", QStringLiteral("test/buyer-settings/net-terms/approve")), 200);
        QTRY_COMPARE_WITH_TIMEOUT(tab->statusValue()->text(), QStringLiteral("Approved"), kSlow);
        const NetTermsStanding standing = container().read(netTermsStandingProvider).state();
        QCOMPARE(standing.status, BnplStatus::approved);
        QCOMPARE(standing.availableCredit, qint64(50000));
        // Checkout offers net terms with the available balance and needs no setup.
        QVERIFY(!paymentMethodNeedsSetup(standing));
        QCOMPARE(netTermsAvailableBalance(QStringLiteral("ferrolyn"), standing), std::optional<qint64>(50000));
    }

    // Last: the e-mail change through its code ends at "/login".
    void anEmailChangeEndsAtLogin()
    {
        container().read(appRouterProvider).go(QStringLiteral("/buyer-settings/user"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<UserTabScreen>(), kSlow);
        UserTabScreen* tab = screen<UserTabScreen>();
        QStringList asked;
        ScopedAppDialogBuilder answer([&asked](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            asked << content.message;
            co_return 0;
        });
        const QString next = QStringLiteral("bulk.renamed@demo.ferrolyn.test");
        tab->emailFocus()->requestFocus();
        tab->emailField()->editor()->selectAll();
        QTest::keyClicks(tab->emailField()->editor(), next);
        QTRY_VERIFY_WITH_TIMEOUT(tab->shell()->saveButton()->isEnabled(), kSlow);
        QTest::mouseClick(tab->shell()->saveButton(), Qt::LeftButton);
        QDialog* otp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((otp = m_window->findChild<QDialog*>(QStringLiteral("user.otpDialog"))) && otp->isVisible(), kSlow);
        QCOMPARE(asked.value(0), QStringLiteral("Are you sure you want to change your email? You will get logged out from all devices."));
        // The backend writes the code to its outbox instead of mailing it.
        QString code;
        QTRY_VERIFY_WITH_TIMEOUT(!(code = lastCodeFor(next)).isEmpty(), kSlow);
        auto* codeBox = otp->findChild<QLineEdit*>(QStringLiteral("user.otpCode"));
        QTest::keyClicks(codeBox, code);
        QTest::mouseClick(otp->findChild<QPushButton*>(QStringLiteral("user.otpContinue")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlow);
        QVERIFY(asked.contains(QStringLiteral("Email Changed Successfully")));
        QVERIFY(!container().read(loginAuthProvider).state().user);
        QVERIFY(!container().read(selfInitiatedSecurityChangeProvider).state());
        // The new address signs in.
        QVERIFY(submitLoginForm(m_window.get(), next, kPassword, kSlow));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlow);
    }

private:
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

    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::unique_ptr<SecondClient> m_second;
};

QTEST_MAIN(TestBuyerSettingsFlow)
#include "tst_buyer_settings_flow.moc"
