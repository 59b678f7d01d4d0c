// The sign-up approval form and the cohorts grid in the admin tree: a sign-up
// flagged to show the password offers its e-mail for editing and a Passcode
// of at least six characters; the cohorts grid's "Spread" opens the cohort's
// spread editor, reloads the list however it closes and sends the change.

#include "ui/desktop/admin/users/admin_signups_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_providers.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_spread_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include "ui/desktop/admin/frame/admin_form_driving.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds the same pending user for both data rows, so the flag is the one thing that differs
// between them. Its e-mail is what the unflagged form sends as it stands and what the flagged form
// offers for editing.
AdminPendingUser signUp(bool showPassword)
{
    AdminPendingUser u;
    u.id = QStringLiteral("77");
    u.firstName = QStringLiteral("Nora");
    u.lastName = QStringLiteral("Vance");
    u.email = QStringLiteral("nora@vance.test");
    u.companyName = QStringLiteral("Vance Fabrication");
    u.clientCompany = QStringLiteral("Tulsa");
    u.showPassword = showPassword;
    return u;
}


// Whether a label of `w`'s window shows `text`.
bool windowShows(QWidget* w, const QString& text)
{
    // The search starts at the window, not at `w`, so a dialog's title is found even when the
    // caller holds just the form or a button. Hidden labels don't count.
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (label->text() == text && label->isVisible())
            return true;
    return false;
}

} // namespace

