// The add dialog of pre-approved addresses: typing re-checks the row at each
// keystroke and Save follows; an imported file replaces the rows, a cohort it
// names that does not exist blocks Save until one is chosen; Save sends the
// trimmed addresses and closes with the outcome; addresses the server holds
// already keep the dialog open with those rows marked. "Show Only Errors"
// lets a fixed row go, the cohort picker opens on one click, and the buttons
// stay in sight under the warning. And the "Added On" text.

#include "ui/desktop/admin/users/admin_pre_approved_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Finds a visible button by its label in any open dialog card. The cards are windows of their own,
// so the search goes through the top-level widgets and not through the form. Gives null when there
// is none yet, which lets a caller poll until the card opens.
AdminDialogButton* addDialogButton(const QString& label)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !qobject_cast<AdminDialogCard*>(w))
            continue;
        for (auto* b : w->findChildren<AdminDialogButton*>())
            if (b->text() == label && b->isVisible())
                return b;
    }
    return nullptr;
}

// Answers the question which columns hold the address and the cohort without opening a dialog: it
// takes what PreApprovedHeaderMapping finds from the header names alone.
AddPreApprovedEmailsForm::MappingAsk mapByHeaderNames()
{
    return [](QStringList headers) -> QCoro::Task<std::optional<std::pair<int, int>>> {
        PreApprovedHeaderMapping mapping(headers);
        co_return std::make_pair(mapping.emailColumn(), mapping.cohortColumn());
    };
}

// Runs an import to its end and gives false if it does not finish within the default time of
// qWaitFor. The form, the bytes and the flag are handed to the coroutine as parameters, because
// parameters are kept in its frame, while captures would vanish with the temporary lambda at the
// end of the statement.
bool ingestCsv(AddPreApprovedEmailsForm* form, QByteArray csv)
{
    bool done = false;
    launchDetached(QStringLiteral("test ingest"),
                   [](AddPreApprovedEmailsForm* f, QByteArray bytes, bool* d) -> QCoro::Task<void> {
                       co_await f->ingest(bytes, QStringLiteral("list.csv"));
                       *d = true;
                   }(form, std::move(csv), &done));
    return QTest::qWaitFor([&] { return done; });
}

} // namespace

