// The settings pages in the app's widget tree: Save waits for the settings,
// a change from the server leaves the field being edited alone, the ship-to
// table follows the document row by row, and the save flows of the company
// and user forms run their steps in a safe order.

#include "core/common/app_dialog.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/settings_common/settings_form_state.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/resale_certificate/resale_cert_rules.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/account/account_notifiers.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "support/settle_events.h"
#include "support/widget_clicks.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/resale_certificate/state_multi_select_field.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds a complete settings document and lays `extra` over it as a JSON merge patch. Objects
// merge key by key, so {"company": {"type": "Mill"}} changes the type and keeps the name, address
// and contacts. A null in the patch removes its key, an array replaces the old one whole, and text
// that is not JSON throws.
Json documentWith(const char* extra = "{}")
{
    Json map = Json::parse(R"({
        "company": {"name": "Acme Steel", "type": "Fabricator", "ap_contact_name": "Pat",
                    "ap_email_id": "ap@acme.test", "send_invoices_to": "inv@acme.test",
                    "statement_email_id": "st@acme.test",
                    "address": {"line1": "1 Main", "city": "Indianapolis", "state_code": "IN", "state_id": 15, "zip": "46204"}},
        "user": {"first_name": "Ann", "last_name": "Lee", "email_id": "ann@acme.test", "phone": "3175550100"},
        "shipments": [], "resale_certs": [],
        "payments": {"ach_credit": {"bank_name": "First Prairie Bank", "routing_number": "071000013", "account_number": "000123456789"}}})");
    // An empty object in the patch changes nothing: "payments": {} leaves the bank details as they
    // are. To empty a section, give its keys null or assign to the returned document.
    map.merge_patch(Json::parse(extra));
    return map;
}

// Makes `count` locations with the ids loc-0, loc-1 and so on, the first of them the default; 0
// gives an empty array. The hours name Friday alone, as closed, so Monday to Thursday show what
// the form model fills in. There is no state_id, which lets a test tell a copied state id from one
// already there.
Json locations(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", toStd(QStringLiteral("loc-%1").arg(i))},
                            {"location_nickname", toStd(QStringLiteral("Yard %1").arg(i))},
                            {"line1", "9 Rail Rd"}, {"city", "Columbus"}, {"state_code", "OH"}, {"zip", "43215"},
                            {"is_default", i == 0 ? 1 : 0}, {"shipping_docs_to", "docs@acme.test"},
                            {"availability", Json::array({Json{{"day", "Friday"}, {"display_name", "Fri"}, {"is_available", false}}})}});
    return list;
}

// One buyer's session: a provider container whose API client talks to a loopback server. Members
// are destroyed in reverse order, so the container goes before the server, the network state and
// the clock that its overrides refer to. Keep it declared after them.
struct Rig {
    RealtimeFixture rt;
    // Answers requests with success until a test installs its own handler, so a save goes through
    // by default. The server also records the requests, and the tests read that list to prove what
    // was sent or that nothing was.
    LoopbackHttpServer server{[](const RecordedRequest&) { return TestReply::json(Json{{"success", true}}); }};
    AppNetworkState network;
    std::unique_ptr<ProviderContainer> container;
    AppRouter router{[] { return RedirectInput{}; }};

    explicit Rig(QString clientId = QStringLiteral("ferrolyn"))
    {
        ClientConfig client;
        client.id = clientId;
        client.name = QStringLiteral("Ferrolyn");
        // The client override captures `this`, so a Rig has to stay at its address while the
        // container lives. The clock belongs to the fixture; its shared_ptr therefore has a
        // deleter that does nothing, since a normal one would delete a member of another object.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&rt.clock, [](Scheduler*) {})),
            clientConfigProvider.overrideWithValue(std::make_shared<ValueNotifier<ClientConfig>>(client)),
        });
    }
    // Tests put the first document in with adopt() and later ones with onBroadcast() under the
    // name of the server event, which is how a change made elsewhere reaches the open form.
    BuyerSettingsDataNotifier& doc() { return container->read(buyerSettingsDataProvider); }
};

// Two approved certificates and a pending one.
Json resaleCertsFixture()
{
    Json list = Json::array();
    list.push_back(Json{{"id", "cert-a"}, {"file_name", "a.pdf"}, {"certificate_url", "https://x/a.pdf"},
                        {"state_code", Json::array({"IN"})}, {"expiration_date", "never_expires"}, {"status", "Approved"},
                        {"is_deletable", 1}});
    list.push_back(Json{{"id", "cert-b"}, {"file_name", "b.pdf"}, {"certificate_url", "https://x/b.pdf"},
                        {"state_code", Json::array({"OH"})}, {"expiration_date", "03/05/2027"}, {"status", "Approved"},
                        {"is_deletable", 1}});
    // The pending certificate is marked deletable like the other two, yet the table is expected to
    // leave its remove cell empty, so the status counts as well as the flag. It has no expiry date
    // and no file address.
    list.push_back(Json{{"id", "cert-c"}, {"file_name", "c.pdf"}, {"state_code", Json::array({"TX"})}, {"status", "Pending"},
                        {"is_deletable", 1}});
    return list;
}

// Opens a menu field from the keyboard, moves `steps` rows (negative: up) and picks.
void pickByKeyboard(SettingsMenuField* field, int steps)
{
    // Steps are counted from the choice that is current when the menu opens: from 7 am, 6 steps
    // down give 1 pm. The field needs the focus first, and the menu must be closed, because Space
    // is what opens it here. Callers pass 20 to get from an hour down to Closed.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(field, steps < 0 ? Qt::Key_Up : Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
}