// Both tests drive real widgets in a window tree. The approval test hands the form a callback that
// records what it is given. The cohort test runs the view against a loopback HTTP server and reads
// the recorded requests back. Submitting and loading finish through the event loop, so results are
// awaited rather than read straight after a click.
class TstAdminSignupsScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void approvalFormPasscodeAndEmail_data()
    {
        QTest::addColumn<bool>("showPassword");
        QTest::newRow("flagged") << true;
        QTest::newRow("not flagged") << false;
    }
    void approvalFormPasscodeAndEmail()
    {
        QFETCH(bool, showPassword);
        AppWindowTree tree(1366, 900);
        // Empty until the form calls the submit callback, so it shows both whether something was
        // sent and what.
        std::optional<AdminSignUpApproval> sent;
        auto* form = new AdminPendingApprovalForm(signUp(showPassword), {QStringLiteral("ferrolyn")},
                                                  [&sent](AdminSignUpApproval a) -> QCoro::Task<std::optional<CreateUserOutcome>> {
                                                      sent = a;
                                                      co_return CreateUserOutcome(CreateUserSuccess{QStringLiteral("User Created")});
                                                  });
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        // The menu has to be open before its list has an item to click. The item's rectangle is in
        // viewport coordinates, which is why the click goes to the viewport and not to the list.
        form->sourceField()->openMenu();
        QListWidget* list = form->sourceField()->menuList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Without the flag both getters return null, so the unflagged row must return before the
        // code below dereferences them.
        QCOMPARE(form->emailField() != nullptr, showPassword);
        QCOMPARE(form->passcodeField() != nullptr, showPassword);
        if (!showPassword) {
            // An unflagged sign-up is complete once the source is picked, and the e-mail on record
            // goes out unchanged.
            QVERIFY(form->valid());
            QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            QTRY_VERIFY(sent.has_value());
            QCOMPARE(sent->email, QStringLiteral("nora@vance.test"));
            return;
        }
        QCOMPARE(form->emailField()->controller()->text(), QStringLiteral("nora@vance.test"));
        // Without a passcode of six characters nothing is sent.
        QTest::keyClicks(form->passcodeField()->editor(), QStringLiteral("abc12"));
        QCOMPARE(form->passcodeField()->editor()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->passcodeField()->hasError());
        // A short turn of the event loop lets a wrongly started send reach the callback. Without
        // it the next check could pass too early.
        QTest::qWait(20);
        QVERIFY(!sent);
        // Makes the passcode "abc123", exactly six characters, so from here on the e-mail alone
        // can hold the form back.
        QTest::keyClicks(form->passcodeField()->editor(), QStringLiteral("3"));
        // The e-mail is checked like the others.
        form->emailField()->editor()->selectAll();
        // The selected text is replaced, leaving an address without a domain.
        QTest::keyClicks(form->emailField()->editor(), QStringLiteral("nora@"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->emailField()->hasError());
        QVERIFY(!sent);
        // Typing goes on after "nora@". The trailing space is deliberate: the form still counts as
        // valid, and the address that is sent has the space trimmed off.
        QTest::keyClicks(form->emailField()->editor(), QStringLiteral("vance-fab.test "));
        QVERIFY(form->valid());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(sent.has_value());
        QCOMPARE(sent->email, QStringLiteral("nora@vance-fab.test"));
    }

    // A cohort with a 5 % buyer discount opens the editor on; cancelling
    // reloads the list and says nothing; a change is sent to the cohort.
    void cohortSpread()
    {
        // A GET gets two cohorts and the default values; any other method gets the success
        // message. Cohort 4 carries rates, where 0.95 means a 5 % buyer discount, while cohort 5
        // has none at all.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET")) {
                return TestReply::json(Json{
                    {"onboard_source", Json::array({Json{{"id", 4}, {"onboarded_app", "trade-show"}, {"buyer_spread_rate", 0.95},
                                                         {"seller_spread_rate", 1.0}},
                                                    Json{{"id", 5}, {"onboarded_app", "ferrolyn"}}})},
                    {"discount_default_values", Json::array({Json{{"key", "DEFAULT_DISCOUNT_PERCENTAGE"}, {"value", "3"}},
                                                             Json{{"key", "DEFAULT_SELLER_SPREAD_RATE"}, {"value", "1.02"}}})}});
            }
            return TestReply::json(Json{{"message", "Cohort spread details updated successfully"}});
        });
        const AdminService service = adminServiceOn(server, m_state);
        ProviderContainer container({adminServiceProvider.overrideWithValue(std::make_shared<AdminService>(service))});
        AppWindowTree tree(1366, 800);
        auto* view = new AdminCohortsView(container);
        (new QVBoxLayout(tree.page))->addWidget(view);
        QVERIFY(tree.show());
        // The rows arrive asynchronously, and there is nothing to click until both are loaded.
        QVERIFY(QTest::qWaitFor([&] { return view->rows().page().items.size() == 2; }));
        const auto clickSpread = [view](int row) {
            QTest::mouseClick(view->grid()->table()->viewport(), Qt::LeftButton, {}, view->spreadRect(row).center());
        };
        // The cohort without rates still offers "Spread".
        QVERIFY(!view->spreadRect(1).isEmpty());
        clickSpread(0);
        AdminSpreadForm* form = nullptr;
        // The lambda assigns `form` on each poll, so the pointer is set as soon as the wait
        // succeeds.
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminSpreadForm>()) != nullptr; }));
        QVERIFY(windowShows(form, QStringLiteral("Edit Spread Detail (Cohort)")));
        // Caption and name must stand in the same label; finding them in two separate labels is
        // not enough.
        bool named = false;
        for (QLabel* label : form->findChildren<QLabel*>())
            named = named || (label->text().contains(QLatin1String("Cohort Name :")) && label->text().contains(QLatin1String("trade-show")));
        QVERIFY(named);
        QVERIFY(form->appliedBox()->isChecked());
        // Compared as a number, so the check doesn't depend on how the field writes 5.
        QCOMPARE(form->buyerText()->text().toDouble(), 5.0);
        // Counts the GETs recorded so far. The total includes the first load, so a reload shows up
        // as a difference between two counts.
        const auto gets = [&server] {
            qsizetype n = 0;
            for (const RecordedRequest& r : server.requests())
                n += r.method == QLatin1String("GET") ? 1 : 0;
            return n;
        };
        // Must be read before Cancel is clicked, or the reload could already be in the count.
        const qsizetype loadsBefore = gets();
        QTest::mouseClick(form->buttons()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(gets(), loadsBefore + 1);
        // Gives a late message dialog time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!openDialogButton(QStringLiteral("Ok")));

        clickSpread(0);
        // `form` still holds the first editor's address here; the wait overwrites it with the
        // newly opened one.
        QVERIFY(QTest::qWaitFor([&] { return (form = openForm<AdminSpreadForm>()) != nullptr; }));
        form->buyerText()->setText(QStringLiteral("4"));
        form->submit();
        AdminDialogButton* yes = nullptr;
        // The confirmation is optional in this test: "Yes" is clicked if it shows up within a
        // second, otherwise the test goes straight on to the result dialog.
        if (QTest::qWaitFor([&] { return (yes = openDialogButton(QStringLiteral("Yes"))) != nullptr; }, 1000))
            QTest::mouseClick(yes, Qt::LeftButton);
        AdminDialogButton* ok = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (ok = openDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        QVERIFY(windowShows(ok, QStringLiteral("Cohort Spread Updated")));
        // Ends up as the last PUT recorded. If there was none it stays default-constructed and the
        // path check fails.
        RecordedRequest put;
        for (const RecordedRequest& r : server.requests())
            if (r.method == QLatin1String("PUT"))
                put = r;
        // The id in the path is that of row 0, the cohort whose editor was opened.
        QVERIFY(put.path.endsWith(QLatin1String("/admin/cohorts/4/spread")));
        QCOMPARE((*put.json())["is_discount"], Json(true));
        // The body carries the percentage as typed, 4, and not the rate 0.96.
        QCOMPARE((*put.json())["discount_percentage"].get<double>(), 4.0);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
};

FERROLYN_TEST_MAIN(TstAdminSignupsScreens)
#include "tst_admin_signups_screens.moc"
