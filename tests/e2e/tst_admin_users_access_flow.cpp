// Users and access against the real local backend, through the app's
// screens: a super admin creates a buyer whose address the backend does not
// accept (after confirming; busy until the creation ends, its mail in the
// outbox), deactivates it (its session ends) and edits it, resets a
// seller's password (its session ends, the new password signs in) and edits
// a user; approves one pending sign-up and hides another; imports a 300-row
// CSV into the pre-approved addresses, fixes the error rows and saves, then
// saves again past an address the backend holds already; adds a cohort.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_grid_screens.h"
#include "ui/desktop/admin/users/admin_pre_approved_screen.h"
#include "ui/desktop/admin/users/admin_signups_screen.h"
#include "ui/desktop/admin/users/admin_user_create_screen.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/admin_dialog_driving.h"
#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_users_access_flow_detail {

// Searches the visible top-level form dialogs for a child of type T and returns the first found,
// or nullptr while none is open. That makes it fit for the QTRY macros, which call it again until
// the dialog has appeared. The pointer is not owned and is good only as long as its dialog lives.
template <typename T>
T* openForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<AdminFormDialog*>(w))
            if (T* f = w->findChild<T*>())
                return f;
    return nullptr;
}

} // namespace admin_users_access_flow_detail

using namespace admin_users_access_flow_detail;

