// The seller settings pages in the app's widget tree: Save follows the tab's
// edits, a server change never replaces unsaved edits, the bank fields clear
// only masked numbers, the shipments grid and switch edit the working copy,
// and the payments page sends a seller without an address or phone to the
// tab that asks for it. Set FERROLYN_SHOT_DIR to write each tab's picture.

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "ui/app_window_tree.h"
#include "features/account/account_notifiers.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

Json sellerDoc(const char* extra = "{}")
{
    // Several values here are picked up again by the tests: state_id 44 is TX in Rig's reference
    // list, the masked bank numbers end in digits that stay visible (0021 and 8901), and
    // "Lexington" holds an x without being masked. There is no pickup location, so the pickup tab
    // opens with blank names.
    Json doc = Json::parse(R"({
        "company": {"name": "Gulf Coast Metals", "type": "Distributor", "ar_contact_name": "Gail",
                    "ar_email_id": "ar@gulf.example", "send_invoices_to": "",
                    "address": {"line1": "900 Industrial Blvd", "city": "Houston", "state_code": "TX", "state_id": 44, "zip": "77029"}},
        "user": {"first_name": "Gail", "last_name": "Coast", "email_id": "gail@gulf.example", "phone": "7135550188"},
        "shipments": {"stocking_address": {"line1": "1 Yard", "city": "Houston", "state_code": "TX", "state_id": 44, "zip": "77029"},
                      "order_fulfillment_states": [44], "order_claim_preferences": 0},
        "payments": {"funding_settings": {"bank_name": "Lexington", "routing_number": "xxxxx0021",
                                          "account_number": "xxxxxxx8901", "reference_document_id": "doc-0"},
                     "remittance_email": "pay@gulf.example"}})");
    doc.merge_patch(Json::parse(extra));
    return doc;
}

// Holds the server, provider container and router that the screens run on. Members are built in
// declaration order, so `reference` exists before the server handler that reads it, and the
// container goes before the network state and server its API client uses. Tests declare the Rig
// before the AppWindowTree: locals are destroyed in reverse, so the widgets go before the
// container they were built with.
struct Rig {
    RealtimeFixture rt;
    // The ids are listed out of order (37, 44, 5) on purpose for the save tests, which expect the
    // request body to hold them ascending as 5, 37, 44.
    Json reference = Json::parse(R"({"states": [{"id": 37, "code": "OK", "value": "Oklahoma"},
                                                {"id": 44, "code": "TX", "value": "Texas"},
                                                {"id": 5, "code": "NY", "value": "New York"}]})");
    // Answers by path. The lambda captures `this`, so a Rig has to stay at the address where it
    // was built.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/reference-data"))
            return TestReply::json(reference);
        // One event for each case the notifications tab tells apart: po_ready is a seller event,
        // po_cancel names no user type and has its pusher channel off, buyer_quote is for buyers,
        // and odd_case sits under a category written in another letter case than "ORDER UPDATES".
        if (r.path == QLatin1String("/reference-data/notifications/settings"))
            return TestReply::json(Json::parse(R"({
                "ORDER UPDATES": [
                    {"reference_column": "po_ready", "display_title": "Order ready to claim", "to_user_type": "seller",
                     "is_email_enabled": 1, "is_pusher_enabled": 1},
                    {"reference_column": "po_cancel", "display_title": "Order cancelled", "is_email_enabled": 1,
                     "is_pusher_enabled": 0},
                    {"reference_column": "buyer_quote", "display_title": "Quote expiring", "to_user_type": "buyer",
                     "is_email_enabled": 1, "is_pusher_enabled": 1}],
                "User Account": [
                    {"reference_column": "odd_case", "display_title": "Other letter case", "is_email_enabled": 1}]})"));
        // The saved choices: email on and pusher off for po_ready. The method is checked so that a
        // request to the same path with another method falls through to the plain success reply
        // below.
        if (r.path == QLatin1String("/notifications/settings") && r.method == QLatin1String("GET"))
            return TestReply::json(Json::parse(R"({"po_ready": {"email": true, "text": false, "pusher": false}})"));
        // Saves end up here. The reply carries no settings document, so a test that wants its save
        // to finish has to send the echo itself through broadcast().
        return TestReply::json(Json{{"success", true}});
    }};
    AppNetworkState network;
    std::unique_ptr<ProviderContainer> container;
    // The router asks this callback for the facts its redirects depend on: the environment is
    // applied and a user of type SELLER is signed in.
    AppRouter router{[] {
        RedirectInput in;
        in.environmentApplied = true;
        in.clientId = QStringLiteral("ferrolyn");
        in.user = RedirectUser{};
        in.user->type = QStringLiteral("SELLER");
        return in;
    }};
    // Messages and statuses of the dialogs asked for, in order. The two lists grow together, so
    // the same index in both is the same dialog.
    QStringList dialogs;
    std::vector<AppDialogStatus> dialogStatuses;
    std::unique_ptr<ScopedAppDialogBuilder> dialogBuilder;

    // The order of the steps matters: the container comes first because the rest reads from it,
    // the reference data is loaded before a screen can ask for its states, and the document
    // arrives last, so a screen mounted after the constructor finds both in place.
    explicit Rig(const Json& doc = sellerDoc())
    {
        ClientConfig client;
        client.id = QStringLiteral("ferrolyn");
        client.name = QStringLiteral("Ferrolyn");
        client.tenantId = QStringLiteral("t1");
        // The scheduler is the fixture's own clock. Its shared_ptr gets a deleter that does
        // nothing, because the clock is a member of `rt` and is destroyed with it; the default
        // deleter would free memory that was not allocated on its own.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&rt.clock, [](Scheduler*) {})),
            clientConfigProvider.overrideWithValue(std::make_shared<ValueNotifier<ClientConfig>>(client)),
        });
        runTask(container->read(referenceDataProvider).fetch());
        // Stands in for the real dialog: it records the content and answers 0 at once, so code
        // awaiting the dialog goes on without anyone pressing a button.
        dialogBuilder = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                dialogs << content.message;
                dialogStatuses.push_back(content.status);
                co_return 0;
            });
        broadcast(doc);
    }
    // Hands the document to the settings provider as an "updateSellerCompany" event. The tests use
    // it for three things: the first load, another client's change, and the echo that a running
    // save waits for.
    void broadcast(const Json& doc)
    {
        container->read(sellerSettingsDataProvider).onBroadcast(QStringLiteral("updateSellerCompany"), doc);
    }
};