// Puts a screen into the page of the window tree, shows it and lets pending events run, so the
// caller finds a laid-out widget. The screen is a child of tree.page and is deleted with it. It
// keeps using the rig's container and router, so declare the rig before the tree.
template <typename Screen>
Screen* mount(AppWindowTree& tree, Rig& rig)
{
    auto* screen = new Screen(*rig.container, rig.router, tree.page);
    auto* layout = new QVBoxLayout(tree.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // Null means that the window could not be shown. The helper returns a value, so it cannot use
    // QVERIFY itself; the caller has to check the pointer.
    if (!tree.show())
        return nullptr;
    settleEvents();
    return screen;
}

// Without FERROLYN_SHOT_DIR this does nothing, so the pictures cost a normal run no time. The
// directory has to exist already: the result of save() is not looked at, and a picture that cannot
// be written does not fail the test.
void shoot(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// With FERROLYN_SHOT_DIR set: "<name>-1366" as shown, then "<name>-1920" at
// 1920 x 1080; the window is back at its size afterwards.
void shootBothWidths(QWidget& window, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("FERROLYN_SHOT_DIR"))
        return;
    shoot(window, name + QStringLiteral("-1366"));
    const QSize before = window.size();
    window.resize(1920, 1080);
    // The layout follows a resize through events, so the picture is taken after a wait. The second
    // wait, after the old size is back, lets the caller go on with a window that has settled
    // again.
    QTest::qWait(200);
    shoot(window, name + QStringLiteral("-1920"));
    window.resize(before);
    QTest::qWait(200);
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot the rows of the slot with the same name
// plus "_data". State is built inside the test functions, so a test does not depend on what an
// earlier one left behind.
class TestBuyerSettingsTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pillsFollowTheTenant_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("certsDisabled");
        QTest::newRow("this build: certificates shown but disabled") << "ferrolyn" << false << 6 << true;
        QTest::newRow("zdx: disabled") << "zdx" << false << 6 << true;
        QTest::newRow("duvanel: left out") << "duvanel" << false << 5 << false;
        QTest::newRow("mardex: open") << "mardex" << false << 6 << false;
        QTest::newRow("a tax-exempt tenant: disabled") << "mardex" << true << 6 << true;
    }
    void pillsFollowTheTenant()
    {
        QFETCH(QString, clientId);
        QFETCH(bool, exempt);
        QFETCH(int, count);
        QFETCH(bool, certsDisabled);
        const QList<BuyerSettingsPill> pills = buyerSettingsPills(clientId, exempt);
        QCOMPARE(pills.size(), count);
        // The flag stays false both when the certificates pill is missing and when it is there and
        // open. The count tells these apart: duvanel has 5 pills and false, mardex has 6 and
        // false.
        bool disabled = false;
        for (const BuyerSettingsPill& p : pills)
            disabled = disabled || (p.tab == BuyerSettingsTab::resaleCerts && p.disabled);
        QCOMPARE(disabled, certsDisabled);
    }

    // Nothing loaded: an edit does not make Save available; the load does.
    void saveWaitsForTheSettings()
    {
        Rig rig;
        AppWindowTree tree(1366, 800);
        auto* screen = new CompanyTabScreen(*rig.container, rig.router, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        // Mill, the last choice of the type menu, picked by keyboard.
        screen->typeField()->setFocus();
        // The menu is closed, so this first Down opens it and does not move through the choices.
        // The five that follow do the moving, and Return picks. A new company type behind the
        // present last one would change the count.
        QTest::keyClick(screen->typeField(), Qt::Key_Down);
        QVERIFY(screen->typeField()->isMenuOpen());
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(screen->typeField(), Qt::Key_Down);
        QTest::keyClick(screen->typeField(), Qt::Key_Return);
        settleEvents();
        QVERIFY(!screen->typeField()->isMenuOpen());
        QCOMPARE(screen->controller().value().companyType, std::optional<CompanyType>(CompanyType::mill));
        QVERIFY(screen->controller().isDirty());
        // The form is dirty, yet Save stays off: with no document loaded there is nothing the edit
        // could be compared with or merged into. After adopt() the same edit is enough to make
        // Save available, without another key press.
        QVERIFY(!screen->shell()->saveButton()->isEnabled());
        rig.doc().adopt(documentWith());
        settleEvents();
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
    }

    // Save with an e-mail field left empty saves nothing and says why: those
    // fields have no message line of their own.
    void saveWithAnEmptyEmailFieldSaysWhy_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("said");
        QTest::newRow("AP e-mail") << R"({"company": {"ap_email_id": ""}})"
                                   << "Nothing was saved. AP Contact Email is required.";
        QTest::newRow("invoices e-mail") << R"({"company": {"send_invoices_to": ""}})"
                                         << "Nothing was saved. Send Invoices To is required.";
        QTest::newRow("both") << R"({"company": {"ap_email_id": "", "send_invoices_to": ""}})"
                              << "Nothing was saved. AP Contact Email is required. Send Invoices To is required.";
    }
    void saveWithAnEmptyEmailFieldSaysWhy()
    {
        QFETCH(QString, company);
        QFETCH(QString, said);
        Rig rig;
        // The bytes from toUtf8() are a temporary that lives to the end of this full expression.
        // documentWith() parses them before that, so passing the pointer straight in works;
        // storing it first would leave it dangling.
        rig.doc().adopt(documentWith(company.toUtf8().constData()));
        AppWindowTree tree(1366, 800);
        auto* screen = mount<CompanyTabScreen>(tree, rig);
        QVERIFY(screen);
        QStringList shown;
        // Takes the place of the app's message dialogs: it notes the text and answers at once, so
        // no modal window blocks the test. `shown` is declared before the builder because the
        // lambda writes to it by reference for as long as the builder stands.
        ScopedAppDialogBuilder dialogs([&shown](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            shown << content.message;
            co_return 0;
        });
        // Changing the type is the edit that makes Save available. The e-mail fields stay as
        // loaded, so the refusal comes from the stored empty value and not from something typed
        // here.
        pickByKeyboard(screen->typeField(), 1);
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
        // Mounting the screen may already have sent requests. Remembering the count limits the
        // check below to what came after the click; reads are allowed there, while a POST, PUT or
        // DELETE would mean that something was saved.
        const int requestsBefore = int(rig.server.requests().size());
        QTest::mouseClick(screen->shell()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(shown, QStringList{said});
        QVERIFY(screen->controller().isDirty());
        for (const RecordedRequest& request : rig.server.requests().mid(requestsBefore))
            QVERIFY2(request.method == QLatin1String("GET"), qPrintable(request.method + QLatin1Char(' ') + request.path));
    }

    // A server change refreshes the e-mail fields; an address added after
    // that still reaches the form, so the next Save sends it.
    void anEmailAddedAfterARefreshCounts()
    {
        Rig rig;
        rig.doc().adopt(documentWith());
        AppWindowTree tree(1366, 800);
        auto* screen = mount<CompanyTabScreen>(tree, rig);
        QVERIFY(screen);
        rig.doc().onBroadcast(QStringLiteral("updateBuyerCompany"),
                              documentWith(R"({"company": {"ap_email_id": "ops@acme.test"}})"));
        settleEvents();
        QCOMPARE(screen->controller().value().apContactEmails, QStringList{QStringLiteral("ops@acme.test")});
        QVERIFY(!screen->controller().isDirty());

        auto* ap = screen->findChild<EmailTagInput*>(QStringLiteral("company.apEmail"));
        QVERIFY(ap);
        ap->entry()->setFocus();
        QTest::keyClicks(ap->entry(), QStringLiteral("ap2@acme.test"));
        QTest::keyClick(ap->entry(), Qt::Key_Return);
        settleEvents();
        QCOMPARE(screen->controller().value().apContactEmails.size(), 2);
        QVERIFY(screen->controller().value().apContactEmails.contains(QStringLiteral("ap2@acme.test")));
        QVERIFY(screen->controller().isDirty());
    }

    // A change from a second client: the field being typed in keeps its text,
    // the other fields follow, and the buyer is told.
    void aServerChangeLeavesTheEditedFieldAlone()
    {
        Rig rig;
        rig.doc().adopt(documentWith());
        AppWindowTree tree(1366, 800);
        auto* screen = new CompanyTabScreen(*rig.container, rig.router, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        screen->apNameFocus()->requestFocus();
        // Typing goes behind the loaded "Pat" and gives "Pat Jr". The focus matters as well as the
        // text, since the field being edited is the one that a server change has to leave alone.
        QTest::keyClicks(screen->apNameField()->editor(), QStringLiteral(" Jr"));
        settleEvents();
        QCOMPARE(screen->controller().value().apContactName, QStringLiteral("Pat Jr"));

        rig.doc().onBroadcast(QStringLiteral("updateBuyerCompany"),
                              documentWith(R"({"company": {"ap_contact_name": "Sam", "type": "Mill"}})"));
        settleEvents();
        QCOMPARE(screen->apNameText()->text(), QStringLiteral("Pat Jr"));
        QCOMPARE(screen->controller().value().apContactName, QStringLiteral("Pat Jr"));
        // The same broadcast carried a new name and a new type. The name keeps the typed "Pat Jr"
        // instead of "Sam", while the untouched type moves from Fabricator to Mill, both in the
        // form value and in the label on screen.
        QCOMPARE(screen->controller().value().companyType, std::optional<CompanyType>(CompanyType::mill));
        QCOMPARE(screen->typeField()->shownLabel(), QStringLiteral("Mill"));
        QVERIFY(screen->shell()->noticeLabel()->isVisibleTo(screen));

        // A reference-data change rebuilds the model without touching the form.
        rig.doc().onBroadcast(QStringLiteral("updateBuyerPayment"),
                              documentWith(R"({"company": {"ap_contact_name": "Sam", "type": "Mill"}, "payments": {}})"));
        settleEvents();
        QCOMPARE(screen->apNameText()->text(), QStringLiteral("Pat Jr"));
        QVERIFY(screen->controller().isDirty());
    }

    void theShipToTableChangesRowByRow()
    {
        // The model is tested without a view. It receives the full list on each call and has to
        // work out by itself which rows differ from the ones it holds.
        ShipToTableModel model;
        QList<ShipmentFormModel> list = ShipmentsListModel::fromBuyingPreference(Json{{"shipments", locations(3)}}).items;
        model.setLocations(list);
        QCOMPARE(model.rowCount(), 3);
        // The document gave hours for Friday alone. The other four weekdays come out as 7 am to 4
        // pm, one line a day in week order.
        QCOMPARE(model.data(model.index(0, ShipToTableModel::hours), Qt::DisplayRole).toString(),
                 QStringLiteral("Mon 7 am - 4 pm\nTue 7 am - 4 pm\nWed 7 am - 4 pm\nThu 7 am - 4 pm\nFri Closed"));
        // The spies are attached after the first list is in, so they count just the two later
        // updates.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // One renamed location must give one dataChanged, for row 1. The removal that follows must
        // give one rowsRemoved. A modelReset in either step would make an attached view drop its
        // selection and its current cell, hence the zero at the end.
        list[1].locationNickName = QStringLiteral("Renamed");
        model.setLocations(list);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        list.removeAt(0);
        model.setLocations(list);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(reset.size(), 0);
    }

    // The W-9 is uploaded only once the form passed its checks.
    void aFormThatFailsItsChecksUploadsNothing()
    {
        // Three attempts run on one controller, with the ports swapped in between. Failed check: 0
        // uploads, 0 saves. Check passed but save refused: 1 upload, 1 save. Save accepted: still
        // 1 upload, 2 saves. The order that save() has to keep is check, upload, save.
        CompanyTabController controller(CompanyFormModel::fromBuyingPreference(documentWith()));
        CompanyTabValue v = controller.value();
        v.w9Filename = QStringLiteral("w9.pdf");
        // Pending bytes are what makes the controller upload. They stay in the value after the
        // failed check, so the next attempt still has the file and the buyer need not choose it
        // again.
        v.w9PendingBytes = QByteArray("%PDF");
        controller.edit(v);
        int uploads = 0;
        int saves = 0;
        CompanyTabController::Ports ports;
        ports.check = [](CompanyFormModel) -> QCoro::Task<bool> { co_return false; };
        ports.uploadW9 = [&uploads](QByteArray, QString) -> QCoro::Task<std::optional<QString>> {
            ++uploads;
            co_return QStringLiteral("https://x/w9.pdf");
        };
        ports.save = [&saves](CompanyFormModel) -> QCoro::Task<bool> {
            ++saves;
            co_return true;
        };
        QVERIFY(!runTask(controller.save(ports, {})));
        QCOMPARE(uploads, 0);
        QVERIFY(controller.value().w9PendingBytes);
        ports.check = [](CompanyFormModel) -> QCoro::Task<bool> { co_return true; };
        // A refused save after the upload keeps the stored file: the next try uploads nothing.
        ports.save = [&saves](CompanyFormModel) -> QCoro::Task<bool> {
            ++saves;
            co_return false;
        };
        QVERIFY(!runTask(controller.save(ports, {})));
        QCOMPARE(uploads, 1);
        QVERIFY(controller.isDirty());
        // This port accepts the form only if it carries the address that the upload returned in
        // the previous attempt. A true result therefore proves that the address was kept and
        // handed on, not merely that no second upload took place.
        ports.save = [&saves](CompanyFormModel m) -> QCoro::Task<bool> {
            ++saves;
            co_return m.w9PdfUrl == QStringLiteral("https://x/w9.pdf");
        };
        QVERIFY(runTask(controller.save(ports, {})));
        QCOMPARE(uploads, 1);
        QCOMPARE(saves, 2);
        QCOMPARE(controller.value().w9Url, QStringLiteral("https://x/w9.pdf"));
        QVERIFY(!controller.isDirty());
    }

    // A phone changed together with the e-mail is committed before the e-mail change.
    void thePhoneIsCommittedBeforeTheEmailChange()
    {
        // The starting values are what the controller compares with. Both the e-mail and the phone
        // differ from them, so save() has two kinds of change to put in order.
        UserTabController controller(UserFormModel{"Ann", "Lee", "ann@acme.test", "3175550100"});
        controller.setEmail(QStringLiteral("ann@new.test"));
        controller.setPhone(QStringLiteral("(317) 555-0199"));
        QStringList steps;
        UserTabController::Ports ports;
        ports.validate = [](const UserFormModel&) { return true; };
        ports.commit = [&steps](UserFormModel m) -> QCoro::Task<bool> {
            // Writing down the e-mail with the phone shows which address the commit carries: still
            // the old one, with the new phone reduced to digits, "(317) 555-0199" becoming
            // 3175550199. The new address goes through verification instead.
            steps << QStringLiteral("commit ") + m.email + QLatin1Char(' ') + m.phone;
            co_return true;
        };
        ports.showCommitError = [&steps]() -> QCoro::Task<void> {
            steps << QStringLiteral("error");
            co_return;
        };
        ports.confirmEmailChange = []() -> QCoro::Task<bool> { co_return true; };
        ports.verifyEmailChange = [&steps](QString email) -> QCoro::Task<std::optional<QString>> {
            steps << QStringLiteral("verify ") + email;
            co_return email;
        };
        // Finishing the e-mail change is noted as "logout" and must be the last step. A phone
        // still uncommitted at that point would have no session left to be saved in.
        ports.finishEmailChange = [&steps]() -> QCoro::Task<void> {
            steps << QStringLiteral("logout");
            co_return;
        };
        QVERIFY(runTask(controller.save(ports)));
        QCOMPARE(steps, (QStringList{"commit ann@acme.test 3175550199", "verify ann@new.test", "logout"}));

        // A failed phone commit stops before any e-mail change is requested.
        UserTabController second(UserFormModel{"Ann", "Lee", "ann@acme.test", "3175550100"});
        second.setEmail(QStringLiteral("ann@new.test"));
        second.setPhone(QStringLiteral("3175550111"));
        steps.clear();
        // Only the commit port is replaced; the others would still write "verify" or "logout" if
        // they were reached. The exact list of "commit" and "error" thus proves that the e-mail
        // change was not begun, and the form stays dirty for another try.
        ports.commit = [&steps](UserFormModel) -> QCoro::Task<bool> {
            steps << QStringLiteral("commit");
            co_return false;
        };
        QVERIFY(!runTask(second.save(ports)));
        QCOMPARE(steps, (QStringList{"commit", "error"}));
        QVERIFY(second.isDirty());
    }

    // With an appointment the contact is required; nothing is sent until the form passes.
    void theShipToEditorChecksBeforeSending()
    {
        Rig rig;
        rig.doc().adopt(documentWith());
        // nullopt opens the editor for a new location; a ShipmentFormModel opens it for that one.
        // The dialog reads the tenant, the company address and the saved locations through the
        // container.
        ShipToEditorDialog dialog(*rig.container, std::nullopt);
        dialog.nicknameField()->setText(QStringLiteral("North yard"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The address counts once Return has made it an entry of the list. It is given so that the
        // missing-recipient message has no reason to appear among the errors below.
        dialog.docsField()->entry()->setFocus();
        QTest::keyClicks(dialog.docsField()->entry(), QStringLiteral("docs@acme.test"));
        QTest::keyClick(dialog.docsField()->entry(), Qt::Key_Return);
        QCOMPARE(dialog.value().shippingDocsEmails, QStringList{QStringLiteral("docs@acme.test")});
        pickByKeyboard(dialog.appointmentField(), -1); // No -> Yes
        // Day indexes run from 0 for Monday to 4 for Friday, the same in hoursFrom(), hoursTo()
        // and receivingHours. Closing Friday must leave Monday open.
        pickByKeyboard(dialog.hoursFrom(4), 20);       // Friday: down to Closed
        // The address, the contact's name and the phone are still empty. save() has to collect
        // these errors into one label and not stop at the first, and the server must have seen no
        // request at all.
        QVERIFY(!runTask(dialog.save()));
        const QString errors = dialog.errorsLabel()->text();
        QVERIFY2(errors.contains(QStringLiteral("Address Line 1 is required")), qPrintable(errors));
        QVERIFY(errors.contains(QStringLiteral("First name is required")));
        QVERIFY(errors.contains(QStringLiteral("Phone must be at least 10 digits")));
        QVERIFY(!errors.contains(QStringLiteral("At least one email is required")));
        QCOMPARE(rig.server.requests().size(), 0);
        const ShipmentFormModel v = dialog.value();
        QVERIFY(!v.receivingHours[4].isAvailable);
        QVERIFY(v.receivingHours[0].isAvailable);
        QVERIFY(v.deliveryApptRequired);
    }


    // A new location is offered as the default only when it is the first, which is saved as the default anyway.
    void aNewLocationIsTheDefaultOnlyWhenItIsTheFirst_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("isDefault");
        QTest::addRow("none saved yet") << 0 << true;
        QTest::addRow("one saved") << 1 << false;
    }
    void aNewLocationIsTheDefaultOnlyWhenItIsTheFirst()
    {
        QFETCH(int, saved);
        QFETCH(bool, isDefault);
        Rig rig;
        Json doc = documentWith();
        // With 0 the document has an empty list and the new location becomes the default; with 1
        // there is a default already and the new one must not claim it.
        doc["shipments"] = locations(saved);
        rig.doc().adopt(doc);
        ShipToEditorDialog dialog(*rig.container, std::nullopt);
        QCOMPARE(dialog.value().isDefault, isDefault);
    }

    // The default flag is fixed for the first location and for the default
    // itself; Delete acts only on one of several locations that is not the default.
    void theDefaultAndDeleteFollowTheLocations_data()
    {
        // `edited` is an index into the saved locations, whose row 0 is the default. The cases
        // cover both reasons for a locked flag, being first and being the default, and both
        // reasons why a visible Delete does nothing: no other location, or being the default.
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("edited"); // -1: a new location
        QTest::addColumn<bool>("defaultLocked");
        QTest::addColumn<bool>("shownDefault");
        QTest::addColumn<bool>("deleteShown");
        QTest::addColumn<bool>("deleteActive");
        QTest::addRow("first new") << 0 << -1 << true << true << false << false;
        QTest::addRow("another new") << 2 << -1 << false << false << false << false;
        QTest::addRow("the only one") << 1 << 0 << true << true << true << false;
        QTest::addRow("the default of two") << 2 << 0 << true << true << true << false;
        QTest::addRow("another of two") << 2 << 1 << false << false << true << true;
    }
    void theDefaultAndDeleteFollowTheLocations()
    {
        QFETCH(int, saved);
        QFETCH(int, edited);
        QFETCH(bool, defaultLocked);
        QFETCH(bool, shownDefault);
        QFETCH(bool, deleteShown);
        QFETCH(bool, deleteActive);
        Rig rig;
        Json doc = documentWith();
        doc["shipments"] = locations(saved);
        rig.doc().adopt(doc);
        // Left empty for -1, which opens the editor for a new location. The model is read back
        // through the provider, so the dialog gets what the app would pass and not a value put
        // together by hand.
        std::optional<ShipmentFormModel> existing;
        if (edited >= 0)
            existing = rig.container->read(buyerSettingsProvider).state().model.shipments.items.at(edited);
        QStringList asked;
        ScopedAppDialogBuilder dialogs([&asked](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            asked << content.message;
            co_return 1;
        });
        ShipToEditorDialog dialog(*rig.container, existing);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Three things are checked apart: whether the flag can be changed, which answer it shows,
        // and whether Delete is visible. A locked flag reads Yes in one case and an open one reads
        // No, so neither check could stand in for the other.
        QCOMPARE(!dialog.defaultField()->isEnabled(), defaultLocked);
        QCOMPARE(dialog.defaultField()->currentText(), shownDefault ? QStringLiteral("Yes") : QStringLiteral("No"));
        QCOMPARE(dialog.deleteButton()->isVisible(), deleteShown);
        QCOMPARE(dialog.deleteActive(), deleteActive);
        // Clicking a visible Delete must ask for confirmation exactly when it is active. For the
        // default of two locations the button is there, but the click has to stay without a
        // question. A hidden button is not clicked.
        if (deleteShown) {
            QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
            settleEvents();
            QCOMPARE(!asked.isEmpty(), deleteActive);
        }
    }

    // "Same As Company Address" copies the company's address, state id
    // included, and locks the input; unchecking keeps the copy editable.
    void sameAsCompanyCopiesAndLocksTheAddress()
    {
        Rig rig;
        Json doc = documentWith();
        doc["shipments"] = locations(1);
        rig.doc().adopt(doc);
        const ShipmentFormModel existing = rig.container->read(buyerSettingsProvider).state().model.shipments.items.at(0);
        ShipToEditorDialog dialog(*rig.container, existing);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SameAsCompanyAddressCheckbox* box = dialog.sameAsCompanyBox();
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(dialog.value().address.line1, QStringLiteral("1 Main"));
        // The saved location came without a state id, so 15 can come from the company's address
        // alone. Checking the city in the address field as well shows that the input was refreshed
        // along with the dialog's value.
        QCOMPARE(dialog.value().address.stateId, std::optional<qint64>(15));
        QCOMPARE(dialog.addressField()->currentValue().city, QStringLiteral("Indianapolis"));
        QVERIFY(dialog.addressField()->inputs().locked);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(!dialog.addressField()->inputs().locked);
        // Unchecking unlocks the input but does not bring back the location's own "9 Rail Rd"; the
        // copied "1 Main" is now its address.
        QCOMPARE(dialog.value().address.line1, QStringLiteral("1 Main"));

        // A company without a first line offers nothing to copy.
        Rig bare;
        // The patch empties the first line and leaves the city, state and ZIP, so the first line
        // alone decides whether the box can be used.
        bare.doc().adopt(documentWith(R"({"company": {"address": {"line1": ""}}})"));
        ShipToEditorDialog fresh(*bare.container, std::nullopt);
        QVERIFY(!fresh.sameAsCompanyBox()->isEnabled());
    }

    // Choosing No for the appointment forgets the contact; both e-mail rows take up to five addresses.
    void noAppointmentDropsTheContact()
    {
        Rig rig;
        Json doc = documentWith();
        Json list = locations(2);
        // Row 1 gets an appointment and a contact. The two addresses are stored in one string with
        // a comma between them; the dialog has to split them for the input and join them to the
        // same string again in value().
        list[1]["is_appt_required"] = 1;
        list[1]["first_name"] = "Dana";
        list[1]["last_name"] = "Reyes";
        list[1]["phone"] = "3175550111";
        list[1]["email_id"] = "dana@acme.test,ops@acme.test";
        doc["shipments"] = list;
        rig.doc().adopt(doc);
        const ShipmentFormModel existing = rig.container->read(buyerSettingsProvider).state().model.shipments.items.at(1);
        ShipToEditorDialog dialog(*rig.container, existing);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.contactEmailField()->emails(), (QStringList{"dana@acme.test", "ops@acme.test"}));
        QCOMPARE(dialog.value().deliveryContact.email, existing.deliveryContact.email);
        QVERIFY(dialog.value().deliveryApptRequired);
        pickByKeyboard(dialog.appointmentField(), 1); // Yes -> No
        const ShipmentFormModel v = dialog.value();
        QVERIFY(!v.deliveryApptRequired);
        // The contact must equal an empty DeliveryContact, and the inputs must be cleared too.
        // Text left in an input could find its way back into the value if the answer were set to
        // Yes again.
        QCOMPARE(v.deliveryContact, DeliveryContact{});
        QVERIFY(dialog.contactField(0)->text().isEmpty());
        QVERIFY(dialog.contactEmailField()->emails().isEmpty());

        // At most five recipients of the shipping documents.
        EmailTagInput* docs = dialog.docsField();
        for (int i = 0; i < 6; ++i) {
            docs->entry()->setFocus();
            QTest::keyClicks(docs->entry(), QStringLiteral("d%1@acme.test").arg(i));
            QTest::keyClick(docs->entry(), Qt::Key_Return);
        }
        QCOMPARE(dialog.value().shippingDocsEmails.size(), 5);
    }

    // The ZDX tenant is asked for no documents' recipients, appointment or
    // contact, and sees the approval of a location first.
    void zdxShowsTheStatusAndNoContactRows_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("status");
        QTest::addRow("ferrolyn") << "ferrolyn" << "";
        QTest::addRow("zdx") << "zdx" << "Rejected";
    }
    void zdxShowsTheStatusAndNoContactRows()
    {
        QFETCH(QString, client);
        QFETCH(QString, status);
        Rig rig(client);
        Json doc = documentWith();
        Json list = locations(1);
        // Refuses the approval for both tenants. Zdx has to show it as "Rejected", while ferrolyn
        // is expected to show no status text for the same data.
        list[0]["is_approved"] = 0;
        doc["shipments"] = list;
        rig.doc().adopt(doc);
        const ShipmentFormModel existing = rig.container->read(buyerSettingsProvider).state().model.shipments.items.at(0);
        ShipToEditorDialog dialog(*rig.container, existing);
        const bool zdx = client == QLatin1String("zdx");
        QCOMPARE(dialog.statusValue() ? dialog.statusValue()->text() : QString(), status);
        // The fields that zdx is not asked for are not created, so their getters return null
        // instead of a hidden widget. Code that works for several tenants has to test these
        // pointers before it uses them.
        QCOMPARE(dialog.docsField() == nullptr, zdx);
        QCOMPARE(dialog.appointmentField() == nullptr, zdx);
        QCOMPARE(dialog.contactField(0) == nullptr, zdx);
        QCOMPARE(dialog.contactEmailField() == nullptr, zdx);
        QStringList labels;
        // Direct children are enough, because the form rows sit straight in the dialog. Looking
        // for the label catches a row that is left standing after its field is gone.
        for (SettingsFormRow* row : dialog.findChildren<SettingsFormRow*>(Qt::FindDirectChildrenOnly))
            labels << row->label()->text();
        QCOMPARE(labels.contains(QStringLiteral("DELIVERY APPT REQUIRED?"), Qt::CaseInsensitive), !zdx);
        auto* first = qobject_cast<SettingsFormRow*>(dialog.layout()->itemAt(0)->widget());
        QVERIFY(first);
        // With zdx the first row holds the status value. With ferrolyn statusValue() is null and
        // the first row has a field, so the comparison must come out false there.
        QCOMPARE(first->field() == dialog.statusValue(), zdx);
    }

    // The editor opened from the ship-to table at either width shows the whole
    // address card: its State and Zip cells lie inside the dialog.
    void theEditorShowsTheWholeAddress_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void theEditorShowsTheWholeAddress()
    {
        QFETCH(int, width);
        Rig rig;
        Json doc = documentWith();
        doc["shipments"] = locations(1);
        rig.doc().adopt(doc);
        AppWindowTree tree(width, 900);
        auto* screen = mount<ShipmentsTabScreen>(tree, rig);
        QVERIFY(screen);
        int edit = 0;
        // Finds the shown position of the edit column, since the columns differ from tenant to
        // tenant. The loop has no upper limit and relies on the table having that column.
        while (screen->model()->columnAt(edit) != ShipToTableModel::edit)
            ++edit;
        const QModelIndex cell = screen->model()->index(0, edit);
        // A table's cells are painted on its viewport, and visualRect() gives viewport
        // coordinates, so the click goes to the viewport and not to the table widget.
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, screen->table()->visualRect(cell).center());
        ShipToEditorDialog* dialog = nullptr;
        // The click opens the editor through events, so the search is repeated until a visible
        // dialog turns up below the window. The assignment is part of the condition so that the
        // pointer is set once the wait ends.
        QTRY_VERIFY((dialog = tree.window.findChild<ShipToEditorDialog*>()) && dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        settleEvents();
        AddressInput* address = dialog->addressField();
        QCOMPARE(address->view(), AddressInput::View::Preview);
        for (AddressInputField field : {AddressInputField::State, AddressInputField::Zip}) {
            // previewCellRect() is relative to the address input. Its corner is moved into the
            // dialog's coordinates before the test, otherwise a card sticking out at the right
            // would still seem to fit.
            const QRect shown(address->mapTo(dialog, address->previewCellRect(field).topLeft()), address->previewCellRect(field).size());
            QVERIFY2(dialog->rect().contains(shown), qPrintable(QStringLiteral("cell %1 at %2..%3 of a %4 wide dialog")
                                                                    .arg(int(field)).arg(shown.left()).arg(shown.right())
                                                                    .arg(dialog->width())));
        }
        // The point at x = width lies just behind the last pixel of the input, so being equal to
        // the dialog's width is still inside.
        QVERIFY(address->mapTo(dialog, QPoint(address->width(), 0)).x() <= dialog->width());
        shoot(*dialog, QStringLiteral("shipto-editor-%1").arg(width));
        // Closes the editor that the screen opened before the window tree is torn down at the end
        // of the test.
        dialog->reject();
    }

    // The hour menus offer only hours that keep the day's start before its end;
    // opening a closed day fills the other end.
    void theHourMenusKeepADayInOrder()
    {
        Rig rig;
        rig.doc().adopt(documentWith());
        ShipToEditorDialog dialog(*rig.container, std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SettingsMenuField* mondayTo = dialog.hoursTo(0);
        QCOMPARE(dialog.hoursFrom(0)->shownLabel(), QStringLiteral("7 am"));
        QCOMPARE(mondayTo->shownLabel(), QStringLiteral("4 pm"));
        // From 1 pm: the to-menu's 10 am .. 1 pm are not offered.
        pickByKeyboard(dialog.hoursFrom(0), 6); // 7 -> 13
        // Hours are kept as text on the 24-hour clock and shown on the 12-hour one: "13" reads "1
        // pm". Comparisons in the form work on the stored hour, not on the label.
        QCOMPARE(dialog.hours()[0].from, QStringLiteral("13"));
        QCOMPARE(dialog.hoursFrom(0)->shownLabel(), QStringLiteral("1 pm"));
        QStringList disabled;
        // With the start at 13, the end has to be later: 10, 11, 12 and 13 are disabled and 2 pm
        // is the first hour offered. The same hour at both ends is not allowed. The disabled hours
        // stay in the menu as rows.
        for (const MenuOption& o : mondayTo->inputs().options)
            if (!o.enabled)
                disabled << o.label;
        QCOMPARE(disabled, (QStringList{"10 am", "11 am", "12 pm", "1 pm"}));
        // Closing the day, then opening it from the to-menu at 2 pm starts it at 3 am.
        pickByKeyboard(mondayTo, 20);
        // Closed applies to the whole day, not to one end: choosing it in the to-menu makes the
        // from-menu show Closed as well.
        QVERIFY(!dialog.hours()[0].isAvailable);
        QCOMPARE(dialog.hoursFrom(0)->shownLabel(), QStringLiteral("Closed"));
        mondayTo->setFocus();
        QTest::keyClick(mondayTo, Qt::Key_Space);
        QVERIFY(mondayTo->isMenuOpen());
        OptionsMenuStandard* menu = mondayTo->menu();
        // Disabled rows keep their place, so row 0 is 10 am and row 4 is 2 pm. The day then runs
        // from 3 to 14; the earlier start at 1 pm is not brought back.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(4).center()); // 2 pm
        QCOMPARE(dialog.hours()[0].from, QStringLiteral("3"));
        QCOMPARE(dialog.hours()[0].to, QStringLiteral("14"));
        QVERIFY(dialog.hours()[0].isAvailable);
        QCOMPARE(dialog.value().receivingHours[0], dialog.hours()[0]);
    }

    // Toggles make a draft that Save sends; the tenant decides the e-mail column.
    void notificationChipsEditADraft()
    {
        Rig rig(QStringLiteral("mardex"));
        // Set before the fetch, because the settings are read from these replies. The stored
        // settings have e-mail on and desktop off for order_placed and say nothing about
        // offer_made. Other requests, the save included, get a plain success.
        rig.server.setHandler([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/reference-data/notifications/settings"))
                return TestReply::json(Json::parse(R"({"ORDER UPDATES": [
                    {"reference_column": "order_placed", "display_title": "Order Placed", "to_user_type": "buyer",
                     "is_email_enabled": 1, "is_pusher_enabled": 1},
                    {"reference_column": "offer_made", "display_title": "Offer Made", "to_user_type": "seller",
                     "is_email_enabled": 1, "is_pusher_enabled": 1}]})"));
            if (r.path == QLatin1String("/notifications/settings") && r.method == QLatin1String("GET"))
                return TestReply::json(Json::parse(R"({"order_placed": {"email": true, "text": false, "pusher": false}})"));
            return TestReply::json(Json{{"success", true}});
        });
        // Runs the fetch to its end before the screen is built, so the chips have their settings
        // from the first layout on.
        runTask(rig.container->read(notificationSettingsProvider).fetch(7));
        AppWindowTree tree(1366, 800);
        auto* screen = new NotificationsTabScreen(*rig.container, rig.router, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        rig.doc().adopt(documentWith());
        QVERIFY(tree.show());
        settleEvents();
        QVERIFY(screen->chip(QStringLiteral("order_placed"), NotificationChannelKind::email));
        QVERIFY(!screen->chip(QStringLiteral("offer_made"), NotificationChannelKind::email)); // a seller's event
        QVERIFY(screen->chip(QStringLiteral("order_placed"), NotificationChannelKind::email)->isChecked());
        // Two things hold Save back at this point: no chip has been changed. The document is
        // already in, so the toggle below is what makes Save available.
        QVERIFY(!screen->shell()->saveButton()->isEnabled());
        QTest::mouseClick(screen->chip(QStringLiteral("order_placed"), NotificationChannelKind::desktop), Qt::LeftButton);
        settleEvents();
        // The desktop chip is stored as `pusher` in the preferences. The change is first seen in
        // the draft; nothing is posted until Save is clicked.
        QVERIFY(screen->draft()->prefsFor(QStringLiteral("order_placed")).pusher);
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
        // Save gets the focus on purpose: once the draft is saved the button is disabled and has
        // to let go of it, and Qt then looks for another widget to take it.
        screen->shell()->saveButton()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(screen->shell()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(std::any_of(rig.server.requests().begin(), rig.server.requests().end(), [](const RecordedRequest& r) {
            return r.method == QLatin1String("POST") && r.path == QLatin1String("/notifications/settings");
        }));
        QTRY_VERIFY(!screen->shell()->saveButton()->isEnabled());
        // The focus the inert Save lets go of does not land on a tab pill (which would look selected).
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(!focused || !focused->objectName().startsWith(QLatin1String("settings.tab.")),
                 qPrintable(focused ? focused->objectName() : QString()));
        shootBothWidths(tree.window, QStringLiteral("notifications"));

        QVERIFY(notificationEmailColumnShown(QStringLiteral("mardex")));
        QVERIFY(!notificationEmailColumnShown(QStringLiteral("ferrolyn")));
    }

    // An echo that reorders the certificates while the question is open does
    // not change which one is deleted.
    void theCertificateDeletedIsTheOneTapped()
    {
        Rig rig(QStringLiteral("mardex"));
        // Rows 0 to 2 are cert-a, cert-b and cert-c. The copy is used again in the dialog answer
        // to build the document without the first one.
        const Json certs = resaleCertsFixture();
        Json doc = documentWith();
        doc["resale_certs"] = certs;
        rig.doc().adopt(doc);
        AppWindowTree tree(1366, 800);
        auto* screen = new ResaleCertsTabScreen(*rig.container, rig.router, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        settleEvents();
        const ResaleCertTableModel* model = screen->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(0, ResaleCertTableModel::expiration), Qt::DisplayRole).toString(), QStringLiteral("Never expires"));
        QCOMPARE(model->data(model->index(1, ResaleCertTableModel::expiration), Qt::DisplayRole).toString(), QStringLiteral("03/05/2027"));
        QCOMPARE(model->data(model->index(2, ResaleCertTableModel::status), Qt::DisplayRole).toString(), QStringLiteral("Pending Review"));
        QVERIFY(model->data(model->index(2, ResaleCertTableModel::remove), Qt::DisplayRole).toString().isEmpty());
        shootBothWidths(tree.window, QStringLiteral("resale-certs"));

        Rig* rigPtr = &rig;
        ScopedAppDialogBuilder answer([rigPtr, certs](QObject*, AppDialogContent) -> QCoro::Task<std::optional<int>> {
            // The first certificate goes away elsewhere before the buyer answers.
            Json next = documentWith();
            // Runs between the question and the answer. Without cert-a, cert-b moves from row 1 to
            // row 0 and cert-c takes row 1, so a row looked up after the answer would delete
            // cert-c.
            next["resale_certs"] = Json::array({certs[1], certs[2]});
            rigPtr->doc().onBroadcast(QStringLiteral("updateBuyerResaleCertificate"), next);
            co_return 0;
        });
        // Row 1 is cert-b at the time of the call, and the request must name cert-b. The task is
        // started and not awaited because it ends only after the clock has been moved on, further
        // down.
        auto del = startTask(screen->confirmDelete(1));
        QTRY_VERIFY(std::any_of(rig.server.requests().begin(), rig.server.requests().end(),
                                [](const RecordedRequest& r) { return r.method == QLatin1String("DELETE"); }));
        QCOMPARE(rig.server.requests().last().target, QByteArray("/buyer/settings/resale-certificates/cert-b"));
        // The DELETE has been sent, but the task is not expected to be done yet. The rig's clock
        // is a fake that stands still by itself, so time has to be advanced for work scheduled on
        // it.
        rig.rt.clock.advance(5000);
        QTRY_VERIFY(del->done);
    }

    void documentAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://files.example.com/a.pdf" << true;
        QTest::newRow("plain http elsewhere") << "http://files.example.com/a.pdf" << false;
        QTest::newRow("http on loopback") << "http://127.0.0.1:5000/a.pdf" << true;
        QTest::newRow("http localhost") << "http://localhost/a.pdf" << true;
        QTest::newRow("file scheme") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///a.pdf" << false;
    }
    void documentAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedDocumentUrl(QUrl(url)), allowed);
    }

    void storedDocumentsAreReadByPathNotByPublicAddress()
    {
        // The path inside the bucket is what follows the bucket's name:
        // ".../public/velk-uploads/ferrolyn/7/w9/a.pdf" gives "ferrolyn/7/w9/a.pdf". A path with
        // ".." and an address without the storage prefix both give nullopt, so the caller has to
        // handle having no path.
        QCOMPARE(storageObjectPathOf(QStringLiteral("https://b.example/storage/v1/object/public/velk-uploads/ferrolyn/7/w9/a.pdf"),
                                     QStringLiteral("velk-uploads")),
                 std::optional<QString>(QStringLiteral("ferrolyn/7/w9/a.pdf")));
        QVERIFY(!storageObjectPathOf(QStringLiteral("https://b.example/storage/v1/object/public/velk-uploads/../x"),
                                     QStringLiteral("velk-uploads")));
        QVERIFY(!storageObjectPathOf(QStringLiteral("https://b.example/other/a.pdf"), QStringLiteral("velk-uploads")));
    }


    // The tenant decides what the payments page holds.
    void paymentsFollowTheTenant_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("bnpl");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("increase");
        const QString approved = QStringLiteral(R"({"bnpl_status": "APPROVED", "balance_credit_limit": 50000,
            "outstanding_amount": 1500, "balance_available_credit_limit": 48500})");
        // These four labels end the expected list for ferrolyn and duvanel. The lists are compared
        // whole, so the order of the rows counts, and a row too many fails the test just like a
        // missing one.
        const QStringList cia{"BANK NAME", "ACCOUNT NAME", "BANK ROUTING NUMBER", "BANK ACCOUNT NUMBER"};
        QTest::newRow("ferrolyn, approved: three balances, the increase, cash in advance")
            << "ferrolyn" << approved << "NET 30 TERMS"
            << (QStringList{"CREDIT LINE", "OUTSTANDING BALANCE", "AVAILABLE BALANCE"} + cia) << true;
        QTest::newRow("kestrom, approved: the credit line only, no increase, no cash in advance")
            << "kestrom" << approved << "NET TERMS" << QStringList{"CREDIT LINE"} << false;
        QTest::newRow("zdx, pending: the summary, no cash in advance")
            << "zdx" << QStringLiteral(R"({"bnpl_status": "PENDING", "duns": "123456789", "ein_number": "987654321", "requested_credit_limit": 50000})")
            << "NET TERMS" << QStringList{"D&B NUMBER", "COMPANY EIN", "DESIRED CREDIT LIMIT"} << false;
        QTest::newRow("kestrom, not applied: the application form")
            << "kestrom" << QStringLiteral("{}") << "NET TERMS" << QStringList{"D&B NUMBER", "COMPANY EIN", "DESIRED CREDIT LIMIT"} << false;
        QTest::newRow("duvanel: the header alone, then cash in advance")
            << "duvanel" << QStringLiteral(R"({"bnpl_status": "PENDING", "duns": "123456789"})") << "NET 30 TERMS" << cia << false;
    }
    void paymentsFollowTheTenant()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, bnpl);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(bool, increase);
        Rig rig(clientId);
        Json doc = documentWith();
        // Adds the credit settings beside the bank details that documentWith() already holds. An
        // empty object stands for a buyer who has not applied, for whom kestrom shows the form.
        doc["payments"]["bnpl_settings"] = Json::parse(bnpl.toStdString());
        rig.doc().adopt(doc);
        AppWindowTree tree(1366, 900);
        auto* screen = mount<PaymentsTabScreen>(tree, rig);
        QCOMPARE(screen->sectionTitle()->text(), title);
        QCOMPARE(screen->visibleRowLabels(), rows);
        // isVisibleTo() asks whether the button would show if the screen did, so the result does
        // not depend on the state of the window around it.
        QCOMPARE(screen->requestIncreaseButton()->isVisibleTo(screen), increase);
        shoot(tree.window, QStringLiteral("payments-") + clientId + QStringLiteral("-1366"));
    }

    // Approved: ask for more, see it pending, take it back.
    void aCreditIncreaseIsRequestedAndCancelled()
    {
        Rig rig;
        Json doc = documentWith();
        doc["payments"]["bnpl_settings"] = Json{{"bnpl_status", "APPROVED"}, {"balance_credit_limit", 50000}};
        rig.doc().adopt(doc);
        AppWindowTree tree(1366, 900);
        auto* screen = mount<PaymentsTabScreen>(tree, rig);
        QCOMPARE(screen->view(), Net30View::approved);
        QCOMPARE(screen->statusValue()->text(), QStringLiteral("Approved"));
        QVERIFY(!screen->increaseField()->isVisibleTo(screen));
        QTest::mouseClick(screen->requestIncreaseButton(), Qt::LeftButton);
        // The click swaps the button for the input and gives the input the focus. Submit stays
        // disabled while the input is empty.
        QTRY_VERIFY(screen->increaseField()->focusHandle()->hasFocus());
        QVERIFY(!screen->requestIncreaseButton()->isVisibleTo(screen));
        QVERIFY(!screen->increaseSubmitButton()->isEnabled());
        QTest::keyClicks(screen->increaseField()->editor(), QStringLiteral("75000"));
        // The text is grouped while it is typed, but the request has to carry the plain number:
        // "75,000" on screen, 75000 in the body.
        QCOMPARE(screen->increaseField()->controller()->text(), QStringLiteral("75,000"));
        QVERIFY(screen->increaseSubmitButton()->isEnabled());
        QTest::mouseClick(screen->increaseSubmitButton(), Qt::LeftButton);
        // Method and path are tested first, so the body is parsed just for the matching request. A
        // missing amount reads as 0 and does not match.
        QTRY_VERIFY(std::any_of(rig.server.requests().begin(), rig.server.requests().end(), [](const RecordedRequest& r) {
            return r.method == QLatin1String("POST") && r.path == QLatin1String("/buyer/settings/credit-increase-requests")
                   && Json::parse(r.body.toStdString(), nullptr, false).value("request_increase_credit", 0) == 75000;
        }));
        // A second tap while it runs sends nothing more.
        QVERIFY(!screen->increaseSubmitButton()->isEnabled());
        // The screen goes to "pending" through the server's echo, not through the reply to the
        // POST. The copy differs from the loaded document in credit_status alone; bnpl_status is
        // still APPROVED.
        Json echo = doc;
        echo["payments"]["bnpl_settings"]["credit_status"] = "Pending Increase";
        rig.doc().onBroadcast(QStringLiteral("updateBuyerPayment"), echo);
        QTRY_COMPARE(screen->view(), Net30View::increasePending);
        QCOMPARE(screen->statusValue()->text(), QStringLiteral("CL Increase Pending Review"));
        QTRY_VERIFY(!screen->increaseField()->isVisibleTo(screen));
        // Counted before the cancel below, which goes to the same path with DELETE.
        QCOMPARE(rig.server.count(QStringLiteral("/buyer/settings/credit-increase-requests")), 1);

        QVERIFY(screen->cancelButton()->isVisibleTo(screen));
        QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(std::any_of(rig.server.requests().begin(), rig.server.requests().end(), [](const RecordedRequest& r) {
            return r.method == QLatin1String("DELETE") && r.path == QLatin1String("/buyer/settings/credit-increase-requests");
        }));
        // Not the application's cancel.
        QCOMPARE(rig.server.count(QStringLiteral("/buyer/settings/payments/bnpl-request")), 0);
        rig.rt.clock.advance(5000);
    }

    void anAccountOnHoldCannotAskForMore()
    {
        Rig rig;
        Json doc = documentWith();
        // An account on hold still sees the button, but disabled. This differs from the tenants
        // without an increase, where the button is not shown at all.
        doc["payments"]["bnpl_settings"] = Json{{"bnpl_status", "ON HOLD"}};
        rig.doc().adopt(doc);
        AppWindowTree tree(1366, 900);
        auto* screen = mount<PaymentsTabScreen>(tree, rig);
        QCOMPARE(screen->statusValue()->text(), QStringLiteral("On Credit Hold"));
        QVERIFY(screen->requestIncreaseButton()->isVisibleTo(screen));
        QVERIFY(!screen->requestIncreaseButton()->isEnabled());
    }

    // The application form: Tab out of the EIN opens the limit; an echo keeps what is typed.
    void theApplicationFormKeepsTypedValuesAcrossAnEcho()
    {
        Rig rig;
        // The document has no credit settings, and that makes the screen show the application
        // form. The limit starts as a muted value box because nothing has been entered.
        rig.doc().adopt(documentWith());
        AppWindowTree tree(1366, 900);
        auto* screen = mount<PaymentsTabScreen>(tree, rig);
        QCOMPARE(screen->view(), Net30View::form);
        QVERIFY(!screen->applyButton()->isEnabled());
        QVERIFY(screen->limitDisplay()->muted());
        screen->dunsField()->focusHandle()->requestFocus();
        // Letters are dropped and the length is capped at nine digits: "12a3456789x0" has the
        // digits 1234567890, of which 123456789 stay.
        QTest::keyClicks(screen->dunsField()->editor(), QStringLiteral("12a3456789x0"));
        QCOMPARE(screen->dunsField()->controller()->text(), QStringLiteral("123456789"));
        screen->einField()->focusHandle()->requestFocus();
        QTest::keyClicks(screen->einField()->editor(), QStringLiteral("987654321"));
        // The dash is put in after the second digit while typing, so 987654321 reads 98-7654321.
        // This is the text the field has to keep across the echo.
        QCOMPARE(screen->einField()->controller()->text(), QStringLiteral("98-7654321"));
        // Tab must replace the limit's value box with its input and move the focus there in one
        // go. The keys sent next would be lost if the focus stayed behind.
        QTest::keyClick(screen->einField()->editor(), Qt::Key_Tab);
        QTRY_VERIFY(screen->limitField()->focusHandle()->hasFocus());
        QTest::keyClicks(screen->limitField()->editor(), QStringLiteral("50000"));
        QCOMPARE(screen->draft().desiredCreditLimit, std::optional<qint64>(50000));
        QVERIFY(screen->applyButton()->isEnabled());

        // Someone else changes the company: the form is not rebuilt.
        rig.doc().onBroadcast(QStringLiteral("updateBuyerCompany"), documentWith(R"({"company": {"ap_contact_name": "Sam"}})"));
        settleEvents();
        QCOMPARE(screen->dunsField()->controller()->text(), QStringLiteral("123456789"));
        QCOMPARE(screen->einField()->controller()->text(), QStringLiteral("98-7654321"));
        // The broadcast document has no credit settings either. A form rebuilt from it would be
        // empty and Apply disabled, so these checks prove that the draft outlives a change in
        // another section.
        QCOMPARE(screen->draft().desiredCreditLimit, std::optional<qint64>(50000));
        QVERIFY(screen->applyButton()->isEnabled());

        // Enter leaves the limit field for its value box.
        QTest::keyClick(screen->limitField()->editor(), Qt::Key_Return);
        QTRY_VERIFY(screen->limitDisplay()->isVisibleTo(screen));
        // Leaving the input brings back the value box, which shows the 50000 of the draft as an
        // amount of money with two decimals.
        QCOMPARE(screen->limitDisplay()->value(), QStringLiteral("$50,000.00"));
    }

    // The password row opens the dialog over the window; a click outside closes it and lowers the flag.
    void thePasswordRowOpensTheDialog()
    {
        Rig rig;
        rig.doc().adopt(documentWith());
        AppWindowTree tree(1366, 800);
        auto* screen = mount<UserTabScreen>(tree, rig);
        QVERIFY(screen->passwordChip());
        QTest::mouseClick(screen->passwordChip(), Qt::LeftButton);
        ChangePasswordDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = tree.window.findChild<ChangePasswordDialog*>()) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        // The limit of 789 is scaled by the tree's factor, as a fixed pixel count would be wrong
        // at another window size.
        QVERIFY(dialog->width() <= scaledPx(789, tree.scale->factor()));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("changePasswordDialog.title"))->text(), QStringLiteral("CHANGE YOUR PASSWORD"));
        settleEvents();
        shoot(tree.window, QStringLiteral("change-password-1366"));
        // Closing must also delete the dialog. A QPointer turns null when its object is destroyed,
        // whereas the plain pointer would keep its old value and could not be tested.
        QPointer<ChangePasswordDialog> guard(dialog);
        clickAt(&tree.window, QPoint(5, 5));
        QTRY_VERIFY(!guard);
        QVERIFY(!rig.container->read(selfInitiatedSecurityChangeProvider).state());
        // The location is still empty, so opening and closing the dialog did not navigate: it lies
        // over the settings page and is not a route of its own.
        QCOMPARE(rig.router.location(), QString());
    }


    // "Add New Cert": the form without an apply option, then the save and its echo.
    void aCertificateIsAddedFromTheTab()
    {
        Rig rig(QStringLiteral("mardex"));
        rig.doc().adopt(documentWith());
        rig.container->read(refStatesProvider).set({StateRef{43, QStringLiteral("TX"), QStringLiteral("Texas")}});
        QStringList uploadedTo;
        // The ports stand in for the user, the date, the file picker and the upload, so no system
        // dialog opens and no file leaves the test. They are put in the container before the
        // dialog is opened from the screen.
        ResaleCertPorts ports;
        ports.userId = [] { return std::optional<qint64>(7); };
        ports.clientId = [] { return QStringLiteral("mardex"); };
        ports.tenantDisplayName = [] { return QStringLiteral("Mardex"); };
        ports.states = [] { return QList<StateRef>{StateRef{43, QStringLiteral("TX"), QStringLiteral("Texas")}}; };
        ports.today = [] { return QDate(2026, 12, 27); };
        // Notes the folders and returns two values: the file's address and its path in the
        // storage. The folders are checked later as tenant, user id and a fixed name, here mardex,
        // 7 and resale-certificates.
        ports.upload = [&uploadedTo](QByteArray, QStringList folders, QString) -> QCoro::Task<std::pair<QString, QString>> {
            uploadedTo = folders;
            co_return std::make_pair(QStringLiteral("https://files.example/storage/v1/object/public/velk-uploads/mardex/7/resale-certificates/c.pdf"),
                                     QStringLiteral("mardex/7/resale-certificates/c.pdf"));
        };
        ports.pickPdf = []() -> QCoro::Task<std::optional<ResaleCertPickedFile>> {
            co_return ResaleCertPickedFile{QByteArray("%PDF-1.4"), QStringLiteral("tx.pdf"), QStringLiteral("/tmp/tx.pdf")};
        };
        rig.container->read(resaleCertPortsProvider) = ports;
        AppWindowTree tree(1366, 900);
        auto* screen = mount<ResaleCertsTabScreen>(tree, rig);
        QVERIFY(screen->addButton()->isVisibleTo(screen));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        AddResaleCertDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = tree.window.findChild<AddResaleCertDialog*>(QStringLiteral("resale.modal"))) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        // A click outside leaves it open.
        clickAt(&tree.window, QPoint(5, 5));
        settleEvents();
        QVERIFY(dialog->isVisible());
        auto* states = qobject_cast<StateMultiSelectField*>(dialog->statesField());
        QVERIFY(states);
        QTest::mouseClick(states, Qt::LeftButton);
        QVERIFY(states->isMenuOpen());
        // No row is clicked. Typing the state's code in the filter and closing the menu is enough
        // to choose Texas, as the posted state_id of [43] shows.
        QTest::keyClicks(states->menu()->filterEdit(), QStringLiteral("tx"));
        states->closeMenu();
        // Runs the pickPdf port to its end, so the file is in the dialog before the form is
        // submitted.
        runTask(dialog->pickFile());
        dialog->setNeverExpires(true);
        settleEvents();
        shoot(tree.window, QStringLiteral("resale-add-1366"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(std::any_of(rig.server.requests().begin(), rig.server.requests().end(), [](const RecordedRequest& r) {
            return r.method == QLatin1String("POST") && r.path == QLatin1String("/buyer/settings/resale-certificates");
        }));
        QCOMPARE(uploadedTo, (QStringList{"mardex", "7", "resale-certificates"}));
        // The iterator can be dereferenced without a check, because the wait above has already
        // seen a POST in the list.
        const RecordedRequest post = *std::find_if(rig.server.requests().begin(), rig.server.requests().end(),
                                                   [](const RecordedRequest& r) { return r.method == QLatin1String("POST"); });
        const Json body = Json::parse(post.body.toStdString(), nullptr, false);
        // A single certificate is still sent as an array with one element, and its state_id is a
        // list too. The apply scope must be missing altogether, as the dialog opened from this tab
        // does not ask for it.
        QVERIFY(body.is_array() && body.size() == 1);
        QCOMPARE(body[0].value("state_id", Json()), Json::array({43}));
        QVERIFY(!body[0].contains("resale_cert_apply_scope"));
        QTRY_VERIFY(!tree.window.findChild<AddResaleCertDialog*>(QStringLiteral("resale.modal")));
        rig.rt.clock.advance(5000);
    }

    // ZDX: the approval column replaces appointment, contact and documents.
    void theZdxShipToTableShowsApproval()
    {
        Rig rig(QStringLiteral("zdx"));
        Json doc = documentWith();
        Json list = locations(3);
        // Three states come from one field: 1 is Approved, 0 is Rejected, and the third location,
        // which has no such field, is Pending. A missing value must not be read as a refusal.
        list[0]["is_approved"] = 1;
        list[1]["is_approved"] = 0;
        doc["shipments"] = list;
        rig.doc().adopt(doc);
        AppWindowTree tree(1366, 800);
        auto* screen = mount<ShipmentsTabScreen>(tree, rig);
        const ShipToTableModel* model = screen->model();
        QStringList header;
        for (int c = 0; c < model->columnCount(); ++c)
            header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Columns are numbered as this tenant sees them, so the status is at 4 and the edit
        // column, whose header is empty, at 5.
        QCOMPARE(header, (QStringList{"LOCATION\nNICKNAME", "ADDRESS", "HOURS", "SET AS\nDEFAULT", "STATUS", ""}));
        const int status = 4;
        QCOMPARE(model->data(model->index(0, status), Qt::DisplayRole).toString(), QStringLiteral("Approved"));
        QCOMPARE(model->data(model->index(1, status), Qt::DisplayRole).toString(), QStringLiteral("Rejected"));
        QCOMPARE(model->data(model->index(2, status), Qt::DisplayRole).toString(), QStringLiteral("Pending"));
        // The edit column still opens the editor.
        QCOMPARE(model->columnAt(5), ShipToTableModel::edit);
        shoot(tree.window, QStringLiteral("shipments-zdx-1366"));
    }

    // The account statement e-mail is set by the supplier: its field looks
    // read-only beside an editable one, and a click and typing change nothing.
    void theStatementEmailIsVisiblyReadOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no address") << "";
        QTest::newRow("one address") << "st@acme.test";
    }
    void theStatementEmailIsVisiblyReadOnly()
    {
        QFETCH(QString, stored);
        Rig rig;
        // The address is put into the JSON text as it stands, so a row's value must not contain
        // quotes or backslashes.
        rig.doc().adopt(documentWith(qPrintable(QStringLiteral(R"({"company": {"statement_email_id": "%1"}})").arg(stored))));
        AppWindowTree tree(1366, 800);
        auto* screen = mount<CompanyTabScreen>(tree, rig);
        QVERIFY(screen);
        auto* field = screen->findChild<EmailTagInput*>(QStringLiteral("company.statementEmail"));
        QVERIFY(field && field->isVisible());
        const QStringList before = field->emails();

        EmailTagInputInputs same;
        same.initialEmails = before;
        same.semanticLabel = QStringLiteral("Account statement email");
        // An editable twin with the same addresses and parent, so it gets the same styling. It
        // lives on the stack and is declared after the tree, so it is destroyed before its parent,
        // which would otherwise try to delete it.
        EmailTagInput editable(same, field->parentWidget());
        // Same size, moved below the real field. Pictures of different sizes would differ for that
        // reason alone and prove nothing about the read-only look.
        editable.setGeometry(field->geometry().translated(0, field->height() + 20));
        editable.show();
        settleEvents();
        QVERIFY2(field->grab().toImage() != editable.grab().toImage(), "the read-only field looks like an editable one");

        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 20, field->height() / 2));
        // The keys go to whatever has the focus after the click, as they would for a user, and to
        // the field itself if nothing has. Typing into the field directly would miss a click that
        // focuses an inner entry.
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : field, QStringLiteral("new@acme.test"));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field, Qt::Key_Return);
        settleEvents();
        QCOMPARE(field->emails(), before);
        // isAncestorOf() covers the widgets inside the field but not the field itself; the focus
        // policy on the next line covers that one.
        QVERIFY(!field->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(field->focusPolicy() == Qt::NoFocus);
        // Hidden so that the twin does not appear in the pictures.
        editable.hide();
        shootBothWidths(tree.window, QStringLiteral("company-statement-email"));
    }

    // Every weekday's hours and the whole e-mail addresses can be read in the
    // table, with the long weekday names of older locations as with the short ones.
    void theShipToTableShowsAllHoursAndTheWholeEmail_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void theShipToTableShowsAllHoursAndTheWholeEmail()
    {
        QFETCH(int, width);
        Rig rig;
        Json doc = documentWith();
        Json list = locations(2);
        const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
        for (int i = 0; i < 2; ++i) {
            Json hours = Json::array();
            // Location 0 gets the long names, location 1 the first three letters, such as
            // "Wednesday" and "Wed". Both then go through the same width checks, and the long ones
            // need more room.
            for (const char* day : days)
                hours.push_back(Json{{"day", day}, {"display_name", i == 0 ? std::string(day) : std::string(day).substr(0, 3)},
                                     {"from", "7"}, {"to", "16"}, {"is_available", true}});
            list[i]["availability"] = hours;
            list[i]["first_name"] = "Rita";
            list[i]["last_name"] = "Moss";
            list[i]["email_id"] = "receiving.department.north@demo-fabrication.test";
            list[i]["phone"] = "2605550187";
        }
        doc["shipments"] = list;
        rig.doc().adopt(doc);
        // Integer division gives a 16:9 window: 1366 becomes 768 high and 1920 becomes 1080.
        AppWindowTree tree(width, width * 9 / 16);
        auto* screen = mount<ShipmentsTabScreen>(tree, rig);
        QVERIFY(screen);
        QTableView* table = screen->table();
        const ShipToTableModel* model = screen->model();
        const QFontMetrics metrics(table->font());
        const int hoursColumn = 2;
        const int contactColumn = 4;
        // The positions are fixed numbers, so they are checked against the model first. If a
        // column is moved, the test stops here and does not measure the wrong cells.
        QCOMPARE(model->columnAt(hoursColumn), ShipToTableModel::hours);
        QCOMPARE(model->columnAt(contactColumn), ShipToTableModel::contact);
        for (int row = 0; row < 2; ++row) {
            const QString hours = model->data(model->index(row, hoursColumn), Qt::DisplayRole).toString();
            const QRect hoursCell = table->visualRect(model->index(row, hoursColumn));
            QCOMPARE(hours.count(QLatin1Char('\n')), 4);
            // A line must be narrower than its cell; one that is not would be cut or wrapped. Five
            // weekdays make five lines, hence four line breaks, and five line heights have to fit
            // into the row.
            for (const QString& line : hours.split(QLatin1Char('\n')))
                QVERIFY2(metrics.horizontalAdvance(line) < hoursCell.width(), qPrintable(line));
            QVERIFY2(5 * metrics.lineSpacing() <= hoursCell.height(), qPrintable(QString::number(hoursCell.height())));
            const QString contact = model->data(model->index(row, contactColumn), Qt::DisplayRole).toString();
            const QRect contactCell = table->visualRect(model->index(row, contactColumn));
            QCOMPARE(contact.count(QLatin1Char('\n')), 2); // name, e-mail, phone
            for (const QString& line : contact.split(QLatin1Char('\n')))
                QVERIFY2(metrics.horizontalAdvance(line) < contactCell.width(), qPrintable(line));
            QVERIFY(3 * metrics.lineSpacing() <= contactCell.height());
            const QModelIndex docs = model->index(row, contactColumn + 1);
            QCOMPARE(model->columnAt(docs.column()), ShipToTableModel::docs);
            QVERIFY(metrics.horizontalAdvance(model->data(docs, Qt::DisplayRole).toString()) < table->visualRect(docs).width());
            // The rectangle is one pixel high on purpose: the column must be in view over its full
            // width and the row must start in view, but the row may run past the lower edge.
            QVERIFY(table->viewport()->rect().contains(QRect(hoursCell.topLeft(), QSize(hoursCell.width(), 1))));
        }
        shootBothWidths(tree.window, QStringLiteral("shipments-hours-") + QString::number(width));
    }

    void tabsAtBothWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void tabsAtBothWidths()
    {
        QFETCH(int, width);
        Rig rig;
        Json doc = documentWith();
        // Five hundred locations test that the table takes a long list whole; the row count is
        // compared below.
        doc["shipments"] = locations(500);
        doc["payments"]["bnpl_settings"] = Json{{"bnpl_status", "PENDING"}, {"duns", "123456789"}, {"requested_credit_limit", 50000}};
        rig.doc().adopt(doc);
        for (const QString& name : {QStringLiteral("company"), QStringLiteral("user"), QStringLiteral("shipments"), QStringLiteral("payments")}) {
            // The tree is made anew in each round, so the previous screen is gone before the next
            // one is built. The rig is shared, so the four screens read the same document.
            AppWindowTree tree(width, width * 9 / 16);
            auto* layout = new QVBoxLayout(tree.page);
            layout->setContentsMargins(0, 0, 0, 0);
            QWidget* screen = nullptr;
            if (name == QLatin1String("company"))
                screen = new CompanyTabScreen(*rig.container, rig.router);
            else if (name == QLatin1String("user"))
                screen = new UserTabScreen(*rig.container, rig.router);
            else if (name == QLatin1String("shipments"))
                screen = new ShipmentsTabScreen(*rig.container, rig.router);
            else
                screen = new PaymentsTabScreen(*rig.container, rig.router);
            // The screens are created without a parent; addWidget() makes them children of the
            // page, which then deletes them.
            layout->addWidget(screen);
            QVERIFY(tree.show());
            settleEvents();
            // The casts give null for the other screens, so these extra checks run for the page
            // they belong to.
            if (auto* ship = qobject_cast<ShipmentsTabScreen*>(screen))
                QCOMPARE(ship->model()->rowCount(), 500);
            if (auto* pay = qobject_cast<PaymentsTabScreen*>(screen)) {
                QCOMPARE(pay->statusValue()->text(), QStringLiteral("Pending Review"));
                QVERIFY(pay->cancelButton()->isVisibleTo(pay));
            }
            shoot(tree.window, name + QLatin1Char('-') + QString::number(width));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc file has to be
// included below it; without that the test class does not link.
FERROLYN_TEST_MAIN(TestBuyerSettingsTabs)
#include "tst_buyer_settings_tabs.moc"