// Runs as one long slot because its steps build on each other: the buyer created first is the one
// later deactivated and edited, and the addresses saved from the CSV are what the second save
// collides with. A failed QVERIFY or QCOMPARE leaves the slot at once, so no later step runs on a
// half-made state.
class TestAdminUsersAccessFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        // The helper reports failure as text and success as an empty string, so the text doubles
        // as the message of the check below.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The window moves into a member because the local WholeAppWindow ends with this function,
        // while the test slot needs the widgets for its whole run. The root is kept as a plain
        // pointer beside it.
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        // The window goes first and the event loop then runs for 200 ms, so work the widgets left
        // queued can end while the backend still answers. Stopping the backend first would turn
        // that work into failed requests.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void usersAndAccess()
    {
        // The seller signs in outside the app before the admin does anything, so that a live
        // session exists for the password reset further down to end.
        const QString sellerToken = signIn(QStringLiteral("seller@demo.ferrolyn.test"), kDemoPassword);
        QVERIFY(!sellerToken.isEmpty());

        // Both the form and the redirect are checked: the location leaves /login only after the
        // backend has answered, and the admin routes below need that session.
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);

        // Create a buyer; the backend does not accept ".invalid" addresses, so the admin confirms.
        const QString newEmail = QStringLiteral("new.buyer@e2e.invalid");
        router().go(QStringLiteral("/admin/user/create"));
        // Navigation may build the screen later than this call, so the test polls for a visible
        // one before it takes the pointer that the next steps use.
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminCreateUserView>(), kSlowStepMs);
        AdminCreateUserView* create = screen<AdminCreateUserView>();
        retypeField(create->field(QStringLiteral("First Name")), QStringLiteral("Nora"));
        retypeField(create->field(QStringLiteral("Last Name")), QStringLiteral("Vance"));
        retypeField(create->field(QStringLiteral("Email")), newEmail);
        retypeField(create->field(QStringLiteral("Main Company")), QStringLiteral("Vance Fabrication"));
        retypeField(create->field(QStringLiteral("Company Entity/Location")), QStringLiteral("Tulsa"));
        retypeField(create->field(QStringLiteral("Passcode")), QStringLiteral("Nora-Pass-1"));
        pickAdminDropdownOption(create->typeField(), QStringLiteral("BUYER"));
        // The type options are picked at once, but the source options have to arrive first;
        // picking from an empty list would find nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!create->sourceField()->options().isEmpty(), kSlowStepMs);
        pickAdminDropdownOption(create->sourceField(), QStringLiteral("ferrolyn"));
        QTest::mouseClick(create->createButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("Email is not valid\nDo you want to continue ?"), kSlowStepMs);
        // The form counts as busy while the question is still open, not just while a request runs,
        // and its button stays disabled so a second click can't start another creation.
        QVERIFY(create->busy());
        QVERIFY(!create->createButton()->isEnabled());
        QVERIFY(pressAdminDialogButton(QStringLiteral("Yes")));
        // The reply may arrive before or after this line runs, so both outcomes are accepted:
        // still busy, or already finished with the message on show. What is ruled out is a form
        // that is idle with no result.
        QVERIFY(create->busy() || shownAdminDialogMessage() == QStringLiteral("User Created"));
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("User Created"), kSlowStepMs);
        QVERIFY(!create->busy());
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        // An empty e-mail field after Ok shows that the form was cleared for the next user.
        QVERIFY(create->field(QStringLiteral("Email"))->controller()->text().isEmpty());
        QVERIFY(outbox().contains("account created for " + newEmail.toUtf8()));
        // The mail may name the account but must not carry the passcode in plain text.
        QVERIFY(!outbox().contains("Nora-Pass-1"));
        const QString buyerToken = signIn(newEmail, QStringLiteral("Nora-Pass-1"));
        QVERIFY(!buyerToken.isEmpty());
        // The 200 is the starting point for the deactivation below: without it, the later 401
        // could come from a token that never worked.
        QCOMPARE(sessionStatus(buyerToken), 200);

        // Users: deactivate the buyer, edit it, reset the seller's password.
        router().go(QStringLiteral("/admin/user/list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminUsersGridView>(), kSlowStepMs);
        AdminUsersGridView* users = screen<AdminUsersGridView>();
        QTRY_COMPARE_WITH_TIMEOUT(users->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QVERIFY(users->rows().page().total >= 2500);
        search(users->grid(), newEmail);
        // Once the search has narrowed the list to one row, items.at(0) and the click on row 0 are
        // sure to mean the new buyer.
        QTRY_COMPARE_WITH_TIMEOUT(users->rows().page().items.size(), std::size_t(1), kSlowStepMs);
        clickAction(users, AdminUserRowAction::Active);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Yes")));
        // The row is read from the grid's data again on each poll, since the change shows only
        // after the backend has confirmed it.
        QTRY_VERIFY_WITH_TIMEOUT(!users->rows().page().items.at(0).isActive, kSlowStepMs);
        // The macro evaluates its expression on each poll, so this sends a new session request
        // every time until the buyer's token is refused with 401.
        QTRY_COMPARE_WITH_TIMEOUT(sessionStatus(buyerToken), 401, kSlowStepMs);

        clickAction(users, AdminUserRowAction::Edit);
        AdminUserEditForm* edit = nullptr;
        // The assignment sits inside the polled condition, so the pointer is the very form that
        // ended the wait. The inner parentheses keep the assignment apart from the comparison with
        // nullptr.
        QTRY_VERIFY_WITH_TIMEOUT((edit = openForm<AdminUserEditForm>()) != nullptr, kSlowStepMs);
        retypeField(edit->entityField(), QStringLiteral("Dallas Yard"));
        QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("User details updated successfully"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        // The text typed into the entity field is found in clientCompany of the listed row, which
        // shows that the grid took over the saved user and did not keep its old copy.
        QCOMPARE(users->rows().page().items.at(0).clientCompany, QStringLiteral("Dallas Yard"));

        search(users->grid(), QStringLiteral("seller@demo.ferrolyn.test"));
        QTRY_COMPARE_WITH_TIMEOUT(users->rows().page().items.size(), std::size_t(1), kSlowStepMs);
        clickAction(users, AdminUserRowAction::ResetPassword);
        AdminResetPasswordForm* reset = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reset = openForm<AdminResetPasswordForm>()) != nullptr, kSlowStepMs);
        retypeField(reset->field(), QStringLiteral("Seller-New-88"));
        QTest::mouseClick(reset->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("Password reset successful. The user has been logged out."), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        // The token taken at the start of the slot is refused now, and the next line shows that
        // the new password opens a new session.
        QCOMPARE(sessionStatus(sellerToken), 401);
        QVERIFY(!signIn(QStringLiteral("seller@demo.ferrolyn.test"), QStringLiteral("Seller-New-88")).isEmpty());

        // Pending sign-ups: approve one, hide another.
        router().go(QStringLiteral("/admin/user/pending"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminPendingUsersView>(), kSlowStepMs);
        AdminPendingUsersView* pending = screen<AdminPendingUsersView>();
        QTRY_COMPARE_WITH_TIMEOUT(pending->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // This total is the base for the two steps below, which each take one sign-up off the
        // list: waiting - 1 after the approval, waiting - 2 after the hiding. Hence at least two
        // are needed.
        const int waiting = pending->rows().page().total;
        QVERIFY(waiting >= 2);
        // The address is copied now because the approved row leaves the list, and the outbox is
        // searched for it afterwards.
        const QString approvedEmail = pending->rows().page().items.at(0).email;
        // The click goes to the table's viewport, at the centre of a rectangle given by row and
        // action. Action 0 opens the approval form and action 1, used further down, the hide
        // dialog.
        QTest::mouseClick(pending->grid()->table()->viewport(), Qt::LeftButton, {}, pending->actionRect(0, 0).center());
        AdminPendingApprovalForm* approve = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((approve = openForm<AdminPendingApprovalForm>()) != nullptr, kSlowStepMs);
        // The field is taken by position, the fourth FormInputField in child order, so adding or
        // moving a field ahead of it in the approval form changes which one is typed into. With
        // fewer than four, at() is out of range.
        auto* entity = approve->findChildren<FormInputField*>().at(3);
        retypeField(entity, QStringLiteral("Houston"));
        pickAdminDropdownOption(approve->sourceField(), QStringLiteral("trade-show-2026"));
        QTest::mouseClick(approve->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("User Created"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        QCOMPARE(pending->rows().page().total, waiting - 1);
        QVERIFY(outbox().contains("sign-up approved for " + approvedEmail.toUtf8()));

        // Row 0 is a different sign-up by now, since the approved one has left the list.
        QTest::mouseClick(pending->grid()->table()->viewport(), Qt::LeftButton, {}, pending->actionRect(0, 1).center());
        FormInputField* reason = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((reason = hideReasonField()) != nullptr, kSlowStepMs);
        retypeField(reason, QStringLiteral("  duplicate request "));
        QVERIFY(pressAdminDialogButton(QStringLiteral("Hide")));
        // Only the presence of a message is awaited here, not its wording; the total checked after
        // Ok is what proves the hiding.
        QTRY_VERIFY_WITH_TIMEOUT(!shownAdminDialogMessage().isEmpty(), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        QCOMPARE(pending->rows().page().total, waiting - 2);

        // Pre-approved addresses: a 300-row file with three error rows.
        router().go(QStringLiteral("/admin/user/pre-approved-emails"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<PreApprovedEmailsView>(), kSlowStepMs);
        PreApprovedEmailsView* pre = screen<PreApprovedEmailsView>();
        QTRY_COMPARE_WITH_TIMEOUT(pre->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // The total is parsed from the label's first word, so "40 total" would give 40. The checks
        // after each save compare the whole label with this number plus the rows added.
        const int before = pre->grid()->totalText().section(QLatin1Char(' '), 0, 0).toInt();
        AdminDialogButton* addEmails = nullptr;
        // The button is found by its label. The loop keeps the current pointer when a label
        // differs, so with no match it stays null and the check below stops the test.
        for (auto* b : pre->grid()->findChildren<AdminDialogButton*>())
            addEmails = b->text() == QLatin1String("Add Emails") ? b : addEmails;
        QVERIFY(addEmails);
        QTest::mouseClick(addEmails, Qt::LeftButton);
        AddPreApprovedEmailsForm* add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = openForm<AddPreApprovedEmailsForm>()) != nullptr, kSlowStepMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("addresses.csv"));
        {
            // The inner block ends the QFile's life before the drop, which flushes and closes it;
            // otherwise the form could read a file with its last rows missing.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Email,Cohort\r\n");
            // Three rows are made wrong on purpose. Rows 3 and 150 get broken3@example and
            // broken150@example, which lack an ending such as .test, and row 7 gets a good address
            // with the cohort Atlantis. The other 297 are valid, which gives the error count of 3
            // below.
            for (int i = 0; i < 300; ++i) {
                const QByteArray cohort = i == 7 ? "Atlantis" : "trade-show-2026";
                const QByteArray email = i == 3 || i == 150 ? "broken" + QByteArray::number(i) + "@example"
                                                            : "import" + QByteArray::number(i) + "@e2e.example.test";
                file.write(email + "," + cohort + "\r\n");
            }
        }
        dropFile(add->dropZone(), path);
        // The import stops at a question first; the rows are in the model only after Continue has
        // been pressed.
        QTRY_VERIFY_WITH_TIMEOUT(shownAdminDialogButton(QStringLiteral("Continue")), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Continue")));
        // rows() holds the full set whatever the filter shows, while the model's own rowCount()
        // counts the rows on display. The two differ once the box below is checked: 300 held, 3
        // shown.
        QTRY_COMPARE_WITH_TIMEOUT(add->model()->rows().size(), 300, kSlowStepMs);
        QVERIFY(!add->saveButton()->isEnabled());
        QCOMPARE(add->model()->rows().errorRowCount(), 3);
        add->onlyErrorsBox()->setChecked(true);
        QCOMPARE(add->model()->rowCount(), 3);
        // Fix the two addresses in their editors and give the third row a
        // cohort; each row leaves the list of errors once it is fixed.
        while (add->model()->rowCount() > 0) {
            // The top row is taken in every round, because a corrected row drops out of the
            // filtered list and the next one moves up to its place.
            const int shown = 0;
            const int errorsShown = add->model()->rowCount();
            // Translates the shown position into an index of the full set. With the filter on,
            // shown row 0 can stand for row 3 of the file, so using the shown number directly
            // would read a valid row.
            const int row = add->model()->rowIndexAt(shown);
            // isError() marks a bad address, which is corrected in the cell's editor. A row listed
            // without it is there for its cohort, and that is set through the model.
            if (add->model()->rows().row(row).isError()) {
                const QModelIndex index = add->model()->index(shown, PreApprovedRowsModel::EmailColumn);
                const QString typed = add->model()->rows().row(row).text;
                add->table()->setFocus();
                add->table()->setCurrentIndex(index);
                // Making the cell current may already have opened its editor; F2 is sent only if
                // it has not, so an open editor gets no stray key.
                if (!add->table()->indexWidget(index))
                    QTest::keyClick(add->table(), Qt::Key_F2);
                // The view deletes the editor when editing ends. QPointer turns null at that
                // moment, which the wait after Return relies on; a plain pointer would dangle.
                QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(add->table()->indexWidget(index));
                QVERIFY(editor);
                QCOMPARE(editor->text(), typed);
                QTest::keyClick(editor, Qt::Key_End);
                QTest::keyClicks(editor, QStringLiteral(".test"));
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!editor, kSlowStepMs);
            } else {
                QVERIFY(add->model()->setData(add->model()->index(shown, PreApprovedRowsModel::CohortColumn),
                                              QStringLiteral("ferrolyn"), Qt::EditRole));
            }
            // Each round must shorten the list by exactly one, 3 to 2 to 1 to 0. This also guards
            // the loop: a correction that is not accepted fails here instead of repeating for
            // ever.
            QTRY_COMPARE_WITH_TIMEOUT(add->model()->rowCount(), errorsShown - 1, kSlowStepMs);
        }
        // Collects the text of the rows that still count as wrong, only to name them in the
        // failure message if Save is disabled.
        QString left;
        for (int i = 0; i < add->model()->rows().size(); ++i)
            if (!add->model()->rows().isValid(i) || add->model()->rows().hasAnyError(i))
                left += add->model()->rows().row(i).text + QLatin1Char(';');
        QVERIFY2(add->saveButton()->isEnabled(), qPrintable(left));
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("300 e-mail(s) added"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        // The list behind the dialog loads again after the save, so its label is polled until it
        // includes the 300 new addresses.
        QTRY_COMPARE_WITH_TIMEOUT(pre->grid()->totalText(), QStringLiteral("%1 total").arg(before + 300), kSlowStepMs);

        // One of them again beside a new one: the backend refuses the batch
        // (409); the dialog keeps both rows with the one it holds marked, and
        // once that row goes the new address is saved.
        QTest::mouseClick(addEmails, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((add = openForm<AddPreApprovedEmailsForm>()) != nullptr, kSlowStepMs);
        // One append is enough for two addresses, because the dialog opens with one row already:
        // the size checked after the refusal is 2.
        add->model()->appendRow();
        QVERIFY(add->model()->setData(add->model()->index(0, PreApprovedRowsModel::EmailColumn),
                                      QStringLiteral("Import5@e2e.example.test"), Qt::EditRole));
        QVERIFY(add->model()->setData(add->model()->index(1, PreApprovedRowsModel::EmailColumn),
                                      QStringLiteral("fresh@e2e.example.test"), Qt::EditRole));
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("Import5@e2e.example.test is already pre-approved."),
                                  kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        QCOMPARE(add->model()->rows().size(), 2);
        // Only the refused row carries the mark, and it alone keeps Save disabled: removing it
        // makes the button usable again without touching the new address.
        QVERIFY(add->model()->rows().row(0).alreadyApproved);
        QVERIFY(!add->model()->rows().row(1).alreadyApproved);
        QVERIFY(!add->saveButton()->isEnabled());
        add->model()->removeShownRow(0);
        QVERIFY(add->saveButton()->isEnabled());
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("1 e-mail(s) added"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        // The total rises by 301 and not 302 over the start: 300 from the file and one from here,
        // so the refused batch left nothing behind.
        QTRY_COMPARE_WITH_TIMEOUT(pre->grid()->totalText(), QStringLiteral("%1 total").arg(before + 301), kSlowStepMs);

        // Cohorts: add one.
        router().go(QStringLiteral("/admin/user/cohort-list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminCohortsView>(), kSlowStepMs);
        AdminCohortsView* cohorts = screen<AdminCohortsView>();
        QTRY_COMPARE_WITH_TIMEOUT(cohorts->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        AdminDialogButton* addCohort = nullptr;
        for (auto* b : cohorts->grid()->findChildren<AdminDialogButton*>())
            addCohort = b->text() == QLatin1String("Add Cohort") ? b : addCohort;
        QVERIFY(addCohort);
        QTest::mouseClick(addCohort, Qt::LeftButton);
        AdminAddCohortForm* cohortForm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cohortForm = openForm<AdminAddCohortForm>()) != nullptr, kSlowStepMs);
        retypeField(cohortForm->field(), QStringLiteral("spring-expo"));
        QTest::mouseClick(cohortForm->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("Added Successfully!"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));
        bool listed = false;
        // The lambda runs on each poll and clears the flag first, so the result belongs to the
        // rows loaded at that moment. The extra parentheses keep the macro from splitting the
        // lambda at a comma.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     listed = false;
                                     for (const AdminCohort& c : cohorts->rows().page().items)
                                         listed = listed || c.name == QLatin1String("spring-expo");
                                     return listed;
                                 }()),
                                 kSlowStepMs);
    }

private:
    // Returns the first visible widget of type T inside the app window, or nullptr. The visibility
    // test matters because a screen may still exist as a hidden child after navigation, and
    // driving that one would have no effect on what is shown.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    AppRouter& router() const { return m_root->container().read(appRouterProvider); }

    // Types into the grid's search box key by key, as a user would. Selecting everything first
    // makes the first key replace the previous search text, so the second search does not append
    // to the first.
    void search(AdminDataGrid* grid, const QString& text)
    {
        grid->searchField()->editor()->setFocus();
        grid->searchField()->editor()->selectAll();
        QTest::keyClicks(grid->searchField()->editor(), text);
    }
    // Clicks an action of the first row only, so callers narrow the list to the wanted user
    // beforehand. The last column is scrolled into view first: the rectangle is in viewport
    // coordinates, and a click on a spot outside the visible part would miss.
    void clickAction(AdminUsersGridView* users, AdminUserRowAction action)
    {
        QTableView* table = users->grid()->table();
        table->scrollTo(table->model()->index(0, table->model()->columnCount() - 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, users->actionRect(0, action).center());
    }
    // Works like openForm, but looks for a plain FormInputField, as the hide dialog is recognised
    // here by its input field and not by a form type. It returns the first field of the first
    // visible dialog that has one.
    static FormInputField* hideReasonField()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<AdminFormDialog*>(w))
                if (auto* f = w->findChild<FormInputField*>())
                    return f;
        return nullptr;
    }
    // Plays a file drop by sending the zone an enter event and then a drop, the order Qt uses for
    // a real drag. sendEvent returns only after the zone has handled the event, so the mime data
    // can live on the stack.
    static void dropFile(QWidget* zone, const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
    }
    // Reads the backend's mail log afresh on each call, so mail written since the last call is
    // included. If the file can't be opened the result is empty, and a check for some text in it
    // fails.
    QByteArray outbox() const
    {
        QFile file(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sends one request straight to the backend, past the app, and blocks until it has finished or
    // kSlowStepMs is over. The body is returned and the HTTP status left in m_lastStatus, which
    // the next call overwrites. An empty token sends no Authorization header.
    QByteArray send(const QByteArray& method, const QString& path, const QByteArray& body, const QString& token)
    {
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_backend->publishableKey().toUtf8());
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = m_net.sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The signal is awaited only if the reply is still running; one that had already finished
        // would not emit it again, and the wait would last its full time.
        if (!reply->isFinished())
            done.wait(kSlowStepMs);
        // Without an HTTP answer the attribute is an invalid QVariant, and toInt() makes it 0,
        // which matches neither 200 nor 401.
        m_lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray out = reply->readAll();
        reply->deleteLater();
        return out;
    }
    // Returns the access token, or an empty string if the status is not 200, the body is not JSON
    // or it holds no access_token. Callers therefore test just for emptiness.
    QString signIn(const QString& email, const QString& password)
    {
        const QByteArray reply = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                      dumpJson(Json{{"email", toStd(email)}, {"password", toStd(password)}}), QString());
        const auto json = tryParseJson(reply);
        return m_lastStatus == 200 && json ? fromStd(json->value("access_token", std::string())) : QString();
    }
    // Asks the backend about the session of this token and returns the status alone: 200 while the
    // session lives, 401 once it has ended.
    int sessionStatus(const QString& token)
    {
        send("GET", QStringLiteral("/functions/v1/auth/session"), QByteArray(), token);
        return m_lastStatus;
    }

    // Declared before the window, so that destruction in reverse order also drops the window ahead
    // of the backend, as cleanupTestCase does by hand.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QNetworkAccessManager m_net;
    int m_lastStatus = 0;
};

FERROLYN_TEST_MAIN(TestAdminUsersAccessFlow)
#include "tst_admin_users_access_flow.moc"