// Runs several rounds because handling one event can post others, such as a relayout or a deferred
// update. It does not wait for time to pass, so results that depend on the loopback server are
// polled with the QTRY_ macros instead.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Builds the screen as a child of the tree's page, which owns it, and fills the page with it. Call
// it once per tree: a widget takes one layout, so a second screen is added through
// tree.page->layout(), as the late-page test does.
template <typename Screen>
Screen* mount(Rig& rig, AppWindowTree& tree)
{
    auto* screen = new Screen(*rig.container, rig.router, tree.page);
    auto* layout = new QVBoxLayout(tree.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    return screen;
}

// Does nothing unless the directory is set, so ordinary runs write no files. It takes any widget,
// since the narrow shipments picture is of the screen alone and the others are of the whole
// window.
void shoot(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty())
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each slot builds its own Rig and window, so no edit, dialog or request carries over from one
// test to the next. Qt Test runs a slot once per row of the function with the same name and the
// suffix _data.
class TestSellerSettingsTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachTabAtBothWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void eachTabAtBothWidths()
    {
        QFETCH(int, width);
        for (const QString& tab : {QStringLiteral("company"), QStringLiteral("user"), QStringLiteral("shipments"),
                                   QStringLiteral("payments"), QStringLiteral("notifications")}) {
            // A fresh Rig and window for each tab, destroyed at the end of the loop pass, so a tab
            // is checked against an untouched document and not against what the previous one left.
            Rig rig;
            AppWindowTree tree(width, width == 1366 ? 768 : 1080);
            QWidget* screen = nullptr;
            SellerSettingsShell* shell = nullptr;
            if (tab == u"company")
                shell = mount<SellerCompanyTabScreen>(rig, tree)->shell();
            else if (tab == u"user")
                shell = mount<SellerUserTabScreen>(rig, tree)->shell();
            else if (tab == u"shipments")
                shell = mount<SellerShipmentsTabScreen>(rig, tree)->shell();
            else if (tab == u"payments")
                shell = mount<SellerPaymentsTabScreen>(rig, tree)->shell();
            else
                shell = mount<SellerNotificationsTabScreen>(rig, tree)->shell();
            Q_UNUSED(screen);
            QVERIFY(tree.show());
            settle();
            // A clean tab leaves Save disabled; the selected pill cannot be tapped.
            QVERIFY2(!shell->saveButton()->isEnabled(), qPrintable(tab));
            QVERIFY(!shell->pill(shell->tab())->isEnabled());
            // Compares two booleans so that one line serves the five tabs: on the company tab both
            // sides are false, on the others both are true.
            QVERIFY(shell->pill(SellerSettingsTab::company)->isEnabled() == (shell->tab() != SellerSettingsTab::company));
            shoot(tree.window, QStringLiteral("seller-settings-%1-%2").arg(tab).arg(width));
        }
    }

    // "Same As Company Address" copies the company address into the pickup
    // location and locks the input; unticking keeps the copy, editable. Without
    // a company line 1 the box is dimmed, takes no focus and does nothing.
    void pickupSameAsCompanyAddress_data()
    {
        QTest::addColumn<bool>("companyHasAddress");
        QTest::newRow("company address") << true;
        QTest::newRow("no company line 1") << false;
    }
    void pickupSameAsCompanyAddress()
    {
        QFETCH(bool, companyHasAddress);
        Rig rig(companyHasAddress ? sellerDoc() : sellerDoc(R"({"company": {"address": {"line1": ""}}})"));
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerPickupTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        // The tab opens with the caret in Location Name.
        QWidget* name = screen->findChild<QWidget*>(QStringLiteral("seller.pickup.locationName"));
        QVERIFY(name);
        // Polled, because focus arrives once the window is active. The named widget may be a
        // wrapper whose inner editor holds the caret, so a focused descendant counts too.
        QTRY_VERIFY(name->hasFocus() || name->isAncestorOf(QApplication::focusWidget()));

        SameAsCompanyAddressCheckbox* box = screen->sameAsCompanyBox();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->isEnabled(), companyHasAddress);
        // Taken before any click, so the dimmed case can show that the pickup address did not
        // change at all.
        const CompanyAddressValue before = screen->value().address;
        if (!companyHasAddress) {
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
            // Clicks near the left edge at mid-height, rather than the centre of a widget that may
            // be much wider than its box and label.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            settle();
            QVERIFY(!screen->isSameAsCompany());
            QVERIFY(!box->isChecked());
            QCOMPARE(screen->value().address, before);
            QVERIFY(!screen->isDirty());
            return;
        }
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        settle();
        QVERIFY(screen->isSameAsCompany());
        QVERIFY(box->isChecked());
        QCOMPARE(screen->value().address.line1, QStringLiteral("900 Industrial Blvd"));
        QCOMPARE(screen->value().address.zip, QStringLiteral("77029"));
        // The copy has to reach two places: the working copy that a save sends and the value the
        // address input shows. The lock is on the input's side.
        QVERIFY(screen->addressInput()->inputs().locked);
        QCOMPARE(screen->addressInput()->inputs().value.address1, QStringLiteral("900 Industrial Blvd"));
        QVERIFY(screen->isDirty());
        QVERIFY(screen->shell()->saveButton()->isEnabled());

        // Return toggles the box as Space did. Unticking lifts the lock but leaves the copied
        // address, so the seller can start from it and change a part.
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        QVERIFY(!screen->isSameAsCompany());
        QVERIFY(!box->isChecked());
        QVERIFY(!screen->addressInput()->inputs().locked);
        QCOMPARE(screen->value().address.line1, QStringLiteral("900 Industrial Blvd"));

        // A click ticks it again.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        settle();
        QVERIFY(screen->isSameAsCompany());
        shoot(tree.window, QStringLiteral("seller-settings-pickup-same-as-company"));
    }

    // A tab pill shows its focus ring only for focus that came from the keyboard:
    // the focus a window or an inert Save hands on leaves it looking unselected.
    void tabPillRingOnlyForKeyboardFocus_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("ring");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("backtab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("window") << int(Qt::ActiveWindowFocusReason) << false;
        QTest::newRow("handed on") << int(Qt::OtherFocusReason) << false;
    }
    // Drives one pill with each focus reason and reads the result twice, from the "keyFocus"
    // property and from the text colour, so the property and the painted style cannot drift apart
    // unnoticed.
    void tabPillRingOnlyForKeyboardFocus()
    {
        QFETCH(int, reason);
        QFETCH(bool, ring);
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        auto* pill = screen->findChild<QPushButton*>(QStringLiteral("seller.settings.tab.company"));
        QVERIFY(pill);
        // The window may have handed the first pill its focus: no ring for that.
        QVERIFY(!pill->property("keyFocus").toBool());
        // Focus is dropped first because setFocus() on a widget that already has it sends no new
        // focus event, and the reason under test would not reach the pill.
        pill->clearFocus();
        pill->setFocus(Qt::FocusReason(reason));
        QVERIFY(pill->hasFocus());
        QCOMPARE(pill->property("keyFocus").toBool(), ring);
        // The ring's colour: white text only with the ring.
        const QColor text = pill->palette().color(QPalette::ButtonText);
        QCOMPARE(text == QColor(Qt::white), ring);
        // Moving focus away has to take the mark with it; otherwise a later focus from the window
        // could show a ring left over from the keyboard.
        screen->setFocus();
        QVERIFY(!pill->property("keyFocus").toBool());
    }

    // A blank location or contact name marks its field; the e-mail input
    // takes up to five addresses and reports them joined with ",".
    void pickupMarksBlankNamesAndTakesFiveEmails()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerPickupTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        QVERIFY(!screen->locationNameField()->hasError());
        // Calls save() directly and runs it to its end. It returns false because required fields
        // are blank, and the problems are marked on the fields: no dialog is asked for.
        QVERIFY(!runTask(screen->save()));
        settle();
        QVERIFY(screen->locationNameField()->hasError());
        QVERIFY(screen->firstNameField()->hasError());
        QVERIFY(screen->lastNameField()->hasError());
        QCOMPARE(screen->emailError()->text(), QStringLiteral("Required"));
        QVERIFY(rig.dialogs.isEmpty());

        EmailTagInput* emails = screen->emailField();
        QVERIFY(emails);
        // Enters six addresses, dock0 to dock5, each finished with Return. The limit is five, so
        // the expected text ends with dock4 and the sixth is not in it.
        for (int i = 0; i < 6; ++i) {
            emails->entry()->setFocus();
            QTest::keyClicks(emails->entry(), QStringLiteral("dock%1@gulf.example").arg(i));
            QTest::keyClick(emails->entry(), Qt::Key_Return);
        }
        settle();
        QCOMPARE(screen->value().pickupContact.email,
                 QStringLiteral("dock0@gulf.example,dock1@gulf.example,dock2@gulf.example,dock3@gulf.example,"
                                "dock4@gulf.example"));
        // Typing a name and saving again clears its mark.
        QWidget* name = screen->locationNameField();
        name->setFocus();
        QTest::keyClicks(screen->locationNameField()->editor(), QStringLiteral("Main yard"));
        // The save still fails, since first and last name are blank, but it checks the fields
        // afresh: the filled location name loses its mark and the first name keeps its own.
        QVERIFY(!runTask(screen->save()));
        settle();
        QVERIFY(!screen->locationNameField()->hasError());
        QVERIFY(screen->firstNameField()->hasError());
    }

    // Below 900 units of content the shipments labels stand above their
    // controls; wide again, they share a row.
    void shipmentsStackBelowNineHundred()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        auto* label = screen->findChild<QLabel*>(QStringLiteral("seller.ship.stockingLabel"));
        QVERIFY(label);
        // Stacked means that the label ends above the top of the address field and both start at
        // the same left edge. The geometries compare directly only while both widgets have the
        // same parent.
        const auto stacked = [&] {
            const QRect l = label->geometry();
            const QRect a = screen->addressField()->geometry();
            return l.bottom() < a.top() && a.left() == l.left();
        };
        QVERIFY(!screen->isNarrow());
        QVERIFY(!stacked());
        // Taken out of the layout, which would otherwise set the size back to the page's. The
        // screen stays a child of the page, so it can be resized freely: 820 is under the limit of
        // 900, 1200 is over it.
        tree.page->layout()->removeWidget(screen);
        screen->resize(820, 700);
        // Polled, as the new arrangement may follow the resize in a later pass of the event loop.
        QTRY_VERIFY(screen->isNarrow());
        QTRY_VERIFY(stacked());
        shoot(*screen, QStringLiteral("seller-settings-shipments-narrow"));
        screen->resize(1200, 700);
        QTRY_VERIFY(!screen->isNarrow());
        QTRY_VERIFY(!stacked());
    }

    // The loading-hours menus edit the working copy by the receiving-hours
    // rules: "Closed" (the last choice) closes the day on both sides; the
    // appointment menu picks Yes.
    void pickupHourAndAppointmentMenus()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerPickupTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        // The document has no pickup hours, so these seven available days are the tab's own
        // defaults.
        QVERIFY(screen->value().loadingHours.size() == 7);
        QVERIFY(screen->value().loadingHours[0].isAvailable);
        auto* from = screen->findChild<SettingsMenuField*>(QStringLiteral("seller.pickup.hours.0.from"));
        auto* to = screen->findChild<SettingsMenuField*>(QStringLiteral("seller.pickup.hours.0.to"));
        QVERIFY(from && to);
        from->setFocus();
        // The first Down just opens the menu. The 14 that follow move to the last choice, so
        // changing the list of hours or the default start may call for another count here.
        QTest::keyClick(from, Qt::Key_Down);
        QVERIFY(from->isMenuOpen());
        for (int i = 0; i < 14; ++i)
            QTest::keyClick(from, Qt::Key_Down);
        QTest::keyClick(from, Qt::Key_Return);
        settle();
        QVERIFY(!from->isMenuOpen());
        // Closing through the "from" menu clears the day's availability, and both menus of that
        // day then read "Closed". Day 1 is checked as well, to show that the edit stays within its
        // own day.
        QVERIFY(!screen->value().loadingHours[0].isAvailable);
        QCOMPARE(from->shownLabel(), QStringLiteral("Closed"));
        QCOMPARE(to->shownLabel(), QStringLiteral("Closed"));
        QVERIFY(screen->value().loadingHours[1].isAvailable);
        QVERIFY(screen->isDirty());

        auto* appt = screen->findChild<SettingsMenuField*>(QStringLiteral("seller.pickup.appt"));
        QVERIFY(appt);
        QCOMPARE(appt->shownLabel(), QStringLiteral("No"));
        appt->setFocus();
        // Down opens the menu on the current "No", Up moves to "Yes" above it and Return picks it.
        QTest::keyClick(appt, Qt::Key_Down);
        QTest::keyClick(appt, Qt::Key_Up);
        QTest::keyClick(appt, Qt::Key_Return);
        settle();
        QVERIFY(screen->value().pickupApptRequired);
        QCOMPARE(appt->shownLabel(), QStringLiteral("Yes"));
    }

    // Typing into the routing number clears the masked account number; the
    // bank name is a name ("Lexington" holds an x) and stays.
    void routingEditClearsOnlyTheMaskedAccount()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerPaymentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        // The click gives the editor focus and End puts the caret behind the last digit, so the
        // typed text is appended wherever the click landed.
        QTest::mouseClick(screen->routingField()->editor(), Qt::LeftButton);
        QTest::keyClick(screen->routingField()->editor(), Qt::Key_End);
        // The field shows xxxxx0021. The edit drops the mask characters and keeps the digits,
        // 0021, the 7 is added, and the letter a is refused: 00217.
        QTest::keyClicks(screen->routingField()->editor(), QStringLiteral("7a"));
        settle();
        QCOMPARE(screen->routingText()->text(), QStringLiteral("00217"));
        // The account number has to be emptied in the working copy as well as in the field; a
        // masked value left in either could be sent or shown as if it were a number.
        QCOMPARE(screen->value().accountNo, QString());
        QCOMPARE(screen->accountText()->text(), QString());
        QCOMPARE(screen->value().bankName1, QStringLiteral("Lexington"));
        QCOMPARE(screen->bankNameText()->text(), QStringLiteral("Lexington"));
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
    }

    // An echo of another save (or another client's change) never replaces
    // what the seller is editing on this tab.
    // Save stays disabled while no settings document is held (a failed first
    // load), whatever the tab holds: a save would send an empty document.
    void saveWaitsForTheDocument()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* shipments = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        QTest::mouseClick(shipments->stateCell(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(shipments->isDirty());
        QTRY_VERIFY(shipments->shell()->saveButton()->isEnabled());
        // Drops the held document while the tab keeps its edit. The tab is still dirty, so being
        // dirty is not enough to enable Save; a held document is needed too.
        rig.container->read(sellerSettingsDataProvider).clear();
        settle();
        QVERIFY(shipments->isDirty());
        QVERIFY(!shipments->shell()->saveButton()->isEnabled());
        // A document arriving later enables Save again without a new edit, because the OK state
        // chosen before is still unsaved.
        rig.broadcast(sellerDoc());
        QTRY_VERIFY(shipments->shell()->saveButton()->isEnabled());
    }

    // Follows one set of states: the document gives {44}, a click on OK makes it {44, 37}, and the
    // broadcast of {5} is passed over because the tab is dirty. The claim preference in that
    // broadcast is held back too, though the seller had not touched it.
    void serverChangeKeepsUnsavedEdits()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* shipments = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        QTest::mouseClick(shipments->stateCell(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(shipments->isDirty());
        rig.broadcast(sellerDoc(R"({"shipments": {"order_fulfillment_states": [5], "order_claim_preferences": 1}})"));
        settle();
        QCOMPARE(shipments->value().fulfillmentStateIds, (QSet<qint64>{44, 37}));
        QVERIFY(!shipments->value().orderClaimPreferences);
        QVERIFY(shipments->stateCell(QStringLiteral("OK"))->isChecked());
        QVERIFY(!shipments->stateCell(QStringLiteral("NY"))->isChecked());

        // Clicking it again restores the baseline: clean, so the next change is taken.
        QTest::mouseClick(shipments->stateCell(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(!shipments->isDirty());
        rig.broadcast(sellerDoc(R"({"shipments": {"order_fulfillment_states": [5]}})"));
        settle();
        QCOMPARE(shipments->value().fulfillmentStateIds, (QSet<qint64>{5}));
        QVERIFY(shipments->stateCell(QStringLiteral("NY"))->isChecked());
    }

    // The broadcast changes the remittance e-mail, which was not edited here, and the tab still
    // keeps its old value: a dirty tab holds on to its whole draft instead of merging field by
    // field. The routing number reads 00211, the visible 0021 with the typed 1.
    void paymentsEditsSurviveAnEcho()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerPaymentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        screen->bankNameText()->setText(QStringLiteral("Lexington Trust"));
        QTest::mouseClick(screen->routingField()->editor(), Qt::LeftButton);
        QTest::keyClick(screen->routingField()->editor(), Qt::Key_End);
        QTest::keyClicks(screen->routingField()->editor(), QStringLiteral("1"));
        settle();
        QVERIFY(screen->isDirty());
        rig.broadcast(sellerDoc(R"({"payments": {"remittance_email": "other@gulf.example"}})"));
        settle();
        QCOMPARE(screen->routingText()->text(), QStringLiteral("00211"));
        QCOMPARE(screen->value().remittanceEmails, QStringList{QStringLiteral("pay@gulf.example")});
    }

    // Follows an edit through the full save: the working copy, the request body, the "Saving"
    // state, the echo from the server, and a clean tab.
    void shipmentsSelectAllAndClaimSwitch()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        QTest::mouseClick(screen->selectAllButton(), Qt::LeftButton);
        QCOMPARE(screen->value().fulfillmentStateIds, (QSet<qint64>{37, 44, 5}));
        QTest::mouseClick(screen->claimSwitch(), Qt::LeftButton);
        QVERIFY(screen->value().orderClaimPreferences);
        QCOMPARE(screen->claimSwitch()->text(), QStringLiteral("YES"));
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
        QTest::mouseClick(screen->deselectAllButton(), Qt::LeftButton);
        QVERIFY(screen->value().fulfillmentStateIds.isEmpty());

        QTest::mouseClick(screen->selectAllButton(), Qt::LeftButton);
        QTest::mouseClick(screen->shell()->saveButton(), Qt::LeftButton);
        // The reference data request is already in the server's list, so a list that is not empty
        // proves nothing by itself; the path of the last request shows that the save has arrived.
        QTRY_VERIFY(!rig.server.requests().empty() && rig.server.requests().back().path == QLatin1String("/seller/settings/shipments"));
        const Json body = *rig.server.requests().back().json();
        // The ids go out ascending, whatever order the set or the reference list has them in. The
        // claim preference goes out as a boolean, though the document holds it as 0 or 1.
        QCOMPARE(body["order_fulfillment_states"], Json::array({5, 37, 44}));
        QCOMPARE(body["order_claim_preferences"], Json(true));
        QVERIFY(screen->shell()->statusLabel()->text().startsWith(QStringLiteral("Saving")));
        // The echo is sent once the save waits for it (the request is recorded before its reply is read).
        QTRY_COMPARE(rig.container->read(sellerSettingsDataProvider).pendingWaiters(), 1);
        // The HTTP reply alone does not finish the save. This echo carries the saved values, which
        // lets the status reach "Saved" and leaves the tab clean.
        rig.broadcast(sellerDoc(R"({"shipments": {"order_fulfillment_states": [5, 37, 44], "order_claim_preferences": 1}})"));
        QTRY_COMPARE(screen->shell()->statusLabel()->text(), QStringLiteral("Saved"));
        QVERIFY(!screen->isDirty());
    }

    // The page left is deleted later than the next one is built, and may
    // still change (and register) meanwhile: Save on the next page runs the
    // next page's save, which keeps its "Saving" state while the left page goes.
    void aPageLeftLateNeitherSavesNorResetsTheNextPage()
    {
        Rig rig;
        AppWindowTree tree(1366, 768);
        auto* left = mount<SellerShipmentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        auto* next = new SellerShipmentsTabScreen(*rig.container, rig.router, tree.page);
        tree.page->layout()->addWidget(next);
        left->hide();
        settle();
        QTest::mouseClick(next->selectAllButton(), Qt::LeftButton);
        settle();
        // Edits the hidden page after the next one, so its change is the latest. The two drafts
        // now differ in the claim switch, and the false in the request body below shows that the
        // draft sent was the next page's.
        QTest::mouseClick(left->claimSwitch(), Qt::LeftButton);
        QVERIFY(left->value().orderClaimPreferences);
        settle();
        QTRY_VERIFY(next->shell()->saveButton()->isEnabled());
        QTest::mouseClick(next->shell()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.server.requests().empty() && rig.server.requests().back().path == QLatin1String("/seller/settings/shipments"));
        const Json body = *rig.server.requests().back().json();
        QCOMPARE(body["order_fulfillment_states"], Json::array({5, 37, 44}));
        QCOMPARE(body["order_claim_preferences"], Json(false));
        QCOMPARE(rig.container->read(sellerSaveStatusProvider).state(), SaveStatus::saving);
        // Deleted while the save still waits for its echo, the moment at which a page that cleared
        // the shared status on its way out would turn "saving" into idle.
        delete left;
        settle();
        QCOMPARE(rig.container->read(sellerSaveStatusProvider).state(), SaveStatus::saving);
        QVERIFY(next->shell()->statusLabel()->text().startsWith(QStringLiteral("Saving")));
        QVERIFY(!next->shell()->saveButton()->isEnabled());
        rig.broadcast(sellerDoc(R"({"shipments": {"order_fulfillment_states": [5, 37, 44]}})"));
        QTRY_COMPARE(rig.container->read(sellerSaveStatusProvider).state(), SaveStatus::saved);
        // Once no newer page holds the status, the one going away clears it.
        delete next;
        settle();
        QCOMPARE(rig.container->read(sellerSaveStatusProvider).state(), SaveStatus::idle);
    }

    // Seller events of the three categories only; a chip toggled twice is clean
    // again, one the event does not offer changes nothing.
    void notificationChipsEditTheDraft()
    {
        Rig rig;
        // Fetched before the screen is mounted, so the chips start from the saved choices:
        // po_ready has email on and desktop off.
        runTask(rig.container->read(notificationSettingsProvider).fetch(77));
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerNotificationsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        // The lookup gives null for an event the tab does not list. That is how the buyer event
        // and the one under the differently written category are shown to be left out.
        QVERIFY(screen->chip(QStringLiteral("po_ready"), NotificationChannelKind::email));
        QVERIFY(!screen->chip(QStringLiteral("buyer_quote"), NotificationChannelKind::email));
        QVERIFY(!screen->chip(QStringLiteral("odd_case"), NotificationChannelKind::email));
        QVERIFY(screen->chip(QStringLiteral("po_ready"), NotificationChannelKind::email)->isChecked());
        // po_cancel is listed, but its is_pusher_enabled is 0, so its desktop chip is there and
        // cannot be used.
        QVERIFY(!screen->chip(QStringLiteral("po_cancel"), NotificationChannelKind::desktop)->isEnabled());
        shoot(tree.window, QStringLiteral("seller-settings-notifications-data-1366"));

        // The desktop choice goes from off to on and back. Dirty is a comparison with the saved
        // choices, not a record of clicks, so the second click disables Save again.
        QTest::mouseClick(screen->chip(QStringLiteral("po_ready"), NotificationChannelKind::desktop), Qt::LeftButton);
        settle();
        QTRY_VERIFY(screen->shell()->saveButton()->isEnabled());
        QTest::mouseClick(screen->chip(QStringLiteral("po_ready"), NotificationChannelKind::desktop), Qt::LeftButton);
        settle();
        QTRY_VERIFY(!screen->shell()->saveButton()->isEnabled());
    }

    // The chip opens the change-password dialog; closing it changes nothing and logs nobody out.
    void passwordChipOpensTheDialog()
    {
        Rig rig;
        QStringList went;
        // Records each location the router moves to. An empty list at the end shows that closing
        // the dialog led nowhere.
        QObject::connect(&rig.router, &AppRouter::locationChanged, [&went](const QString& l) { went << l; });
        AppWindowTree tree(1366, 768);
        auto* screen = mount<SellerUserTabScreen>(rig, tree);
        QVERIFY(tree.show());
        settle();
        QTest::mouseClick(screen->passwordChip(), Qt::LeftButton);
        QDialog* dialog = nullptr;
        // The dialog is looked up by name below the test window and polled, since it may open
        // after the click has returned. The assignment inside the condition keeps the pointer for
        // the checks that follow.
        QTRY_VERIFY((dialog = tree.window.findChild<QDialog*>(QStringLiteral("seller.user.passwordDialog"))) != nullptr);
        auto* form = dialog->findChild<ChangePasswordForm*>();
        QVERIFY(form);
        QVERIFY(!form->isValid());
        QVERIFY(form->forgotLink());
        dialog->reject();
        settle();
        // Something that must not happen cannot be polled for, so the test allows a late
        // navigation 50 ms to show up before it checks that there was none.
        QTest::qWait(50);
        QVERIFY(went.isEmpty());
        QVERIFY(!rig.container->read(selfInitiatedSecurityChangeProvider).state());
    }

    // A null in the patch removes the address altogether. A missing address leads to the company
    // tab with a message that names the phone too; a missing phone alone leads to the user tab. An
    // empty message marks the row in which no dialog is expected.
    void paymentsSendsTheSellerToTheMissingDetails_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("route");
        QTest::newRow("no address") << R"({"company": {"address": null}})"
                                    << "Please update your company address and phone number" << "/seller-settings/company";
        QTest::newRow("no phone") << R"({"user": {"phone": ""}})" << "Please update your phone number" << "/seller-settings/user";
        QTest::newRow("both held") << "{}" << "" << "";
    }
    void paymentsSendsTheSellerToTheMissingDetails()
    {
        QFETCH(QString, patch);
        QFETCH(QString, message);
        QFETCH(QString, route);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid while sellerDoc() parses it.
        Rig rig(sellerDoc(patch.toUtf8().constData()));
        QStringList went;
        // Connected before the screen is mounted, because the page moves the seller on by itself
        // and an early change of location would otherwise be missed.
        QObject::connect(&rig.router, &AppRouter::locationChanged, [&went](const QString& l) { went << l; });
        AppWindowTree tree(1366, 768);
        mount<SellerPaymentsTabScreen>(rig, tree);
        QVERIFY(tree.show());
        if (message.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(rig.dialogs.isEmpty());
            return;
        }
        // Compares the whole list, so a second dialog would fail the test as well. The move to the
        // other tab is checked after it and polled on its own, as it may come later than the
        // dialog.
        QTRY_COMPARE(rig.dialogs, QStringList{message});
        QCOMPARE(rig.dialogStatuses.front(), AppDialogStatus::info);
        QTRY_VERIFY(!went.isEmpty());
        QCOMPARE(went.last(), route);
    }
};

// The test class is declared in a .cpp file and uses Q_OBJECT, so its moc output has to be
// included here, below the class definition it refers to.
FERROLYN_TEST_MAIN(TestSellerSettingsTabs)
#include "tst_seller_settings_tabs.moc"