class TstAdminPreApproved : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Opens the cell editor for the address of a row and returns it, or null if none opened. The
    // row counts within the rows in view, so under "Show Only Errors" row 0 is the first wrong
    // one.
    static QLineEdit* editEmail(AddPreApprovedEmailsForm* form, int row)
    {
        const QModelIndex index = form->model()->index(row, PreApprovedRowsModel::EmailColumn);
        form->table()->setCurrentIndex(index);
        form->table()->edit(index);
        return form->table()->findChild<QLineEdit*>(QStringLiteral("preApprovedEmailEditor"));
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // The edges of the twelve hour clock: 00:05 is 12:05 AM and 12:30 is 12:30 PM, never hour 0. A
    // text that is no date gives an empty text instead of an error.
    void addedOnText_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QStringLiteral("2025-03-05T15:07:00") << QStringLiteral("March 5, 2025 at 3:07 PM");
        QTest::newRow("just after midnight") << QStringLiteral("2025-03-05T00:05:00") << QStringLiteral("March 5, 2025 at 12:05 AM");
        QTest::newRow("half past noon") << QStringLiteral("2025-03-05T12:30:00") << QStringLiteral("March 5, 2025 at 12:30 PM");
        QTest::newRow("not a date") << QStringLiteral("yesterday") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void addedOnText()
    {
        QFETCH(QString, iso);
        QTEST(adminPreApprovedDateText(iso), "text");
    }

    void typingFollowsEachKeystroke()
    {
        LoopbackHttpServer server;
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        // The form starts with one blank row, and that is nothing to save.
        QVERIFY(!form->saveButton()->isEnabled());
        QLineEdit* editor = editEmail(form, 0);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("a@x.c"));
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(form->model()->rows().row(0).isError());
        QTest::keyClicks(editor, QStringLiteral("o"));
        QVERIFY(form->saveButton()->isEnabled());
        // The check after each key must not close or refill the editor, or the text typed so far
        // would be lost.
        QCOMPARE(editor->text(), QStringLiteral("a@x.co"));

        // "Show Only Errors" hides the valid row and disables Add.
        form->onlyErrorsBox()->setChecked(true);
        // rowCount gives the rows in view, and the one row is valid. The row itself is still held
        // in rows().
        QCOMPARE(form->model()->rowCount(), 0);
        QVERIFY(!form->addButton()->isEnabled());
    }

    // The server refuses the batch (409) for addresses it holds already: the
    // dialog stays with every row, those the reply names marked and Save
    // held back until they go; the rest is saved with the next Save.
    void alreadyApprovedAddressesStayForAnotherSave_data()
    {
        // Each case pairs the body of the 409 with the rows it should mark, counted from zero in
        // the list typed below.
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<QList<int>>("marked");
        const auto body = [](const Json& j) { return QByteArray::fromStdString(j.dump()); };
        QTest::newRow("named in the message")
            << body(Json{{"error", "duplicate_email"}, {"message", "b@x.com is already pre-approved."}}) << QList<int>{1};
        // The message names no address here; the list does, once in capitals. Row 1 must be found
        // all the same, so the comparison ignores case.
        QTest::newRow("listed in the reply, other case")
            << body(Json{{"message", "Some addresses are pre-approved already."}, {"emails", Json::array({"B@X.COM", "c@x.com"})}})
            << QList<int>{1, 2};
        // A refusal that names no address marks no row. Save then stays open, and the second Save
        // sends all three addresses again.
        QTest::newRow("named nowhere") << body(Json{{"message", "Conflict."}}) << QList<int>{};
    }
    void alreadyApprovedAddressesStayForAnotherSave()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(QList<int>, marked);
        int posts = 0;
        LoopbackHttpServer server([&](const RecordedRequest&) {
            // The first Save is refused and each later one accepted, so the same server serves
            // both halves of the test.
            return ++posts == 1 ? TestReply::json(Json::parse(refusal.toStdString()), 409)
                                : TestReply::json(Json{{"message", "added"}});
        });
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        PreApprovedRowsModel* model = form->model();
        const QStringList typed{QStringLiteral("a@x.com"), QStringLiteral(" b@x.com"), QStringLiteral("c@x.com")};
        for (int i = 0; i < typed.size(); ++i) {
            // The form already has its first row, so a new one is added from the second address
            // on.
            if (i > 0)
                model->appendRow();
            QVERIFY(model->setData(model->index(i, PreApprovedRowsModel::EmailColumn), typed[i], Qt::EditRole));
        }
        QSignalSpy finished(form, &AddPreApprovedEmailsForm::finished);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        AdminDialogButton* ok = nullptr;
        // The refusal is told in a card of its own. Its Ok button is waited for, since the card
        // opens only after the reply has come in.
        QVERIFY(QTest::qWaitFor([&] { return (ok = addDialogButton(QStringLiteral("Ok"))) != nullptr; }));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The refused batch must not end the dialog: no finished signal, and all three rows still
        // there, the unmarked ones included.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(model->rows().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QModelIndex email = model->index(i, PreApprovedRowsModel::EmailColumn);
            QCOMPARE(email.data(PreApprovedRowsModel::HasErrorRole).toBool(), marked.contains(i));
            QCOMPARE(email.data(Qt::ToolTipRole).toString(),
                     marked.contains(i) ? QStringLiteral("Already pre-approved") : QString());
        }
        // Save and the warning text go together: while a row is marked, Save is off and the
        // warning is visible, and with no row marked it is the other way round.
        QCOMPARE(form->saveButton()->isEnabled(), marked.isEmpty());
        QCOMPARE(form->blockText()->isVisible(), !marked.isEmpty());

        // The marked rows go (a click on their delete cell); Save sends the rest.
        for (int k = int(marked.size()) - 1; k >= 0; --k) {
            const QRect cell = form->table()->visualRect(model->index(marked[k], PreApprovedRowsModel::DeleteColumn));
            QTest::mouseClick(form->table()->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QVERIFY(form->saveButton()->isEnabled());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(std::holds_alternative<AdminPreApprovedAddSuccess>(*form->outcome()));
        Json rest = Json::array();
        for (int i = 0; i < 3; ++i)
            if (!marked.contains(i))
                rest.push_back(Json{{"email_id", typed[i].trimmed()}, {"cohort", nullptr}});
        // Request 0 is the refused one, so the second Save is at index 1.
        QCOMPARE(*server.requests().at(1).json(), (Json{{"emails", rest}}));
    }

    // Showing only errors, a row leaves the list once it is fixed: by a
    // cohort chosen for it, or an address that becomes valid as it is typed.
    void fixedRowsLeaveTheErrorList()
    {
        LoopbackHttpServer server;
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston"), QStringLiteral("Dallas")});
        form->setMappingAsk(mapByHeaderNames());
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        // The first line is right, the second names a cohort that does not exist, and the third
        // has an address without an ending. Two of the three rows are therefore left under "Show
        // Only Errors".
        QVERIFY(ingestCsv(form, "Email,Cohort\na@x.com,Houston\nb@x.com,Atlantis\nc@x,Houston\n"));
        QTest::mouseClick(form->onlyErrorsBox(), Qt::LeftButton);
        PreApprovedRowsModel* model = form->model();
        QCOMPARE(model->rowCount(), 2);
        // The line number is that of the whole list, not of the rows in view: the first wrong row
        // keeps its 2. After it is fixed, the row with 3 moves to the top.
        QCOMPARE(model->index(0, PreApprovedRowsModel::LineColumn).data().toString(), QStringLiteral("2"));
        QVERIFY(model->setData(model->index(0, PreApprovedRowsModel::CohortColumn), QStringLiteral("Dallas"), Qt::EditRole));
        QVERIFY(QTest::qWaitFor([&] { return model->rowCount() == 1; }));
        QCOMPARE(model->index(0, PreApprovedRowsModel::LineColumn).data().toString(), QStringLiteral("3"));

        QLineEdit* editor = editEmail(form, 0);
        QVERIFY(editor);
        // Moves the cursor behind the imported "c@x", so that the keys are added to it and do not
        // replace it.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral(".c"));
        // The list lets rows go with a delay, so this gives a wrong removal time to happen before
        // the count is read.
        QTest::qWait(20);
        QCOMPARE(model->rowCount(), 1); // "c@x.c" is still wrong
        QTest::keyClicks(editor, QStringLiteral("o"));
        QVERIFY(QTest::qWaitFor([&] { return model->rowCount() == 0; }));
        // The last letter was typed into a row that then left the view. Its text must still arrive
        // in the full list, where it is the third row, at index 2.
        QCOMPARE(model->rows().row(2).text, QStringLiteral("c@x.co"));
        // With nothing left to show, the form has to say so in a visible label; an empty table
        // alone would not tell the user why.
        bool saysSo = false;
        for (QLabel* label : form->findChildren<QLabel*>())
            saysSo = saysSo || (label->isVisible() && label->text() == QLatin1String("No rows with errors."));
        QVERIFY(saysSo);
        QVERIFY(form->saveButton()->isEnabled());
    }

    // One click on a row's cohort opens the admin dropdown's menu; a pick
    // there sets the cohort.
    void cohortPickerOpensOnOneClick()
    {
        LoopbackHttpServer server;
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston"), QStringLiteral("Dallas")});
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        PreApprovedRowsModel* model = form->model();
        const QRect cohort = form->table()->visualRect(model->index(0, PreApprovedRowsModel::CohortColumn));
        // The click goes to the viewport, because the cells are painted there and a table gets its
        // mouse events through it.
        QTest::mouseClick(form->table()->viewport(), Qt::LeftButton, {}, cohort.center());
        AdminDropdownField* picker = nullptr;
        // The picker is made when the cell is clicked, so it is searched for again at each turn
        // until it exists and its menu is open.
        QVERIFY(QTest::qWaitFor([&] {
            picker = form->table()->findChild<AdminDropdownField*>();
            return picker && picker->isOpen();
        }));
        QCOMPARE(picker->menu()->objectName(), QStringLiteral("adminDropdownMenu"));
        QListWidget* names = picker->menuList();
        QCOMPARE(names->count(), 2);
        // The second name is picked because the row starts without a cohort and the names stand in
        // the order given to the form: item 1 is Dallas.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(1)).center());
        QCOMPARE(model->rows().row(0).cohort, std::optional<QString>(QStringLiteral("Dallas")));
        // After the choice the picker must be gone from the table and the cell must show the
        // cohort itself.
        QTRY_VERIFY(!form->table()->findChild<AdminDropdownField*>());
        QCOMPARE(model->index(0, PreApprovedRowsModel::CohortColumn).data().toString(), QStringLiteral("Dallas"));
    }

    // The warning under an import makes the form taller: the dialog grows
    // with it and Cancel and Save stay whole in sight.
    void buttonsStayInSightUnderTheWarning_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1366") << 1366 << 768;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void buttonsStayInSightUnderTheWarning()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        LoopbackHttpServer server;
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(width, height);
        QVERIFY(tree.show());
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        form->setMappingAsk(mapByHeaderNames());
        bool closed = false;
        // showAdminForm comes back only when the dialog closes, so it is awaited in a coroutine of
        // its own while the test goes on to drive the dialog.
        launchDetached(QStringLiteral("test dialog"), [](QWidget* context, AddPreApprovedEmailsForm* f, bool* c) -> QCoro::Task<void> {
            co_await showAdminForm(context, QStringLiteral("Add Emails"), 640, f, false);
            *c = true;
        }(tree.page, form, &closed));
        // The coroutine runs up to its first wait as soon as it is launched, so by this line the
        // form already sits in its dialog.
        auto* dialog = qobject_cast<AdminFormDialog*>(form->window());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The unknown cohort in the second line is what brings up the warning and makes the form
        // taller after the dialog was already sized.
        QVERIFY(ingestCsv(form, "Email,Cohort\na@x.com,Houston\nb@x.com,Atlantis\nc@x.com,Houston\n"));
        QVERIFY(form->blockText()->isVisible());
        // Lets the pending layout and resize events run; measured earlier, the widgets could still
        // have their old places.
        QCoreApplication::processEvents();
        QScrollArea* scroll = dialog->scrollArea();
        // A widget scrolled out of view still counts as visible in Qt, so its rectangle is mapped
        // into the scroll area's viewport and must lie in it completely.
        const auto whole = [scroll](QWidget* w) {
            const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            return scroll->viewport()->rect().contains(r);
        };
        QVERIFY(whole(form->blockText()));
        QVERIFY(whole(form->saveButton()));
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            dialog->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_pre_approved_warning_%1.png").arg(width));
        // Closing the dialog lets the awaiting coroutine run to its end. The test waits for that,
        // because the coroutine writes to a local variable of this function.
        dialog->finishWith(false);
        QVERIFY(QTest::qWaitFor([&] { return closed; }));
    }

    void unknownCohortFromFileBlocksSave()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "2 e-mail(s) added"}}); });
        AdminService service = adminServiceOn(server, m_state);
        AppWindowTree tree(1366, 900);
        auto* form = new AddPreApprovedEmailsForm(service, {QStringLiteral("Houston")});
        form->setMappingAsk([](QStringList headers) -> QCoro::Task<std::optional<std::pair<int, int>>> {
            PreApprovedHeaderMapping mapping(headers);
            co_return std::make_pair(mapping.emailColumn(), mapping.cohortColumn());
        });
        (new QVBoxLayout(tree.page))->addWidget(form);
        QVERIFY(tree.show());
        bool done = false;
        launchDetached(QStringLiteral("test ingest"),
                       [](AddPreApprovedEmailsForm* f, bool* d) -> QCoro::Task<void> {
                           // Covers three things at once: blanks around the first address, an
                           // unknown cohort, and a repeat of the first address in other case. The
                           // file name ends in capitals and must be accepted too.
                           co_await f->ingest("Email,Cohort\n a@x.com ,Houston\nb@x.com,Atlantis\nA@X.com,Houston\n",
                                              QStringLiteral("list.CSV"));
                           *d = true;
                       }(form, &done));
        QVERIFY(QTest::qWaitFor([&] { return done; }));
        QCOMPARE(form->model()->rows().size(), 2); // the repeated address is dropped
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(form->blockText()->isVisible());
        QCOMPARE(form->blockText()->text(),
                 QStringLiteral("1 row names a cohort that does not exist. Choose a cohort or delete the row."));
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            tree.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/admin_pre_approved_add_1366.png"));

        // Choosing an existing cohort clears the only error left, the one that blocks Save.
        QVERIFY(form->model()->setData(form->model()->index(1, PreApprovedRowsModel::CohortColumn), QStringLiteral("Houston"),
                                       Qt::EditRole));
        // An editor opens on the address as imported and typing appends to it.
        QLineEdit* editor = editEmail(form, 1);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("b@x.com"));
        // Return closes the editor without a change, and this must leave the row valid.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(form->saveButton()->isEnabled());
        QSignalSpy finished(form, &AddPreApprovedEmailsForm::finished);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(std::holds_alternative<AdminPreApprovedAddSuccess>(*form->outcome()));
        const Json body = *server.requests().at(0).json();
        // The address is sent without its blanks, and the second row goes out with the cohort
        // chosen by hand, not the one from the file.
        QCOMPARE(body, (Json{{"emails", Json::array({Json{{"email_id", "a@x.com"}, {"cohort", "Houston"}},
                                                      Json{{"email_id", "b@x.com"}, {"cohort", "Houston"}}})}}));
    }
};

FERROLYN_TEST_MAIN(TstAdminPreApproved)
#include "tst_admin_pre_approved.moc"
